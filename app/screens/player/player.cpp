#include "player.h"

#include <QApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <QProxyStyle>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "blocs/abp_mark_bloc.h"
#include "providers/song_model.h"
#include "scope/scope.h"
#include "widgets/spinner.h"

namespace {

qint64 wholeSeconds(Player::Duration d)
{
    return std::chrono::duration_cast<std::chrono::seconds>(d).count();
}

enum class Glyph { Rewind, Play, Pause, Forward };

// The transport glyphs, drawn in the text colour of the palette so they
// stand out on the dark theme (the style's own media pixmaps are dark grey).
QIcon glyphIcon(Glyph glyph, const QColor &colour)
{
    QIcon icon;
    for (const qreal ratio : { 1.0, 2.0 }) {
        const int side = 48;
        QPixmap pixmap(QSize(side, side) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        const auto triangle = [&](qreal left, qreal right) {
            // Points from left to right (or back when right < left).
            painter.drawPolygon(QPolygonF { QPointF(left, 10), QPointF(left, 38), QPointF(right, 24) });
        };
        switch (glyph) {
        case Glyph::Rewind:
            triangle(24, 4);
            triangle(44, 24);
            break;
        case Glyph::Forward:
            triangle(4, 24);
            triangle(24, 44);
            break;
        case Glyph::Play:
            triangle(12, 40);
            break;
        case Glyph::Pause:
            painter.drawRect(QRectF(12, 9, 9, 30));
            painter.drawRect(QRectF(27, 9, 9, 30));
            break;
        }
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QToolButton *makeButton(QWidget *parent, const QString &name, Glyph glyph, int iconSize)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIcon(glyphIcon(glyph, parent->palette().color(QPalette::ButtonText)));
    button->setIconSize(QSize(iconSize, iconSize));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// A click anywhere on the track puts the handle there and holds it, as a
// drag would, instead of paging towards the click.
class TrackClickStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
        QStyleHintReturn *returnData) const override
    {
        if (hint == QStyle::SH_Slider_AbsoluteSetButtons)
            return Qt::LeftButton;
        if (hint == QStyle::SH_Slider_PageSetButtons)
            return Qt::NoButton;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

Player::Player(std::shared_ptr<SongModel> songModel, bool autoPlay, QWidget *parent,
    std::shared_ptr<AbpMarkBloc> abpMarkBloc)
    : QWidget(parent)
    , m_songData(std::move(songModel))
    , m_autoPlay(autoPlay)
{
    setObjectName(QStringLiteral("player"));
    Q_ASSERT(m_songData);

    // The played mark goes to the processor the enclosing scopes provide
    // (the app's, however many screen scopes lie between); the one handed
    // in serves only where none does, as in tools that count no plays.
    std::shared_ptr<AbpMarkBloc> bloc = Scope::tryLookupFrom<AbpMarkBloc>(this);
    if (!bloc)
        bloc = std::move(abpMarkBloc);
    if (bloc)
        m_songData->setAbpMarkBloc(std::move(bloc));
    else
        qDebug() << "player: no usage-mark processor";

    _controllers();
    _initAudioPlayer(*m_songData);
    connect(m_songData.get(), &SongModel::changed, this, &Player::rebuild);

    rebuild();
    if (m_songData->isPlaying() || m_autoPlay)
        startCurrent();
}

Player::~Player() = default;

QString Player::_formatDuration(std::optional<Duration> d)
{
    if (!d)
        return QStringLiteral("--:--");
    const qint64 total = wholeSeconds(*d);
    const qint64 minutes = total / 60;
    const qint64 seconds = total % 60;
    return QStringLiteral("%1:%2").arg(minutes).arg(seconds, 2, 10, QLatin1Char('0'));
}

double Player::sliderValue(std::optional<Duration> position, std::optional<Duration> duration)
{
    if (!position || !duration)
        return 0.0;
    const qint64 p = wholeSeconds(*position);
    const qint64 d = wholeSeconds(*duration);
    if (p < 1 || p >= d)
        return 0.0;
    return double(p) / double(d);
}

void Player::_initAudioPlayer(SongModel &model)
{
    m_audioPlayer = model.audioPlayer();
    m_position = model.position();
    m_duration = model.duration();
    if (!m_audioPlayer)
        return;

    // The strip is the context of every subscription: once it is gone
    // none of these runs.
    connect(m_audioPlayer, &AudioPlayer::durationChanged, this,
        [this](Duration d) { setState([&] { m_duration = d; }); });
    connect(m_audioPlayer, &AudioPlayer::positionChanged, this, [this](Duration p) {
        if (m_isSeeking)
            return;
        setState([&] {
            m_position = p;
            m_songData->setPosition(p);
        });
    });
    connect(m_audioPlayer, &AudioPlayer::seekComplete, this, [this] { m_isSeeking = false; });
    connect(m_audioPlayer, &AudioPlayer::playerStateChanged, this, [this](PlayerState s) {
        setState([&] { m_playerState = s; });
        if (s == PlayerState::Stopped) {
            qDebug() << "audioPlayer error";
            setState([&] {
                m_duration = Duration(0);
                m_position = Duration(0);
            });
        } else {
            m_songData->setPlaying(s == PlayerState::Playing);
        }
    });
}

void Player::_controllers()
{
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("slider"));
    m_slider->setRange(0, sliderSteps);
    // Reachable by keyboard: the arrows, PageUp/PageDown, Home and End seek.
    m_slider->setFocusPolicy(Qt::StrongFocus);
    m_slider->setAccessibleName(tr("Progress"));
    auto *trackStyle = new TrackClickStyle(QApplication::style()->name());
    trackStyle->setParent(m_slider);
    m_slider->setStyle(trackStyle);
    m_slider->installEventFilter(this);
    connect(m_slider, &QSlider::sliderPressed, this, [this] {
        ++m_seekTicket;
        m_isSeeking = true;
    });
    connect(m_slider, &QSlider::sliderMoved, this, &Player::onSliderMoved);
    connect(m_slider, &QSlider::sliderReleased, this,
        [this] { seekTo(positionAt(double(m_slider->value()) / sliderSteps)); });
    connect(m_slider, &QSlider::valueChanged, this, &Player::onSliderValueChanged);

    // The time row: small grey text, elapsed on the left, length on the right.
    m_positionLabel = new QLabel(this);
    m_positionLabel->setObjectName(QStringLiteral("positionLabel"));
    m_durationLabel = new QLabel(this);
    m_durationLabel->setObjectName(QStringLiteral("durationLabel"));
    for (QLabel *label : { m_positionLabel, m_durationLabel }) {
        // The app's typeface is sized in pixels, other fonts in points.
        QFont f = label->font();
        if (f.pixelSize() > 0)
            f.setPixelSize(qMax(1, qRound(f.pixelSize() * 0.85)));
        else if (f.pointSizeF() > 0)
            f.setPointSizeF(f.pointSizeF() * 0.85);
        label->setFont(f);
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, Qt::gray);
        label->setPalette(p);
    }
    auto *timeRow = new QHBoxLayout;
    timeRow->setContentsMargins(4, 0, 4, 0);
    timeRow->addWidget(m_positionLabel);
    timeRow->addStretch(1);
    timeRow->addWidget(m_durationLabel);

    m_previousButton = makeButton(this, QStringLiteral("previousButton"), Glyph::Rewind, 25);
    m_playPauseButton = makeButton(this, QStringLiteral("playPauseButton"), Glyph::Play, 30);
    m_nextButton = makeButton(this, QStringLiteral("nextButton"), Glyph::Forward, 25);
    // The main button sits in a circular 70 x 70 area.
    m_playPauseButton->setFixedSize(70, 70);
    m_playPauseButton->setAutoRaise(false);
    m_playPauseButton->setStyleSheet(
        QStringLiteral("QToolButton#playPauseButton { border: 1px solid palette(mid); border-radius: 35px;"
                       " background: palette(button); }"
                       "QToolButton#playPauseButton:pressed { background: palette(highlight); }"));
    m_loadingSpinner = new Spinner(m_playPauseButton);
    m_loadingSpinner->setObjectName(QStringLiteral("playPauseSpinner"));
    m_loadingSpinner->setDiameter(34);
    m_loadingSpinner->setGeometry(m_playPauseButton->rect());
    m_loadingSpinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_loadingSpinner->hide();
    connect(m_previousButton, &QToolButton::clicked, this, [this] { previous(); });
    connect(m_playPauseButton, &QToolButton::clicked, this, [this] {
        if (m_songData->isPlaying())
            pause();
        else
            resume();
    });
    connect(m_nextButton, &QToolButton::clicked, this, [this] { m_songData->next(); });

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(m_previousButton);
    buttonRow->addStretch(1);
    buttonRow->addWidget(m_playPauseButton);
    buttonRow->addStretch(1);
    buttonRow->addWidget(m_nextButton);
    buttonRow->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 4, 12, 8);
    layout->setSpacing(2);
    layout->addWidget(m_slider);
    layout->addLayout(timeRow);
    layout->addLayout(buttonRow);
}

void Player::setState(const std::function<void()> &change)
{
    change();
    rebuild();
}

void Player::rebuild()
{
    if (m_songData->playNow()) {
        if (!m_playNowHandled) {
            m_playNowHandled = true;
            startCurrent();
        }
    } else {
        m_playNowHandled = false;
    }

    if (!m_isSeeking && !m_slider->isSliderDown()) {
        const double v = sliderValue(m_position, m_duration);
        m_showingPosition = true;
        m_slider->setValue(int(std::lround(v * sliderSteps)));
        m_showingPosition = false;
    }
    m_positionLabel->setText(_formatDuration(m_position));
    m_durationLabel->setText(_formatDuration(m_duration));

    // While there is nothing to hear yet, a spinner stands in for the
    // button's glyph; a failure shows the play glyph, ready for a retry.
    const bool loading = m_songData->isLoading();
    if (m_showsLoading != loading) {
        m_showsLoading = loading;
        m_loadingSpinner->setVisible(loading);
        m_showsPause.reset();
    }
    const bool playing = m_songData->isPlaying() && !m_songData->hasFailed();
    if (m_showsPause != playing) {
        // Redrawn only on a change: rebuilds come with every position event.
        m_showsPause = playing;
        m_playPauseButton->setIcon(loading
                ? QIcon()
                : glyphIcon(playing ? Glyph::Pause : Glyph::Play, palette().color(QPalette::ButtonText)));
        m_playPauseButton->setToolTip(loading ? tr("Loading") : playing ? tr("Pause") : tr("Play"));
    }
}

void Player::startCurrent()
{
    // No current entry (no queue, or an index outside it): nothing to start.
    if (const std::optional<Song> song = m_songData->currentSong())
        m_songData->play(*song);
    else
        qDebug() << "player: no current entry to play";
}

void Player::previous()
{
    m_songData->previous();
}

// The player's operation and the model's update are the queue's own, shared
// with every other control; the strip passes itself, so a strip that is
// gone by the time the player is done changes nothing.
QCoro::Task<> Player::pause()
{
    if (!m_audioPlayer)
        co_return;
    QCoro::Task<bool> task = m_songData->pause(this);
    co_await task;
}

QCoro::Task<> Player::resume()
{
    if (!m_audioPlayer)
        co_return;
    QCoro::Task<bool> task = m_songData->resume(this);
    co_await task;
}

void Player::seekBy(Duration delta)
{
    // Not while the user holds the handle, nor without a length to stay in.
    if (m_slider->isSliderDown() || !m_duration || *m_duration <= Duration(0))
        return;
    const Duration from = m_position.value_or(Duration(0));
    seekTo(std::clamp(from + delta, Duration(0), *m_duration));
}

std::optional<Player::Duration> Player::positionAt(double v) const
{
    // Without a known length there is no position to go to.
    if (!m_duration)
        return std::nullopt;
    const double seconds = double(wholeSeconds(*m_duration)) * v;
    return std::chrono::seconds(qint64(std::floor(seconds + 0.5)));
}

void Player::onSliderMoved(int value)
{
    if (const auto p = positionAt(double(value) / sliderSteps))
        setState([&] { m_position = *p; });
}

bool Player::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_slider) {
        if (event->type() == QEvent::MouseButtonPress)
            m_pointerDown = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            m_pointerDown = false;
    }
    return QWidget::eventFilter(watched, event);
}

void Player::onSliderValueChanged(int value)
{
    // A drag (a click on the track starts one) seeks when it ends; the
    // player's own position is no seek.
    if (m_showingPosition || m_pointerDown || m_slider->isSliderDown())
        return;
    seekTo(positionAt(double(value) / sliderSteps));
}

QCoro::Task<> Player::seekTo(std::optional<Duration> target)
{
    QPointer<Player> self(this);
    const quint64 ticket = ++m_seekTicket;
    if (!target || !m_audioPlayer) {
        // Nowhere to go: the handle returns to the player's position.
        m_isSeeking = false;
        rebuild();
        co_return;
    }
    m_isSeeking = true;
    setState([&] { m_position = *target; });
    QCoro::Task<bool> task = m_songData->seek(*target);
    const bool done = co_await task;
    // A failed seek stays seeking until the next seek-complete event.
    if (done && self && ticket == m_seekTicket)
        m_isSeeking = false;
}
