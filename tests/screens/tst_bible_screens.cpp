// The Bible screens offscreen, on the real processors, repositories
// (the shipped Bible assets) and play queue, with fakes only at the plug-in
// seams: the grids' columns, the testaments, book to chapter to verses,
// what each page shows in each state, the verse rows, the edition menu
// and the player it opens (once), a failed audio lookup, copying verses
// and the verse text size keys.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>
#include <optional>
#include <variant>

#include "../providers/fake_audio_player.h"
#include "../utils/fake_url_launcher.h"
#include "blocs/abp_mark_bloc.h"
#include "blocs/bible_book_bloc.h"
#include "blocs/bible_chapter_bloc.h"
#include "blocs/bible_verse_bloc.h"
#include "blocs/song_bloc.h"
#include "config/global_cdn_config.h"
#include "config/register_screens.h"
#include "navigation/navigator.h"
#include "page/player_page.h"
#include "platform/temp_path_provider.h"
#include "plugin_registry.h"
#include "providers/song_model.h"
#include "qt/images/qt_network_image_cache.h"
#include "repositories/catalogue_fixture.h"
#include "scope/scope.h"
#include "widgets/page_app_bar.h"
#include "screens/bible_book_grid.h"
#include "screens/bible_book_item.h"
#include "screens/bible_book_page.h"
#include "screens/bible_book_screen.h"
#include "screens/bible_chapter_grid.h"
#include "screens/bible_chapter_item.h"
#include "screens/bible_chapter_page.h"
#include "screens/bible_chapter_screen.h"
#include "screens/bible_verse_delegate.h"
#include "screens/bible_verse_list.h"
#include "screens/bible_verse_list_model.h"
#include "screens/bible_verse_page.h"
#include "screens/bible_verse_screen.h"
#include "screens/bible_verse_text.h"
#include "screens/player/app_bar_record.h"
#include "support/app_fixture.h"
#include "support/fake_share_sheet.h"
#include "support/test_host.h"
#include "widgets/error_label.h"
#include "widgets/spinner.h"
#include "widgets/state_view.h"
#include "widgets/theme.h"
#include "widgets/toast_layer.h"

using namespace catalogue_fixture;
using Answer = TestHost::Answer;
using Text = std::optional<QString>;

