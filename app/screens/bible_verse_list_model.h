#pragma once

#include <QAbstractListModel>
#include <QList>

#include "models/bible_verse.h"

// The verses of one chapter as list rows, one per verse in list order.
// Qt::DisplayRole is the row's text, Qt::FontRole its font at the run's
// verse text size (bold for a heading row, words 2 apart).
class BibleVerseListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit BibleVerseListModel(QObject *parent = nullptr);
    ~BibleVerseListModel() override;

    void setVerses(QList<BibleVerse> verses);
    const QList<BibleVerse> &verses() const { return m_verses; }
    const BibleVerse &verseAt(int row) const { return m_verses.at(row); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QList<BibleVerse> m_verses;
};
