#include "playing_now_list.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDebug>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "models/song_texts.h"
#include "navigation/navigator.h"
#include "page/playing_now_list_model.h"
#include "providers/song_model.h"
#include "scope/scope.h"
#include "widgets/page_app_bar.h"
#include "screens/share_popup_menu_android.h"
#include "screens/song_downloads.h"
#include "screens/web_page_opener.h"
#include "utils/song_html.h"
#include "widgets/theme.h"

const QString PlayingNowListPage::title = QStringLiteral("播放列表");

namespace {

// The latest tap of any queue list: only its window lowers playNow, so a
// second tap inside the first one's window keeps its full 100 ms.
quint64 &lastTap()
{
    static quint64 serial = 0;
    return serial;
}

} // namespace

PlayingNowListPage::PlayingNowListPage(QWidget *parent)
    : QWidget(parent)
    , m_songModel(Scope::lookupFrom<SongModel>(this))
{
    setObjectName(QStringLiteral("playingNowListPage"));
    setAutoFillBackground(true);
    // Taken once: the list scrolls to the entry current at opening and does
    // not follow later changes.
    m_openedAt = m_songModel->currentIndex();

    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("queueList"));
    m_list->setAccessibleName(title);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setUniformItemSizes(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setMouseTracking(true);
    m_list->viewport()->setAttribute(Qt::WA_Hover);
    m_list->viewport()->setCursor(Qt::PointingHandCursor);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    QPalette listPalette = m_list->palette();
    listPalette.setColor(QPalette::Base, Theme::current().background);
    m_list->setPalette(listPalette);

    m_model = new PlayingNowListModel(m_songModel, this);
    m_delegate = new PlayingNowItemDelegate(m_list);
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->verticalScrollBar()->setSingleStep(PlayingNowItemDelegate::oneLineHeight / 2);
    m_list->installEventFilter(this);

    connect(m_delegate, &PlayingNowItemDelegate::tapped, this,
        [this](const QModelIndex &index) { tapEntry(index.row()); });
    connect(m_delegate, &PlayingNowItemDelegate::controlTriggered, this, &PlayingNowListPage::onControl);
    connect(m_list, &QListView::customContextMenuRequested, this, &PlayingNowListPage::showRowMenu);

    m_shareButton = new SharePopupMenuAndroid(this);
    m_shareButton->setObjectName(QStringLiteral("rowShareButton"));
    m_shareButton->hide();
    m_downloads = new SongDownloads(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildTopBar());
    layout->addWidget(m_list, 1);
    m_list->setFocus();
}

PlayingNowListPage::~PlayingNowListPage() = default;

QWidget *PlayingNowListPage::buildTopBar()
{
    auto *bar = new PageAppBar(title, this);
    // The bar goes back through the navigator; a list shown on its own
    // closes instead.
    connect(bar->backButton(), &QToolButton::clicked, this, [this] {
        if (!Navigator::of(this))
            close();
    });
    return bar;
}

void PlayingNowListPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_scrollScheduled)
        return;
    m_scrollScheduled = true;
    // Right after the first layout, when the rows and the scroll range are
    // known.
    QTimer::singleShot(0, this, &PlayingNowListPage::scrollToCurrent);
}

void PlayingNowListPage::scrollToCurrent()
{
    if (m_openedAt < 0 || m_openedAt >= m_model->rowCount())
        return;
    const QModelIndex index = m_model->index(int(m_openedAt));
    // The keyboard starts from the same row.
    m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    // At the top, as far as the list's length allows.
    m_list->scrollTo(index, QAbstractItemView::PositionAtTop);
}

