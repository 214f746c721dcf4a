// The control strip offscreen, on the real play queue with a fake audio
// player (the plug-in seam).
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest>

#include <functional>
#include <memory>

#include "../providers/fake_audio_player.h"
#include "blocs/abp_mark_bloc.h"
#include "config/global_cdn_config.h"
#include "providers/song_model.h"
#include "scope/scope.h"
#include "screens/player/player.h"
#include "widgets/spinner.h"
#include "support/await.h"
#include "support/records.h"
#include "support/test_host.h"

using namespace std::chrono_literals;
using ms = std::chrono::milliseconds;
using PlayerState = AudioPlayer::PlayerState;

using Gesture = std::function<void(QSlider *)>;

// Registering both types lets data columns and QFETCH carry player states and gesture callbacks.
Q_DECLARE_METATYPE(PlayerState)
Q_DECLARE_METATYPE(Gesture)

namespace {

// Builds a record titled after its id, for example 2 gives "Episode 2".
Song song(qint64 id)
{
    return records::song(id, QStringLiteral("Episode %1").arg(id));
}

// Data rows use -1 for absent: -1 gives nullopt, 900 gives 900 ms.
std::optional<ms> fromMs(qint64 v)
{
    return v < 0 ? std::nullopt : std::optional<ms>(ms(v));
}

// Where the style draws the handle (QSlider keeps its own option protected).
QRect handleRect(QSlider *slider)
{
    // Fills the style option the way QSlider would, so subControlRect returns the handle rectangle
    // the style actually paints; the drag gesture presses at its centre.
    QStyleOptionSlider opt;
    opt.initFrom(slider);
    opt.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    opt.orientation = slider->orientation();
    opt.minimum = slider->minimum();
    opt.maximum = slider->maximum();
    opt.sliderPosition = slider->sliderPosition();
    opt.sliderValue = slider->value();
    opt.singleStep = slider->singleStep();
    opt.pageStep = slider->pageStep();
    // Inverted appearance flips the direction a second time: left-to-right and not inverted gives
    // false.
    opt.upsideDown = slider->invertedAppearance() != (opt.direction == Qt::RightToLeft);
    return slider->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, slider);
}

} // namespace

// Each test gets a new SongModel holding three episodes at index 0, with the audio player supplied
// by the installed plug-in. That player logs each call as text such as "seek 100000" or "play
// <path>". Setting hold keeps a call pending until release(), and failNext makes the next call
// fail; the tests use these to watch the strip while a call is still in flight.
class TestPlayerStrip : public QObject
{
    Q_OBJECT
    TestHost m_host;
    std::shared_ptr<SongModel> m_model;
    std::shared_ptr<AbpMarkBloc> m_bloc;
    QList<Song> m_songs;

    // Null if the model's player is not a FakeAudioPlayer; the plug-in installed in initTestCase
    // makes it one.
    FakeAudioPlayer *player() const { return dynamic_cast<FakeAudioPlayer *>(m_model->audioPlayer()); }
    // The strip is left unshown unless a test shows it; autoPlay defaults to off.
    std::unique_ptr<Player> strip(bool autoPlay = false)
    {
        return std::make_unique<Player>(m_model, autoPlay, nullptr, m_bloc);
    }
    // Expects a QLabel with that object name to exist.
    static QString text(Player &p, const char *name) { return p.findChild<QLabel *>(name)->text(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_host.start());
        // Points the CDN setting at the local test host, and the next call answers the played-mark
        // request there with an empty JSON object.
        GlobalCdnConfig::settings().dtUrl = m_host.hostPort(QStringLiteral("cdn.localhost"));
        m_host.serve(QStringLiteral("count.cdn.localhost"), QStringLiteral("/api/app/song/mark-song-played"),
            TestHost::Answer::json("{}"));
        // Must come before any init, so initAudioPlayer creates the plug-in's player.
        FakeAudioPlayerPlugin::install();
        m_songs = { song(1), song(2), song(3) };
    }

    void init()
    {
        m_model = std::make_shared<SongModel>();
        m_model->initAudioPlayer();
        m_model->setSongs(m_songs);
        m_model->setCurrentIndex(0);
        m_bloc = AbpMarkBloc::create();
        // Drops the calls made while the model was set up, so assertions see only the strip's own
        // calls.
        player()->calls.clear();
    }

    void cleanup()
    {
        m_model.reset();
        m_bloc.reset();
    }