namespace {

// Host names the TestHost answers for: init points the CDN image setting at kImg and serves an
// empty JSON object for the played-mark path on kCount, so a screen that reports a play gets an
// answer.
const QString kImg = QStringLiteral("img.localhost");
const QString kCount = QStringLiteral("count.cdn.localhost");
const QString kPlayedMark = QStringLiteral("/api/app/song/mark-song-played");
// The error text that the book and chapter pages show; the verse page shows
// StateView::defaultErrorText instead, as the pagesShowEachState rows expect.
const QString kError = QStringLiteral("Something went wrong");
// Reading the Bible assets on a worker can take a while on a loaded machine.
constexpr int kAssetTimeout = 20000;

// Book 1 as the Old Testament grid binds its first tile; bookToChapterToVerses compares the opened
// screens' book with this value, so every field must equal the asset's.
BibleBook genesis()
{
    return BibleBook { 1, QStringLiteral("创世记"), QStringLiteral("创") };
}

// Book 43, used by copySelectedVerses, where chapter 3 has 36 verses and the expected clipboard
// text starts with this name.
BibleBook john()
{
    return BibleBook { 43, QStringLiteral("约翰福音"), QStringLiteral("约") };
}

// Every built verse is fixed to book "19" and chapter "3", and only the number, the Chinese text
// and the English text vary; a conEsv of nullopt gives a row with no English line.
BibleVerse verse(const QString &number, const QString &con, Text conEsv = std::nullopt)
{
    BibleVerse v;
    v.book = QStringLiteral("19");
    v.chapter = QStringLiteral("3");
    v.verse = number;
    v.con = con;
    v.conEsv = std::move(conEsv);
    return v;
}

// A processor whose states the test announces.
template <typename B> class Scripted : public B
{
public:
    // Pushes a state straight through the processor's emitState, so a page can be shown in Loading
    // or Error without reading the assets.
    void announce(typename B::StateType state) { this->emitState(std::move(state)); }
};

// Labels with text that show in the state part of a page, outside its
// loaded view.
QStringList shownTexts(StateView *states)
{
    QStringList texts;
    for (QLabel *label : states->findChildren<QLabel *>()) {
        // Hidden labels, empty ones and those inside the loaded view are skipped, so an empty
        // result means the state part shows no message at all.
        if (label->isVisible() && !label->text().isEmpty() && !states->loadedView()->isAncestorOf(label))
            texts << label->text();
    }
    return texts;
}

QAction *menuEntry(BibleVersePage *page, const QString &text)
{
    // Exact text match, first hit wins; nullptr when no entry matches, which callers check with
    // QVERIFY before triggering.
    for (QAction *action : page->editionMenu()->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Kind picks which page pagesShowEachState builds, and Given picks which state its scripted
// processor announces.
enum class Kind { Books, Chapters, Verses };
enum class Given { Loading, Error };

} // namespace

// QTest::addColumn and QFETCH need these types registered as metatypes to carry them in data rows.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Given)
Q_DECLARE_METATYPE(BibleVerse)
Q_DECLARE_METATYPE(QList<BibleVerse>)

class TestBibleScreens : public QObject
{
    Q_OBJECT
    TestHost m_host;
    // Root handed to the path provider plugin in initTestCase; it lives for the whole run, across
    // tests.
    QTemporaryDir m_root;
    // Optional so that init can build a fresh fixture for each test and cleanup can destroy it
    // again.
    std::optional<AppFixture> m_app;
    std::shared_ptr<SongModel> m_model;
    // A QPointer turns null when the navigator is destroyed along with the fixture, instead of
    // dangling.
    QPointer<Navigator> m_navigator;

    // Pushes with no transition and returns the same pointer with its own type, so calls chain as
    // pageOf(push(new Screen(...))).
    template <typename W> W *push(W *page)
    {
        m_navigator->push(PageRoute { page, QString(), PageTransition::None });
        return page;
    }
    // True once the navigator is not in a push or pop transition; tests poll it before reading
    // currentPage or depth.
    bool settled() const { return !m_navigator->isInTransition(); }

    // qobject_cast gives nullptr when the screen's page is of another type, so a wrong page fails
    // at the first use.
    template <typename Page> static Page *pageOf(BlocScreenBase *screen)
    {
        return qobject_cast<Page *>(screen->page());
    }

    // The static_cast assumes the model's player is the FakeAudioPlayer; its calls list records
    // what screens asked of it as strings such as "play " followed by a path.
    FakeAudioPlayer *audio() const { return static_cast<FakeAudioPlayer *>(m_model->audioPlayer()); }

    // Pushes a verse screen for the given chapter of the book and returns its page; the screen
    // itself is handed back only when a pointer to receive it is given.
    BibleVersePage *openVerses(const BibleBook &book, qint64 chapter, BibleVerseScreen **screen = nullptr)
    {
        auto *opened = push(new BibleVerseScreen(book, BibleChapter { book.id, chapter }));
        if (screen)
            *screen = opened;
        return pageOf<BibleVersePage>(opened);
    }

private Q_SLOTS:
    // Runs once per run: registers the screen factories, starts the host and installs the fakes
    // and plugins that every test shares.
    void initTestCase()
    {
        registerScreenFactories();
        QVERIFY(start(m_host));
        QVERIFY(m_root.isValid());
        FakeShareSheet::install();
        FakeUrlLauncher::install();
        PluginRegistry::instance().registerPlugin(
            QStringLiteral("PathProviderPlugin"), std::make_unique<TempPathProvider>(m_root.path()));
        PluginRegistry::instance().registerPlugin(
            QStringLiteral("NetworkImageCachePlugin"), std::make_unique<QtNetworkImageCache>());
    }
    // Empties the plugin registry once all tests have run.
    void cleanupTestCase() { PluginRegistry::instance().clear(); }

    // Runs before each test: the host is reset and the CDN settings and served answers are in
    // place before the fixture is emplaced.
    void init()
    {
        reset(m_host);
        CdnSettings &cdn = GlobalCdnConfig::settings();
        cdn.img = m_host.hostPort(kImg);
        cdn.dtUrl = m_host.hostPort(QStringLiteral("cdn.localhost"));
        m_host.serve(kCount, kPlayedMark, Answer::json("{}"));
        setBibleVerseTextSize(kBibleVerseTextSizeDefault);

        // A 600 by 800 navigator with a toast layer; failedAudioLookupOnlyStopsTheSpinner finds
        // that layer through ToastLayer::of.
        m_app.emplace(AppParts().withNavigator(600, 800).withToasts());
        m_model = m_app->model();
        m_navigator = m_app->navigator();
        // Setting the player up is not playing: only what screens do counts.
        audio()->calls.clear();
        QVERIFY(m_app->show());
    }
    // Drops the test's share of the model first, then the fixture with its navigator and pages.
    void cleanup()
    {
        m_model.reset();
        m_app.reset();
        // The size is the run's: no test leaves its own to the next.
        setBibleVerseTextSize(kBibleVerseTextSizeDefault);
    }

    // Columns follow the window's width (not the grid's), also when the
    // window is resized after the grid was made; a window narrower than a
    // column still shows one.
    void gridColumnsFollowTheWindow_data()
    {
        // A worked row: at width 600 the chapter grid takes 600 / 80 = 7.5, truncated to 7
        // columns; at 959 it takes 11.98, giving 11; at 60 the quotient is 0 and one column is
        // still shown.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("bookColumns");
        QTest::addColumn<int>("chapterColumns");
        QTest::newRow("600: 5 and 7 (600 / 80 = 7.5)") << 600 << 5 << 7;
        QTest::newRow("959: truncated, 7 and 11") << 959 << 7 << 11;
        QTest::newRow("100: one book column") << 100 << 1 << 1;
        QTest::newRow("60: narrower than either column") << 60 << 1 << 1;
    }
    // The static columnsForWidth is checked first, then the live grids must lay out the same
    // counts.
    void gridColumnsFollowTheWindow()
    {
        QFETCH(int, width);
        QFETCH(int, bookColumns);
        QFETCH(int, chapterColumns);
        QCOMPARE(BibleBookGrid::columnsForWidth(width), bookColumns);
        QCOMPARE(BibleChapterGrid::columnsForWidth(width), chapterColumns);

        // The grids are made at 480, a width that differs from every row, so only the resize to
        // the row's width can give them the expected columns.
        m_navigator->resize(480, 800);
        auto *books = pageOf<BibleBookPage>(push(new BibleBookScreen(false)));
        auto *chapters = pageOf<BibleChapterPage>(push(new BibleChapterScreen(genesis())));
        // Both pages read the shipped assets on a worker, so each waits up to kAssetTimeout for
        // its Loaded face.
        QTRY_COMPARE_WITH_TIMEOUT(chapters->states()->face(), StateView::Face::Loaded, kAssetTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(books->states()->face(), StateView::Face::Loaded, kAssetTimeout);
        m_navigator->resize(width, 800);

        // The chapter grid is on top: its tiles are laid out in that many columns.
        BibleChapterGrid *grid = chapters->grid();
        // QTRY because the grid lays out again after the resize reaches it, not within resize()
        // itself.
        QTRY_COMPARE(grid->columnCount(), chapterColumns);
        QVERIFY(grid->tileAt(0));
        // Tiles 0 and columns - 1 share a row and tile columns starts the next one, which holds
        // only with exactly that many columns; tiles are square.
        QCOMPARE(grid->tileAt(chapterColumns - 1)->y(), grid->tileAt(0)->y());
        QVERIFY(grid->tileAt(chapterColumns)->y() > grid->tileAt(0)->y());
        QCOMPARE(grid->tileAt(0)->width(), grid->tileAt(0)->height());

        // The book page was resized while hidden under the chapter page; popping it checks that a
        // grid that was not shown follows the window as well.
        m_navigator->pop();
        QTRY_VERIFY(settled());
        QTRY_COMPARE(books->grid()->columnCount(), bookColumns);
        QVERIFY(books->grid()->tileAt(bookColumns));
        QCOMPARE(books->grid()->tileAt(bookColumns - 1)->y(), books->grid()->tileAt(0)->y());
        QVERIFY(books->grid()->tileAt(bookColumns)->y() > books->grid()->tileAt(0)->y());
    }

    void testamentsListTheirBooks_data()
    {
        // The expected ids are contiguous: 1 to 39 for the Old Testament and 40 to 66 for the New,
        // with the first book's name and abbreviation.
        QTest::addColumn<bool>("newTestament");
        QTest::addColumn<qint64>("firstId");
        QTest::addColumn<qint64>("lastId");
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QString>("firstAbbr");
        QTest::newRow("Old Testament: 1 to 39") << false << qint64(1) << qint64(39) << "创世记"
                                                << "创";
        QTest::newRow("New Testament: 40 on") << true << qint64(40) << qint64(66) << "马太福音"
                                              << "太";
    }
    void testamentsListTheirBooks()
    {
        QFETCH(bool, newTestament);
        QFETCH(qint64, firstId);
        QFETCH(qint64, lastId);
        QFETCH(QString, firstName);
        QFETCH(QString, firstAbbr);
        auto *page = pageOf<BibleBookPage>(push(new BibleBookScreen(newTestament)));
        QTRY_COMPARE_WITH_TIMEOUT(page->states()->face(), StateView::Face::Loaded, kAssetTimeout);

        // Comparing with a full contiguous range makes a missing, extra or misordered book fail,
        // not only a wrong first or last one.
        QList<qint64> ids;
        for (const BibleBook &book : page->grid()->books())
            ids << book.id;
        QList<qint64> expected;
        for (qint64 id = firstId; id <= lastId; ++id)
            expected << id;
        QCOMPARE(ids, expected);

        // The first tile carries the book's name as its accessible name and shows the abbreviation
        // with a pointing-hand cursor.
        BibleBookItem *first = page->grid()->tileAt(0);
        QVERIFY(first);
        QCOMPARE(first->objectName(), QStringLiteral("bibleBookTile"));
        QCOMPARE(first->accessibleName(), firstName);
        QCOMPARE(first->abbrText(), firstAbbr);
        QCOMPARE(first->cursor().shape(), Qt::PointingHandCursor);
    }

    // The abbreviation's badge is a circle while the text fits one and
    // widens into a pill for a longer one; it never cuts the text.
    void abbreviationBadgeFitsItsText_data()
    {
        // One CJK character, a Latin abbreviation and a five-character one, so both the circle and
        // the widened pill cases are hit.
        QTest::addColumn<QString>("abbr");
        QTest::newRow("one character") << QStringLiteral("创");
        QTest::newRow("latin, wider than the circle") << QStringLiteral("1 Sam");
        QTest::newRow("several characters") << QStringLiteral("帖撒罗尼迦");
    }
    void abbreviationBadgeFitsItsText()
    {
        QFETCH(QString, abbr);
        // The item is bound alone, outside any page or grid, so only its own sizing is measured.
        BibleBookItem item;
        item.bind(BibleBook { 9, QStringLiteral("撒母耳记上"), abbr });
        const QWidget *badge = item.findChild<QWidget *>(QStringLiteral("abbrAvatar"));
        QVERIFY(badge);
        // The text is measured in a bold size-16 theme font; the badge must be at least that
        // advance plus 8 pixels wide.
        QFont font = Theme::font(16);
        font.setBold(true);
        const int diameter = BibleBookItem::avatarDiameter;
        // The height is always the diameter and the width never drops below it, so a short
        // abbreviation gives a circle and a long one a pill.
        QCOMPARE(badge->height(), diameter);
        QVERIFY(badge->width() >= diameter);
        QVERIFY2(badge->width() >= QFontMetrics(font).horizontalAdvance(abbr) + 8,
            qPrintable(QString::number(badge->width())));
    }

    // A tapped book opens its chapters under a bar with its name; a tapped
    // chapter opens its verses, and nothing else happens: no audio, no
    // spinner, the queue untouched.
    void bookToChapterToVerses()
    {
        // Old Testament grid, so tile 0 is book 1 and must open a chapter screen equal to
        // genesis().
        auto *books = pageOf<BibleBookPage>(push(new BibleBookScreen(false)));
        QTRY_COMPARE_WITH_TIMEOUT(books->states()->face(), StateView::Face::Loaded, kAssetTimeout);
        QTest::mouseClick(books->grid()->tileAt(0), Qt::LeftButton);
        QTRY_VERIFY(settled());
        QCOMPARE(m_navigator->depth(), 2);
        auto *chapterScreen = qobject_cast<BibleChapterScreen *>(m_navigator->currentPage());
        QVERIFY(chapterScreen);
        QCOMPARE(chapterScreen->book(), genesis());
        auto *chapters = pageOf<BibleChapterPage>(chapterScreen);
        QCOMPARE(chapters->appBar()->title(), QStringLiteral("创世记"));
        // The record widget is checked to sit inside the app bar of the chapter page.
        QVERIFY(chapters->appBar()->isAncestorOf(chapters->record()));
        QTRY_COMPARE_WITH_TIMEOUT(chapters->states()->face(), StateView::Face::Loaded, kAssetTimeout);
        // Book 1 has 50 chapter tiles in the shipped assets; tile index 2 shows "3", so tiles are
        // numbered from 1.
        QCOMPARE(chapters->grid()->chapters().size(), 50);
        BibleChapterItem *third = chapters->grid()->tileAt(2);
        QVERIFY(third);
        QCOMPARE(third->objectName(), QStringLiteral("bibleChapterTile"));
        QCOMPARE(third->text(), QStringLiteral("3"));

        QTest::mouseClick(third, Qt::LeftButton);
        QTRY_VERIFY(settled());
        auto *verseScreen = qobject_cast<BibleVerseScreen *>(m_navigator->currentPage());
        QVERIFY(verseScreen);
        QCOMPARE(verseScreen->book(), genesis());
        // Tapping tile index 2 opens chapter {1, 3} under the title "name 3", with 24 verses
        // starting at verse "1".
        QCOMPARE(verseScreen->chapter(), (BibleChapter { 1, 3 }));
        auto *verses = pageOf<BibleVersePage>(verseScreen);
        QCOMPARE(verses->appBar()->title(), QStringLiteral("创世记 3"));
        QTRY_COMPARE_WITH_TIMEOUT(verses->states()->face(), StateView::Face::Loaded, kAssetTimeout);
        QCOMPARE(verses->verseList()->count(), 24);
        QCOMPARE(verses->verseList()->verseModel()->verseAt(0).verse, QStringLiteral("1"));

        // A short wait gives any unwanted audio lookup time to begin before the test asserts that
        // none happened.
        QTest::qWait(100);
        QVERIFY(std::holds_alternative<SongEmpty>(verseScreen->songBloc()->state()));
        QVERIFY(!verses->audioStatus()->isVisible());
        QCOMPARE(m_model->songs(), std::nullopt);
        QVERIFY2(audio()->calls.isEmpty(), qPrintable(audio()->calls.join(", ")));
    }

    // The bar's actions in order: the record, the audio status, the
    // edition menu, which offers the three editions.
    void verseBarAndEditionMenu()
    {
        // A song is queued before the page opens, so the bar is checked with a nonempty queue.
        Song queued;
        queued.id = 1;
        queued.path = QStringLiteral("https://media.localhost/1.mp3");
        m_model->setSongs({ queued });
        BibleVersePage *page = openVerses(genesis(), 1);
        // Order is read from the app bar's layout indexes: record, then audio status, then the
        // edition button.
        QLayout *row = page->appBar()->layout();
        QToolButton *button = page->editionButton();
        QCOMPARE(button->objectName(), QStringLiteral("editionMenuButton"));
        QCOMPARE(page->audioStatus()->objectName(), QStringLiteral("audioStatus"));
        QVERIFY(row->indexOf(page->record()) < row->indexOf(page->audioStatus()));
        QVERIFY(row->indexOf(page->audioStatus()) < row->indexOf(button));
        QVERIFY(page->record()->isVisible());
        QVERIFY(!button->icon().isNull());
        QVERIFY(!button->toolTip().isEmpty());
        // The button's accessible name is its tooltip, which must not be empty.
        QCOMPARE(button->accessibleName(), button->toolTip());
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);

        QStringList texts;
        for (QAction *action : page->editionMenu()->actions())
            texts << action->text();
        // Exactly three entries in this order; editionMapping checks what each of these texts maps
        // to.
        QCOMPARE(texts,
            (QStringList { QStringLiteral("汉语和合本-Verdell版"), QStringLiteral("ESV英文"),
                QStringLiteral("戏剧圣经") }));

        // Opening and dismissing the menu asks for nothing.
        QTest::mouseClick(button, Qt::LeftButton);
        // A click opens the menu and close() dismisses it without choosing; afterwards no spinner
        // shows and no player was pushed (depth stays 1).
        QTRY_VERIFY(page->editionMenu()->isVisible());
        page->editionMenu()->close();
        QTest::qWait(50);
        QVERIFY(!page->audioStatus()->isVisible());
        QCOMPARE(m_navigator->depth(), 1);
    }

    void editionMapping_data()
    {
        // Only an exact menu text maps to 6 or 8; an empty text, another letter case or part of a
        // name all fall back to 5, the value of the Verdell entry.
        QTest::addColumn<QString>("menuText");
        QTest::addColumn<int>("bookType");
        QTest::newRow("Verdell") << "汉语和合本-Verdell版" << 5;
        QTest::newRow("ESV") << "ESV英文" << 6;
        QTest::newRow("dramatised") << "戏剧圣经" << 8;
        QTest::newRow("empty") << "" << 5;
        QTest::newRow("other case") << "esv英文" << 5;
        QTest::newRow("part of a name") << "ESV" << 5;
    }
    void editionMapping()
    {
        QFETCH(QString, menuText);
        QFETCH(int, bookType);
        QCOMPARE(bibleBookTypeFor(menuText), bookType);
    }

    // Every page in the states the other tests do not reach with the real
    // assets: loading and a failed load.
    void pagesShowEachState_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<Given>("given");
        QTest::addColumn<bool>("spinner");
        QTest::addColumn<QString>("text");
        QTest::newRow("books, loading") << Kind::Books << Given::Loading << true << "";
        QTest::newRow("books, error") << Kind::Books << Given::Error << false << kError;
        QTest::newRow("chapters, loading") << Kind::Chapters << Given::Loading << true << "";
        QTest::newRow("chapters, error") << Kind::Chapters << Given::Error << false << kError;
        QTest::newRow("verses, loading") << Kind::Verses << Given::Loading << true << "";
        QTest::newRow("verses, error: the default words")
            << Kind::Verses << Given::Error << false << StateView::defaultErrorText;
    }
    // Each page is built in its own window from a scope holding a scripted processor, with no
    // navigator and no assets.
    void pagesShowEachState()
    {
        QFETCH(Kind, kind);
        QFETCH(Given, given);
        QFETCH(bool, spinner);
        QFETCH(QString, text);

        QWidget window;
        window.resize(600, 800);
        // The scope is a child of the window and is filled with the processor before the page is
        // made with that window as parent.
        auto *scope = new Scope(&window);
        QWidget *page = nullptr;
        StateView *states = nullptr;
        switch (kind) {
        case Kind::Books: {
            auto bloc = std::make_shared<Scripted<BibleBookBloc>>();
            scope->provideValue<BibleBookBloc>(bloc);
            auto *books = new BibleBookPage(&window);
            page = books;
            states = books->states();
            // The state is announced before the window is shown, so the checks see the page as it
            // is laid out in that state.
            bloc->announce(given == Given::Loading ? BibleBookState(BibleBookLoading {}) : BibleBookError {});
            break;
        }
        case Kind::Chapters: {
            auto bloc = std::make_shared<Scripted<BibleChapterBloc>>();
            scope->provideValue<BibleChapterBloc>(bloc);
            auto *chapters = new BibleChapterPage(genesis(), &window);
            page = chapters;
            states = chapters->states();
            bloc->announce(
                given == Given::Loading ? BibleChapterState(BibleChapterLoading {}) : BibleChapterError {});
            break;
        }
        case Kind::Verses: {
            auto bloc = std::make_shared<Scripted<BibleVerseBloc>>();
            scope->provideValue<BibleVerseBloc>(bloc);
            // The verse page is given a SongBloc in the scope as well as its verse processor.
            scope->provideValue<SongBloc>(std::make_shared<SongBloc>());
            auto *verses = new BibleVersePage(genesis(), BibleChapter { 1, 1 }, &window);
            page = verses;
            states = verses->states();
            bloc->announce(
                given == Given::Loading ? BibleVerseState(BibleVerseLoading {}) : BibleVerseError {});
            break;
        }
        }
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The spinner shows only for Loading; the loaded view stays hidden in both states; and a
        // shown error text is drawn in ErrorLabel::red().
        QCOMPARE(states->spinner()->isVisible(), spinner);
        QVERIFY(!states->loadedView()->isVisible());
        QCOMPARE(shownTexts(states), text.isEmpty() ? QStringList {} : QStringList { text });
        if (!text.isEmpty())
            QCOMPARE(states->errorLabel()->color(), ErrorLabel::red());
    }

    // A row's text and font, and how many lines it takes on screen.
    void verseRows_data()
    {
        // Display text is the number, a space and the Chinese text, plus a newline and the English
        // when given; verse "0" shows an empty number, so " 大卫的诗。" starts with the space and is
        // bold.
        QTest::addColumn<BibleVerse>("given");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<int>("lines");
        QTest::newRow("heading verse 0: no number, bold")
            << verse("0", "大卫的诗。") << " 大卫的诗。" << true << 1;
        QTest::newRow("without English: one line")
            << verse("36", "两个人在田里。") << "36 两个人在田里。" << false << 1;
        QTest::newRow("with English: two lines")
            << verse("1", "起初神创造天地。", QStringLiteral("In the beginning."))
            << "1 起初神创造天地。\nIn the beginning." << false << 2;
        QTest::newRow("heading with English") << verse("0", "大卫的诗。", QStringLiteral("A Psalm of David."))
                                              << " 大卫的诗。\nA Psalm of David." << true << 2;
    }
    void verseRows()
    {
        QFETCH(BibleVerse, given);
        QFETCH(QString, text);
        QFETCH(bool, bold);
        QFETCH(int, lines);
        QWidget window;
        window.resize(600, 400);
        // A standalone list for a book name and chapter 3, sized 600 by 400 so rows wrap at a
        // known width.
        auto *list = new BibleVerseList(QStringLiteral("诗篇"), 3, &window);
        list->setGeometry(0, 0, 600, 400);
        list->setVerses({ given });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const QModelIndex row = list->model()->index(0, 0);
        QCOMPARE(row.data(Qt::DisplayRole).toString(), text);
        const QFont font = row.data(Qt::FontRole).value<QFont>();
        QCOMPARE(font.bold(), bold);
        // Rows use a word spacing of 2 and the run's text size, reset to
        // kBibleVerseTextSizeDefault by init and cleanup.
        QCOMPARE(font.wordSpacing(), 2.0);
        QCOMPARE(font.pixelSize(), kBibleVerseTextSizeDefault);
        // Against the first line laid out alone (line heights depend on the
        // fonts the machine has for Chinese and Latin text).
        const QFontMetrics metrics(font);
        // Only the part before the first newline is measured, so it is one laid-out line of this
        // machine's fonts.
        const int firstLine
            = metrics.boundingRect(QRect(0, 0, 10000, 1000), Qt::TextWordWrap, text.section('\n', 0, 0))
                  .height();
        // The row's height without the delegate's top and bottom margins.
        const int textHeight = list->visualRect(row).height() - 2 * BibleVerseDelegate::verticalMargin;
        // One line must match exactly; two lines need only exceed 1.5 first-line heights, since
        // the English line's height depends on the fonts.
        if (lines == 1)
            QCOMPARE(textHeight, firstLine);
        else
            QVERIFY2(textHeight > firstLine * 3 / 2, qPrintable(QString::number(textHeight)));
    }

    void copyFormat_data()
    {
        // Each verse copies as a reference line "name chapter:verse", its Chinese text and then
        // its English when present; verse 0 gets "name chapter" with no colon; verses are split by
        // a blank line, and no verses give an empty string.
        QTest::addColumn<QList<BibleVerse>>("verses");
        QTest::addColumn<QString>("copied");
        QTest::newRow("one verse with English")
            << QList<BibleVerse> { verse("1", "耶和华啊。", QStringLiteral("O LORD.")) }
            << "诗篇 3:1\n耶和华啊。\nO LORD.";
        QTest::newRow("heading without number, verse without English")
            << QList<BibleVerse> { verse("0", "大卫的诗。"), verse("1", "耶和华啊。") }
            << "诗篇 3\n大卫的诗。\n\n诗篇 3:1\n耶和华啊。";
        QTest::newRow("nothing") << QList<BibleVerse> {} << "";
    }
    void copyFormat()
    {
        QFETCH(QList<BibleVerse>, verses);
        QFETCH(QString, copied);
        QCOMPARE(bibleVersesCopyText(QStringLiteral("诗篇"), 3, verses), copied);
    }

    // Two verses selected as a desktop list selects (a click, then a Ctrl
    // click) go to the clipboard with their references, by Ctrl+C and by
    // the row menu (whose click inside the selection keeps it).
    void copySelectedVerses()
    {
        // John 3 has 36 rows; rows 15 and 16 hold verses 16 and 17, as row indexes count from 0.
        BibleVersePage *page = openVerses(john(), 3);
        QTRY_COMPARE_WITH_TIMEOUT(page->states()->face(), StateView::Face::Loaded, kAssetTimeout);
        BibleVerseList *list = page->verseList();
        QCOMPARE(list->count(), 36);
        const QModelIndex v16 = list->model()->index(15, 0);
        const QModelIndex v17 = list->model()->index(16, 0);
        // Scrolled so that verse 17's row is in view before its centre is clicked.
        list->scrollTo(v17);
        // A plain click selects verse 16 and a Ctrl click adds verse 17, giving two selected rows.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(v16).center());
        QTest::mouseClick(
            list->viewport(), Qt::LeftButton, Qt::ControlModifier, list->visualRect(v17).center());
        QCOMPARE(list->selectionModel()->selectedRows().size(), 2);

        const QString expected = QStringLiteral(
            "约翰福音 3:16\n"
            "神爱世人，甚至将他的独生子赐给他们，叫一切信他的，不至灭亡，反得永生。\n"
            "For God so loved the world, that he gave his only born Son, that whoever believes in him should "
            "not perish, but have eternal life.\n"
            "\n"
            "约翰福音 3:17\n"
            "因为神差他的儿子降世，不是要定世人的罪〔或作：审判世人；下同〕，乃是要叫世人因他得救。\n"
            "For God didn’t send his Son into the world to judge the world, but that the world should be "
            "saved through him.");
        // The clipboard is cleared before each copy so the text from an earlier copy cannot pass
        // the check.
        QGuiApplication::clipboard()->clear();
        QTest::keySequence(list, QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);

        QGuiApplication::clipboard()->clear();
        const QPoint at = list->visualRect(v16).center();
        // The menu request is sent straight to the viewport at verse 16's centre, inside the
        // selection.
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &request);
        // The row menu is looked up as a child of the list.
        QMenu *menu = list->findChild<QMenu *>();
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        QAction *copy = nullptr;
        for (QAction *action : menu->actions()) {
            if (action->text() == BibleVerseList::copyText)
                copy = action;
        }
        QVERIFY(copy);
        QVERIFY(copy->isEnabled());
        // Triggering the copy entry must give the same text as Ctrl+C, and the two rows stay
        // selected afterwards.
        copy->trigger();
        menu->close();
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
        QCOMPARE(list->selectionModel()->selectedRows().size(), 2);
    }

