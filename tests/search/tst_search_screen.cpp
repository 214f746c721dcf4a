// The search screen offscreen on the real processor, repository and client,
// answered by the HTTPS test host: typed keys and the searches they send,
// what the result area shows in each state, the two result sections, the
// failure message bar, late answers, the screens a result opens, and
// leaving the screen while a search is out. Fakes only at the audio-player
// seam (the screens a result opens show the play queue's record).
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>

#include <nlohmann/json.hpp>

#include <memory>

#include "../repositories/catalogue_fixture.h"
#include "blocs/abp_mark_bloc.h"
#include "config/register_screens.h"
#include "kesapp_api/kesapp_api_client.h"
#include "kesapp_repository/kesapp_repository.h"
#include "navigation/navigator.h"
#include "providers/song_model.h"
#include "scope/scope.h"
#include "screens/album_detail_screen.h"
#include "screens/artist_detail_page.h"
#include "screens/artist_detail_screen.h"
#include "screens/artist_item.h"
#include "search/bloc/search_bloc.h"
#include "search/items/search_album_card.h"
#include "search/items/search_results_list_view.h"
#include "search/items/search_tile_strip.h"
#include "search/view/message_bar.h"
#include "search/view/my_search_bar.h"
#include "search/view/search_content.h"
#include "search/view/search_form.h"
#include "search/view/search_loading_view.h"
#include "search/view/search_page.h"
#include "support/app_fixture.h"

using namespace std::chrono_literals;
using Answer = TestHost::Answer;
using Json = nlohmann::json;

namespace {

const QString kSearchHost = QStringLiteral("search.localhost");
const QString kSearchPath = QStringLiteral("/api/app/song/filter-artist-album-song");

// Each string is typed key by key; "\b" is the backspace key.
void type(QWidget *field, const QString &keys)
{
    for (const QChar key : keys) {
        if (key == QLatin1Char('\b'))
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            QTest::keyClick(field, key.toLatin1());
    }
}

Json albumEntry(qint64 id, const QString &name)
{
    return Json { { "id", id }, { "name", name.toStdString() }, { "songCount", 4 },
        { "artistName", "讲员" } };
}

Json artistEntry(qint64 id, const QString &name)
{
    return Json { { "id", id }, { "name", name.toStdString() }, { "artMedium", "m.png" },
        { "artistCategoryId", 2 }, { "shortName", QStringLiteral("p%1").arg(id).toStdString() } };
}

// An answer with the named albums and programmes.
Answer answer(const QStringList &albums, const QStringList &artists = {})
{
    Json body = Json::object();
    body["albums"] = Json::array();
    body["artists"] = Json::array();
    for (int i = 0; i < albums.size(); ++i)
        body["albums"].push_back(albumEntry(100 + i, albums[i]));
    for (int i = 0; i < artists.size(); ++i)
        body["artists"].push_back(artistEntry(200 + i, artists[i]));
    // The service declares its character set; without it the client reads
    // ISO-8859-1, as HTTP says.
    Answer a = Answer::json(QByteArray::fromStdString(body.dump()));
    a.contentType = "application/json; charset=utf-8";
    return a;
}

Answer delayed(Answer a, std::chrono::milliseconds delay)
{
    a.delay = delay;
    return a;
}

} // namespace

Q_DECLARE_METATYPE(TestHost::Answer)

class TestSearchScreen : public QObject
{
    Q_OBJECT
    TestHost m_host;
    QNetworkAccessManager m_http;
    std::shared_ptr<kesapp_repository::KesappRepository> m_repository;
    std::optional<AppFixture> m_app;
    QPointer<Navigator> m_navigator;

