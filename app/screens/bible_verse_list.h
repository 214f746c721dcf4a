#pragma once

#include <QList>
#include <QListView>
#include <QString>

#include <utility>

#include "models/bible_verse.h"

class BibleVerseListModel;
class QAction;

// The verses of one chapter as a list, one wrapped row per verse, rows
// painted by a delegate (a chapter can hold 176 verses). Verses are
// selected as a desktop list selects (click, Shift, Ctrl, Ctrl+A) and
// copied with their reference by Ctrl+C or the row menu's "复制".
//
// The text size is the run's one verse text size: a list laid out at
// another size lays itself out again when it shows or is told to.
class BibleVerseList : public QListView
{
    Q_OBJECT
public:
    static const QString accessibleTitle;
    static const QString copyText;
    static const QString selectAllText;

    BibleVerseList(QString bookName, qint64 chapter, QWidget *parent = nullptr);
    ~BibleVerseList() override;

    void setVerses(QList<BibleVerse> verses);
    BibleVerseListModel *verseModel() const { return m_model; }
    int count() const;

    // The selected verses in list order, as copied; empty without a
    // selection.
    QString selectedText() const;
    // Puts selectedText() on the clipboard; nothing without a selection.
    void copySelection();

    // Offered at the end of the row menu (the page's text size actions).
    void setMenuActions(QList<QAction *> actions) { m_menuActions = std::move(actions); }

    // Lays the rows out again when the run's text size changed since the
    // last layout.
    void refreshTextSize();
    int laidOutTextSize() const { return m_laidOutSize; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void showMenuAt(const QPoint &globalPos);

    const QString m_bookName;
    const qint64 m_chapter;
    BibleVerseListModel *m_model = nullptr;
    QList<QAction *> m_menuActions;
    int m_laidOutSize = 0;
};
