/*
 * Shows a programme's songs under its collapsing header and follows the SongBloc found in scope.
 * Given a record, the header is built once from it; given a short name, the record is dropped and
 * the header stays plain until a loaded state brings the programme. Downward scrolling first
 * collapses the header and only then moves the list; a wheel turn upward at the list's top expands
 * it again. A FloatingRecord sits at the bottom right, and FloatingRecordRoom reserves room under
 * the list while it shows. The header's signals run sort, openPast, openContact and goBack.
 */
#include "artist_detail_page.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <nlohmann/json.hpp>

#include <string>
#include <utility>

#include "bloc/overloaded.h"
#include "navigation/navigator.h"
#include "navigation/screen_door.h"
#include "scope/scope.h"
#include "screens/artist_detail_header.h"
#include "widgets/floating_record_room.h"
#include "screens/player/app_bar_record.h"
#include "screens/selection_area.h"
#include "screens/show_song_play_page.h"
#include "screens/song_item_list.h"
#include "screens/web_page_opener.h"
#include "utils/song_html.h"
#include "widgets/state_view.h"

const QString ArtistDetailPage::errorText = QStringLiteral("未获取到资源，请稍后再试");

namespace {

using Json = nlohmann::ordered_json;

// toStdString yields UTF-8, which the JSON value stores as is.
Json text(const QString &s)
{
    return Json(s.toStdString());
}

// An absent value becomes JSON null; a present one goes through make.
template <typename T, typename Make> Json orNull(const std::optional<T> &v, Make make)
{
    return v ? make(*v) : Json(nullptr);
}

// The record over the list: a round, see-through surface with a slight
// shadow. It is there only while the record is, which hides itself until
// a queue has been set.
class FloatingRecord : public QWidget
{
public:
    static constexpr int side = ArtistDetailPage::recordSide;

    explicit FloatingRecord(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("floatingRecord"));
        setFixedSize(side, side);
        m_record = new AppBarRecord(this);
        // Centres the record of AppBarRecord::diameter inside the side x side box.
        m_record->move((side - AppBarRecord::diameter) / 2, (side - AppBarRecord::diameter) / 2);

        auto *shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(10);
        shadow->setOffset(0, 2);
        shadow->setColor(QColor(0, 0, 0, 120));
        setGraphicsEffect(shadow);

        // The surface follows the record's own show and hide; its starting visibility copies the
        // record's current hidden state.
        m_record->installEventFilter(this);
        setVisible(!m_record->isHidden());
    }

    AppBarRecord *record() const { return m_record; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_record) {
            // ShowToParent and HideToParent fire when the record is shown or hidden inside this
            // widget, so the surface and its shadow come and go with it.
            if (event->type() == QEvent::ShowToParent)
                show();
            else if (event->type() == QEvent::HideToParent)
                hide();
        }
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 16));
        // The translucent disc is inset 3 px on each side.
        painter.drawEllipse(QRectF(rect()).adjusted(3, 3, -3, -3));
    }

private:
    AppBarRecord *m_record = nullptr;
};

// A positive result means upward. Devices reporting pixel deltas use them; otherwise 120 angle
// units make one notch, e.g. one notch, 3 lines and a single step of 20 give 60 px.
int wheelPixels(const QWheelEvent *event, const QScrollBar *bar)
{
    if (!event->pixelDelta().isNull())
        return event->pixelDelta().y();
    return qRound(event->angleDelta().y() / 120.0 * QApplication::wheelScrollLines() * bar->singleStep());
}

} // namespace