    SearchPage *openSearch()
    {
        auto *page = new SearchPage;
        m_navigator->push(PageRoute { page, QString(), PageTransition::None });
        return page;
    }
    static MySearchBar *field(SearchPage *page) { return page->form()->searchBar(); }
    static SearchContent *content(SearchPage *page) { return page->form()->content(); }
    // "searchInitial", "searchLoading" or "searchResults".
    static QString face(SearchPage *page) { return content(page)->faces()->currentWidget()->objectName(); }
    static QStringList albumNames(SearchPage *page)
    {
        QStringList names;
        for (const Album &album : content(page)->resultsView()->albums())
            names << album.name;
        return names;
    }
    QStringList queries() const
    {
        QStringList out;
        for (const TestHost::Request &r : m_host.requestsTo(kSearchHost, kSearchPath))
            out << r.query;
        return out;
    }
    void serve(const Answer &a) { m_host.serve(kSearchHost, kSearchPath, a); }
    void serveOnce(const Answer &a) { m_host.serveOnce(kSearchHost, kSearchPath, a); }

private Q_SLOTS:
    void initTestCase()
    {
        registerScreenFactories();
        QVERIFY(catalogue_fixture::start(m_host));
        m_repository = AppFixture::searchRepository(&m_http, m_host.hostPort(kSearchHost));
    }

    void init()
    {
        catalogue_fixture::reset(m_host);
        GlobalCdnConfig::settings().img = m_host.hostPort(QStringLiteral("img.localhost"));
        m_app.emplace(AppParts().withSearch(m_repository).withNavigator(480, 800));
        m_navigator = m_app->navigator();
        // The screen a home page pushes it over: back has somewhere to go.
        m_app->push(new QWidget);
        QVERIFY(m_app->show());
    }

    void cleanup() { m_app.reset(); }

    // Keys typed with pauses: only a text left alone for the quiet period is
    // searched, and an empty one never is.
    void editsAndTheSearchesTheySend_data()
    {
        QTest::addColumn<QStringList>("steps");
        // ms to wait after each step; -1: until the answer is on screen
        QTest::addColumn<QList<int>>("pauses");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("shown");

        QTest::newRow("three letters 60 ms apart")
            << QStringList { "a", "b", "c" } << QList<int> { 60, 60, 0 } << QStringList { "filter=abc" }
            << "searchResults";
        QTest::newRow("a pause between letters")
            << QStringList { "a", "b" } << QList<int> { -1, 0 } << QStringList { "filter=a", "filter=ab" }
            << "searchResults";
        QTest::newRow("typed and taken back at once")
            << QStringList { "ab", "\b\b" } << QList<int> { 60, 0 } << QStringList {} << "searchInitial";
        QTest::newRow("results, then cleared") << QStringList { "ab", "\b\b" } << QList<int> { -1, 0 }
                                               << QStringList { "filter=ab" } << "searchInitial";
        QTest::newRow("spaces are searched")
            << QStringList { "  " } << QList<int> { 0 } << QStringList { "filter=++" } << "searchResults";
    }
    void editsAndTheSearchesTheySend()
    {
        QFETCH(QStringList, steps);
        QFETCH(QList<int>, pauses);
        QFETCH(QStringList, sent);
        QFETCH(QString, shown);
        serve(answer({ QStringLiteral("专辑") }));
        SearchPage *page = openSearch();

        for (int i = 0; i < steps.size(); ++i) {
            type(field(page), steps[i]);
            if (pauses[i] < 0)
                QTRY_COMPARE(face(page), QStringLiteral("searchResults"));
            else
                QTest::qWait(pauses[i]);
        }
        QTRY_COMPARE(queries(), sent);
        QTRY_COMPARE(face(page), shown);
        // Nothing more goes out once the field rests.
        QTest::qWait(int(SearchBloc::debounceTime.count()) + 150);
        QCOMPARE(queries(), sent);
        if (shown == QStringLiteral("searchInitial"))
            QCOMPARE(content(page)->initialView()->text(), QStringLiteral("Find some fancy contents ✨"));
    }

