#pragma once

#include <QString>
#include <QWidget>

#include <memory>

#include "models/bible_book.h"
#include "models/bible_chapter.h"

class AppBarRecord;
class PageAppBar;
class BibleVerseList;
class QAction;
class QMenu;
class QToolButton;
class SongBloc;
class Spinner;
class StateView;
struct BibleSongPlayed;

// The episode loader's bookType for an edition menu text: "ESV英文" 6,
// "戏剧圣经" 8, any other text 5 (the Verdell reading).
int bibleBookTypeFor(const QString &menuText);

// The verses of one chapter, Chinese with the English under it, and the
// chapter read aloud. The bar holds the title ("创世记 3"), the small
// record, the audio status (a spinner while the chapter's audio is looked
// up) and the edition menu. A chosen edition fills the play queue with the
// book's episodes of that edition and opens the player at the chapter; a
// failed lookup only stops the spinner.
//
// The verses come from the screen's verse processor (a failed load offers
// a retry); the audio from the screen's episode processor, asked only when
// an edition is chosen.
// Ctrl+plus (or Ctrl+=), Ctrl+minus and Ctrl+0 set the verse text size for
// the whole run.
class BibleVersePage : public QWidget
{
    Q_OBJECT
public:
    static const QString verdellText;
    static const QString esvText;
    static const QString dramaText;
    static const QString editionTip;
    static const QString zoomInText;
    static const QString zoomOutText;
    static const QString zoomResetText;
    static constexpr int menuEntryHeight = 48;

    BibleVersePage(BibleBook book, BibleChapter chapter, QWidget *parent = nullptr);
    ~BibleVersePage() override;

    const BibleBook &book() const { return m_book; }
    const BibleChapter &chapter() const { return m_chapter; }
    // The book's name, one space, the chapter number.
    static QString titleFor(const BibleBook &book, const BibleChapter &chapter);

    PageAppBar *appBar() const { return m_bar; }
    AppBarRecord *record() const { return m_record; }
    StateView *states() const { return m_states; }
    BibleVerseList *verseList() const { return m_list; }
    Spinner *audioStatus() const { return m_audioStatus; }
    QToolButton *editionButton() const { return m_editionButton; }
    QMenu *editionMenu() const { return m_editionMenu; }

    // A menu entry was chosen: asks for the chapter's audio in its edition.
    void showMenuSelection(const QString &menuText);

    void zoomIn();
    void zoomOut();
    void resetZoom();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QToolButton *buildEditionButton(QWidget *bar);
    QAction *addShortcutAction(
        const QString &text, const QList<QKeySequence> &keys, void (BibleVersePage::*slot)());
    void setTextSize(int pixelSize);
    void setAudioLoading(bool loading);
    // The chapter's audio was found: the queue and the player.
    void play(const BibleSongPlayed &played);
    // The list takes the keyboard unless something else on the page has it.
    void takeFocus();

    const BibleBook m_book;
    const BibleChapter m_chapter;
    std::shared_ptr<SongBloc> m_songBloc;
    PageAppBar *m_bar = nullptr;
    AppBarRecord *m_record = nullptr;
    Spinner *m_audioStatus = nullptr;
    QToolButton *m_editionButton = nullptr;
    QMenu *m_editionMenu = nullptr;
    StateView *m_states = nullptr;
    BibleVerseList *m_list = nullptr;
};
