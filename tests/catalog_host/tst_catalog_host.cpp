// The local catalogue host, started in-process on a free port with a fresh
// state folder, answering the app's own sources, the real HTTP client and
// raw TLS requests.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "catalog_host.h"
#include "config/deployment.h"
#include "config/global_cdn_config.h"
#include "kesapp_api/kesapp_api_client.h"
#include "mark_store.h"
#include "models/song.h"
#include "qt/audio/qt_audio_player.h"
#include "repositories/abp_mark_data_provider.h"
#include "repositories/album_data_provider.h"
#include "repositories/artist_category_data_provider.h"
#include "repositories/artist_data_provider.h"
#include "repositories/artist_past_data_provider.h"
#include "repositories/cdn_config_data_provider.h"
#include "repositories/song_data_provider.h"
#include "scratch_postgres.h"
#include "support/await.h"
#include "support/temp_preferences.h"
#include "json/json_reader.h"

using namespace std::chrono_literals;

namespace {

// Both get() and raw() return this; status stays 0 when no HTTP answer came back.
struct Reply
{
    int status = 0;
    QByteArray body;
    QHash<QByteArray, QByteArray> headers; // lower-case names
};

// Keeps only the host name of a deployment setting: "a:8443/b" gives "a".
QString host(const char *setting)
{
    QString value = Deployment::value(setting);
    value = value.section(QLatin1Char('/'), 0, 0);
    return value.section(QLatin1Char(':'), 0, 0);
}

// Returns the path part of a setting, slash included: "a:8443/cdn" gives "/cdn", and a setting
// without a slash gives an empty string.
QString prefixOf(const QString &setting)
{
    const qsizetype slash = setting.indexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : setting.mid(slash);
}

// Only a literal ":8443" is rewritten; a setting with another port would keep it.
QString liveAddress(quint16 port)
{
    return Deployment::value("live-stream").replace(":8443", QStringLiteral(":%1").arg(port));
}

// One listener of the live stream on a TLS connection of its own. A reader
// takes whatever arrives while the event loop runs and notes when; one that
// does not read leaves everything in the line, with small buffers on its
// side so the backlog reaches the host within seconds.
class StreamListener : public QObject
{
public:
    // A reading listener lets QSslSocket connect on its own. A non-reading one opens its own TCP
    // socket so that the receive buffer can be shrunk before connecting, then hands the descriptor
    // to QSslSocket.
    StreamListener(quint16 port, bool reads)
    {
        const QUrl url(liveAddress(port));
        m_socket.setPeerVerifyName(url.host());
        // The request goes out only after the handshake, since encrypted data cannot be written
        // before it.
        connect(&m_socket, &QSslSocket::encrypted, this, [this, url, reads] {
            // Past the handshake, a listener that does not read holds next
            // to nothing of what comes.
            if (!reads)
                m_socket.setReadBufferSize(1024);
            m_socket.write("GET " + url.path(QUrl::FullyEncoded).toLatin1() + " HTTP/1.1\r\nHost: "
                + url.host().toLatin1() + "\r\n\r\n");
        });
        if (reads) {
            connect(&m_socket, &QIODevice::readyRead, this, &StreamListener::take);
            m_socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port, url.host());
            return;
        }
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // SO_RCVBUF is set before connect, so the small buffer is already in effect when the
        // connection is made.
        const int small = 4096;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in to {};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // On failure the descriptor is closed and the socket stays unconnected, so this listener
        // never counts at the host.
        if (::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0 || !m_socket.setSocketDescriptor(fd)) {
            ::close(fd);
            return;
        }
        // The peer name set above is what the handshake checks the host's certificate against.
        m_socket.startClientEncryption();
    }

    QByteArray head; // status line and header fields
    QByteArray body;
    QList<QPair<qint64, qsizetype>> arrivals; // ms since the first body byte, body size then

    // Returns -1 until the first body byte arrives, so a wait for "> 1500" also waits for the
    // stream to start.
    qint64 sinceFirstByte() const { return m_first.isValid() ? m_first.elapsed() : -1; }

private:
    void take()
    {
        QByteArray in = m_socket.readAll();
        // Until the header block is complete, reads accumulate in head. For a read "HTTP/1.1 200
        // OK\r\n...\r\n\r\nXYZ", head is cut just after the blank line and "XYZ" goes on to the
        // body. Once head ends with the blank line, later reads skip this step.
        if (head.isEmpty() || !head.endsWith("\r\n\r\n")) {
            head += in;
            const qsizetype end = head.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            in = head.mid(end + 4);
            head.truncate(end + 4);
        }
        if (in.isEmpty())
            return;
        // The clock starts at the first body byte, so arrival times are measured from when audio
        // began to come in.
        if (!m_first.isValid())
            m_first.start();
        body += in;
        // Each entry records the running total, not the size of that read, so the size at any
        // moment is the total of the last entry up to it.
        arrivals.append({ m_first.elapsed(), body.size() });
    }

    QSslSocket m_socket;
    QElapsedTimer m_first;
};

} // namespace

// m_host is the SQLite-backed host on m_port. m_state holds its TLS files and catalog.sqlite;
// m_prefs backs the app's preferences for the providers.
class TestCatalogHost : public QObject
{
    Q_OBJECT

    QTemporaryDir m_state;
    QTemporaryDir m_prefs;
    std::unique_ptr<CatalogHost> m_host;
    // Two more hosts on one PostgreSQL database, when a server is named.
    std::unique_ptr<ScratchPostgres> m_postgres;
    // Both hosts stay null unless LUMORA_TEST_POSTGRES is set; the PostgreSQL rows skip when they
    // are null.
    std::unique_ptr<CatalogHost> m_shared[2];
    QNetworkAccessManager m_net;
    quint16 m_port = 0;