    // The first search shows the sheen placeholder; with results on screen,
    // typing more keeps them until the new answer replaces them.
    void resultsStayWhileTypingMore()
    {
        serveOnce(delayed(answer({ QStringLiteral("一") }), 300ms));
        serveOnce(delayed(answer({ QStringLiteral("二") }), 600ms));
        SearchPage *page = openSearch();
        SearchLoadingView *loading = content(page)->loadingView();

        type(field(page), QStringLiteral("a"));
        QTRY_COMPARE(face(page), QStringLiteral("searchLoading"));
        QVERIFY(loading->isVisible());
        QVERIFY(loading->isAnimating());
        QTRY_COMPARE(albumNames(page), QStringList { QStringLiteral("一") });
        QCOMPARE(face(page), QStringLiteral("searchResults"));
        // Hidden, the placeholder runs no animation.
        QVERIFY(!loading->isAnimating());

        QSignalSpy faces(content(page)->faces(), &QStackedWidget::currentChanged);
        type(field(page), QStringLiteral("b"));
        QTRY_COMPARE(queries().size(), 2);
        QCOMPARE(albumNames(page), QStringList { QStringLiteral("一") });
        QTRY_COMPARE(albumNames(page), QStringList { QStringLiteral("二") });
        QCOMPARE(faces.count(), 0);
        QCOMPARE(face(page), QStringLiteral("searchResults"));
    }

    // Both sections keep their titles whatever the answer holds; entries
    // come in the answer's order as catalogue records.
    void resultSections_data()
    {
        QTest::addColumn<QStringList>("albums");
        QTest::addColumn<QStringList>("artists");
        QTest::newRow("both lists empty") << QStringList {} << QStringList {};
        QTest::newRow("albums only") << QStringList { "甲", "乙" } << QStringList {};
        QTest::newRow("programmes only") << QStringList {} << QStringList { "晨" };
        QTest::newRow("both") << QStringList { "甲", "乙", "丙" } << QStringList { "晨", "午" };
    }
    void resultSections()
    {
        QFETCH(QStringList, albums);
        QFETCH(QStringList, artists);
        serve(answer(albums, artists));
        SearchPage *page = openSearch();
        type(field(page), QStringLiteral("x"));
        QTRY_COMPARE(face(page), QStringLiteral("searchResults"));

        SearchResultsListView *results = content(page)->resultsView();
        for (const char *name : { "artistSectionTitle", "albumSectionTitle" }) {
            auto *title = results->findChild<QLabel *>(QString::fromLatin1(name));
            QVERIFY(title);
            QVERIFY(title->isVisible());
        }
        QCOMPARE(results->findChild<QLabel *>(QStringLiteral("artistSectionTitle"))->text(),
            QStringLiteral("节目"));
        QCOMPARE(results->findChild<QLabel *>(QStringLiteral("albumSectionTitle"))->text(),
            QStringLiteral("专辑"));
        SearchTileStrip *artistSection
            = results->findChild<SearchTileStrip *>(QStringLiteral("artistSection"));
        SearchTileStrip *albumSection = results->findChild<SearchTileStrip *>(QStringLiteral("albumSection"));
        QVERIFY(artistSection && albumSection);
        QVERIFY(artistSection->isVisible() && albumSection->isVisible());
        QCOMPARE(artistSection->count(), int(artists.size()));
        QCOMPARE(albumSection->count(), int(albums.size()));
        // Nothing found is said under the query, above the empty sections.
        QLabel *nothing = results->nothingFoundLabel();
        QCOMPARE(nothing->isVisible(), albums.isEmpty() && artists.isEmpty());
        QCOMPARE(nothing->text(), QStringLiteral("没有找到相关内容"));
        if (nothing->isVisible())
            QVERIFY(nothing->geometry().bottom() < artistSection->geometry().top());

        QCOMPARE(albumNames(page), albums);
        for (int i = 0; i < albums.size(); ++i) {
            auto *card = qobject_cast<SearchAlbumCard *>(albumSection->tileAt(i));
            QVERIFY(card);
            QCOMPARE(card->objectName(), QStringLiteral("searchAlbumCard"));
            QCOMPARE(card->size(), QSize(150, 150));
            QCOMPARE(card->album().name, albums[i]);
            QVERIFY(!card->album().albumCategoryId);
        }
        for (int i = 0; i < artists.size(); ++i) {
            auto *tile = qobject_cast<ArtistItem *>(artistSection->tileAt(i));
            QVERIFY(tile);
            QCOMPARE(tile->size(), QSize(200, 150));
            QCOMPARE(tile->artist().name, artists[i]);
            // No description in the answer: an empty one, order 0.
            QCOMPARE(tile->artist().oneword, QString());
            QCOMPARE(tile->artist().sort, 0);
        }
    }

