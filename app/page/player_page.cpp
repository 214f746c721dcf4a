/*
 * Builds the full player screen for the queue's current entry. The top bar holds the web page,
 * text page and two share buttons. The centred body column stacks spacers, the record, two text
 * labels, the queue button and the Player strip. Widgets are built once in the constructor. Then
 * rebuild reads the SongModel again on every changed signal and sets visibility, texts and share
 * inputs. updateSpacing resizes the three body gaps from the page height on construction and on
 * each height change.
 */
#include "player_page.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

#include "models/song_texts.h"
#include "navigation/navigator.h"
#include "navigation/screen_door.h"
#include "page/playing_now_list.h"
#include "providers/song_model.h"
#include "widgets/icon_button.h"
#include "widgets/page_app_bar.h"
#include "screens/player/app_bar_larger_record.h"
#include "screens/player/player.h"
#include "screens/share_popup_menu_android.h"
#include "screens/web_page_opener.h"
#include "scope/scope.h"
#include "utils/record_cover.h"
#include "utils/song_html.h"
#include "widgets/material_icon.h"
#include "widgets/theme.h"

namespace {

constexpr int kQueueIconSize = 25;
// The column keeps its reading width on a wide window.
constexpr int kColumnMaxWidth = 640;
constexpr int kTitleSize = 14;
constexpr int kSubtitleSize = 12;

// Shown through the rich-text path for its line height of 1.5; the font
// (with its letter spacing) is the label's.
QString lineHeightHtml(const QString &text)
{
    // The text is escaped first, so a title containing "<" or "&" shows literally instead of as
    // markup.
    return QStringLiteral("<div style=\"line-height:150%;\">") + text.toHtmlEscaped()
        + QStringLiteral("</div>");
}

// The lines are centred, wrap, use the secondary colour and can be selected with the mouse. Rich
// text is needed for the line-height wrapper.
QLabel *makeTextLine(QWidget *parent, const QString &name, int size, qreal letterSpacing, bool bold)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    QFont font = Theme::font(size);
    font.setBold(bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::current().secondary);
    label->setPalette(palette);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

void showText(QLabel *label, const QString &text)
{
    // Comparing the wrapped HTML works because text() returns what setText was given.
    const QString html = lineHeightHtml(text);
    // Rebuilds come with every position event: leave an unchanged line be,
    // so a selection in it survives.
    if (label->text() != html) {
        label->setText(html);
        // Screen readers get the plain text, not the HTML wrapper.
        label->setAccessibleName(text);
    }
}

SharePopupMenuAndroid *makeShareButton(QWidget *parent, const QString &name, const QString &label)
{
    auto *button = new SharePopupMenuAndroid(parent);
    button->setObjectName(name);
    button->setIconColor(Theme::current().onPrimary);
    button->setToolTip(label);
    button->setAccessibleName(label);
    button->setIsShareUrl(false);
    return button;
}

// The page is made only once there is a stack to put it on.
void pushPage(QWidget *from, const std::function<QWidget *()> &makePage)
{
    // makePage is only called once a navigator is found, so no page is built just to be dropped.
    Navigator *navigator = Navigator::of(from);
    if (!navigator) {
        qDebug() << "player screen: not on a navigator";
        return;
    }
    navigator->push(PageRoute { makePage(), QString(), PageTransition::Standard });
}

} // namespace

PlayPage::PlayPage(bool autoPlay, QWidget *parent)
    : QWidget(parent)
    , m_autoPlay(autoPlay)
    , m_model(Scope::lookupFrom<SongModel>(this))
{
    setObjectName(QStringLiteral("playPage"));
    setAutoFillBackground(true);

    // The layout is built before the connect and the first rebuild, because rebuild writes to the
    // buttons and labels that these builders create.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildTopBar());
    layout->addWidget(buildBody(), 1);

    // The context ends the subscription with the screen.
    connect(m_model.get(), &SongModel::changed, this, &PlayPage::rebuild);
    // The first call fills the screen at once instead of waiting for the model's next change.
    rebuild();
    // This needs the gaps and m_player from buildBody. A height that is still 0 gives zero gaps
    // until resizeEvent runs again.
    updateSpacing();
}

PlayPage::~PlayPage() = default;

QWidget *PlayPage::buildTopBar()
{
    // The bar has no title; the episode's words are in the body.
    auto *bar = new PageAppBar(QString(), this);
    // The web page and the text page share their icon; the tooltips tell
    // them apart.
    m_webPageButton = bar->addIconAction(
        QStringLiteral("webPageButton"), QStringLiteral("text_fields"), QStringLiteral("在浏览器中打开网页"));
    connect(m_webPageButton, &QToolButton::clicked, this, &PlayPage::openWebPage);
    m_textPageButton = bar->addIconAction(
        QStringLiteral("textPageButton"), QStringLiteral("text_fields"), QStringLiteral("查看文字稿"));
    connect(m_textPageButton, &QToolButton::clicked, this, &PlayPage::openTextPage);

    // Both share buttons are always created and added. updateShares decides which one is visible.
    m_albumShareButton = makeShareButton(bar, QStringLiteral("albumShareButton"), QStringLiteral("分享"));
    bar->addTrailing(m_albumShareButton);
    m_programmeShareButton
        = makeShareButton(bar, QStringLiteral("programmeShareButton"), QStringLiteral("分享"));
    bar->addTrailing(m_programmeShareButton);
    return bar;
}

