// The catalogue files shipped inside App: every one must parse with the
// record forms the app reads, the Bible lists must be complete and agree with
// one another, and every episode must belong to an album that the app looks
// up from the same line, with every album in a known category.
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>

#include <algorithm>
#include <map>
#include <optional>

#include "config/deployment.h"
#include "config/global_cdn_config.h"
#include "models/album.h"
#include "models/album_category.h"
#include "models/bible_book.h"
#include "models/bible_chapter.h"
#include "models/bible_verse.h"
#include "models/song.h"
#include "json/json_reader.h"

namespace {

// Where the app reads the albums of a category from (category id ranges).
QString albumSourceOfCategory(qint64 categoryId)
{
    if (categoryId >= 401 && categoryId <= 499)
        return QStringLiteral("albums_crvn.json");
    if (categoryId >= 3000 && categoryId <= 3008)
        return QStringLiteral("albums_kes_otg.json");
    if (categoryId < 997 || categoryId > 999)
        return QStringLiteral("albums_vdl_otg.json");
    return QStringLiteral("albums_other.json");
}

// Which episode asset the app reads for the episodes of an album (album id ranges).
QString episodeAssetOfAlbum(qint64 albumId)
{
    if (albumId >= 401 && albumId <= 504)
        return QStringLiteral("crvn_songs.json");
    if (albumId >= 9000 && albumId <= 9144)
        return QStringLiteral("kes_otg_songs.json");
    return QStringLiteral("vdl_otg_songs.json");
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            "cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
    return file.readAll();
}

template <typename T> QList<T> parseRecords(const QString &path)
{
    const auto doc = json::Document::parse(readAll(path));
    QList<T> out;
    json::forEachObject(doc->root(), [&](simdjson::dom::element el) { out.append(T::fromJson(el)); });
    return out;
}

} // namespace

class TestAssets : public QObject
{
    Q_OBJECT

    QList<AlbumCategory> m_categories;
    std::map<QString, QList<Album>> m_albums; // by file name
    std::map<QString, QList<Song>> m_songs; // by file name
    QList<BibleBook> m_books;
    QList<BibleChapter> m_chapters;
    QList<BibleVerse> m_verses;
    QStringList m_parsed; // resource names read above

    // Album lists the catalogue host serves for the lines whose albums are
    // not shipped; kept next to the generator so the sample stays coherent.
    static QString remoteAlbumFile(const char *name)
    {
        return QFINDTESTDATA(QStringLiteral("../../tools/catalog/remote/albums/") + QLatin1String(name));
    }

    template <typename T> bool loadAsset(const QString &name, QList<T> &into)
    {
        try {
            into = parseRecords<T>(QStringLiteral(":/assets/") + name);
        } catch (const std::exception &e) {
            qWarning("%s: %s", qPrintable(name), e.what());
            return false;
        }
        m_parsed << name;
        return true;
    }

    const Album *findAlbum(const QStringList &files, qint64 id) const
    {
        for (const QString &file : files)
            for (const Album &a : m_albums.at(file))
                if (a.id == id)
                    return &a;
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        GlobalCdnConfig::resetToDefaults();
        bool ok = loadAsset(QStringLiteral("albumCategory.json"), m_categories);
        for (const char *name : { "albums_crvn.json", "albums_other.json", "bible_verdell_albums.json",
                 "bible_esv_albums.json", "bible_xiju_albums.json" })
            ok = loadAsset(QLatin1String(name), m_albums[QLatin1String(name)]) && ok;
        for (const char *name :
            { "vdl_otg_songs.json", "kes_otg_songs.json", "crvn_songs.json", "dp_all_songs.json",
                "bible_verdell_songs.json", "bible_esv_songs.json", "bible_xiju_songs.json" })
            ok = loadAsset(QLatin1String(name), m_songs[QLatin1String(name)]) && ok;
        ok = loadAsset(QStringLiteral("bible_book.json"), m_books) && ok;
        ok = loadAsset(QStringLiteral("bible_chapter.json"), m_chapters) && ok;
        ok = loadAsset(QStringLiteral("bible_verse.json"), m_verses) && ok;
        QVERIFY2(ok, "an asset failed to parse (see the warnings above)");

        for (const char *name : { "albums_vdl_otg.json", "albums_kes_otg.json" }) {
            const QString path = remoteAlbumFile(name);
            QVERIFY2(!path.isEmpty(), name);
            try {
                m_albums[QLatin1String(name)] = parseRecords<Album>(path);
            } catch (const std::exception &e) {
                QFAIL(e.what());
            }
        }
    }

