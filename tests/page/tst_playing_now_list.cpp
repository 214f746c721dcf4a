// The queue list offscreen on the real play queue, under the real control
// strip, with a fake audio player at the plug-in seam: where the list opens,
// which rows it marks and how they read, and what a tap does to the queue,
// to playback and to the list.
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QListView>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <memory>

#include "../providers/fake_audio_player.h"
#include "navigation/navigator.h"
#include "page/playing_now_list.h"
#include "page/playing_now_list_model.h"
#include "providers/song_model.h"
#include "scope/scope.h"
#include "screens/player/player.h"
#include "support/app_fixture.h"
#include "support/records.h"

using namespace std::chrono_literals;

namespace {

// Source decides whether a tap closes the list; How chooses between a mouse click and Return on
// the current row.
enum class Source { Programme, Album };
enum class How { Mouse, Keyboard };

using records::album;
using records::programme;
using records::with;

// Each entry has a numbered title and an audio file named by its id; with queueOf the id is the
// row plus one, so row 41 plays ep42.mp3.
Song episode(qint64 id)
{
    return records::song(
        id, QStringLiteral("第 %1 集").arg(id), QStringLiteral("https://media.test/audio/ep%1.mp3").arg(id));
}

// Entries with the ids 1 to n.
QList<Song> queueOf(int n)
{
    return records::episodes(n, episode);
}

using Change = QPair<qint64, bool>; // current index, playNow

// The changes without repeats: starting an entry notifies more than once.
QList<Change> distinct(const QList<Change> &changes)
{
    QList<Change> out;
    for (const Change &c : changes) {
        if (out.isEmpty() || out.last() != c)
            out << c;
    }
    return out;
}

} // namespace

Q_DECLARE_METATYPE(Source)
Q_DECLARE_METATYPE(How)
Q_DECLARE_METATYPE(Song)

class TestPlayingNowList : public QObject
{
    Q_OBJECT
    std::optional<AppFixture> m_app;
    std::shared_ptr<SongModel> m_model;
    QPointer<Navigator> m_navigator;
    QWidget *m_playerScreen = nullptr;
    QList<Change> m_changes;

    // Returns null if the model's audio player is not the fake, so tests call it only where the
    // fake's recorded calls are read.
    FakeAudioPlayer *audio() const { return dynamic_cast<FakeAudioPlayer *>(m_model->audioPlayer()); }

    // Songs are set before the index into them; album() with no arguments is the only album owner
    // these tests need.
    void fill(Source source, const QList<Song> &songs, qint64 index)
    {
        m_model->setSongs(songs);
        m_model->setCurrentIndex(index);
        if (source == Source::Programme)
            m_model->setCurrentArtist(programme());
        else
            m_model->setCurrentAlbum(album());
    }

    PlayingNowListPage *open()
    {
        auto *page = new PlayingNowListPage;
        m_navigator->push(PageRoute { page, QString(), PageTransition::None });
        return page;
    }

    // The row under a point one pixel below the top of the viewport, at its horizontal middle; -1
    // when no row is there.
    static int topRow(PlayingNowListPage *page)
    {
        QListView *list = page->listView();
        return list->indexAt(QPoint(list->viewport()->width() / 2, 1)).row();
    }

    // Keyboard taps make the row current and press Return, so both paths should act on the same
    // row.
    static void tap(PlayingNowListPage *page, int row, How how)
    {
        QListView *list = page->listView();
        const QModelIndex index = list->model()->index(row, 0);
        if (how == How::Mouse) {
            // The middle of the row: its text, clear of the row's controls.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
        } else {
            list->setCurrentIndex(index);
            QTest::keyClick(list, Qt::Key_Return);
        }
    }

private Q_SLOTS:
    // Marks are turned off and the window is 420 by 580. Every changed signal records the current
    // index and playNow, which the tap tests compare as a sequence.
    void init()
    {
        m_app.emplace(AppParts().withoutMarks().withNavigator(420, 580));
        m_model = m_app->model();
        m_navigator = m_app->navigator();
        m_changes.clear();
        connect(m_model.get(), &SongModel::changed, this,
            [this] { m_changes << Change(m_model->currentIndex(), m_model->playNow()); });

        // Under the list lies the control strip, as on the player screen:
        // it is what starts an entry while playNow is raised.
        m_playerScreen = new QWidget;
        auto *layout = new QVBoxLayout(m_playerScreen);
        layout->addStretch(1);
        layout->addWidget(new Player(m_model, false));
        m_app->push(m_playerScreen);
        QVERIFY(m_app->show());
    }

    void cleanup()
    {
        m_model.reset();
        m_app.reset();
    }