QWidget *PlayPage::buildBody()
{
    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("playBody"));

    auto *column = new QWidget(body);
    column->setObjectName(QStringLiteral("playColumn"));
    // With stretches of 1, 100 and 1, the column takes nearly all of a narrow window. Once it
    // reaches 640 the side stretches split the rest evenly, so it stays centred.
    column->setMaximumWidth(kColumnMaxWidth);
    auto *centre = new QHBoxLayout(body);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addStretch(1);
    centre->addWidget(column, 100);
    centre->addStretch(1);

    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The gaps start at zero height and only get their sizes in updateSpacing.
    m_topGap = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    layout->addSpacerItem(m_topGap);

    auto *record = new AppBarLargerRecord(column);
    layout->addWidget(record, 0, Qt::AlignHCenter);

    m_recordGap = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    layout->addSpacerItem(m_recordGap);

    m_titleLabel = makeTextLine(column, QStringLiteral("titleLabel"), kTitleSize, 4, true);
    m_subtitleLabel = makeTextLine(column, QStringLiteral("subtitleLabel"), kSubtitleSize, 3, false);
    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(24, 0, 24, 0);
    // The title is followed by two empty lines of its own height.
    texts->setSpacing(qRound(kTitleSize * 1.5 * 2));
    texts->addWidget(m_titleLabel);
    texts->addWidget(m_subtitleLabel);
    layout->addLayout(texts);

    m_textGap = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    layout->addSpacerItem(m_textGap);

    QToolButton *queueButton = makeIconButton(
        materialIcon(QStringLiteral("queue_music"), Theme::current().onBackground, kQueueIconSize),
        QStringLiteral("播放列表"), column, kQueueIconSize);
    queueButton->setObjectName(QStringLiteral("queueListButton"));
    connect(queueButton, &QToolButton::clicked, this, &PlayPage::openQueueList);
    auto *queueRow = new QHBoxLayout;
    // In line with the control strip's own margin.
    queueRow->setContentsMargins(12, 0, 12, 0);
    queueRow->addWidget(queueButton);
    queueRow->addStretch(1);
    layout->addLayout(queueRow);

    // The strip sits at the bottom whatever the window's height.
    layout->addStretch(1);
    // The strip gets the shared model and the autoPlay flag. It is made exactly once, so autoPlay
    // acts only at this construction.
    m_player = new Player(m_model, m_autoPlay, column);
    layout->addWidget(m_player);
    layout->addSpacing(12);
    return body;
}

void PlayPage::rebuild()
{
    const std::optional<Song> song = m_model->currentSong();
    // Without a current entry both page buttons hide and both labels are emptied.
    m_webPageButton->setVisible(song && hasSongHtml(*song));
    // This only checks that textContent is present, so an empty transcript string still shows the
    // button.
    m_textPageButton->setVisible(song && song->textContent.has_value());
    showText(m_titleLabel, song ? SongTexts::playerTitle(*song) : QString());
    showText(m_subtitleLabel, song ? SongTexts::playerSubtitle(*song) : QString());
    updateShares(song);
}

void PlayPage::updateShares(const std::optional<Song> &song)
{
    // The queue never comes from an album and a programme at once, so at
    // most one of the two shows. Without a current entry there is nothing
    // to share.
    const bool album = song && m_model->currentAlbum();
    const bool programme = song && m_model->currentArtist();
    m_albumShareButton->setVisible(album);
    m_programmeShareButton->setVisible(programme);

    const auto fill = [&song](SharePopupMenuAndroid *b, const SongTexts::Share &texts) {
        b->setAuthor(texts.author);
        b->setName(texts.name);
        // src is the episode's resolved audio path, the same for either share button.
        b->setSrc(song->path);
        b->setPoster(texts.poster);
        b->setSong(song);
    };
    if (album)
        fill(m_albumShareButton, SongTexts::playerAlbumShare(*song, m_model->currentAlbumCategory()));
    if (programme)
        fill(m_programmeShareButton, SongTexts::playerProgrammeShare(*song, *m_model->currentArtist()));
}

void PlayPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only height changes matter, because every gap is a share of the height. Width-only resizes
    // skip the relayout.
    if (event->size().height() != event->oldSize().height())
        updateSpacing();
}

void PlayPage::updateSpacing()
{
    const int h = height();
    // Example: a height of 800 gives a top gap of 40 and record and text gaps of 24 each.
    m_topGap->changeSize(0, qRound(h * 0.05), QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_recordGap->changeSize(0, qRound(h * 0.03), QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_textGap->changeSize(0, qRound(h * 0.03), QSizePolicy::Minimum, QSizePolicy::Fixed);
    // changeSize does not relayout by itself. Invalidating the column's layout makes the new gap
    // heights take effect.
    if (QWidget *column = m_player->parentWidget(); column && column->layout())
        column->layout()->invalidate();
}

void PlayPage::openWebPage()
{
    const std::optional<Song> song = m_model->currentSong();
    // An episode whose page address cannot be formed has nothing to open.
    if (!song || getHtmlUrl(*song).isEmpty())
        return;
    WebPageOpener::openSongPage(this, *song);
}

void PlayPage::openTextPage()
{
    // The entry is read at click time, so the text page is for whatever is current now, even if it
    // changed after the last rebuild.
    if (const std::optional<Song> song = m_model->currentSong())
        ScreenDoor::openTextPage(this, *song);
}

void PlayPage::openQueueList()
{
    // The list page is only constructed inside pushPage after a navigator is found.
    pushPage(this, [] { return new PlayingNowListPage; });
}