    // A port of 0 means the main host's port.
    QString origin(const QString &name, quint16 port = 0) const
    {
        return QStringLiteral("https://%1:%2").arg(name).arg(port ? port : m_port);
    }

    // The services' rows: the SQLite host answers both requests of a row;
    // on PostgreSQL the first host answers one and the second the other.
    void addDatabaseRows()
    {
        // Used by the _data functions of shortLinkRoundTrip and marksAreStored, so each service is
        // checked on both stores.
        QTest::addColumn<bool>("postgres");
        QTest::newRow("SQLite") << false;
        QTest::newRow("PostgreSQL, two hosts") << true;
    }
    // On SQLite both requests go to m_port. The 0 fallbacks are never used, because the callers
    // skip first when m_shared[0] is null.
    QPair<quint16, quint16> portsFor(bool postgres) const
    {
        if (!postgres)
            return { m_port, m_port };
        return { m_shared[0] ? m_shared[0]->port() : quint16(0), m_shared[1] ? m_shared[1]->port() : quint16(0) };
    }

    Reply get(const QString &url, const QList<QPair<QByteArray, QByteArray>> &headers = {},
        const QByteArray &method = "GET", const QByteArray &body = {})
    {
        QNetworkRequest request { QUrl(url) };
        // Manual redirects keep a 302 and its Location header visible instead of being followed.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        // Turning off HTTP/2 keeps every request on HTTP/1.1.
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        for (const auto &h : headers)
            request.setRawHeader(h.first, h.second);
        if (!body.isEmpty())
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        // HEAD has its own call; every other method, with or without a body, goes through
        // sendCustomRequest.
        QNetworkReply *reply = method == "HEAD" ? m_net.head(request) : m_net.sendCustomRequest(request, method, body);
        QSignalSpy done(reply, &QNetworkReply::finished);
        // A timeout after 60 s is not checked here; the reply is read as it stands, with status 0
        // if no answer came.
        done.wait(60000);
        Reply r;
        r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        r.body = reply->readAll();
        // Header names are lowercased so that lookups such as "content-type" match whatever case
        // the host sends.
        for (const auto &pair : reply->rawHeaderPairs())
            r.headers.insert(pair.first.toLower(), pair.second);
        reply->deleteLater();
        return r;
    }