    // A long answer costs about a screenful of tiles, whichever part of it
    // is in view.
    void longResultMakesTilesOnlyInView()
    {
        QStringList many;
        for (int i = 0; i < 3000; ++i)
            many << QStringLiteral("专辑%1").arg(i);
        serve(answer(many));
        SearchPage *page = openSearch();
        type(field(page), QStringLiteral("x"));
        QTRY_COMPARE(face(page), QStringLiteral("searchResults"));

        SearchTileStrip *albums = content(page)->resultsView()->albumSection();
        QCOMPARE(albums->count(), 3000);
        QVERIFY2(albums->tileWidgetCount() <= 6, qPrintable(QString::number(albums->tileWidgetCount())));
        albums->ensureIndexVisible(2999);
        auto *last = qobject_cast<SearchAlbumCard *>(albums->tileAt(2999));
        QVERIFY(last);
        QCOMPARE(last->album().name, QStringLiteral("专辑2999"));
        QVERIFY(albums->viewport()->rect().contains(last->geometry()));
        QVERIFY(!albums->tileAt(0));
        QVERIFY(albums->tileWidgetCount() <= 6);
    }

    // Searches are never cancelled: the answer to an older text replaces
    // whatever the newer edit brought, results or the initial view.
    void lateAnswerReplacesNewerView_data()
    {
        QTest::addColumn<QString>("secondEdit");
        QTest::addColumn<QString>("between");
        QTest::addColumn<QStringList>("shownBetween");
        QTest::newRow("newer search answered first") << "b"
                                                     << "searchResults" << QStringList { "新" };
        QTest::newRow("field cleared") << "\b"
                                       << "searchInitial" << QStringList {};
    }
    void lateAnswerReplacesNewerView()
    {
        QFETCH(QString, secondEdit);
        QFETCH(QString, between);
        QFETCH(QStringList, shownBetween);
        serveOnce(delayed(answer({ QStringLiteral("旧") }), 1500ms));
        serveOnce(answer({ QStringLiteral("新") }));
        SearchPage *page = openSearch();

        type(field(page), QStringLiteral("a"));
        QTRY_COMPARE(queries().size(), 1);
        type(field(page), secondEdit);
        QTRY_COMPARE(face(page), between);
        if (!shownBetween.isEmpty())
            QCOMPARE(albumNames(page), shownBetween);
        QTRY_COMPARE_WITH_TIMEOUT(albumNames(page), QStringList { QStringLiteral("旧") }, 5000);
        QCOMPARE(face(page), QStringLiteral("searchResults"));
    }