void PlayingNowListPage::tapEntry(int index)
{
    SongModel *model = m_songModel.get();
    // A programme queue's list closes after its window; others stay open.
    const bool closeAfter = model->currentArtist().has_value();

    // The strip starts the current entry once per raise of playNow: a tap
    // inside an earlier tap's window lowers it first so this entry starts.
    if (model->playNow())
        model->setPlayNow(false);
    model->setCurrentIndex(index);
    model->setPlayNow(true);

    const quint64 tap = ++lastTap();
    const QPointer<PlayingNowListPage> self(this);
    // The queue is the timer's context, not the page: a list closed within
    // the window must still end it.
    QTimer::singleShot(playNowWindow, model, [model, self, closeAfter, tap] {
        if (tap != lastTap())
            return;
        model->setPlayNow(false);
        if (!closeAfter || !self)
            return;
        Navigator *navigator = Navigator::of(self);
        if (!navigator)
            self->close();
        else if (navigator->currentPage() == self)
            navigator->pop();
    });
}

QString PlayingNowListPage::rowText(int row) const
{
    const QModelIndex index = m_model->index(row);
    const QString first = index.data(Qt::DisplayRole).toString();
    const QString second = index.data(PlayingNowListModel::SubtitleRole).toString();
    return second.isEmpty() ? first : first + QLatin1Char('\n') + second;
}

void PlayingNowListPage::copyRow(int row) const
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    QGuiApplication::clipboard()->setText(rowText(row));
}

void PlayingNowListPage::showRowMenu(const QPoint &pos)
{
    showMenuFor(m_list->indexAt(pos), pos);
}

void PlayingNowListPage::showMenuFor(const QModelIndex &index, const QPoint &viewportPos)
{
    if (!index.isValid())
        return;
    // Copying, and the row's controls within reach of the keyboard.
    // A pop-up, not a nested event loop: the page may close under it (the
    // play-now window of a programme queue).
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(QStringLiteral("复制"), this, [this, row = index.row()] { copyRow(row); });
    const QPersistentModelIndex row(index);
    for (const PlayingNowItemDelegate::Control control : m_delegate->controlsOf(index)) {
        menu->addAction(PlayingNowItemDelegate::controlLabel(control), this, [this, row, control] {
            if (row.isValid())
                onControl(row, control);
        });
    }
    menu->popup(m_list->viewport()->mapToGlobal(viewportPos));
}

bool PlayingNowListPage::eventFilter(QObject *watched, QEvent *event)
{
    // The menu key opens the current row's menu (a mouse request comes
    // through the viewport, at the pointer).
    if (watched == m_list && event->type() == QEvent::ContextMenu
        && static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard) {
        const QModelIndex current = m_list->currentIndex();
        showMenuFor(current, m_list->visualRect(current).center());
        return true;
    }
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QModelIndex current = m_list->currentIndex();
        if (key->matches(QKeySequence::Copy)) {
            copyRow(current.row());
            return true;
        }
        if (current.isValid()
            && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space)) {
            tapEntry(current.row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PlayingNowListPage::onControl(const QModelIndex &index, PlayingNowItemDelegate::Control control)
{
    if (!index.isValid())
        return;
    const Song song = m_model->songAt(index.row());
    switch (control) {
    case PlayingNowItemDelegate::Control::WebPage:
        // An episode whose page address cannot be formed has nothing to open.
        if (!getHtmlUrl(song).isEmpty())
            WebPageOpener::openSongPage(this, song);
        break;
    case PlayingNowItemDelegate::Control::Download:
        m_downloads->start(this, song, SongTexts::downloadFileName(song));
        break;
    case PlayingNowItemDelegate::Control::Share:
        share(song);
        break;
    case PlayingNowItemDelegate::Control::None:
        break;
    }
}

void PlayingNowListPage::share(const Song &song)
{
    // As the programme's own episode rows share it.
    SharePopupMenuAndroid *button = m_shareButton;
    const SongTexts::Share texts = SongTexts::programmeRowShare(song, m_model->artist().value_or(Artist()));
    button->setAuthor(texts.author);
    button->setName(texts.name);
    button->setSrc(song.path);
    button->setPoster(texts.poster);
    button->setSong(song);
    button->setIsShareUrl(false);
    button->setShareUrl(QString());
    button->setIconColor(Theme::current().secondary);
    button->showMenuSelection();
}