    void formatDuration_data()
    {
        // -1 stands for an absent length.
        QTest::addColumn<qint64>("seconds"); // -1: absent
        QTest::addColumn<QString>("expected");
        QTest::newRow("absent") << qint64(-1) << "--:--";
        QTest::newRow("0") << qint64(0) << "0:00";
        QTest::newRow("5") << qint64(5) << "0:05";
        QTest::newRow("59") << qint64(59) << "0:59";
        QTest::newRow("60") << qint64(60) << "1:00";
        QTest::newRow("61") << qint64(61) << "1:01";
        QTest::newRow("125") << qint64(125) << "2:05";
        // Minutes are not carried into hours: 3600 s gives 60:00.
        QTest::newRow("3600") << qint64(3600) << "60:00";
        QTest::newRow("3725") << qint64(3725) << "62:05";
    }
    void formatDuration()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, expected);
        QCOMPARE(Player::_formatDuration(seconds < 0 ? std::nullopt : std::optional<ms>(seconds * 1000)),
            expected);
    }

    // Part seconds are cut off, not rounded: 61999 ms gives 61 s, shown as 1:01.
    void formatDurationDropsPartSeconds() { QCOMPARE(Player::_formatDuration(ms(61999)), "1:01"); }

    void sliderValue_data()
    {
        QTest::addColumn<qint64>("positionMs"); // -1: absent
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<double>("expected");
        QTest::newRow("under a second") << qint64(900) << qint64(120000) << 0.0;
        QTest::newRow("at the end") << qint64(120000) << qint64(120000) << 0.0;
        // Both times cut down to 120 whole seconds, which counts as at the end and gives 0.
        QTest::newRow("same whole second as the end") << qint64(120000) << qint64(120700) << 0.0;
        QTest::newRow("past the end") << qint64(130000) << qint64(120000) << 0.0;
        QTest::newRow("a quarter") << qint64(30000) << qint64(120000) << 0.25;
        // 30.9 s and 120.4 s become 30 and 120 whole seconds, and 30/120 = 0.25.
        QTest::newRow("whole seconds only") << qint64(30900) << qint64(120400) << 0.25;
        QTest::newRow("position absent") << qint64(-1) << qint64(120000) << 0.0;
        QTest::newRow("length absent") << qint64(30000) << qint64(-1) << 0.0;
        QTest::newRow("length zero") << qint64(30000) << qint64(0) << 0.0;
    }
    void sliderValue()
    {
        QFETCH(qint64, positionMs);
        QFETCH(qint64, durationMs);
        QFETCH(double, expected);
        QCOMPARE(Player::sliderValue(fromMs(positionMs), fromMs(durationMs)), expected);

        // The same rule drives the widget, from the player's events.
        auto p = strip();
        // Only present values are sent, so an absent one stays unset in the widget.
        if (durationMs >= 0)
            Q_EMIT player()->durationChanged(ms(durationMs));
        if (positionMs >= 0)
            Q_EMIT player()->positionChanged(ms(positionMs));
        // The slider holds the fraction scaled to sliderSteps and rounded to an integer.
        QCOMPARE(p->findChild<QSlider *>("slider")->value(), qRound(expected * Player::sliderSteps));
    }

    void startsFromModelTimes()
    {
        m_model->setDuration(200s);
        m_model->setPosition(65s);
        auto p = strip();
        QCOMPARE(text(*p, "positionLabel"), "1:05");
        QCOMPARE(text(*p, "durationLabel"), "3:20");
    }

    void dragSeeksAndHoldsOffPositionEvents()
    {
        auto p = strip();
        auto *slider = p->findChild<QSlider *>("slider");
        Q_EMIT player()->durationChanged(200s);
        Q_EMIT player()->positionChanged(10s);

        // While the handle is down, the strip treats it as a seek in progress.
        slider->setSliderDown(true);
        QVERIFY(p->isSeeking());
        // Half of the steps on a 200 s length gives 100 s, shown as 1:40.
        slider->setSliderPosition(Player::sliderSteps / 2);
        QCOMPARE(p->position(), ms(100s));
        QCOMPARE(text(*p, "positionLabel"), "1:40");

        // The player still reports where it plays; the drag wins.
        Q_EMIT player()->positionChanged(11s);
        QCOMPARE(p->position(), ms(100s));
        // The model keeps the player's last report; during the drag only the strip shows the
        // handle's time.
        QCOMPARE(m_model->position(), ms(10s));
        QCOMPARE(slider->sliderPosition(), Player::sliderSteps / 2);

        // Holding keeps the seek pending, so seeking must outlast the handle's release.
        player()->hold = true;
        slider->setSliderDown(false);
        // Seek targets are given in milliseconds.
        QCOMPARE(player()->calls.last(), "seek 100000");
        QVERIFY(p->isSeeking());
        Q_EMIT player()->positionChanged(12s);
        QCOMPARE(p->position(), ms(100s));

        player()->release();
        // The seek's completion arrives asynchronously after release().
        QTRY_VERIFY(!p->isSeeking());
        Q_EMIT player()->positionChanged(101s);
        QCOMPARE(p->position(), ms(101s));
        QCOMPARE(m_model->position(), ms(101s));
        // 101 s of 200 s, scaled to the slider's steps.
        QCOMPARE(slider->value(), qRound(101.0 / 200 * Player::sliderSteps));
    }

    // However the handle is moved, the player seeks to where it ended, and
    // the player's position events do not pull it back meanwhile.
    void everyMoveOfTheHandleSeeks_data()
    {
        // Each row moves the handle a different way; every one must end in a seek to the handle's
        // final value.
        QTest::addColumn<Gesture>("gesture");
        QTest::newRow("click on the track") << Gesture([](QSlider *s) {
            // Far right of the handle: a page step, or a jump where the style sets absolutely.
            QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(s->width() * 9 / 10, s->height() / 2));
        });
        QTest::newRow("wheel") << Gesture([](QSlider *s) {
            const QPointF at(s->width() / 2.0, s->height() / 2.0);
            // A delta of 120 is one wheel notch.
            QWheelEvent wheel(at, s->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
            QApplication::sendEvent(s, &wheel);
        });
        QTest::newRow("arrow key") << Gesture([](QSlider *s) { QTest::keyClick(s, Qt::Key_Right); });
        QTest::newRow("page key") << Gesture([](QSlider *s) { QTest::keyClick(s, Qt::Key_PageDown); });
        QTest::newRow("home key") << Gesture([](QSlider *s) { QTest::keyClick(s, Qt::Key_Home); });
        QTest::newRow("drag") << Gesture([](QSlider *s) {
            const QPoint from = handleRect(s).center();
            QTest::mousePress(s, Qt::LeftButton, {}, from);
            // Drags a quarter of the slider's width to the right of the handle's centre.
            QTest::mouseMove(s, from + QPoint(s->width() / 4, 0));
            QTest::mouseRelease(s, Qt::LeftButton, {}, from + QPoint(s->width() / 4, 0));
        });
    }
    void everyMoveOfTheHandleSeeks()
    {
        QFETCH(Gesture, gesture);
        auto p = strip();
        // Sized and shown so that mouse gestures land on real geometry.
        p->resize(480, 160);
        p->show();
        QVERIFY(QTest::qWaitForWindowExposed(p.get()));
        auto *slider = p->findChild<QSlider *>("slider");
        // One slider step per second.
        Q_EMIT player()->durationChanged(1000s);
        Q_EMIT player()->positionChanged(300s);
        // 300 s of 1000 s reads as 300 only with 1000 slider steps.
        QCOMPARE(slider->value(), 300);

        player()->hold = true;
        gesture(slider);
        const int ended = slider->value();
        QVERIFY(ended != 300);
        const QStringList seeks = player()->calls.filter("seek");
        QVERIFY(!seeks.isEmpty());
        // The last seek uses the ended value in whole seconds, times 1000 for milliseconds.
        QCOMPARE(seeks.last(), QStringLiteral("seek %1").arg(ended * 1000));
        QCOMPARE(p->position(), ms(std::chrono::seconds(ended)));

        // The player still plays where it was until the seek is done.
        Q_EMIT player()->positionChanged(300500ms);
        // While the seek is held, a report of 300.5 s must not pull the handle back.
        QCOMPARE(slider->value(), ended);
        QCOMPARE(p->position(), ms(std::chrono::seconds(ended)));

        player()->release();
        QTRY_VERIFY(!p->isSeeking());
        // 400 ms into the ended second leaves the slider and label on whole seconds, while the
        // model takes the exact time.
        Q_EMIT player()->positionChanged(ms(ended * 1000 + 400));
        QCOMPARE(slider->value(), ended);
        QCOMPARE(m_model->position(), ms(ended * 1000 + 400));
        QCOMPARE(text(*p, "positionLabel"), Player::_formatDuration(std::chrono::seconds(ended)));
    }

    void moveWithoutLengthReturnsHandle()
    {
        auto p = strip();
        auto *slider = p->findChild<QSlider *>("slider");
        // With no length known, the handle returns to 0 and no seek starts.
        QTest::keyClick(slider, Qt::Key_PageUp);
        QCOMPARE(slider->value(), 0);
        QVERIFY(!p->isSeeking());
        QVERIFY(player()->calls.filter("seek").isEmpty());
    }

    void dragRoundsHalfSecondsUp()
    {
        auto p = strip();
        auto *slider = p->findChild<QSlider *>("slider");
        Q_EMIT player()->durationChanged(3s);
        slider->setSliderDown(true);
        slider->setSliderPosition(500); // 1.5 s
        // Step 500 of a 3 s length is 1.5 s, which rounds up to 2 s.
        QCOMPARE(p->position(), ms(2s));
        slider->setSliderDown(false);
        QCOMPARE(player()->calls.last(), "seek 2000");
    }

    void dragWithoutLengthDoesNotSeek()
    {
        auto p = strip();
        auto *slider = p->findChild<QSlider *>("slider");
        slider->setSliderDown(true);
        // No length is known, so the handle position maps to no time and no seek is sent.
        slider->setSliderPosition(700);
        slider->setSliderDown(false);
        QVERIFY(!p->isSeeking());
        QVERIFY(player()->calls.filter("seek").isEmpty());
        // With no seek started, position reports are not held off.
        Q_EMIT player()->positionChanged(4s);
        QCOMPARE(p->position(), ms(4s));
    }

    void failedSeekKeepsSeekingUntilSeekComplete()
    {
        auto p = strip();
        auto *slider = p->findChild<QSlider *>("slider");
        Q_EMIT player()->durationChanged(100s);
        slider->setSliderDown(true);
        slider->setSliderPosition(300);
        // The seek call fails, yet the strip keeps waiting for the player's seekComplete.
        player()->failNext = true;
        slider->setSliderDown(false);
        QVERIFY(p->isSeeking());
        // seekComplete ends the seek even after a failed call.
        Q_EMIT player()->seekComplete();
        QVERIFY(!p->isSeeking());
    }

    void playerStates_data()
    {
        QTest::addColumn<PlayerState>("state");
        QTest::addColumn<bool>("playingBefore");
        QTest::addColumn<bool>("playingAfter");
        // Whether both labels fall back to 0:00.
        QTest::addColumn<bool>("timesReset");
        QTest::newRow("playing") << PlayerState::Playing << false << true << false;
        QTest::newRow("paused") << PlayerState::Paused << true << false << false;
        QTest::newRow("completed") << PlayerState::Completed << true << false << false;
        QTest::newRow("disposed") << PlayerState::Disposed << true << false << false;
        // Stopped resets both times but leaves the model's playing flag as it was.
        QTest::newRow("stopped while playing") << PlayerState::Stopped << true << true << true;
        QTest::newRow("stopped while paused") << PlayerState::Stopped << false << false << true;
    }
    void playerStates()
    {
        QFETCH(PlayerState, state);
        QFETCH(bool, playingBefore);
        QFETCH(bool, playingAfter);
        QFETCH(bool, timesReset);
        // Set before the strip is built, so the strip starts from it.
        m_model->setPlaying(playingBefore);
        auto p = strip();
        Q_EMIT player()->durationChanged(200s);
        Q_EMIT player()->positionChanged(42s);

        Q_EMIT player()->playerStateChanged(state);
        QCOMPARE(p->playerState(), state);
        QCOMPARE(m_model->isPlaying(), playingAfter);
        QCOMPARE(text(*p, "positionLabel"), timesReset ? "0:00" : "0:42");
        QCOMPARE(text(*p, "durationLabel"), timesReset ? "0:00" : "3:20");
    }

    void goneStripChangesNothing()
    {
        auto p = strip();
        Q_EMIT player()->durationChanged(200s);
        // Once the strip is destroyed, its handlers must no longer change the model.
        p.reset();
        const bool playing = m_model->isPlaying();
        const auto position = m_model->position();
        QSignalSpy changed(m_model.get(), &SongModel::changed);

        Q_EMIT player()->positionChanged(50s);
        Q_EMIT player()->playerStateChanged(PlayerState::Playing);
        Q_EMIT player()->playerStateChanged(PlayerState::Stopped);
        Q_EMIT player()->seekComplete();
        // Only the model's own length subscription remains.
        Q_EMIT player()->durationChanged(300s);
        // Only the duration change reaches the model, through its own subscription.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(m_model->isPlaying(), playing);
        QCOMPARE(m_model->position(), position);
    }

    void pauseOrResumeFinishingAfterStripIsGone()
    {
        auto p = strip();
        player()->hold = true;
        // The resume call is still held when the strip is destroyed.
        auto task = p->resume();
        p.reset();
        player()->release();
        await(std::move(task));
        // The resume finishing after the strip is gone must not mark the model as playing.
        QVERIFY(!m_model->isPlaying());
    }

    void startOnCreation_data()
    {
        QTest::addColumn<bool>("autoPlay");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<bool>("withQueue");
        QTest::addColumn<QStringList>("calls");
        // The tests move to index 1, which holds song(2).
        const QString path = song(2).path;
        QTest::newRow("from the record, nothing playing") << false << false << true << QStringList {};
        QTest::newRow("opened to play") << true << false << true << QStringList { "play " + path };
        // When already playing, the strip only sets the source and does not start it again.
        QTest::newRow("from the record while playing")
            << false << true << true << QStringList { "setSourceUrl " + path };
        // With an empty queue, autoPlay starts nothing.
        QTest::newRow("opened to play, no queue") << true << false << false << QStringList {};
    }
    void startOnCreation()
    {
        QFETCH(bool, autoPlay);
        QFETCH(bool, playing);
        QFETCH(bool, withQueue);
        QFETCH(QStringList, calls);
        m_model->setCurrentIndex(1);
        if (playing) {
            // The calls are cleared after this play, so only the strip's calls are compared.
            await(m_model->play(m_songs[1]));
            player()->calls.clear();
        }
        if (!withQueue)
            m_model->setSongs({});
        auto p = strip(autoPlay);
        QCOMPARE(player()->calls, calls);
        QCOMPARE(m_model->abpMarkBloc(), m_bloc);
        // The playing flag follows the asynchronous call, so QTRY waits for it.
        QTRY_COMPARE(m_model->isPlaying(), !calls.isEmpty());
    }

    void playNowStartsCurrentOncePerRaise()
    {
        auto p = strip();
        // Changing the index alone starts nothing.
        m_model->setCurrentIndex(2);
        QVERIFY(player()->calls.isEmpty());
        player()->hold = true;
        m_model->setPlayNow(true);
        // Raising playNow plays the current entry once.
        QCOMPARE(player()->calls, QStringList { "play " + m_songs[2].path });
        // More rebuilds while still raised do not start it again.
        Q_EMIT player()->positionChanged(3s);
        m_model->setPosition(4s);
        // The strip rebuilds on these changes, but the call log must still hold one play.
        QCOMPARE(player()->calls.size(), 1);
        m_model->setPlayNow(false);
        player()->release();
        QTRY_COMPARE(m_model->url(), m_songs[2].path);

        // After playNow is lowered, raising it again plays the new current entry.
        m_model->setCurrentIndex(0);
        m_model->setPlayNow(true);
        QCOMPARE(player()->calls.last(), "play " + m_songs[0].path);
    }

    void buttons()
    {
        auto p = strip();
        auto *playPause = p->findChild<QToolButton *>("playPauseButton");
        QCOMPARE(playPause->size(), QSize(70, 70));
        QCOMPARE(playPause->iconSize(), QSize(30, 30));
        QCOMPARE(p->findChild<QToolButton *>("previousButton")->iconSize(), QSize(25, 25));

        // The first click resumes, because the model is not playing.
        QTest::mouseClick(playPause, Qt::LeftButton);
        QTRY_VERIFY(m_model->isPlaying());
        QCOMPARE(player()->calls.last(), "resume");
        QTest::mouseClick(playPause, Qt::LeftButton);
        QTRY_VERIFY(!m_model->isPlaying());
        QCOMPARE(player()->calls.last(), "pause");

        // Previous from index 0 wraps to the last entry, 2; next from 2 wraps back to 0.
        QTest::mouseClick(p->findChild<QToolButton *>("previousButton"), Qt::LeftButton);
        QCOMPARE(m_model->currentIndex(), 2);
        QCOMPARE(player()->calls.last(), "play " + m_songs[2].path);
        QTest::mouseClick(p->findChild<QToolButton *>("nextButton"), Qt::LeftButton);
        QCOMPARE(m_model->currentIndex(), 0);
        QCOMPARE(player()->calls.last(), "play " + m_songs[0].path);
    }

    void trackClickMovesThere_data()
    {
        QTest::addColumn<double>("at");
        QTest::newRow("a quarter") << 0.25;
        QTest::newRow("three quarters") << 0.75;
    }
    void trackClickMovesThere()
    {
        QFETCH(double, at);
        auto p = strip();
        p->resize(480, 160);
        p->show();
        QVERIFY(QTest::qWaitForWindowExposed(p.get()));
        auto *slider = p->findChild<QSlider *>("slider");
        Q_EMIT player()->durationChanged(1000s);
        Q_EMIT player()->positionChanged(500s);

        // The handle goes where the track was clicked, not a page towards it.
        QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(int(slider->width() * at), slider->height() / 2));
        const QStringList seeks = player()->calls.filter("seek");
        QCOMPARE(seeks.size(), 1);
        // Reads the millisecond value after the space in "seek N".
        const qint64 target = seeks.last().section(' ', 1).toLongLong();
        // Allows 30 s, which is 30 slider steps on the 1000 s length, for margins between the
        // widget's edge and the groove.
        QVERIFY2(qAbs(target - qint64(at * 1000000)) <= 30000, qPrintable(seeks.last()));
        QTRY_VERIFY(!p->isSeeking());
    }

    void loadingAndFailureAreShown()
    {
        auto p = strip();
        auto *playPause = p->findChild<QToolButton *>("playPauseButton");
        auto *spinner = p->findChild<Spinner *>("playPauseSpinner");
        QVERIFY(spinner);
        p->show();
        QVERIFY(QTest::qWaitForWindowExposed(p.get()));

        // Loading: a spinner where the glyph was.
        player()->hold = true;
        player()->failNext = true;
        // Next moves from index 0 to 1.
        QTest::mouseClick(p->findChild<QToolButton *>("nextButton"), Qt::LeftButton);
        QVERIFY(m_model->isLoading());
        QVERIFY(spinner->isVisible());
        // The glyph is cleared while the spinner takes its place.
        QVERIFY(playPause->icon().isNull());

        // Failed: the play glyph, no spinner, not playing.
        player()->release();
        QTRY_VERIFY(m_model->hasFailed());
        QVERIFY(!spinner->isVisible());
        QVERIFY(!playPause->icon().isNull());
        QCOMPARE(playPause->toolTip(), QStringLiteral("Play"));
        QVERIFY(!m_model->isPlaying());

        // Play tries the same entry again; this time it plays.
        player()->calls.clear();
        QTest::mouseClick(playPause, Qt::LeftButton);
        QTRY_VERIFY(m_model->isPlaying());
        // Only index 1, the entry that failed, is played again.
        QCOMPARE(player()->calls, QStringList { "play " + m_songs[1].path });
        QCOMPARE(playPause->toolTip(), QStringLiteral("Pause"));

        // A stall while playing shows the spinner again, until data comes.
        Q_EMIT player()->bufferingChanged(true);
        QVERIFY(spinner->isVisible());
        Q_EMIT player()->bufferingChanged(false);
        QVERIFY(!spinner->isVisible());
        QCOMPARE(playPause->toolTip(), QStringLiteral("Pause"));
    }

    void failedPauseLeavesModel()
    {
        m_model->setPlaying(true);
        auto p = strip();
        // A failed pause must leave the model still playing.
        player()->failNext = true;
        await(p->pause());
        QVERIFY(m_model->isPlaying());
    }

    void scopeProcessorWinsOverInjected()
    {
        QWidget screen;
        auto *scope = new Scope(&screen);
        auto fromScope = AbpMarkBloc::create();
        // The Scope parents the strip's parent and provides its own AbpMarkBloc, which must be
        // used in place of the injected m_bloc.
        scope->provideValue<AbpMarkBloc>(fromScope);
        Player p(m_model, false, &screen, m_bloc);
        QCOMPARE(m_model->abpMarkBloc(), fromScope);
    }
};

QTEST_MAIN(TestPlayerStrip)
#include "tst_player_strip.moc"