    // expectedTop -1 means the list is scrolled to its end: entry 59 of 60 cannot reach the top,
    // and three entries never scroll, so their top stays row 0.
    void opensWithCurrentEntryAtTop_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("expectedTop"); // -1: scrolled to the end
        QTest::newRow("entry 40 of 60") << 60 << 39 << 39;
        QTest::newRow("first entry") << 60 << 0 << 0;
        QTest::newRow("last entry: as far as the list allows") << 60 << 59 << -1;
        QTest::newRow("shorter than the screen") << 3 << 2 << 0;
        QTest::newRow("programme of 10,000") << 10000 << 7000 << 7000;
    }
    // After opening, the list must also make the current entry its current row; then moving the
    // queue to count / 2, for example 30 of 60, and waiting 20 ms must leave the scroll position
    // where it was.
    void opensWithCurrentEntryAtTop()
    {
        QFETCH(int, count);
        QFETCH(int, current);
        QFETCH(int, expectedTop);
        fill(Source::Album, queueOf(count), current);
        PlayingNowListPage *page = open();
        QListView *list = page->listView();
        QScrollBar *bar = list->verticalScrollBar();

        if (expectedTop >= 0) {
            QTRY_COMPARE(topRow(page), expectedTop);
        } else {
            QTRY_VERIFY(bar->maximum() > 0 && bar->value() == bar->maximum());
            const QRect row = list->visualRect(list->model()->index(current, 0));
            QVERIFY(list->viewport()->rect().contains(row));
        }
        // The list takes its place once laid out; a short list is already there.
        QTRY_COMPARE(list->currentIndex().row(), current);

        // Taken once at opening: a later current entry does not move it.
        const int top = topRow(page);
        m_model->setCurrentIndex(count / 2);
        QTest::qWait(20);
        QCOMPARE(topRow(page), top);
    }

    // Rows are marked by id, not position: with ids 7, 8, 7, 9 and index 2, rows 0 and 2 are both
    // marked. PositionRole is one-based, so row 1 reads 2.
    void marksEveryRowOfTheCurrentId()
    {
        // Two entries share an id: both are marked when either is current.
        const QList<Song> songs { episode(7), episode(8), episode(7), episode(9) };
        fill(Source::Album, songs, 2);
        PlayingNowListPage *page = open();
        const QAbstractItemModel *rows = page->listView()->model();
        const auto marked = [&] {
            QList<bool> flags;
            for (int row = 0; row < rows->rowCount(); ++row)
                flags << rows->index(row, 0).data(PlayingNowListModel::IsCurrentRole).toBool();
            return flags;
        };
        QCOMPARE(marked(), QList<bool>({ true, false, true, false }));
        QCOMPARE(rows->index(1, 0).data(PlayingNowListModel::PositionRole).toInt(), 2);

        m_model->setCurrentIndex(3);
        QCOMPARE(marked(), QList<bool>({ false, false, false, true }));

        // A new queue while open: the rows follow it.
        m_model->setSongs({ episode(1), episode(2) });
        m_model->setCurrentIndex(0);
        QCOMPARE(rows->rowCount(), 2);
        QCOMPARE(marked(), QList<bool>({ true, false }));
    }

    // Album entries with a title read as one line; without one they take the album title. An album
    // entry that has a speaker and date shows speaker-date on both lines, as programme entries
    // without a title do; a titled programme entry shows the title over speaker-date.
    void rowText_data()
    {
        QTest::addColumn<Source>("source");
        QTest::addColumn<Song>("song");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");

        const Song plain = with(episode(1), [](Song &s) {
            s.title = QStringLiteral("创世记 1");
            s.albumtitle = QStringLiteral("创世记 第一章");
        });
        const Song untitled = with(plain, [](Song &s) { s.title.reset(); });
        const Song dated = with(episode(1), [](Song &s) {
            s.title.reset();
            s.artistId = 5;
            s.artistName = QStringLiteral("讲台");
            s.time = QStringLiteral("20240101");
        });
        const Song titled = with(dated, [](Song &s) { s.title = QStringLiteral("信心"); });

        QTest::newRow("album entry: one line") << Source::Album << plain << "创世记 1"
                                               << "";
        QTest::newRow("album entry without title") << Source::Album << untitled << "创世记 第一章"
                                                   << "";
        QTest::newRow("album entry of a programme: two lines") << Source::Album << dated << "讲台-20240101"
                                                               << "讲台-20240101";
        QTest::newRow("programme entry") << Source::Programme << titled << "信心"
                                         << "讲台-20240101";
        QTest::newRow("programme entry without title") << Source::Programme << dated << "讲台-20240101"
                                                       << "讲台-20240101";
    }
    // The wait lets the list make row 0 current before Copy, which then puts the title, a newline
    // and the subtitle on the clipboard, or the title alone when the subtitle is empty.
    void rowText()
    {
        QFETCH(Source, source);
        QFETCH(Song, song);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        fill(source, { song, episode(2) }, 0);
        PlayingNowListPage *page = open();
        const QModelIndex row = page->listView()->model()->index(0, 0);
        QCOMPARE(row.data(Qt::DisplayRole).toString(), title);
        QCOMPARE(row.data(PlayingNowListModel::SubtitleRole).toString(), subtitle);

        // Copy takes the row's lines.
        const QString expected = subtitle.isEmpty() ? title : title + "\n" + subtitle;
        QTRY_COMPARE(page->listView()->currentIndex().row(), 0);
        QTest::keySequence(page->listView(), QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
    }

    void tap_data()
    {
        QTest::addColumn<Source>("source");
        QTest::addColumn<How>("how");
        QTest::addColumn<bool>("closes");
        QTest::newRow("album queue: the list stays") << Source::Album << How::Mouse << false;
        QTest::newRow("album queue, keyboard") << Source::Album << How::Keyboard << false;
        QTest::newRow("programme queue: the list closes") << Source::Programme << How::Mouse << true;
        QTest::newRow("programme queue, keyboard") << Source::Programme << How::Keyboard << true;
    }
    // Opens 60 entries at 39 and taps row 41, id 42. The tap sets the index and raises playNow at
    // once, the strip underneath plays ep42.mp3, and playNow is lowered no sooner than about 95 ms
    // later, giving the sequence false, true, false for index 41. Programme queues then pop back
    // to the player screen; album queues keep the list.
    void tap()
    {
        QFETCH(Source, source);
        QFETCH(How, how);
        QFETCH(bool, closes);
        fill(source, queueOf(60), 39);
        PlayingNowListPage *page = open();
        QTRY_COMPARE(topRow(page), 39);
        m_changes.clear();
        audio()->calls.clear();

        QElapsedTimer clock;
        clock.start();
        tap(page, 41, how);

        QCOMPARE(m_model->currentIndex(), 41);
        QVERIFY(m_model->playNow());
        QCOMPARE(m_navigator->currentPage(), page);
        // The strip underneath starts the entry while playNow is raised.
        QTRY_VERIFY(audio()->calls.contains(QStringLiteral("play https://media.test/audio/ep42.mp3")));

        QTRY_VERIFY(!m_model->playNow());
        // 95 ms is the lower bound allowed for the playNow window measured from the tap.
        QVERIFY2(clock.elapsed() >= 95, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(distinct(m_changes), QList<Change>({ { 41, false }, { 41, true }, { 41, false } }));

        if (closes) {
            QCOMPARE(m_navigator->depth(), 1);
            QCOMPARE(m_navigator->currentPage(), m_playerScreen);
        } else {
            QCOMPARE(m_navigator->depth(), 2);
            QCOMPARE(m_navigator->currentPage(), page);
        }
    }

    // Taps rows 3 and 5 back to back and starts the clock after the second: playNow still stays
    // raised about 95 ms, so the second tap opens a new full window and row 5, id 6, is played.
    void secondTapInsideTheWindowStartsItsEntry()
    {
        fill(Source::Album, queueOf(20), 0);
        PlayingNowListPage *page = open();
        QTRY_COMPARE(topRow(page), 0);
        audio()->calls.clear();
        m_changes.clear();

        tap(page, 3, How::Mouse);
        tap(page, 5, How::Mouse);
        QElapsedTimer clock;
        clock.start();

        QTRY_VERIFY(!m_model->playNow());
        // The second window is a whole one.
        QVERIFY2(clock.elapsed() >= 95, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(distinct(m_changes),
            QList<Change>(
                { { 3, false }, { 3, true }, { 3, false }, { 5, false }, { 5, true }, { 5, false } }));
        QTRY_VERIFY(audio()->calls.contains(QStringLiteral("play https://media.test/audio/ep6.mp3")));
        QCOMPARE(m_navigator->currentPage(), page);
    }

    // Popping the list while playNow is raised must not leave it raised: it still drops, and the
    // player screen is back at depth 1.
    void closedInsideTheWindowStillLowersPlayNow()
    {
        fill(Source::Album, queueOf(10), 0);
        PlayingNowListPage *page = open();
        QTRY_COMPARE(topRow(page), 0);
        tap(page, 2, How::Mouse);
        QVERIFY(m_model->playNow());
        QVERIFY(m_navigator->pop());

        QTRY_VERIFY(!m_model->playNow());
        QCOMPARE(m_navigator->depth(), 1);
    }
};

// QTEST_MAIN supplies main and runs the private slots; the moc include is needed for the Q_OBJECT
// class declared in this source file.
QTEST_MAIN(TestPlayingNowList)
#include "tst_playing_now_list.moc"
