// The record artwork offscreen on the real play queue (fake audio player at
// the plug-in seam): its cover address and flight tag, its turning, its two
// frames, and its cover drawn round through the real image cache from the
// HTTPS test host.
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <cmath>
#include <memory>

#include "../providers/fake_audio_player.h"
#include "config/global_cdn_config.h"
#include "config/register_screens.h"
#include "navigation/navigator.h"
#include "page/player_page.h"
#include "platform/temp_path_provider.h"
#include "plugin_registry.h"
#include "providers/song_model.h"
#include "qt/images/qt_network_image_cache.h"
#include "scope/scope.h"
#include "screens/anims/rotate_record_simple.h"
#include "screens/player/app_bar_larger_record.h"
#include "screens/player/app_bar_record.h"
#include "support/app_fixture.h"
#include "support/await.h"
#include "support/records.h"
#include "support/test_host.h"
#include "utils/record_cover.h"

using namespace std::chrono_literals;

namespace {

// Where the queue came from, as the opening screens fill it.
enum class Source { None, Programme, Album, AlbumWithCategory, ProgrammeAfterCategory };

using records::album;
using records::category;
using records::programme;

// Builds a queue entry with the given id and its own audio address on the media test host, e.g. id
// 2 gives .../audio/ep2.mp3. std::nullopt is passed as records::song's second argument. Tests that
// need a square episode picture set avatarSq on the result.
Song episode(qint64 id)
{
    return records::song(id, std::nullopt, QStringLiteral("https://media.test/audio/ep%1.mp3").arg(id));
}

// Encodes a 64 x 64 PNG of one colour in memory through a QBuffer. The test host can then serve a
// cover of a known colour, and the disc test can recognise that colour by sampling pixels.
TestHost::Answer png(QColor colour)
{
    QImage image(QSize(64, 64), QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return TestHost::Answer::text(bytes, "image/png");
}

// Uses an absolute tolerance because several expected angles are exactly 0.0, and a relative
// comparison is unreliable against zero.
bool near(double a, double b)
{
    return std::abs(a - b) < 1e-6;
}

} // namespace

// QTest::addColumn and QFETCH need registered metatypes, so Source and the optional text are
// declared here to travel as data columns.
Q_DECLARE_METATYPE(Source)
using OptText = std::optional<QString>;
Q_DECLARE_METATYPE(OptText)

class TestRecord : public QObject
{
    Q_OBJECT
    TestHost m_host;
    // This is the root handed to TempPathProvider, so any files the app writes land in a directory
    // removed with the test object.
    QTemporaryDir m_root;
    // The fixture is held in an optional so init can build a fresh app for every test and cleanup
    // can destroy it.
    std::optional<AppFixture> m_app;
    // The test keeps its own share of the fixture's model, taken in init and dropped first in
    // cleanup.
    std::shared_ptr<SongModel> m_model;

    // Reaches the fake player behind the model. Tests use it to hold a load, emit buffering and
    // failure signals, and read the calls it recorded.
    FakeAudioPlayer *audio() const { return dynamic_cast<FakeAudioPlayer *>(m_model->audioPlayer()); }

    // Replaces the queue and makes entry 0 current. The record reads its cover from the first
    // song, so a test sets that song's avatarSq before calling this. The queue's origin is set
    // after the index.
    void fill(Source source, QList<Song> songs)
    {
        m_model->setSongs(std::move(songs));
        m_model->setCurrentIndex(0);
        switch (source) {
        case Source::None:
            break;
        case Source::Programme:
            m_model->setCurrentArtist(programme());
            break;
        case Source::Album:
            m_model->setCurrentAlbum(album());
            break;
        case Source::AlbumWithCategory:
            m_model->setCurrentAlbum(album());
            m_model->setCurrentAlbumCategory(category(QStringLiteral("categories/grace.jpg")));
            break;
        // The album and category are set first and the programme last. This leaves a category in
        // the model that the cover and tag must then ignore in favour of the programme.
        case Source::ProgrammeAfterCategory:
            m_model->setCurrentAlbum(album());
            m_model->setCurrentAlbumCategory(category(QStringLiteral("categories/grace.jpg")));
            m_model->setCurrentArtist(programme());
            break;
        }
    }

private Q_SLOTS:
    // Runs once per run. It registers the screen factories and starts the HTTPS test host, then
    // registers the path and image-cache plug-ins that every fixture below relies on.
    void initTestCase()
    {
        registerScreenFactories();
        QVERIFY(m_host.start());
        QVERIFY(m_root.isValid());
        PluginRegistry::instance().registerPlugin(
            "PathProviderPlugin", std::make_unique<TempPathProvider>(m_root.path()));
        PluginRegistry::instance().registerPlugin(
            "NetworkImageCachePlugin", std::make_unique<QtNetworkImageCache>());
    }

