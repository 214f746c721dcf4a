/*
 * Builds one chapter's page: an app bar with the record, an audio spinner and an edition button,
 * above a state view whose loaded face is the verse list. The verse processor's states choose the
 * state view's face and fill the list. An edition choice sends a FetchSong to the episode
 * processor, whose SongLoading state drives the spinner and whose BibleSongPlayed state opens the
 * player. Zoom shortcuts change the run-wide text size and lay this list out again, and the same
 * actions appear in the list's row menu. Both processors are looked up from the enclosing scope
 * during construction, so they must be provided before the page is made.
 */
#include "bible_verse_page.h"

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QKeySequence>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>
#include <utility>
#include <variant>

#include "bloc/overloaded.h"
#include "blocs/bible_verse_bloc.h"
#include "blocs/song_bloc.h"
#include "scope/scope.h"
#include "widgets/page_app_bar.h"
#include "screens/bible_verse_list.h"
#include "screens/bible_verse_text.h"
#include "widgets/icon_button.h"
#include "screens/player/app_bar_record.h"
#include "screens/show_song_play_page.h"
#include "widgets/material_icon.h"
#include "widgets/spinner.h"
#include "widgets/state_view.h"
#include "widgets/theme.h"

// These texts are both the edition menu's labels and the keys bibleBookTypeFor compares against,
// so changing one changes which bookType is sent.
const QString BibleVersePage::verdellText = QStringLiteral("汉语和合本-Verdell版");
const QString BibleVersePage::esvText = QStringLiteral("ESV英文");
const QString BibleVersePage::dramaText = QStringLiteral("戏剧圣经");
const QString BibleVersePage::editionTip = QStringLiteral("选择朗读版本");
const QString BibleVersePage::zoomInText = QStringLiteral("放大文字");
const QString BibleVersePage::zoomOutText = QStringLiteral("缩小文字");
const QString BibleVersePage::zoomResetText = QStringLiteral("还原文字大小");

namespace {
constexpr int kIconSize = 24;
constexpr int kStatusDiameter = 20;
} // namespace

// Exact text comparison; verdellText and any unmatched text both fall through to 5.
int bibleBookTypeFor(const QString &menuText)
{
    if (menuText == BibleVersePage::esvText)
        return 6;
    if (menuText == BibleVersePage::dramaText)
        return 8;
    return 5;
}

BibleVersePage::BibleVersePage(BibleBook book, BibleChapter chapter, QWidget *parent)
    : QWidget(parent)
    , m_book(std::move(book))
    , m_chapter(chapter)
{
    setObjectName(QStringLiteral("bibleVersePage"));
    setAutoFillBackground(true);

    m_bar = new PageAppBar(titleFor(m_book, m_chapter), this);
    m_record = new AppBarRecord(m_bar);
    m_bar->addTrailing(m_record);
    m_audioStatus = new Spinner(m_bar);
    m_audioStatus->setObjectName(QStringLiteral("audioStatus"));
    m_audioStatus->setDiameter(kStatusDiameter);
    m_audioStatus->setFixedSize(kIconSize + 8, kIconSize + 8);
    m_audioStatus->setAccessibleName(QStringLiteral("正在查找音频"));
    // Hidden until the episode processor reports SongLoading.
    m_audioStatus->hide();
    m_bar->addTrailing(m_audioStatus);
    m_editionButton = buildEditionButton(m_bar);
    m_bar->addTrailing(m_editionButton);

    m_list = new BibleVerseList(m_book.name, m_chapter.zchapterid);
    m_states = new StateView(this);
    m_states->setLoadedView(m_list);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_states, 1);

    // The platform's zoom-in bindings plus Ctrl+=, so the key works without Shift.
    QAction *zoomInAction = addShortcutAction(zoomInText,
        QKeySequence::keyBindings(QKeySequence::ZoomIn) << QKeySequence(Qt::CTRL | Qt::Key_Equal),
        &BibleVersePage::zoomIn);
    QAction *zoomOutAction = addShortcutAction(
        zoomOutText, QKeySequence::keyBindings(QKeySequence::ZoomOut), &BibleVersePage::zoomOut);
    QAction *resetAction = addShortcutAction(
        zoomResetText, { QKeySequence(Qt::CTRL | Qt::Key_0) }, &BibleVersePage::resetZoom);
    // The same action objects, so a row-menu entry and its shortcut run one slot.
    m_list->setMenuActions({ zoomInAction, zoomOutAction, resetAction });

    m_states->follow(Scope::lookupFrom<BibleVerseBloc>(this),
        Overloaded { [](const BibleVerseLoading &) { return StateView::Face::Loading; },
            [this](const BibleVerseLoaded &s) {
                m_list->setVerses(s.bibleVerses);
                // Queued: this lambda only returns Loaded, and takeFocus returns early unless
                // m_states already reports Loaded, so a direct call here would do nothing.
                QMetaObject::invokeMethod(this, &BibleVersePage::takeFocus, Qt::QueuedConnection);
                return StateView::Face::Loaded;
            },
            [](const BibleVerseError &) { return StateView::Face::Error; },
            [](const auto &) { return StateView::Face::Empty; } });

    // Nothing is asked for until an edition is chosen. The player opens
    // once per announced chapter audio: the processor falls back to
    // SongEmpty right after, so coming back here does not open it again.
    m_songBloc = Scope::lookupFrom<SongBloc>(this);
    // Read once here so the spinner matches a lookup already under way when the page is made; the
    // listener below covers later states.
    setAudioLoading(std::holds_alternative<SongLoading>(m_songBloc->state()));
    m_songBloc->listen(this, [this](const SongState &state) {
        setAudioLoading(std::holds_alternative<SongLoading>(state));
        if (const auto *played = std::get_if<BibleSongPlayed>(&state))
            play(*played);
    });
}