    // Each change to failure shows the message bar anew (the one still up
    // goes first); the text stays in the field and the area shows the
    // invitation. The bar leaves after 4 seconds.
    void failuresShowTheMessageBarEachTime()
    {
        serve(Answer::json("{}", 500));
        SearchPage *page = openSearch();
        MessageBar *bar = page->messageBar();
        QCOMPARE(bar->objectName(), QStringLiteral("searchMessageBar"));
        QSignalSpy shown(bar, &MessageBar::messageShown);
        QSignalSpy hidden(bar, &MessageBar::messageHidden);

        type(field(page), QStringLiteral("a"));
        QTRY_COMPARE(shown.count(), 1);
        QCOMPARE(shown.at(0).at(0).toString(), QStringLiteral("oops try again!"));
        QVERIFY(bar->isVisible());
        QCOMPARE(face(page), QStringLiteral("searchInitial"));
        QCOMPARE(field(page)->text(), QStringLiteral("a"));
        QCOMPARE(page->bloc()->state().status, SearchStatus::failure);

        type(field(page), QStringLiteral("b"));
        QTRY_COMPARE(shown.count(), 2);
        QElapsedTimer sinceShown;
        sinceShown.start();
        QCOMPARE(hidden.count(), 1);
        QCOMPARE(bar->text(), QStringLiteral("oops try again!"));
        QCOMPARE(queries(), (QStringList { "filter=a", "filter=ab" }));

        QTRY_VERIFY_WITH_TIMEOUT(!bar->isVisible(), 6000);
        QVERIFY2(sinceShown.elapsed() >= 3500, qPrintable(QString::number(sinceShown.elapsed())));
        QCOMPARE(hidden.count(), 2);
        QCOMPARE(shown.count(), 2);
    }

    // An album card opens the album without a category; a programme tile
    // opens the programme, both as the search answer gave them.
    void resultsOpenTheirScreens_data()
    {
        QTest::addColumn<bool>("album");
        QTest::newRow("album card") << true;
        QTest::newRow("programme tile") << false;
    }
    void resultsOpenTheirScreens()
    {
        QFETCH(bool, album);
        serve(answer({ QStringLiteral("福音") }, { QStringLiteral("晨光") }));
        SearchPage *page = openSearch();
        type(field(page), QStringLiteral("x"));
        QTRY_COMPARE(face(page), QStringLiteral("searchResults"));
        SearchResultsListView *results = content(page)->resultsView();

        SearchTileStrip *section = album ? results->albumSection() : results->artistSection();
        QWidget *tile = section->tileAt(0);
        QVERIFY(tile);
        QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
        QTRY_COMPARE(m_navigator->depth(), 3);
        if (album) {
            auto *screen = qobject_cast<AlbumDetailScreen *>(m_navigator->currentPage());
            QVERIFY(screen);
            QCOMPARE(screen->album(), results->albums().at(0));
            QCOMPARE(screen->album().artistName, std::optional<QString>(QStringLiteral("讲员")));
            QVERIFY(!screen->albumCategory());
        } else {
            auto *screen = qobject_cast<ArtistDetailScreen *>(m_navigator->currentPage());
            QVERIFY(screen);
            QCOMPARE(screen->detailPage()->artist(), std::optional<Artist>(results->artists().at(0)));
        }
        // Back on the search screen, the results are still there.
        QTRY_VERIFY(!m_navigator->isInTransition());
        QVERIFY(m_navigator->pop());
        QCOMPARE(m_navigator->currentPage(), page);
        QCOMPARE(face(page), QStringLiteral("searchResults"));
    }

    // Leaving the screen closes its processor; an answer that comes back
    // afterwards is dropped and the processor goes with it.
    void leavingDropsTheAnswerStillOut()
    {
        serve(delayed(answer({ QStringLiteral("迟") }), 500ms));
        QPointer<SearchPage> page = openSearch();
        std::weak_ptr<SearchBloc> bloc = page->bloc();
        type(field(page), QStringLiteral("a"));
        QTRY_COMPARE(queries().size(), 1);

        page->findChild<QToolButton *>(QStringLiteral("backButton"))->click();
        QCOMPARE(m_navigator->depth(), 1);
        QTRY_VERIFY(page.isNull());
        // The answer is still out: only the search holds the processor now.
        if (const std::shared_ptr<SearchBloc> held = bloc.lock())
            QVERIFY(held->isClosed());
        QTRY_VERIFY_WITH_TIMEOUT(bloc.expired(), 3000);
    }
};

QTEST_MAIN(TestSearchScreen)
#include "tst_search_screen.moc"