    void init()
    {
        GlobalCdnConfig::resetToDefaults();
        GlobalCdnConfig::settings().img = QStringLiteral("img.test");
        m_app.emplace(AppParts().withoutMarks());
        m_model = m_app->model();
    }

    // The model share is dropped before the fixture, so nothing from one test's app survives into
    // the next.
    void cleanup()
    {
        m_model.reset();
        m_app.reset();
    }

    // Album cases use the category image, or the default qvsn.png when there is no category, even
    // if the episode has its own picture. Programme cases use the episode's square picture first
    // and fall back to zdjt.png. A queue with no origin gets the default.
    void coverAddress_data()
    {
        QTest::addColumn<Source>("source");
        QTest::addColumn<OptText>("avatarSq");
        QTest::addColumn<QString>("expected");
        const OptText none;
        const OptText square = QStringLiteral("https://img.test/sq/ep1.jpg");
        QTest::newRow("album with category: its image")
            << Source::AlbumWithCategory << none << "https://img.test/categories/grace.jpg";
        QTest::newRow("album without category: default cover")
            << Source::Album << none << "https://img.test/qvsn.png";
        QTest::newRow("play route: default cover") << Source::None << none << "https://img.test/qvsn.png";
        QTest::newRow("album ignores the episode picture")
            << Source::Album << square << "https://img.test/qvsn.png";
        QTest::newRow("programme: episode picture") << Source::Programme << square << *square;
        QTest::newRow("programme without picture: programme cover")
            << Source::Programme << none << "https://img.test/zdjt.png";
        QTest::newRow("programme wins over a category left behind")
            << Source::ProgrammeAfterCategory << none << "https://img.test/zdjt.png";
    }
    void coverAddress()
    {
        QFETCH(Source, source);
        QFETCH(OptText, avatarSq);
        QFETCH(QString, expected);
        // Made before the queue is filled: the record follows the queue.
        RotateRecordSimple record;
        Song first = episode(1);
        first.avatarSq = avatarSq;
        fill(source, { first, episode(2) });

        // The free function and the widget must agree, so both are checked against the same
        // address.
        QCOMPARE(recordCoverUrl(*m_model), expected);
        QCOMPARE(record.coverUrl(), QUrl(expected));
    }

    // The record is made after filling here. Moving to entry 2, which has no square picture, must
    // switch the cover to the programme cover without rebuilding the record.
    void coverFollowsTheCurrentEntry()
    {
        Song first = episode(1);
        first.avatarSq = QStringLiteral("https://img.test/sq/ep1.jpg");
        fill(Source::Programme, { first, episode(2) });
        RotateRecordSimple record;
        QCOMPARE(record.coverUrl(), QUrl("https://img.test/sq/ep1.jpg"));
        m_model->setCurrentIndex(1);
        QCOMPARE(record.coverUrl(), QUrl("https://img.test/zdjt.png"));
    }

    // The tag names the programme for a programme queue and the album category for an album. It is
    // the literal "none" when the queue has no origin.
    void heroTag_data()
    {
        QTest::addColumn<Source>("source");
        QTest::addColumn<QString>("tag");
        QTest::newRow("programme") << Source::Programme << "真道讲台";
        QTest::newRow("album") << Source::AlbumWithCategory << "恩典之路";
        QTest::newRow("neither") << Source::None << "none";
    }
    // Both frames are created before the queue is filled, so their tags must update with the model
    // and match recordHeroTag.
    void heroTag()
    {
        QFETCH(Source, source);
        QFETCH(QString, tag);
        AppBarRecord small;
        AppBarLargerRecord large;
        fill(source, { episode(1) });
        QCOMPARE(recordHeroTag(*m_model), tag);
        QCOMPARE(small.heroTag(), tag);
        QCOMPARE(large.heroTag(), tag);
    }