    // Each choice asks for the chapter's audio in its edition (the album
    // and episodes of that edition show which was asked), fills the queue
    // and opens the player at the chapter. Coming back from the player
    // opens nothing; choosing again opens it again.
    void editionOpensThePlayerOnce_data()
    {
        // Per edition, the first queued song id and the album and category ids that the lookup
        // returns.
        QTest::addColumn<QString>("menuText");
        QTest::addColumn<qint64>("firstId");
        QTest::addColumn<qint64>("albumId");
        QTest::addColumn<qint64>("categoryId");
        QTest::newRow("ESV: bookType 6") << "ESV英文" << qint64(601001) << qint64(6001) << qint64(506);
        QTest::newRow("Verdell: bookType 5")
            << "汉语和合本-Verdell版" << qint64(501001) << qint64(5001) << qint64(505);
        QTest::newRow("dramatised: bookType 8")
            << "戏剧圣经" << qint64(801001) << qint64(8001) << qint64(508);
    }
    void editionOpensThePlayerOnce()
    {
        QFETCH(QString, menuText);
        QFETCH(qint64, firstId);
        QFETCH(qint64, albumId);
        QFETCH(qint64, categoryId);
        // A queue from elsewhere, of a programme.
        Artist programme;
        programme.id = 3;
        programme.shortName = QStringLiteral("p");
        // A current artist from the earlier queue; after the choice it must be cleared (nullopt).
        m_model->setCurrentArtist(programme);

        BibleVerseScreen *screen = nullptr;
        BibleVersePage *page = openVerses(genesis(), 3, &screen);
        QTRY_COMPARE_WITH_TIMEOUT(page->states()->face(), StateView::Face::Loaded, kAssetTimeout);
        QAction *entry = menuEntry(page, menuText);
        QVERIFY(entry);

        // The spinner is visible as soon as trigger() returns, before the lookup answers.
        entry->trigger();
        QVERIFY(page->audioStatus()->isVisible());
        // The player is pushed once the lookup answers, with autoplay, on top of the verse screen
        // (depth 2).
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<PlayPage *>(m_navigator->currentPage()), kAssetTimeout);
        auto *player = qobject_cast<PlayPage *>(m_navigator->currentPage());
        QVERIFY(player->autoPlay());
        QCOMPARE(m_navigator->depth(), 2);