// A short name wins: the record is discarded and the programme comes with the loaded state. The
// SongBloc must be provided by an enclosing scope.
ArtistDetailPage::ArtistDetailPage(
    std::optional<Artist> artist, std::optional<QString> shortName, QWidget *parent)
    : QWidget(parent)
    , m_bloc(Scope::lookupFrom<SongBloc>(this))
    , m_artist(shortName ? std::nullopt : std::move(artist))
    , m_shortName(std::move(shortName))
{
    setObjectName(QStringLiteral("artistDetailPage"));
    setAutoFillBackground(true);

    m_header = new ArtistDetailHeader(this);
    connect(m_header, &ArtistDetailHeader::sortRequested, this, &ArtistDetailPage::sort);
    connect(m_header, &ArtistDetailHeader::pastRequested, this, &ArtistDetailPage::openPast);
    connect(m_header, &ArtistDetailHeader::contactRequested, this, &ArtistDetailPage::openContact);
    connect(m_header, &ArtistDetailHeader::backRequested, this, &ArtistDetailPage::goBack);
    // Record mode: built once from the record, whatever the list does.
    if (!isShortNameMode() && m_artist)
        m_header->setArtist(m_artist);

    m_states = new StateView(this);
    m_states->setBandHeight(bandHeight);
    m_states->setErrorText(errorText);
    m_list = new SongItemList(m_states);
    m_states->setLoadedView(m_list);
    m_list->setOnTap([this](int index) { play(index); });
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, &ArtistDetailPage::onListScrolled);
    // Wheel events on the viewport go through eventFilter before the list sees them.
    m_list->viewport()->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    // The list takes the rest; a band (spinner, error) stays 300 high at the top.
    layout->addWidget(m_states, 1);
    layout->addStretch(0);

    // Not in the layout: placeRecord positions it over the list and raises it.
    m_record = new FloatingRecord(this);
    m_record->raise();
    // The record comes and goes with the queue; the list's room with it.
    m_recordRoom = FloatingRecordRoom::provideOver(this);
    // The page also watches the record's show and hide so followRecord can resize the room.
    m_record->installEventFilter(this);
    followRecord();

    new SelectionArea(this);

    // Called last, since its callbacks use the header and list built above.
    follow();
}

ArtistDetailPage::~ArtistDetailPage() = default;

// A short name wins over a record; the built-in list's id sends loadDp instead of the record; with
// neither, the event is sent empty.
FetchSong ArtistDetailPage::firstFetch(
    const std::optional<Artist> &artist, const std::optional<QString> &shortName)
{
    FetchSong event;
    if (shortName)
        event.artistShortName = *shortName;
    else if (artist && artist->id == builtInListProgrammeId)
        event.loadDp = true; // the built-in list; the record itself is not sent
    else if (artist)
        event.artist = *artist;
    return event;
}

QString ArtistDetailPage::_getArtistShareUrl(const Artist &artist, const CdnSettings &cdn)
{
    // ordered_json keeps the keys in the order written here.
    Json o = Json::object();
    o["id"] = artist.id;
    o["name"] = text(artist.name);
    o["oneword"] = text(artist.oneword);
    o["artMedium"] = orNull(artist.artMedium, text);
    o["shortName"] = text(artist.shortName);
    o["artistCategoryId"] = orNull(artist.artistCategoryId, [](qint64 v) { return Json(v); });
    o["sort"] = artist.sort;
    o["past"] = orNull(artist.past, [](bool v) { return Json(v); });
    // Compact, with Chinese written as it is: the web edition reads the
    // query back as it stands.
    const std::string json = o.dump(-1, ' ', false, Json::error_handler_t::replace);
    // The JSON is appended raw after "artist=", without percent-encoding.
    return QStringLiteral("https://") + cdn.webAppUrl + QStringLiteral("/#/artist?artist=")
        + QString::fromStdString(json);
}

void ArtistDetailPage::follow()
{
    using Face = StateView::Face;
    // Every state but loaded returns a short-name page's header to the plain bar; every state
    // resets the collapse.
    m_states->follow(m_bloc,
        Overloaded { [this](const SongLoading &) {
                        showHeaderFor(false);
                        resetCollapse();
                        return Face::Loading;
                    },
            [this](const SongLoaded &s) {
                // Found by short name: from now on this is the page's programme.
                if (s.artist)
                    m_artist = s.artist;
                showHeaderFor(true);
                // An unknown programme is passed as a default Artist.
                m_list->setSongs(s.songs, m_artist.value_or(Artist {}));
                resetCollapse();
                return Face::Loaded;
            },
            [this](const SongError &) {
                showHeaderFor(false);
                resetCollapse();
                return Face::Error;
            },
            [this](const auto &) {
                showHeaderFor(false);
                resetCollapse();
                return Face::Empty;
            } });
}

void ArtistDetailPage::showHeaderFor(bool loaded)
{
    // Record mode leaves the header as the constructor built it.
    if (!isShortNameMode())
        return;
    if (loaded && m_artist)
        m_header->setArtist(m_artist);
    else if (!m_header->isPlain())
        m_header->setArtist(std::nullopt);
}

void ArtistDetailPage::sort()
{
    if (!m_artist)
        return;
    // Each tap flips the order and asks for the same programme again, always by record, never by
    // short name.
    m_reversed = !m_reversed;
    FetchSong event;
    event.artist = *m_artist;
    event.reversed = m_reversed;
    m_bloc->add(std::move(event));
}