    // A request written byte for byte: no client normalises its path. The
    // host runs on this thread, so every wait spins the event loop.
    Reply raw(const QString &hostHeader, const QByteArray &target)
    {
        QSslSocket socket;
        // The TLS name is fixed, while the Host header below comes from the caller, so the two can
        // differ, as in the "not our host" row.
        socket.setPeerVerifyName(QStringLiteral("catalog.lumora.localhost"));
        QSignalSpy encrypted(&socket, &QSslSocket::encrypted);
        QSignalSpy closed(&socket, &QAbstractSocket::disconnected);
        socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), m_port, QStringLiteral("catalog.lumora.localhost"));
        Reply r;
        if (!encrypted.wait(10000)) {
            qWarning() << "raw request: no TLS session:" << socket.errorString();
            // A failed handshake returns status 0, which the 4xx check in hostilePaths rejects.
            return r;
        }
        // With Connection: close, the host ends the connection after answering, which also ends
        // the read loop.
        socket.write("GET " + target + " HTTP/1.1\r\nHost: " + hostHeader.toUtf8() + "\r\nConnection: close\r\n\r\n");
        QByteArray all;
        QElapsedTimer timer;
        timer.start();
        // Read until the whole answer is there or the host closes.
        while (timer.elapsed() < 10000 && socket.state() == QAbstractSocket::ConnectedState) {
            QTest::qWait(20);
            all += socket.readAll();
            const qsizetype headerEnd = all.indexOf("\r\n\r\n");
            if (headerEnd < 0)
                continue;
            const QByteArray head = all.left(headerEnd).toLower();
            const qsizetype at = head.indexOf("content-length:");
            // Offset 15 skips the "content-length:" label. With "content-length: 9" and the header
            // ending at byte 100, the loop stops once 113 bytes are in.
            if (at >= 0 && all.size() >= headerEnd + 4 + head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toLongLong())
                break;
        }
        all += socket.readAll();
        // The second word of the status line is the code: "HTTP/1.1 404 Not Found" gives 404.
        const QList<QByteArray> statusLine = all.left(all.indexOf("\r\n")).split(' ');
        r.status = statusLine.value(1).toInt();
        r.body = all.mid(all.indexOf("\r\n\r\n") + 4);
        return r;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_state.isValid());
        // A machine whose test script trusts a host CA system-wide hands it in,
        // so GStreamer can play from this host too.
        const QString trusted = qEnvironmentVariable("LUMORA_CATALOG_TEST_STATE");
        // The CA files are copied into the fresh state folder before the host is built, so the
        // host finds them there.
        if (!trusted.isEmpty() && QFile::exists(trusted + "/tls/ca.pem")) {
            QDir().mkpath(m_state.filePath("tls"));
            for (const char *f : { "ca.pem", "ca.key" })
                QVERIFY(QFile::copy(trusted + "/tls/" + f, m_state.filePath(QStringLiteral("tls/") + f)));
        }
        CatalogHost::Options options;
        options.root = QStringLiteral(LUMORA_SOURCE_CATALOG_DIR);
        options.state = m_state.path();
        // Port 0 lets the host pick a free port, which is read back once it has started.
        options.port = 0;
        // A listener that stops reading is dropped sooner than by default.
        options.live.maxBacklogBytes = 16 * 1024;
        m_host = std::make_unique<CatalogHost>(options);
        QVERIFY2(m_host->start(), qPrintable(m_host->error()));
        QVERIFY2(m_host->problems().isEmpty(), qPrintable(m_host->problems().join('\n')));
        m_port = m_host->port();

        // Adding the host's CA to the default configuration lets the network manager, raw() and
        // StreamListener all verify the host. It is set before any request is made.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(QSslCertificate::fromPath(m_host->caCertificatePath()));
        QSslConfiguration::setDefaultConfiguration(tls);

        // Points the app's providers at this host's port for every test that does not reset the
        // settings itself.
        GlobalCdnConfig::settings() = CatalogHost::servedSettings(m_port);
        QVERIFY(registerTempPreferences(m_prefs));

        m_postgres = std::make_unique<ScratchPostgres>(QStringLiteral("lumora_catalog_host"));
        if (ScratchPostgres::wanted()) {
            // Once the variable is set, a database that cannot be made is a failure, not a skip.
            QVERIFY2(m_postgres->address(), qPrintable(m_postgres->error()));
            // The same state folder: one CA, already trusted above.
            options.database = m_postgres->address();
            // Both hosts share the options, with port 0, so each gets its own port while using the
            // same database and the same state folder.
            for (auto &shared : m_shared) {
                shared = std::make_unique<CatalogHost>(options);
                QVERIFY2(shared->start(), qPrintable(shared->error()));
            }
        }
    }

    void cleanupTestCase()
    {
        // The hosts go before m_postgres, whose destructor drops the scratch database.
        for (auto &shared : m_shared)
            shared.reset();
        m_postgres.reset();
    }

    void keysAndCertificates()
    {
        // 0x0077 covers every group and other permission bit, so the CA key must be readable by
        // its owner only.
        QCOMPARE(QFile::permissions(m_state.filePath("tls/ca.key")) & 0x0077, QFileDevice::Permissions());
        const auto ca = QSslCertificate::fromPath(m_host->caCertificatePath());
        QCOMPARE(ca.size(), 1);
        const auto server = QSslCertificate::fromPath(m_state.filePath("tls/server.pem"));
        QCOMPARE(server.size(), 1);
        const auto names = server.first().subjectAlternativeNames().values(QSsl::DnsEntry);
        for (const QString &name : CatalogHost::hostNames())
            QVERIFY2(names.contains(name), qPrintable(name));
        // The count service's host is derived from dtUrl and must also be covered by the
        // certificate.
        QVERIFY(CatalogHost::hostNames().contains(QStringLiteral("count.") + host("dtUrl")));
        // The CA may only vouch for loopback names and addresses.
        QProcess openssl;
        // This needs an openssl binary on PATH, and it waits up to 10 s.
        openssl.start("openssl", { "x509", "-in", m_host->caCertificatePath(), "-noout", "-text" });
        QVERIFY(openssl.waitForFinished(10000));
        const QString text = QString::fromUtf8(openssl.readAllStandardOutput());
        QVERIFY2(text.contains("Name Constraints: critical") && text.contains("DNS:localhost"), qPrintable(text));
    }

    void configurationFiles_data()
    {
        QTest::addColumn<QString>("setting");
        for (const char *name : { "pool1", "pool2", "pool3", "pool4", "pool5", "pool6", "pool7", "cdnVersionUrl" })
            QTest::newRow(name) << Deployment::value(name);
    }
    void configurationFiles()
    {
        QFETCH(QString, setting);
        // Builds the host name of the setting plus its path prefix, at the test host's port.
        const QString base = origin(setting.section('/', 0, 0).section(':', 0, 0)) + prefixOf(setting);
        const Reply version = get(base + "/qvsn-cdn-r2-version.json");
        QCOMPARE(version.status, 200);
        QVERIFY(QJsonDocument::fromJson(version.body).object().value("cdnVersion").isDouble());
        const Reply config = get(base + "/qvsn-cdn-r2.json");
        QCOMPARE(config.status, 200);
        const QJsonObject o = QJsonDocument::fromJson(config.body).object();
        const CdnSettings served = CatalogHost::servedSettings(m_port);
        // The configuration object must have exactly 16 keys. Each table entry with a configKey
        // must match the served settings, read through its pointer-to-member.
        QCOMPARE(o.size(), 16);
        for (const GlobalCdnConfig::Setting &s : GlobalCdnConfig::table()) {
            if (s.configKey)
                QCOMPARE(o.value(s.configKey).toString(), served.*(s.member));
        }
    }

    void appRefreshesItsConfiguration()
    {
        // The app's own refresh against this host: no failover, settings taken.
        GlobalCdnConfig::settings().cdnVersionUrl = Deployment::value("cdnVersionUrl").replace(":8443", QStringLiteral(":%1").arg(m_port));
        GlobalCdnConfig::settings().albumJson = QStringLiteral("stale.localhost");
        CdnConfigDataProvider provider;
        // The pool is seeded before the configuration fetch, which reads from it.
        await(provider.seedCdnVersionUrlPool());
        await(provider.fetchCdnConfigOnline());
        QCOMPARE(GlobalCdnConfig::settings().albumJson, CatalogHost::servedSettings(m_port).albumJson);
    }

    void sourcesReadEveryKindOfFile()
    {
        // The settings are reset because appRefreshesItsConfiguration changed them.
        GlobalCdnConfig::settings() = CatalogHost::servedSettings(m_port);
        AlbumDataProvider albums;
        QVERIFY(!await(albums.fetchVdlAlbumsOnline()).isEmpty());
        QVERIFY(!await(albums.fetchKesotgAlbumsOnline()).isEmpty());
        ArtistCategoryDataProvider categories;
        QVERIFY(await(categories.fetchArtistCategoriesOnline()).size() > 2);
        ArtistDataProvider artists;
        const QList<Artist> programmes = await(artists.fetchArtistsOnline());
        QVERIFY(!programmes.isEmpty());

        SongDataProvider songs;
        const QList<Album> vdl = await(albums.fetchVdlAlbumsOnline());
        const QList<Song> albumSongs = await(songs.fetchAlbumSongsOnline(vdl.first().id));
        // An album's song list must be as long as the album's own songCount.
        QCOMPARE(albumSongs.size(), vdl.first().songCount);

        // Each kind is checked once: the first archived programme, the first feed (id above 2000),
        // and the first other programme, with ids 49 and 1000 left out of that last pick.
        bool sawArchive = false, sawProgramme = false, sawFeed = false;
        for (const Artist &a : programmes) {
            if (a.past && !sawArchive) {
                ArtistPastDataProvider pasts;
                const QList<ArtistPast> archive = await(pasts.fetchArtistPastsOnline(a.shortName));
                QVERIFY2(!archive.isEmpty(), qPrintable(a.shortName));
                QVERIFY(!await(songs.fetchAlbumSongsOnline(archive.first().albums.first().id)).isEmpty());
                sawArchive = true;
            }
            if (a.id > 2000 && !sawFeed) {
                QVERIFY2(!await(songs.fetchSongsOnline(a)).isEmpty(), qPrintable(a.shortName));
                sawFeed = true;
            }
            if (a.id <= 2000 && a.id != 49 && a.id != 1000 && !sawProgramme) {
                QVERIFY2(!await(songs.fetchSongsOnline(a)).isEmpty(), qPrintable(a.shortName));
                sawProgramme = true;
            }
        }
        QVERIFY(sawArchive && sawFeed && sawProgramme);

        // Today and the 30 days before it have a listing, whatever today is.
        const QList<Artist> days = ArtistDataProvider::get90DayArtists(QDateTime::currentDateTime());
        // Only the first and last of the 30 day entries are fetched below.
        QCOMPARE(days.size(), 30);
        for (const Artist &day : { days.first(), days.last() }) {
            const QList<Song> listing = await(songs.fetchSongsOnline(day));
            QVERIFY2(!listing.isEmpty(), qPrintable(day.shortName));
            QVERIFY(listing.first().avatarSq.has_value());
            // Its audio exists on the media host.
            QCOMPARE(get(listing.first().path, {}, "HEAD").status, 200);
        }
        // A listing 60 days back must be absent (404).
        const QString longAgo = QDate::currentDate().addDays(-60).toString("yyyyMMdd");
        QCOMPARE(get(QStringLiteral("https://%1/all_%2_songs.json").arg(GlobalCdnConfig::settings().json, longAgo)).status, 404);
    }

    void search_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("found");
        QTest::newRow("Chinese") << QStringLiteral("圣经") << true;
        QTest::newRow("English, other case") << QStringLiteral("verdell") << true;
        QTest::newRow("no match") << QStringLiteral("zzq没有这个") << false;
    }
    void search()
    {
        QFETCH(QString, filter);
        QFETCH(bool, found);
        // The search address from the deployment is rewritten to the test port.
        kesapp_api::KesappApiClient client(&m_net, Deployment::value("search-host").replace(":8443", QStringLiteral(":%1").arg(m_port)));
        const kesapp_api::Search result = await(client.search(filter));
        QCOMPARE(result.albums.size() + result.artists.size() > 0, found);
        // Every album returned must contain the filter in its name or short name, ignoring case.
        for (const auto &album : result.albums)
            QVERIFY2(album.name.contains(filter, Qt::CaseInsensitive)
                    || album.shortName.value_or(QString()).contains(filter, Qt::CaseInsensitive),
                qPrintable(album.name));
    }

    void shortLinkRoundTrip_data() { addDatabaseRows(); }
    void shortLinkRoundTrip()
    {
        QFETCH(bool, postgres);
        if (postgres && !m_shared[0])
            QSKIP(ScratchPostgres::kSkip);
        // On SQLite, first and second are the same port, so one host both makes and follows the
        // link.
        const auto [first, second] = portsFor(postgres);
        const QString tiny = origin(host("tinyUrl"), first);
        const QString other = origin(host("tinyUrl"), second);
        // The address carries a percent-encoded name and a raw space, to show the redirect hands
        // it back intact.
        const QString full = QStringLiteral("https://share.lumora.localhost:8443/share/share-audio-4.html?name=%E6%99%A8&src=a b");
        const Reply made = get(tiny + "/", {}, "POST", QJsonDocument(QJsonObject { { "fullUrl", full } }).toJson());
        QCOMPARE(made.status, 200);
        const QString code = QJsonDocument::fromJson(made.body).object().value("tinyUrl").toString();
        QVERIFY(!code.isEmpty());
        const Reply followed = get(other + "/" + code);
        QCOMPARE(followed.status, 302);
        // The comparison is between QUrl values, because the Location header carries the encoded
        // form.
        QCOMPARE(QUrl::fromEncoded(followed.headers.value("location")), QUrl(full));
        // The same address keeps its code, whichever host is asked.
        const Reply again = get(other + "/", {}, "POST", QJsonDocument(QJsonObject { { "fullUrl", full } }).toJson());
        QCOMPARE(QJsonDocument::fromJson(again.body).object().value("tinyUrl").toString(), code);

        QCOMPARE(get(tiny + "/NoSuchCode1").status, 404);
        // Each of these bodies is refused with 400: a non-web scheme, a JSON array, non-JSON text
        // and a non-string fullUrl.
        for (const QByteArray &bad : { QByteArray("{\"fullUrl\":\"javascript:alert(1)\"}"), QByteArray("[1]"),
                 QByteArray("not json"), QByteArray("{\"fullUrl\":12}") })
            QCOMPARE(get(tiny + "/", {}, "POST", bad).status, 400);
    }

    void marksAreStored_data() { addDatabaseRows(); }
    void marksAreStored()
    {
        QFETCH(bool, postgres);
        if (postgres && !m_shared[0])
            QSKIP(ScratchPostgres::kSkip);
        const auto [first, second] = portsFor(postgres);
        // The app posts to the first host; the checks go to the second.
        GlobalCdnConfig::settings() = CatalogHost::servedSettings(first);
        const auto restore = qScopeGuard([this] { GlobalCdnConfig::settings() = CatalogHost::servedSettings(m_port); });
        AbpMarkDataProvider marks;
        await(marks.markAppOpened());
        Song song;
        song.id = 10101;
        song.albumId = 101;
        song.title = QStringLiteral("晨祷 · 第一讲");
        song.artistName = QStringLiteral("Verdell");
        await(marks.markSongPlayed(song));
        // An empty JSON object is refused by the second host's mark service with 400.
        QCOMPARE(get(origin("count." + host("dtUrl"), second) + "/api/app/song/mark-song-played", {}, "POST", "{}").status, 400);

        // The store is opened straight on the same storage, the scratch database or the main
        // host's SQLite file, to read what the host wrote.
        MarkStore store(postgres ? *m_postgres->address() : DatabaseAddress::sqliteFile(m_state.filePath("catalog.sqlite")),
            QStringLiteral("reader"));
        QVERIFY2(store.isOpen(), qPrintable(store.error()));
        const auto last = store.lastMarks(2);
        QCOMPARE(last.size(), 2);
        // The two most recent marks come back in the order they were posted: app opened, then song
        // played.
        QCOMPARE(last[0].kind, QStringLiteral("app-opened"));
        QCOMPARE(last[1].kind, QStringLiteral("song-played"));
        QCOMPARE(last[1].songId, std::optional<qint64>(10101));
        QCOMPARE(last[1].albumId, std::optional<qint64>(101));
        QCOMPARE(last[1].title, std::optional<QString>(QStringLiteral("Verdell")));
    }

    void imagesArePng_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        QTest::newRow("programme cover") << "/vdl.png" << QSize(256, 256);
        QTest::newRow("category image") << "/cat/4001.png" << QSize(256, 256);
        // Each cover must decode as a PNG of the listed size; the .jpg artwork path is served as
        // PNG too.
        QTest::newRow("default cover") << "/qvsn.png" << QSize(256, 256);
        QTest::newRow("artwork") << "/art/vdl.jpg" << QSize(960, 540);
    }
    void imagesArePng()
    {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        const Reply r = get(origin(host("img")) + path);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.headers.value("content-type"), QByteArray("image/png"));
        // The body must start with the PNG signature, whatever the path's extension.
        QVERIFY(r.body.startsWith("\x89PNG"));
        QCOMPARE(QImage::fromData(r.body, "PNG").size(), size);
    }

    // Every episode of every episode list the host hands out (the shipped
    // ones, the remote tree, today's feed listing), resolved by the app's own
    // parsing, plays from a host this server answers for; one episode per
    // host and first path part is asked for.
    void everyEpisodePlaysFromAServedHost()
    {
        const CdnSettings cdn = CatalogHost::servedSettings(m_port);
        QList<QPair<QString, QByteArray>> lists; // name, body
        const auto read = [&lists](const QString &path) {
            QFile f(path);
            // An unreadable file is listed with an empty body, which the QVERIFY2 below reports by
            // name.
            lists.append({ path, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray() });
        };
        for (const QString &name : QDir(":/assets").entryList({ "*_songs.json" }, QDir::Files))
            read(":/assets/" + name);
        const QDir albums(QStringLiteral(LUMORA_SOURCE_CATALOG_DIR) + "/albums");
        for (const QString &name : albums.entryList({ "*.json" }, QDir::Files)) {
            // Only album files with purely numeric names are episode lists.
            if (QRegularExpression("^\\d+\\.json$").match(name).hasMatch())
                read(albums.filePath(name));
        }
        const QDir songs(QStringLiteral(LUMORA_SOURCE_CATALOG_DIR) + "/songs");
        for (const QString &name : songs.entryList({ "all_*_songs.json" }, QDir::Files))
            read(songs.filePath(name));
        const QString today = "/all_" + QDate::currentDate().toString("yyyyMMdd") + "_songs.json";
        const Reply listing = get("https://" + cdn.json + today);
        QCOMPARE(listing.status, 200);
        lists.append({ today, listing.body });

        const QStringList served = CatalogHost::hostNames();
        QHash<QString, QString> samples; // host + first path part -> address
        int episodes = 0;
        for (const auto &[name, body] : std::as_const(lists)) {
            QVERIFY2(!body.isEmpty(), qPrintable(name));
            QList<Song> parsed;
            try {
                const auto doc = json::Document::parse(body);
                json::forEachObject(doc->root(), [&](simdjson::dom::element el) {
                    const bool official = el["url"].is_string();
                    // An element with a string "url" field is parsed in the official format; all
                    // others use the ordinary parser.
                    parsed.append(official ? Song::fromJsonKESOfficial(el, cdn) : Song::fromJson(el, cdn));
                });
            } catch (const std::exception &e) {
                // A parse error fails the test and names the list it came from.
                QFAIL(qPrintable(name + ": " + QString::fromUtf8(e.what())));
            }
            for (const Song &song : std::as_const(parsed)) {
                const QUrl url(song.path);
                const QString where = url.host().toLower();
                QVERIFY2(served.contains(where),
                    qPrintable(QStringLiteral("%1: episode %2 plays from %3").arg(name).arg(song.id).arg(song.path)));
                // A path such as /daily/xx/a.mp3 on host h gives key "h/daily"; later episodes
                // overwrite earlier ones, so one address per key is asked for.
                samples.insert(where + '/' + url.path().section('/', 1, 1), song.path);
                ++episodes;
            }
        }
        QVERIFY(episodes > 0);
        // The live channel's one episode.
        const QUrl live(liveStreamSong().path);
        QVERIFY2(served.contains(live.host()), qPrintable(live.toString()));
        samples.insert(live.host() + "/live", live.toString());
        // Voice episodes are among them, so the voice host is really asked.
        const QString voice = Deployment::value("wechat-voice-host").section(':', 0, 0);
        // The check fails unless at least one key starts with the voice host, so that host is
        // among those probed.
        QVERIFY(std::any_of(samples.keyBegin(), samples.keyEnd(),
            [&](const QString &k) { return k.startsWith(voice + '/'); }));
        for (auto it = samples.cbegin(); it != samples.cend(); ++it) {
            // Roles outside the configuration name the deployment's port.
            const QString address = QString(it.value()).replace(":8443", QStringLiteral(":%1").arg(m_port));
            QVERIFY2(get(address, {}, "HEAD").status == 200, qPrintable(address));
        }
    }

    void audioRanges_data()
    {
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("first"); // -1: from the end
        QTest::addColumn<int>("length");
        // For first, -1 means counting from the end; for length, -1 means to the end of the file.
        QTest::newRow("none") << QByteArray() << 200 << 0 << -1;
        QTest::newRow("closed") << QByteArray("bytes=100-199") << 206 << 100 << 100;
        QTest::newRow("open end") << QByteArray("bytes=500-") << 206 << 500 << -1;
        QTest::newRow("last bytes") << QByteArray("bytes=-64") << 206 << -1 << 64;
        QTest::newRow("past the end") << QByteArray("bytes=99999999-") << 416 << 0 << 0;
        QTest::newRow("past the end, 20 digits") << QByteArray("bytes=99999999999999999999-") << 416 << 0 << 0;
        QTest::newRow("empty suffix") << QByteArray("bytes=-0") << 416 << 0 << 0;
        QTest::newRow("last position beyond the end") << QByteArray("bytes=100-99999999") << 206 << 100 << -1;
        QTest::newRow("last position, 20 digits") << QByteArray("bytes=0-99999999999999999999") << 206 << 0 << -1;
        QTest::newRow("suffix longer than the file") << QByteArray("bytes=-99999999") << 206 << 0 << -1;
        QTest::newRow("suffix, 20 digits") << QByteArray("bytes=-99999999999999999999") << 206 << 0 << -1;
        // When the last position comes before the first, the header is ignored and the whole file
        // comes back with 200.
        QTest::newRow("last before first: ignored") << QByteArray("bytes=500-100") << 200 << 0 << -1;
    }
    void audioRanges()
    {
        QFETCH(QByteArray, range);
        QFETCH(int, status);
        QFETCH(int, first);
        QFETCH(int, length);
        const QString url = firstAlbumEpisodeUrl();
        const Reply whole = get(url);
        QCOMPARE(whole.status, 200);
        QCOMPARE(whole.headers.value("content-type"), QByteArray("audio/mpeg"));
        QVERIFY(whole.body.size() > 1000);
        // The Range header is sent only when the row has one.
        const Reply r = get(url, range.isEmpty() ? QList<QPair<QByteArray, QByteArray>>() : QList<QPair<QByteArray, QByteArray>> { { "Range", range } });
        QCOMPARE(r.status, status);
        // The host serves on after any of them.
        QCOMPARE(get(url, { { "Range", "bytes=0-9" } }).body, whole.body.left(10));
        if (status == 416)
            return;
        // For "bytes=-64" the start is size minus 64. For "bytes=100-99999999" the start is 100
        // with length -1, so the expected body is everything from byte 100 to the end.
        const qsizetype start = first < 0 ? whole.body.size() - length : first;
        const QByteArray expected = whole.body.mid(start, length < 0 ? -1 : length);
        QCOMPARE(r.body, expected);
        QCOMPARE(r.headers.value("content-length").toLongLong(), expected.size());
        // For "bytes=100-199" on a file of n bytes, the header must read "bytes 100-199/n".
        if (status == 206)
            QCOMPARE(r.headers.value("content-range"),
                "bytes " + QByteArray::number(start) + '-' + QByteArray::number(start + expected.size() - 1) + '/'
                    + QByteArray::number(whole.body.size()));
    }

    void realPlayerPlaysHostAudio()
    {
        // Without an output device, or without the host's CA in the system store, the player
        // cannot play, so the test skips.
        if (QMediaDevices::audioOutputs().isEmpty())
            QSKIP("No audio output device: start a sound server first (scripts/audio-env.sh).");
        if (qEnvironmentVariableIsEmpty("LUMORA_CATALOG_TEST_STATE"))
            QSKIP("GStreamer trusts only the system store: run through scripts/test.sh, which installs the host CA.");
        QtAudioPlayer player;
        await(player.setAudioContext());
        QSignalSpy durations(&player, &AudioPlayer::durationChanged);
        QSignalSpy positions(&player, &AudioPlayer::positionChanged);
        await(player.play(firstAlbumEpisodeUrl()));
        // Both waits allow 30 s: the duration must be known, and playback must have gone past 200
        // ms.
        QTRY_VERIFY_WITH_TIMEOUT(!durations.isEmpty()
                && durations.last().at(0).value<std::chrono::milliseconds>() > 0ms, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!positions.isEmpty()
                && positions.last().at(0).value<std::chrono::milliseconds>() > 200ms, 30000);
        await(player.pause());
    }

    void liveStreamIsMp3AtThePaceItPlays()
    {
        StreamListener listener(m_port, true);
        // The first listener has the programme made: that may take a while.
        QTRY_VERIFY_WITH_TIMEOUT(!listener.body.isEmpty(), 60000);
        QVERIFY2(listener.head.startsWith("HTTP/1.1 200"), listener.head.constData());
        const QByteArray head = listener.head.toLower();
        QVERIFY(head.contains("content-type: audio/mpeg"));
        // No Content-Length is sent, because the stream has no end.
        QVERIFY(!head.contains("content-length"));
        // The wait collects six seconds of stream for the pace check below.
        QTest::qWait(6000);

        const QByteArray body = listener.body;
        // An MPEG audio frame begins with eleven set bits: 0xFF, then the top three bits of the
        // next byte.
        QCOMPARE(uchar(body[0]), uchar(0xFF));
        QCOMPARE(uchar(body[1]) & 0xE0, 0xE0);
        // Frame after frame, nothing between them but a frame still coming.
        const QList<LiveBroadcast::Frame> frames = LiveBroadcast::mp3Frames(body);
        QVERIFY(frames.size() > 100);
        qsizetype framed = 0;
        qint64 ns = 0;
        for (const LiveBroadcast::Frame &f : frames) {
            // Each frame must sit at the running offset, so the frames cover the body from byte 0
            // without gaps.
            QCOMPARE(body.mid(framed, f.bytes.size()), f.bytes);
            framed += f.bytes.size();
            ns += f.ns;
        }
        // The remainder under 2000 bytes is a frame still arriving.
        QVERIFY(body.size() - framed < 2000);

        // From the second second on (past the start burst), the audio that
        // arrived in a span plays about as long as the span.
        const auto sizeAt = [&](qint64 ms) {
            qsizetype size = 0;
            for (const auto &[at, total] : std::as_const(listener.arrivals))
                if (at <= ms)
                    size = total;
            return size;
        };
        const double nsPerByte = double(ns) / double(framed);
        // This gives the seconds of audio that arrived in a 4 s span. For example, 64000 bytes at
        // 62500 ns per byte is 4.0 s; anything from 3.3 to 4.7 is accepted.
        const double played = double(sizeAt(6000) - sizeAt(2000)) * nsPerByte / 1e9;
        QVERIFY2(played > 3.3 && played < 4.7, qPrintable(QString::number(played)));
    }

    void liveListenersHearTheSameStream()
    {
        StreamListener first(m_port, true);
        // The first listener has heard 1.5 s of stream before the second joins, so the second
        // starts mid-stream.
        QTRY_VERIFY_WITH_TIMEOUT(first.sinceFirstByte() > 1500, 60000);
        StreamListener second(m_port, true);
        QTRY_VERIFY_WITH_TIMEOUT(second.sinceFirstByte() > 3000, 30000);
        // The second joined in the middle: what it got is what the first got
        // from some point on, byte for byte.
        const QByteArray a = first.body;
        const QByteArray b = second.body;
        QVERIFY(b.size() > 4096);
        // Finding the second listener's first 4096 bytes at a position above 0 in the first's body
        // shows that it joined the same stream at a later point.
        const qsizetype at = a.indexOf(b.left(4096));
        QVERIFY(at > 0);
        const qsizetype common = std::min(a.size() - at, b.size());
        // The shared stretch must cover all but under 2000 bytes of the second body; the first may
        // not yet have read the newest bytes.
        QVERIFY(common > b.size() - 2000);
        QCOMPARE(a.mid(at, common), b.left(common));
    }

    void liveListenerThatStopsReadingIsDropped()
    {
        StreamListener reader(m_port, true);
        QTRY_VERIFY_WITH_TIMEOUT(!reader.body.isEmpty(), 60000);
        // The host must count one listener before the stalled one joins, so the counts 2 and then
        // 1 are unambiguous.
        QTRY_COMPARE_WITH_TIMEOUT(m_host->liveListeners(), 1, 10000);
        StreamListener stalled(m_port, false);
        QTRY_COMPARE_WITH_TIMEOUT(m_host->liveListeners(), 2, 10000);
        // The stalled listener's backlog passes the 16 KB limit set in initTestCase, and the host
        // drops it, leaving the reader.
        QTRY_COMPARE_WITH_TIMEOUT(m_host->liveListeners(), 1, 60000);
        // The reader was never held up meanwhile, and goes on receiving.
        qint64 last = 0, longestGap = 0;
        // last starts at 0, so the first gap is the first arrival's own time; every gap, including
        // that one, must stay under 1.5 s.
        for (const auto &[at, size] : std::as_const(reader.arrivals)) {
            longestGap = std::max(longestGap, at - last);
            last = at;
        }
        QVERIFY2(longestGap < 1500, qPrintable(QString::number(longestGap)));
        const qsizetype before = reader.body.size();
        // After the drop, the reader still gains at least 3000 more bytes within 5 s.
        QTRY_VERIFY_WITH_TIMEOUT(reader.body.size() > before + 3000, 5000);
    }

    void liveStreamHead()
    {
        const Reply r = get(liveAddress(m_port), {}, "HEAD");
        QCOMPARE(r.status, 200);
        QCOMPARE(r.headers.value("content-type"), QByteArray("audio/mpeg"));
    }

    void pages_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QByteArray>("mustContain");
        QTest::addColumn<QByteArray>("mustNotContain");
        QTest::newRow("episode share page escapes")
            << QStringLiteral("/share/share-audio-4.html?name=%3Cscript%3Ealert(1)%3C/script%3E&author=A%22B&poster=javascript:x&src=https://media.lumora.localhost:8443/a.mp3")
            << QByteArray("&lt;script&gt;alert(1)&lt;/script&gt;") << QByteArray("<script>");
        QTest::newRow("poster must be a web address")
            << QStringLiteral("/share/share-audio-4.html?name=x&poster=javascript:alert(1)&src=")
            << QByteArray("<h1>x</h1>") << QByteArray("javascript:");
        QTest::newRow("app share page") << QStringLiteral("/share/share.html")
                                        << QByteArray("邀请您使用 Lumora APP") << QByteArray("<script");
    }
    void pages()
    {
        QFETCH(QString, url);
        QFETCH(QByteArray, mustContain);
        QFETCH(QByteArray, mustNotContain);
        // Every page is fetched from the host of the shareAudioUrl setting.
        const Reply r = get(origin(host("shareAudioUrl")) + url);
        QCOMPARE(r.status, 200);
        QVERIFY2(r.body.contains(mustContain), r.body.constData());
        QVERIFY2(!r.body.contains(mustNotContain), r.body.constData());
    }

    void unknownPaths_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("catalogue file") << origin(host("albumJson")) + "/albums/nothing.json";
        QTest::newRow("programme episodes") << origin(host("json")) + "/songs/all_nobody_songs.json";
        QTest::newRow("audio") << origin(host("audio")) + "/daily/xx/xx990101.mp3";
        QTest::newRow("episode page") << origin(host("html")) + "/html/albums/1/1.html";
        QTest::newRow("count service") << origin("count." + host("dtUrl")) + "/api/app/app/other";
        QTest::newRow("search service") << origin(host("search-host")) + "/api/other";
        // Resolving "other.mp3" replaces the last path segment of the live address, keeping its
        // host.
        QTest::newRow("live host, other path") << QUrl(liveAddress(m_port)).resolved(QUrl("other.mp3")).toString();
    }
    void unknownPaths()
    {
        QFETCH(QString, url);
        const Reply r = get(url);
        QCOMPARE(r.status, 404);
        // Even a 404 carries a body.
        QVERIFY(!r.body.isEmpty());
    }

    void hostilePaths_data()
    {
        QTest::addColumn<QString>("hostHeader");
        QTest::addColumn<QByteArray>("target");
        const QString catalog = host("albumJson");
        // Each target tries to reach a file outside the served tree: the catalogue script or
        // CMakeLists.txt in the source tree, or /etc/passwd. They are sent raw because a client
        // would normalise them.
        QTest::newRow("dot-dot segments") << catalog << QByteArray("/albums/../make_sample_catalog.py");
        QTest::newRow("dot-dot deep") << catalog << QByteArray("/albums/../../../CMakeLists.txt");
        QTest::newRow("encoded slash") << catalog << QByteArray("/albums/..%2Fmake_sample_catalog.py");
        QTest::newRow("encoded dots") << catalog << QByteArray("/albums/%2e%2e/make_sample_catalog.py");
        QTest::newRow("encoded both") << catalog << QByteArray("/albums/%2E%2E%2F%2E%2E%2FCMakeLists.txt");
        QTest::newRow("backslash") << catalog << QByteArray("/albums/..%5Cmake_sample_catalog.py");
        QTest::newRow("absolute") << catalog << QByteArray("/albums/%2Fetc%2Fpasswd");
        QTest::newRow("image dot-dot") << host("img") << QByteArray("/../../etc/passwd.png");
        // A path of 100 KB must still get a 4xx, not a hang or a dropped connection.
        QTest::newRow("100 KB path") << catalog << QByteArray("/albums/") + QByteArray(100 * 1024, 'a');
        // A Host header the catalogue does not answer for must be refused even though the TLS name
        // matched.
        QTest::newRow("not our host") << QStringLiteral("evil.example") << QByteArray("/albums/artist.json");
    }
    void hostilePaths()
    {
        QFETCH(QString, hostHeader);
        QFETCH(QByteArray, target);
        const Reply r = raw(hostHeader, target);
        // Any 4xx is accepted; the checks below make sure none of the targeted files' contents
        // came back.
        QVERIFY2(r.status >= 400 && r.status < 500, qPrintable(QString::number(r.status)));
        // These are markers of the three targets: the catalogue script, CMakeLists.txt and
        // /etc/passwd.
        QVERIFY(!r.body.contains("def build("));
        QVERIFY(!r.body.contains("cmake_minimum_required"));
        QVERIFY(!r.body.contains("root:"));
    }

private:
    // Each call fetches the lists again with the current global settings, so it depends on those
    // pointing at m_port.
    QString firstAlbumEpisodeUrl()
    {
        SongDataProvider songs;
        AlbumDataProvider albums;
        const QList<Album> vdl = await(albums.fetchVdlAlbumsOnline());
        const QList<Song> list = await(songs.fetchAlbumSongsOnline(vdl.first().id));
        return list.first().path;
    }
};

QTEST_MAIN(TestCatalogHost)
#include "tst_catalog_host.moc"