BibleVersePage::~BibleVersePage() = default;

QString BibleVersePage::titleFor(const BibleBook &book, const BibleChapter &chapter)
{
    return book.name + QLatin1Char(' ') + QString::number(chapter.zchapterid);
}

QToolButton *BibleVersePage::buildEditionButton(QWidget *bar)
{
    const ColorScheme &scheme = Theme::current();
    QToolButton *button = makeIconButton(
        materialIcon(QStringLiteral("audiotrack"), scheme.onPrimary, kIconSize), editionTip, bar, kIconSize);
    button->setObjectName(QStringLiteral("editionMenuButton"));

    m_editionMenu = new QMenu(this);
    m_editionMenu->setObjectName(QStringLiteral("editionMenu"));
    m_editionMenu->setAccessibleName(editionTip);
    const QColor hover = scheme.surface.lighter(130);
    // Entries 48 high: a 20-pixel line with 14 above and below.
    m_editionMenu->setStyleSheet(QStringLiteral("QMenu { background: %1; color: %2; padding: 4px 0; }"
                                                "QMenu::item { padding: 14px 24px; min-height: 20px; }"
                                                "QMenu::item:selected { background: %3; }")
                                     .arg(scheme.surface.name(), scheme.onSurface.name(), hover.name()));
    m_editionMenu->setFont(Theme::font(15));
    // Each lambda captures its own copy of the label, so each action passes its own edition's
    // text.
    for (const QString &text : { verdellText, esvText, dramaText }) {
        QAction *action = m_editionMenu->addAction(text);
        connect(action, &QAction::triggered, this, [this, text] { showMenuSelection(text); });
    }
    // A pop-up under the button, right edges aligned (the button sits at the
    // window's right edge); closing it without a choice does nothing.
    connect(button, &QToolButton::clicked, this, [this, button] {
        // Menu x is the button width minus the menu width: a 40-pixel button and a 200-pixel menu
        // give -160, which lines up the right edges; y is the button's height, directly below it.
        const QPoint below(button->width() - m_editionMenu->sizeHint().width(), button->height());
        m_editionMenu->popup(button->mapToGlobal(below));
    });
    return button;
}

QAction *BibleVersePage::addShortcutAction(
    const QString &text, const QList<QKeySequence> &keys, void (BibleVersePage::*slot)())
{
    auto *action = new QAction(text, this);
    action->setShortcuts(keys);
    // Only while this page (not one it covers or is covered by) has the keyboard.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(action, &QAction::triggered, this, slot);
    addAction(action);
    return action;
}

void BibleVersePage::showMenuSelection(const QString &menuText)
{
    qDebug() << "Bible edition chosen:" << menuText;
    FetchSong fetch;
    // The answer arrives through the SongBloc listener set up in the constructor, not here.
    fetch.bookType = bibleBookTypeFor(menuText);
    fetch.bookId = m_book.id;
    fetch.chapterId = m_chapter.zchapterid;
    m_songBloc->add(fetch);
}

void BibleVersePage::setAudioLoading(bool loading)
{
    m_audioStatus->setVisible(loading);
}

void BibleVersePage::play(const BibleSongPlayed &played)
{
    showSongPlayPage(this, played.songs, int(played.index), std::nullopt, played.album, played.albumCategory);
    qDebug() << "Bible chapter audio:" << m_book.name << m_chapter.zchapterid << "episode" << played.index
             << "of" << played.songs.size();
}

void BibleVersePage::zoomIn()
{
    // From the default 17 this gives 19; at the maximum 40, the request for 42 is clamped back to
    // 40.
    setTextSize(bibleVerseTextSize() + kBibleVerseTextSizeStep);
}

void BibleVersePage::zoomOut()
{
    setTextSize(bibleVerseTextSize() - kBibleVerseTextSizeStep);
}

void BibleVersePage::resetZoom()
{
    setTextSize(kBibleVerseTextSizeDefault);
}

void BibleVersePage::setTextSize(int pixelSize)
{
    setBibleVerseTextSize(pixelSize);
    // Only this list is laid out again now; other open lists catch up when they show or are
    // refreshed.
    m_list->refreshTextSize();
}

void BibleVersePage::takeFocus()
{
    // Nothing to focus while hidden or before the verses are in.
    if (!isVisible() || m_states->face() != StateView::Face::Loaded)
        return;
    QWidget *focus = QApplication::focusWidget();
    // Leaves the keyboard where it is if a widget inside this page, such as the edition button,
    // has it.
    if (!focus || !isAncestorOf(focus))
        m_list->setFocus(Qt::OtherFocusReason);
}

void BibleVersePage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs again each time the page is shown, for example on coming back to it.
    takeFocus();
}