void ArtistDetailPage::openPast()
{
    if (!m_artist)
        return;
    ScreenDoor::openArchive(this, *m_artist);
}

void ArtistDetailPage::openContact()
{
    if (m_artist && m_artist->cbox)
        WebPageOpener::openAddress(this, *m_artist->cbox);
}

void ArtistDetailPage::goBack()
{
    // Nothing happens when no Navigator encloses the page.
    if (Navigator *navigator = Navigator::of(this))
        navigator->maybePop();
}

void ArtistDetailPage::play(int index)
{
    // The list as loaded: the queue gets the same (shared) list.
    showSongPlayPage(this, m_list->songs(), index, m_artist);
}

void ArtistDetailPage::updateBackControl()
{
    // Pushed over another page: a way back. Shown inside a home tab: none.
    bool canGoBack = false;
    if (Navigator *navigator = Navigator::of(this)) {
        const QList<QWidget *> pages = navigator->pages();
        // Index 0 is skipped: only a page pushed above the first, or one containing this page,
        // gets a back control.
        for (qsizetype i = 1; i < pages.size(); ++i) {
            if (pages[i] && (pages[i] == this || pages[i]->isAncestorOf(this)))
                canGoBack = true;
        }
    }
    m_header->setBackVisible(canGoBack);
}

void ArtistDetailPage::placeRecord()
{
    // Placed at the bottom right, recordMargin in from both edges.
    m_record->move(width() - recordMargin - m_record->width(), height() - recordMargin - m_record->height());
    m_record->raise();
}

void ArtistDetailPage::followRecord()
{
    // Shown or hidden by its own choice, whether or not the page shows yet.
    m_recordRoom->setHeight(m_record->isHidden() ? 0 : recordSide + recordMargin);
}

void ArtistDetailPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeRecord();
}

void ArtistDetailPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Checked on each show, since the page may have been pushed or uncovered since the last one.
    updateBackControl();
    placeRecord();
}

bool ArtistDetailPage::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true consumes the wheel event before the list sees it.
    if (watched == m_list->viewport() && event->type() == QEvent::Wheel)
        return onListWheel(static_cast<QWheelEvent *>(event));
    if (watched == m_record
        && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        followRecord();
    return QWidget::eventFilter(watched, event);
}

void ArtistDetailPage::onListScrolled(int value)
{
    // Skips the value changes this page makes itself.
    if (m_adjustingScroll)
        return;
    // Example: collapse 50 and a scroll from 0 to 40 gives take = min(40, 22) = 22, so the header
    // reaches 72 and the list is set back to 18.
    const int delta = value - m_lastScroll;
    if (!m_header->isPlain()) {
        if (delta > 0 && m_header->collapse() < ArtistDetailHeader::collapseRange) {
            // The header takes the first part of the way down; the list
            // moves on only once the header is a bar.
            const int take = qMin(delta, ArtistDetailHeader::collapseRange - m_header->collapse());
            m_header->setCollapse(m_header->collapse() + take);
            value -= take;
            m_adjustingScroll = true;
            m_list->verticalScrollBar()->setValue(value);
            m_adjustingScroll = false;
        } else if (delta < 0 && value == 0) {
            // Back at the top by the scroll bar or the keyboard.
            m_header->setCollapse(0);
        }
    }
    // Stores the value after any adjustment, so the next delta starts from where the list really
    // is.
    m_lastScroll = value;
}

bool ArtistDetailPage::onListWheel(QWheelEvent *event)
{
    // Only a shrunk programme header can take an upward turn; otherwise the list handles the
    // wheel.
    if (m_header->isPlain() || m_header->collapse() == 0)
        return false;
    QScrollBar *bar = m_list->verticalScrollBar();
    // Example: value 10, 60 px up, collapse 72: the list goes to 0 and the header to 72 - 50 = 22.
    const int up = wheelPixels(event, bar);
    const int value = bar->value();
    // Down, or up within the list: the list scrolls as usual.
    if (up <= 0 || up <= value)
        return false;
    // The rest of the way up goes to the header.
    m_adjustingScroll = true;
    // Guarded so onListScrolled does not read this jump as a scroll.
    bar->setValue(0);
    m_adjustingScroll = false;
    m_lastScroll = 0;
    m_header->setCollapse(m_header->collapse() - (up - value));
    event->accept();
    return true;
}

void ArtistDetailPage::resetCollapse()
{
    m_header->setCollapse(0);
    // Resynchronises the baseline so the next scroll delta is measured from the list's current
    // position.
    m_lastScroll = m_list->verticalScrollBar()->value();
}
