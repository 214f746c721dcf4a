/*
 * Shows the play queue's record as a square sized from the enclosing window, and hands it to the
 * record flight as the screen closes. The constructor looks up the play queue, keeps the hero tag
 * and the record's visibility in step with it, and sizes the square. showEvent starts following
 * the current window's resizes and calls RecordFlight::stay. hideEvent passes the tag, the
 * record's place in the window and a snapshot to RecordFlight::leave.
 */
#include "app_bar_larger_record.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHideEvent>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include "providers/song_model.h"
#include "scope/scope.h"
#include "screens/anims/rotate_record_simple.h"
#include "screens/player/record_flight.h"
#include "utils/record_cover.h"

AppBarLargerRecord::AppBarLargerRecord(QWidget *parent)
    : QWidget(parent)
    , m_songModel(Scope::lookupFrom<SongModel>(this))
{
    setObjectName(QStringLiteral("appBarLargerRecord"));

    // A tap area without an action: the record's own tap (opening the
    // player screen, which is already open) is taken away.
    m_record = new RotateRecordSimple(RotateRecordSimple::TapArea {}, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_record);

    connect(m_songModel.get(), &SongModel::changed, this, &AppBarLargerRecord::rebuild);
    rebuild();
    updateSide();
}

AppBarLargerRecord::~AppBarLargerRecord() = default;

QSize AppBarLargerRecord::sizeHint() const
{
    return QSize(m_side, m_side);
}

void AppBarLargerRecord::rebuild()
{
    // Refreshed on every change so that a later leave carries the current queue's tag.
    m_heroTag = recordHeroTag(*m_songModel);
    // Without entries the place stays, empty, so the screen does not jump.
    m_record->setVisible(m_songModel->songs().has_value());
}

void AppBarLargerRecord::updateSide()
{
    QSize area;
    // The top-level window's size is the basis. When the widget is its own window, it uses its
    // screen's available size, or the primary screen's. In a 1280×800 window, side = round(800 ×
    // 0.3) = 240.
    if (QWidget *w = window(); w != this)
        area = w->size();
    else if (const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen())
        area = s->availableSize();
    const int side = qRound(qMin(area.width(), area.height()) * sideFraction);
    // An unchanged side returns early, so repeated resizes do not fix the size again.
    if (side == m_side)
        return;
    m_side = side;
    setFixedSize(side, side);
}

void AppBarLargerRecord::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    QWidget *w = window();
    // Moves the resize filter to the new window when the widget now lies in another one.
    if (w != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = w != this ? w : nullptr;
        if (m_watchedWindow)
            m_watchedWindow->installEventFilter(this);
    }
    updateSide();
    // Only a non-spontaneous show, one the program itself causes, counts as the screen appearing.
    if (!event->spontaneous())
        RecordFlight::stay();
}

void AppBarLargerRecord::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // The window going away (minimised, closed) is no close of the screen.
    if (event->spontaneous() || !m_record->isVisibleTo(this))
        return;
    RecordFlight::leave(m_heroTag, window(), RecordFlight::placeInWindow(m_record), m_record->snapshot());
}

bool AppBarLargerRecord::eventFilter(QObject *watched, QEvent *event)
{
    // Every resize of the watched window recomputes the side.
    if (watched == m_watchedWindow && event->type() == QEvent::Resize)
        updateSide();
    return QWidget::eventFilter(watched, event);
}