    // The angle grows by 0.6 per second of elapsed time and wraps every 600 s. For example, 599000
    // ms gives 599 × 0.6 = 359.4, and 610000 ms leaves 10 s into the second loop, which gives 6.0.
    void angleOverTime_data()
    {
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<double>("radians");
        QTest::newRow("start") << qint64(0) << 0.0;
        QTest::newRow("one second") << qint64(1000) << 0.6;
        QTest::newRow("ten seconds") << qint64(10000) << 6.0;
        QTest::newRow("just before the loop ends") << qint64(599000) << 359.4;
        QTest::newRow("loop end: back to 0") << qint64(600000) << 0.0;
        QTest::newRow("into the second loop") << qint64(610000) << 6.0;
    }
    void angleOverTime()
    {
        QFETCH(qint64, elapsedMs);
        QFETCH(double, radians);
        RotateRecordSimple record;
        // Forcing the elapsed time lets the angle be checked without waiting real seconds.
        record.setElapsedForTesting(std::chrono::milliseconds(elapsedMs));
        QVERIFY2(near(record.angle(), radians), qPrintable(QString::number(record.angle())));
    }

    // Turning follows the model's playing flag. Pausing freezes the angle, and resuming carries on
    // from it.
    void turnsWhilePlayingAndHoldsWhilePaused()
    {
        fill(Source::Album, { episode(1) });
        RotateRecordSimple record;
        // A new record starts at 0, still while nothing plays.
        QVERIFY(!record.isTurning());
        QCOMPARE(record.angle(), 0.0);

        m_model->setPlaying(true);
        QVERIFY(record.isTurning());
        // Elapsed time is set to 10 s, giving an angle of 6.0. Because the record keeps turning,
        // it is only required to pass 6.0 eventually.
        record.setElapsedForTesting(10s);
        QTRY_VERIFY(record.angle() > 6.0);

        m_model->setPlaying(false);
        QVERIFY(!record.isTurning());
        const double held = record.angle();
        QTest::qWait(150);
        QCOMPARE(record.angle(), held);

        // Resuming continues from the held angle, not from 0.
        m_model->setPlaying(true);
        QTRY_VERIFY(record.angle() > held);
        // The upper bound allows at most 5 s of turning at 0.6 per second, which is QTRY_VERIFY's
        // default wait.
        QVERIFY(record.angle() < held + 0.6 * 5);

        // Other changes of the queue do not disturb it.
        m_model->setPosition(3s);
        QVERIFY(record.isTurning());
    }

    // The first play completes under await, so the record is turning before the still states are
    // tried.
    void holdsWhileNothingIsHeard()
    {
        // Loading, a stall and a failure look still, never like playing.
        fill(Source::Album, { episode(1), episode(2) });
        RotateRecordSimple record;
        await(m_model->play(episode(1)));
        QVERIFY(record.isTurning());

        // With hold set, the fake player keeps the next play pending until release. This leaves
        // the loading state open long enough to check it.
        audio()->hold = true;
        auto task = m_model->play(episode(2));
        QVERIFY(!record.isTurning()); // loading the next entry
        audio()->release();
        await(std::move(task));
        QVERIFY(record.isTurning());

        // Buffering is raised and cleared straight from the fake player's signal. The record must
        // stop and restart with it.
        Q_EMIT audio()->bufferingChanged(true);
        QVERIFY(!record.isTurning());
        Q_EMIT audio()->bufferingChanged(false);
        QVERIFY(record.isTurning());

        Q_EMIT audio()->failed(QStringLiteral("connection reset"));
        QVERIFY(!record.isTurning());
    }

    // Both frames are shown before any queue exists. They must stay hidden until fill gives them
    // an entry, then the small one takes its fixed diameter square.
    void framesWaitForAQueue()
    {
        QWidget screen;
        auto *layout = new QVBoxLayout(&screen);
        auto *small = new AppBarRecord;
        auto *large = new AppBarLargerRecord;
        layout->addWidget(small);
        layout->addWidget(large);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));

        QVERIFY(!small->isVisible());
        QVERIFY(!large->record()->isVisible());