        // 50 songs, one per chapter; chapter 3 is index 2, so the current song is firstId + 2,
        // e.g. 601001 + 2 = 601003 for ESV, with chapterId 3.
        QVERIFY(m_model->songs());
        const QList<Song> &songs = *m_model->songs();
        QCOMPARE(songs.size(), 50);
        QCOMPARE(songs.first().id, firstId);
        QCOMPARE(m_model->currentIndex(), qint64(2));
        QCOMPARE(m_model->currentSong()->id, firstId + 2);
        QCOMPARE(m_model->currentSong()->chapterId, std::optional<qint64>(3));
        QVERIFY(m_model->currentAlbum());
        QCOMPARE(m_model->currentAlbum()->id, albumId);
        QVERIFY(m_model->currentAlbumCategory());
        QCOMPARE(m_model->currentAlbumCategory()->id, categoryId);
        QCOMPARE(m_model->currentArtist(), std::nullopt);
        const QString path = m_model->currentSong()->path;
        // The fake player must record a play of the current song's path.
        QTRY_VERIFY2(audio()->calls.contains("play " + path), qPrintable(audio()->calls.join(", ")));

        // The test waits for the screen's song processor to be back at SongEmpty and for the push
        // to settle before popping.
        QTRY_VERIFY(std::holds_alternative<SongEmpty>(screen->songBloc()->state()));
        QTRY_VERIFY(settled());
        m_navigator->pop();
        QTRY_VERIFY(settled());
        // After the pop the verse screen is on top; the wait then shows that returning reopens
        // nothing and the spinner is gone.
        QCOMPARE(m_navigator->currentPage(), screen);
        QTest::qWait(100);
        QCOMPARE(m_navigator->depth(), 1);
        QVERIFY(!page->audioStatus()->isVisible());

