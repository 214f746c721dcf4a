/*
 * Shows one album category as a card list under a collapsing header, with a floating record in the
 * bottom-right corner. A StateView driven by AlbumBloc picks the loading, loaded, empty or error
 * face. Only the loaded list runs under the header; other faces are pushed below it by a top
 * margin. The header height follows the scroll offset, and the overlays are re-placed on scroll,
 * resize and face changes.
 */
#include "album_category_detail_sliver_page.h"

#include <QGraphicsDropShadowEffect>
#include <QScrollBar>
#include <QVBoxLayout>

#include <utility>

#include "bloc/overloaded.h"
#include "blocs/album_bloc.h"
#include "navigation/screen_door.h"
#include "scope/scope.h"
#include "screens/album_card_list.h"
#include "screens/album_category_header.h"
#include "widgets/floating_record_room.h"
#include "screens/player/app_bar_record.h"
#include "widgets/error_label.h"
#include "widgets/state_view.h"
#include "widgets/theme.h"

const QString AlbumCategoryDetailSliverPage::noAlbumsText = QStringLiteral("No albums");

AlbumCategoryDetailSliverPage::AlbumCategoryDetailSliverPage(AlbumCategory albumCategory, QWidget *parent)
    : QWidget(parent)
    , m_albumCategory(std::move(albumCategory))
{
    setObjectName(QStringLiteral("albumCategoryDetailSliverPage"));
    setAutoFillBackground(true);

    // The list starts its rows below the expanded header because the header is drawn over the list
    // rather than laid out above it.
    m_list = new AlbumCardList;
    m_list->setTopInset(AlbumCategoryHeader::expandedHeight);
    connect(m_list, &AlbumCardList::albumTapped, this, &AlbumCategoryDetailSliverPage::openAlbum);

    m_noAlbums = new ErrorLabel(QString(), Theme::current().onBackground);
    m_noAlbums->setObjectName(QStringLiteral("emptyView"));

    m_states = new StateView(this);
    m_states->setLoadedView(m_list);
    m_states->setEmptyView(m_noAlbums);
    m_states->setBandHeight(bandHeight);

    m_layout = new QVBoxLayout(this);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_states);
    // This stretch takes the spare height whenever the state view itself is not stretched (see
    // updateFaceLayout).
    m_layout->addStretch();

    // Over the list: the header, then the record on top of everything.
    m_header = new AlbumCategoryHeader(m_albumCategory, this);
    m_record = new AppBarRecord(this);
    auto *shadow = new QGraphicsDropShadowEffect(m_record);
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 110));
    m_record->setGraphicsEffect(shadow);
    // The record comes and goes with the queue; the list's room with it.
    m_recordRoom = FloatingRecordRoom::provideOver(this);
    // The filter catches the record's show and hide so the room is resized each time; followRecord
    // sets the room once for the present state.
    m_record->installEventFilter(this);
    followRecord();

    QScrollBar *bar = m_list->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &AlbumCategoryDetailSliverPage::placeOverlays);
    // The header spans the whole width; the scroll bar runs below it.
    bar->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { margin-top: %1px; }").arg(AlbumCategoryHeader::expandedHeight));
    connect(m_states, &StateView::faceChanged, this, &AlbumCategoryDetailSliverPage::updateFaceLayout);

    m_states->follow(Scope::lookupFrom<AlbumBloc>(this),
        Overloaded { [this](const AlbumLoading &) {
                        m_noAlbums->clear();
                        return StateView::Face::Loading;
                    },
            [this](const AlbumLoaded &s) {
                // The list gets the albums even when there are none, so cards from an earlier load
                // do not linger.
                m_list->setAlbums(s.albums);
                if (s.albums.isEmpty()) {
                    m_noAlbums->setText(noAlbumsText);
                    return StateView::Face::Empty;
                }
                m_noAlbums->clear();
                return StateView::Face::Loaded;
            },
            // A failure leaves the part under the header empty.
            [this](const AlbumError &) {
                m_noAlbums->clear();
                return StateView::Face::Error;
            },
            [this](const auto &) {
                m_noAlbums->clear();
                return StateView::Face::Empty;
            } });
    updateFaceLayout();
}

AlbumCategoryDetailSliverPage::~AlbumCategoryDetailSliverPage() = default;

void AlbumCategoryDetailSliverPage::updateFaceLayout()
{
    const bool loaded = m_states->face() == StateView::Face::Loaded;
    // Faces other than loaded get a top margin of the expanded header height, so their view sits
    // below the header. The loaded list gets 0 because its top inset already clears the header.
    m_layout->setContentsMargins(0, loaded ? 0 : AlbumCategoryHeader::expandedHeight, 0, 0);
    // Loaded: the state view takes all the height; otherwise the trailing stretch does and the
    // view keeps its natural height.
    m_layout->setStretch(0, loaded ? 1 : 0);
    m_layout->setStretch(1, loaded ? 0 : 1);
    m_layout->activate();
    placeOverlays();
}

void AlbumCategoryDetailSliverPage::placeOverlays()
{
    const bool loaded = m_states->face() == StateView::Face::Loaded;
    // Only a loaded list's scroll offset shrinks the header; every other face keeps it at offset
    // 0.
    const int offset = loaded ? m_list->verticalScrollBar()->value() : 0;
    m_header->setGeometry(0, 0, width(), AlbumCategoryHeader::heightForOffset(offset));
    m_header->raise();

    const QSize record = m_record->sizeHint();
    // Anchored recordMargin from the right and bottom edges, e.g. a 56x56 record with a margin of
    // 16 on a 400x800 page sits at (328, 728).
    m_record->setGeometry(width() - recordMargin - record.width(), height() - recordMargin - record.height(),
        record.width(), record.height());
    m_record->raise();
}

void AlbumCategoryDetailSliverPage::followRecord()
{
    // Shown or hidden by its own choice, whether or not the page shows yet.
    m_recordRoom->setHeight(m_record->isHidden() ? 0 : m_record->sizeHint().height() + recordMargin);
}

bool AlbumCategoryDetailSliverPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_record
        && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        followRecord();
    return QWidget::eventFilter(watched, event);
}

void AlbumCategoryDetailSliverPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeOverlays();
}

void AlbumCategoryDetailSliverPage::openAlbum(int index)
{
    // An out-of-range index is ignored rather than passed to at().
    if (index < 0 || index >= m_list->albums().size())
        return;
    ScreenDoor::openAlbum(this, m_list->albums().at(index), m_albumCategory);
}