        fill(Source::Programme, { episode(1) });
        QVERIFY(small->isVisible());
        QVERIFY(large->record()->isVisible());
        QCOMPARE(small->size(), QSize(AppBarRecord::diameter, AppBarRecord::diameter));
    }

    // The large record's side is 0.3 of the window's shorter side. Landscape 700 x 500 gives 0.3 ×
    // 500 = 150, and portrait 460 x 580 gives 0.3 × 460 = 138.
    void largeRecordTakesAShareOfTheShorterSide_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("side");
        QTest::newRow("landscape") << QSize(700, 500) << 150;
        QTest::newRow("portrait") << QSize(460, 580) << 138;
    }
    void largeRecordTakesAShareOfTheShorterSide()
    {
        QFETCH(QSize, window);
        QFETCH(int, side);
        fill(Source::Album, { episode(1) });
        QWidget screen;
        auto *layout = new QVBoxLayout(&screen);
        auto *large = new AppBarLargerRecord;
        layout->addWidget(large, 0, Qt::AlignHCenter);
        layout->addStretch(1);
        screen.resize(300, 300);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));

        // The window is first shown at 300 x 300, then resized, so the side must follow a resize
        // after showing and not only the first layout.
        screen.resize(window);
        QTRY_COMPARE(large->side(), side);
        QTRY_COMPARE(large->record()->size(), QSize(side, side));
    }

    // Clicking the small record pushes the player page without starting playback. The record flies
    // across as a temporary label named recordFlight and flies back on pop.
    void smallRecordOpensThePlayerAndFlies()
    {
        // Covers come from the test host (none there: blank discs).
        GlobalCdnConfig::settings().img = m_host.hostPort("img.localhost");
        fill(Source::Programme, { episode(1), episode(2) });
        Navigator navigator;
        navigator.resize(420, 580);
        auto *home = new QWidget;
        auto *small = new AppBarRecord(home);
        small->move(360, 8);
        navigator.push(PageRoute { home, QString(), PageTransition::None });
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        // Calls made while filling and showing are cleared, so the later comparison sees only what
        // the click caused.
        audio()->calls.clear();

        QTest::mouseClick(small->record(), Qt::LeftButton, {}, small->record()->rect().center());

        QCOMPARE(navigator.depth(), 2);
        auto *player = qobject_cast<PlayPage *>(navigator.currentPage());
        QVERIFY(player);
        QVERIFY(!player->autoPlay());
        // The record flies to the large one, which shows once it has landed.
        QTRY_VERIFY(navigator.findChild<QLabel *>("recordFlight"));
        auto *large = player->findChild<AppBarLargerRecord *>();
        QVERIFY(large);
        QTRY_VERIFY(!navigator.findChild<QLabel *>("recordFlight"));
        QVERIFY(!large->record()->isConcealed());
        // Opened from the record, nothing new starts.
        QCOMPARE(audio()->calls, QStringList());

        // The large record's tap does nothing.
        QTRY_VERIFY(!navigator.isInTransition());
        QTest::mouseClick(large->record(), Qt::LeftButton, {}, large->record()->rect().center());
        QCOMPARE(navigator.depth(), 2);

        // Closing the player flies the record back.
        QVERIFY(navigator.pop());
        QTRY_VERIFY(navigator.findChild<QLabel *>("recordFlight"));
        QTRY_VERIFY(!navigator.findChild<QLabel *>("recordFlight"));
        QVERIFY(!small->record()->isConcealed());
    }

    // A red cover is served from the test host, and the record sits on a white window. The cover
    // must be painted as a circle inside the disc.
    void coverDrawnRoundOnTheDisc()
    {
        m_host.serve("img.localhost", "/covers/red.png", png(Qt::red));
        GlobalCdnConfig::settings().img = m_host.hostPort("img.localhost");
        QWidget screen;
        QPalette palette = screen.palette();
        palette.setColor(QPalette::Window, Qt::white);
        screen.setPalette(palette);
        screen.setAutoFillBackground(true);
        auto *record = new RotateRecordSimple(&screen);
        record->setGeometry(0, 0, 100, 100);
        screen.resize(100, 100);
        fill(Source::AlbumWithCategory, { episode(1) });
        // This replaces the category that fill set, so the cover address points at the served red
        // image.
        m_model->setCurrentAlbumCategory(category(QStringLiteral("covers/red.png")));
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));

        // The cover arrives asynchronously through the image cache, so the grab waits until the
        // record holds a loaded image.
        QTRY_VERIFY(!record->cover().isNull());
        const QImage shot = screen.grab().toImage();
        // The thresholds allow for smoothing and scaling, so a pixel counts as red without being
        // exactly pure red.
        const auto isRed = [&](QPoint at) {
            const QColor c = shot.pixelColor(at);
            return c.red() > 200 && c.green() < 60 && c.blue() < 60;
        };
        // Inside the cover, off its centre (the record may stand at any angle).
        QVERIFY(isRed(QPoint(50, 70)));
        // Both points lie 20 px from the centre, inside the cover at any rotation.
        QVERIFY(isRed(QPoint(30, 50)));
        // The rim is the disc's, and the corners lie outside the circle.
        QVERIFY(!isRed(QPoint(50, 3)));
        // The corner lies outside the circle, so it shows the white window fill.
        QCOMPARE(shot.pixelColor(QPoint(1, 1)), QColor(Qt::white));
    }
};

// The moc output is included after this for the Q_OBJECT class defined in this .cpp file.
QTEST_MAIN(TestRecord)
#include "tst_record.moc"