        // The same entry again asks anew and pushes the player a second time.
        entry->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<PlayPage *>(m_navigator->currentPage()), kAssetTimeout);
        QCOMPARE(m_navigator->depth(), 2);
    }

    // A chapter the edition has no audio for: the spinner comes and goes,
    // and nothing else changes (no message, no player, the queue as it was).
    void failedAudioLookupOnlyStopsTheSpinner()
    {
        // A queue of two songs at index 1 with album 12, which must be left exactly as it was.
        Song first;
        first.id = 7;
        first.path = QStringLiteral("https://media.localhost/7.mp3");
        Song second = first;
        second.id = 8;
        Album album;
        album.id = 12;
        album.name = QStringLiteral("甲");
        m_model->setSongs({ first, second });
        m_model->setCurrentIndex(1);
        m_model->setCurrentAlbum(album);

        BibleVerseScreen *screen = nullptr;
        // Book 1 has 50 chapters, so chapter 51 has no audio to find.
        BibleVersePage *page = openVerses(genesis(), 51, &screen);
        QVERIFY(ToastLayer::of(page));
        // Counts the toasts shown while the lookup runs; none may appear.
        QSignalSpy toasts(ToastLayer::of(page), &ToastLayer::messageShown);
        QAction *esv = menuEntry(page, BibleVersePage::esvText);
        QVERIFY(esv);
        // The lookup may answer before trigger() returns: note what the
        // spinner showed in each state, after the page has drawn it.
        QObject watcher;
        QStringList seen;
        // The watcher object is the listener's context; each Loading or Error state records
        // whether the spinner was visible then.
        screen->songBloc()->listen(&watcher, [&](const SongState &state) {
            const bool shown = page->audioStatus()->isVisible();
            if (std::holds_alternative<SongLoading>(state))
                seen << (shown ? "loading: spinner" : "loading: none");
            else if (std::holds_alternative<SongError>(state))
                seen << (shown ? "error: spinner" : "error: none");
        });
        esv->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(
            std::holds_alternative<SongError>(screen->songBloc()->state()), kAssetTimeout);
        // The spinner is shown while loading and gone once the error arrives, in that order and
        // with no other entries.
        QCOMPARE(seen, (QStringList { "loading: spinner", "error: none" }));
        QVERIFY(!page->audioStatus()->isVisible());

        QTest::qWait(100);
        QCOMPARE(m_navigator->depth(), 1);
        QCOMPARE(m_navigator->currentPage(), screen);
        // Queue, index, album and player calls are all unchanged, and no error text is shown on
        // the page.
        QCOMPARE(m_model->songs(), (std::optional<QList<Song>>({ first, second })));
        QCOMPARE(m_model->currentIndex(), qint64(1));
        QCOMPARE(m_model->currentAlbum(), std::optional<Album>(album));
        QVERIFY2(audio()->calls.isEmpty(), qPrintable(audio()->calls.join(", ")));
        QCOMPARE(toasts.count(), 0);
        QVERIFY(shownTexts(page->states()).isEmpty());
    }

    // The text size keys, pressed on the verse list of the shown page: the
    // size is the run's, kept within 12 to 40, and the rows are laid out
    // again at once.
    void textSizeKeys_data()
    {
        // The rows imply a default of 17 and a step of 2: one grow gives 19, one shrink 15, and
        // Ctrl+0 returns to 17 after two grows.
        QTest::addColumn<QStringList>("presses");
        QTest::addColumn<int>("size");
        QTest::newRow("Ctrl+= grows") << QStringList { "Ctrl+=" } << 19;
        QTest::newRow("Ctrl++ grows") << QStringList { "Ctrl++" } << 19;
        QTest::newRow("Ctrl+- shrinks") << QStringList { "Ctrl+-" } << 15;
        QTest::newRow("Ctrl+0 goes back") << QStringList { "Ctrl+=", "Ctrl+=", "Ctrl+0" } << 17;
        QStringList many;
        for (int i = 0; i < 20; ++i)
            many << "Ctrl+=";
        // Twenty grows from 17 would reach 57, so this row checks the upper bound of 40.
        QTest::newRow("no larger than 40") << many << 40;
        // The same twenty presses turned into Ctrl+- would drop below 12, which checks the lower
        // bound.
        many.replaceInStrings("=", "-");
        QTest::newRow("no smaller than 12") << many << 12;
    }
    void textSizeKeys()
    {
        QFETCH(QStringList, presses);
        QFETCH(int, size);
        BibleVersePage *page = openVerses(genesis(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(page->states()->face(), StateView::Face::Loaded, kAssetTimeout);
        BibleVerseList *list = page->verseList();
        // The window is made active and the list focused so the key sequences reach the list.
        m_navigator->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_navigator.get()));
        list->setFocus();
        QTRY_VERIFY(list->hasFocus());
        // A scroll bar that came with the rows narrows the list: let its
        // second layout pass first.
        QTest::qWait(200);
        const QModelIndex first = list->model()->index(0, 0);
        // Row 0's height is taken before any press, to be compared with its height afterwards.
        const int heightBefore = list->visualRect(first).height();

        for (const QString &press : presses)
            QTest::keySequence(list, QKeySequence(press));

        // The run's size, the list's laid-out size and the row's font must all agree right after
        // the presses.
        QCOMPARE(bibleVerseTextSize(), size);
        QCOMPARE(list->laidOutTextSize(), size);
        QCOMPARE(first.data(Qt::FontRole).value<QFont>().pixelSize(), size);
        const int heightAfter = list->visualRect(first).height();
        // A larger size must give a taller first row and a smaller size a shorter one; at the
        // default the height is unchanged.
        if (size > kBibleVerseTextSizeDefault)
            QVERIFY2(heightAfter > heightBefore, qPrintable(QString::number(heightAfter)));
        else if (size < kBibleVerseTextSizeDefault)
            QVERIFY2(heightAfter < heightBefore, qPrintable(QString::number(heightAfter)));
        else
            QCOMPARE(heightAfter, heightBefore);
    }
};

// Creates the application object and runs every private slot test, with the data rows, in order.
QTEST_MAIN(TestBibleScreens)
#include "tst_bible_screens.moc"
