#include "app_bar_record.h"

#include <QPointer>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "providers/song_model.h"
#include "scope/scope.h"
#include "screens/anims/rotate_record_simple.h"
#include "screens/player/app_bar_larger_record.h"
#include "screens/player/record_flight.h"
#include "utils/record_cover.h"

AppBarRecord::AppBarRecord(QWidget *parent)
    : QWidget(parent)
    , m_songModel(Scope::lookupFrom<SongModel>(this))
{
    setObjectName(QStringLiteral("appBarRecord"));
    setFixedSize(diameter, diameter);

    m_record = new RotateRecordSimple(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_record);
    connect(m_record, &RotateRecordSimple::playerOpened, this, &AppBarRecord::flyTo);
    // Focus given to the frame (Tab order, a page's first focus) lands on
    // the record, which opens the player on Return.
    setFocusProxy(m_record);

    connect(m_songModel.get(), &SongModel::changed, this, &AppBarRecord::rebuild);
    rebuild();
}

AppBarRecord::~AppBarRecord() = default;

QSize AppBarRecord::sizeHint() const
{
    return QSize(diameter, diameter);
}

void AppBarRecord::rebuild()
{
    m_heroTag = recordHeroTag(*m_songModel);
    const bool hasQueue = m_songModel->songs().has_value();
    if (!hasQueue && !m_hiddenForNoQueue) {
        m_hiddenForNoQueue = true;
        hide();
    } else if (hasQueue && m_hiddenForNoQueue) {
        m_hiddenForNoQueue = false;
        show();
    }
}

void AppBarRecord::flyTo(QWidget *page)
{
    const QPointer<QWidget> target(page);
    const QRect from = RecordFlight::placeInWindow(m_record);
    const QPixmap picture = m_record->snapshot();
    // Once the new page has been laid out.
    QTimer::singleShot(0, this, [this, target, from, picture] {
        if (!target)
            return;
        AppBarLargerRecord *large = nullptr;
        for (AppBarLargerRecord *candidate : target->findChildren<AppBarLargerRecord *>()) {
            if (candidate->heroTag() == m_heroTag) {
                large = candidate;
                break;
            }
        }
        if (!large)
            return;
        // The page may still be rising into place: aim for where the record
        // lies once the page stands at its final place, the navigator's top
        // left corner.
        RotateRecordSimple *landing = large->record();
        QWidget *window = this->window();
        QRect to(landing->mapTo(target, QPoint(0, 0)), landing->size());
        if (QWidget *host = target->parentWidget())
            to.translate(host->mapTo(window, QPoint(0, 0)));
        landing->setConcealed(true);
        const QPointer<RotateRecordSimple> land(landing);
        RecordFlight::fly(window, picture, from, to, [land] {
            if (land)
                land->setConcealed(false);
        });
    });
}

void AppBarRecord::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // The closing page hides its record after this one is shown: look once
    // the close has run.
    QTimer::singleShot(0, this, &AppBarRecord::takeReturnFlight);
}

void AppBarRecord::takeReturnFlight()
{
    QRect from;
    QPixmap picture;
    if (!isVisible() || !RecordFlight::takeReturn(m_heroTag, window(), &from, &picture))
        return;
    m_record->setConcealed(true);
    const QPointer<RotateRecordSimple> land(m_record);
    RecordFlight::fly(window(), picture, from, RecordFlight::placeInWindow(m_record), [land] {
        if (land)
            land->setConcealed(false);
    });
}