    // A file in the bundle that no test reads would ship unchecked; a file the
    // app asks for that is missing from the bundle fails only at run time.
    void bundleHoldsExactlyTheCheckedFiles()
    {
        QStringList bundled = QDir(QStringLiteral(":/assets")).entryList(QDir::Files);
        bundled.removeOne(QStringLiteral("banner.jpg"));
        // The programme header banners are pictures too, checked by the screens' suite.
        for (int n = 0; n < 9; ++n)
            bundled.removeOne(QStringLiteral("r%1.jpeg").arg(n));
        bundled.sort();
        QStringList parsed = m_parsed;
        parsed.sort();
        QCOMPARE(bundled, parsed);
    }

    void startImage()
    {
        const QImage image(QStringLiteral(":/assets/banner.jpg"));
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), QSize(1280, 800));
    }

    void bibleCounts()
    {
        QCOMPARE(m_books.size(), 66);
        QCOMPARE(m_chapters.size(), 1189);
        QCOMPARE(m_verses.size(), 31103);
        for (const auto &[name, songs] : m_songs)
            if (name.startsWith(QLatin1String("bible_")))
                QVERIFY2(songs.size() == 1189, qPrintable(name));
    }

    // Books 1..66 in order; each book's chapters run 1..n in file order and
    // every chapter has its verses 1..m, also in file order, which the
    // chapter and verse screens rely on.
    void bibleTextIsContiguous()
    {
        for (qsizetype i = 0; i < m_books.size(); ++i)
            QCOMPARE(m_books[i].id, qint64(i + 1));

        qint64 book = 0, chapter = 0;
        for (const BibleChapter &c : m_chapters) {
            if (c.zbookid == book) {
                QCOMPARE(c.zchapterid, chapter + 1);
            } else {
                QCOMPARE(c.zbookid, book + 1);
                QCOMPARE(c.zchapterid, qint64(1));
            }
            book = c.zbookid;
            chapter = c.zchapterid;
        }
        QCOMPARE(book, qint64(66));

        qsizetype next = 0;
        for (const BibleChapter &c : m_chapters) {
            qint64 verse = 0;
            while (next < m_verses.size() && m_verses[next].book.toLongLong() == c.zbookid
                && m_verses[next].chapter.toLongLong() == c.zchapterid) {
                QCOMPARE(m_verses[next].verse.toLongLong(), ++verse);
                ++next;
            }
            QVERIFY2(verse > 0,
                qPrintable(QStringLiteral("no verses for %1:%2").arg(c.zbookid).arg(c.zchapterid)));
        }
        QCOMPARE(next, m_verses.size());
    }

    void bibleVerseTexts_data()
    {
        QTest::addColumn<int>("book");
        QTest::addColumn<int>("chapter");
        QTest::addColumn<int>("verse");
        QTest::addColumn<QString>("con");
        QTest::addColumn<bool>("hasEnglish");
        QTest::addColumn<QString>("conEsv");

        QTest::newRow("Genesis 1:1") << 1 << 1 << 1 << QStringLiteral("起初神创造天地。") << true
                                     << QStringLiteral(
                                            "In the beginning, God created the heavens and the earth.");
        QTest::newRow("John 3:16")
            << 43 << 3 << 16
            << QStringLiteral("神爱世人，甚至将他的独生子赐给他们，叫一切信他的，不至灭亡，反得永生。")
            << true
            << QStringLiteral(
                   "For God so loved the world, that he gave his only born Son, that whoever believes "
                   "in him should not perish, but have eternal life.");
        // Verses that only one of the two translations has: the missing
        // English has no key, the missing Chinese is an empty text.
        QTest::newRow("Luke 17:36, no English")
            << 42 << 17 << 36 << QStringLiteral("两个人在田里，要取去一个，撇下一个。）」") << false
            << QString();
        QTest::newRow("John 7:53, no Chinese")
            << 43 << 7 << 53 << QString() << true << QStringLiteral("Everyone went to his own house,");
        QTest::newRow("Revelation 22:21, the last verse")
            << 66 << 22 << 21 << QStringLiteral("愿主耶稣的恩惠常与众圣徒同在。阿们！") << true
            << QStringLiteral("The grace of the Lord Jesus Christ be with all the saints. Amen.");
    }

    void bibleVerseTexts()
    {
        QFETCH(int, book);
        QFETCH(int, chapter);
        QFETCH(int, verse);
        QFETCH(QString, con);
        QFETCH(bool, hasEnglish);
        QFETCH(QString, conEsv);

        const auto found = std::find_if(m_verses.begin(), m_verses.end(), [&](const BibleVerse &v) {
            return v.book.toInt() == book && v.chapter.toInt() == chapter && v.verse.toInt() == verse;
        });
        QVERIFY(found != m_verses.end());
        QCOMPARE(found->con, con);
        QCOMPARE(found->conEsv.has_value(), hasEnglish);
        if (hasEnglish)
            QCOMPARE(*found->conEsv, conEsv);
    }

    void bibleEditions_data()
    {
        QTest::addColumn<QString>("songsFile");
        QTest::addColumn<QString>("albumsFile");
        QTest::addColumn<qint64>("categoryId");
        QTest::newRow("Verdell reading") << QStringLiteral("bible_verdell_songs.json")
                                         << QStringLiteral("bible_verdell_albums.json") << qint64(505);
        QTest::newRow("English") << QStringLiteral("bible_esv_songs.json")
                                 << QStringLiteral("bible_esv_albums.json") << qint64(506);
        QTest::newRow("dramatised") << QStringLiteral("bible_xiju_songs.json")
                                    << QStringLiteral("bible_xiju_albums.json") << qint64(508);
    }

    // One episode per chapter, in book then chapter order (the player queues
    // a book's episodes and starts at index chapter - 1), each in the one
    // album of its book, whose category the Bible request looks up.
    void bibleEditions()
    {
        QFETCH(QString, songsFile);
        QFETCH(QString, albumsFile);
        QFETCH(qint64, categoryId);
        const QList<Song> &songs = m_songs.at(songsFile);
        const QList<Album> &albums = m_albums.at(albumsFile);

        QCOMPARE(songs.size(), m_chapters.size());
        QSet<qint64> ids;
        std::map<qint64, qint64> albumOfBook;
        std::map<qint64, qint64> chaptersOfBook;
        for (qsizetype i = 0; i < songs.size(); ++i) {
            const Song &s = songs[i];
            const QString where = QStringLiteral("%1 #%2").arg(songsFile).arg(i);
            QVERIFY2(s.bookId == m_chapters[i].zbookid, qPrintable(where));
            QVERIFY2(s.chapterId == m_chapters[i].zchapterid, qPrintable(where));
            QVERIFY2(!ids.contains(s.id), qPrintable(where + QStringLiteral(": id repeated")));
            ids.insert(s.id);
            QVERIFY2(s.albumId.has_value(), qPrintable(where));
            const auto it = albumOfBook.emplace(*s.bookId, *s.albumId).first;
            QVERIFY2(
                it->second == *s.albumId, qPrintable(where + QStringLiteral(": second album for the book")));
            ++chaptersOfBook[*s.bookId];
        }
        QCOMPARE(albumOfBook.size(), std::size_t(66));

        QSet<qint64> albumIds;
        for (const Album &a : albums) {
            QVERIFY(!albumIds.contains(a.id));
            albumIds.insert(a.id);
            QVERIFY(a.albumCategoryId == categoryId);
        }
        for (const auto &[book, albumId] : albumOfBook) {
            const auto album
                = std::find_if(albums.begin(), albums.end(), [&](const Album &a) { return a.id == albumId; });
            QVERIFY2(album != albums.end(),
                qPrintable(QStringLiteral("book %1: album %2 missing").arg(book).arg(albumId)));
            QCOMPARE(album->songCount, chaptersOfBook[book]);
        }
        QVERIFY(std::any_of(m_categories.begin(), m_categories.end(),
            [&](const AlbumCategory &c) { return c.id == categoryId; }));
    }

    void bibleAlbumIdsDistinctAcrossEditions()
    {
        QSet<qint64> seen;
        for (const char *file :
            { "bible_verdell_albums.json", "bible_esv_albums.json", "bible_xiju_albums.json" })
            for (const Album &a : m_albums.at(QLatin1String(file))) {
                QVERIFY2(!seen.contains(a.id),
                    qPrintable(QStringLiteral("album id %1 in two editions").arg(a.id)));
                seen.insert(a.id);
            }
    }

    void lines_data()
    {
        QTest::addColumn<QString>("songsFile");
        QTest::addColumn<QStringList>("albumFiles");
        QTest::newRow("Corvin") << QStringLiteral("crvn_songs.json")
                                << QStringList { QStringLiteral("albums_crvn.json") };
        QTest::newRow("kesotg") << QStringLiteral("kes_otg_songs.json")
                                << QStringList { QStringLiteral("albums_kes_otg.json") };
        QTest::newRow("Verdell and other collections")
            << QStringLiteral("vdl_otg_songs.json")
            << QStringList { QStringLiteral("albums_vdl_otg.json"), QStringLiteral("albums_other.json") };
    }

    // Every album is listed under a known category from the source the app
    // reads that category from; its episodes sit in the asset the app reads
    // for its id, and there are as many as the album says.
    void lines()
    {
        QFETCH(QString, songsFile);
        QFETCH(QStringList, albumFiles);
        const QList<Song> &songs = m_songs.at(songsFile);
        QVERIFY(!songs.isEmpty());

        QSet<qint64> categoryIds;
        for (const AlbumCategory &c : m_categories)
            categoryIds.insert(c.id);

        std::map<qint64, qint64> episodesOfAlbum;
        QSet<qint64> ids;
        for (const Song &s : songs) {
            QVERIFY2(!ids.contains(s.id), qPrintable(QStringLiteral("episode id %1 repeated").arg(s.id)));
            ids.insert(s.id);
            QVERIFY2(s.albumId.has_value(), qPrintable(QStringLiteral("episode %1 has no album").arg(s.id)));
            QVERIFY2(findAlbum(albumFiles, *s.albumId),
                qPrintable(QStringLiteral("episode %1: album %2 unknown").arg(s.id).arg(*s.albumId)));
            ++episodesOfAlbum[*s.albumId];
        }
        for (const QString &file : albumFiles) {
            QVERIFY(!m_albums.at(file).isEmpty());
            for (const Album &a : m_albums.at(file)) {
                const QString what = QStringLiteral("%1: album %2").arg(file).arg(a.id);
                QVERIFY2(a.albumCategoryId && categoryIds.contains(*a.albumCategoryId), qPrintable(what));
                QCOMPARE(albumSourceOfCategory(*a.albumCategoryId), file);
                QCOMPARE(episodeAssetOfAlbum(a.id), songsFile);
                QVERIFY2(
                    episodesOfAlbum[a.id] == a.songCount, qPrintable(what + QStringLiteral(": songCount")));
            }
        }
    }

    void programmeAssetBelongsToItsProgramme()
    {
        const QList<Song> &songs = m_songs.at(QStringLiteral("dp_all_songs.json"));
        QVERIFY(!songs.isEmpty());
        for (const Song &s : songs) {
            QVERIFY(s.artistId == 49);
            // Episode rows and download names are made of these two.
            QVERIFY(s.artistName && !s.artistName->isEmpty());
            QVERIFY(s.time && !s.time->isEmpty());
        }
    }

    // Every stored address must end on a configured host (or the voice
    // host): one that no rewrite rule knows would stay on a retired host.
    void everyEpisodeResolvesOntoAConfiguredHost()
    {
        const CdnSettings cdn = CdnSettings::defaults();
        QStringList allowed;
        for (const QString &host : { cdn.albumAudio, cdn.bibleAudio, cdn.audio, cdn.recentAudio, cdn.wlmAudio,
                 Deployment::value("wechat-voice-host") })
            allowed << QStringLiteral("https://") + host + QLatin1Char('/');
        for (const auto &[name, songs] : m_songs)
            for (const Song &s : songs) {
                const bool ok = std::any_of(allowed.begin(), allowed.end(),
                    [&](const QString &prefix) { return s.path.startsWith(prefix); });
                QVERIFY2(ok,
                    qPrintable(
                        QStringLiteral("%1: episode %2 plays from %3").arg(name).arg(s.id).arg(s.path)));
            }
    }

    // The home screen and its More page ask for these categories by id, and
    // the Bible album lists for 505, 506 and 508.
    void screenCategoriesExist()
    {
        QList<qint64> wanted { 505, 506, 508, 997, 998, 999 };
        for (qint64 id = 401; id <= 414; ++id)
            wanted << id;
        for (qint64 id = 1001; id <= 1009; ++id)
            wanted << id;
        for (qint64 id = 3000; id <= 3008; ++id)
            wanted << id;
        for (qint64 id = 4000; id <= 4002; ++id)
            wanted << id;
        for (qint64 id = 5000; id <= 5006; ++id)
            wanted << id;
        QSet<qint64> have;
        for (const AlbumCategory &c : m_categories) {
            QVERIFY2(!have.contains(c.id), qPrintable(QStringLiteral("category %1 twice").arg(c.id)));
            have.insert(c.id);
            QVERIFY(!c.name.isEmpty());
            QVERIFY(!c.image.isEmpty());
        }
        for (qint64 id : wanted)
            QVERIFY2(have.contains(id), qPrintable(QStringLiteral("category %1 missing").arg(id)));
    }
};

QTEST_MAIN(TestAssets)
#include "tst_assets.moc"
