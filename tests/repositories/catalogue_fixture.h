#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>

#include <stdexcept>

#include "config/global_cdn_config.h"
#include "models/artist.h"
#include "repositories/catalogue_cache.h"
#include "repositories/remote_list.h"
#include "support/records.h"
#include "support/test_host.h"

// A catalogue host (remote album, programme and archive lists) and an
// episode list host on the loopback test server, with the app's host
// settings pointed at them and the run-long caches emptied.
namespace catalogue_fixture {

inline const QString kCatalogHost = QStringLiteral("catalog.localhost");
inline const QString kJsonHost = QStringLiteral("json.localhost");

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

// The sample remote lists that ship with the catalogue tools.
inline QByteArray sampleRemote(const QString &name)
{
    return readFile(QStringLiteral(LUMORA_TEST_SUPPORT_DIR "/../../tools/catalog/remote/albums/") + name);
}

// A visible programme whose name is its short name.
inline Artist programme(qint64 id, const QString &shortName)
{
    return records::listedProgramme(id, shortName, shortName, QStringLiteral("w"));
}

// An asset as the app ships it.
inline QByteArray asset(const QString &name)
{
    return readFile(QStringLiteral(":/assets/") + name);
}

// Answers that hold no list: no body at all, or a JSON value of length 0.
// A list fetch returns what it has for each of them and keeps nothing.
inline QList<QPair<QByteArray, TestHost::Answer>> emptyListAnswers()
{
    return {
        { "no body", TestHost::Answer::json("") },
        { "no body, no type", TestHost::Answer::withStatus(200) },
        { "null", TestHost::Answer::json("null") },
        { "empty array", TestHost::Answer::json("[ ]") },
        { "empty object", TestHost::Answer::json("{}") },
        { "empty string", TestHost::Answer::json("\"\"") },
    };
}

// Starts the host (once per suite) and points the settings at it.
inline bool start(TestHost &host)
{
    if (!host.start())
        return false;
    GlobalCdnConfig::resetToDefaults();
    GlobalCdnConfig::settings().albumJson = host.hostPort(kCatalogHost);
    GlobalCdnConfig::settings().json = host.hostPort(kJsonHost);
    return true;
}

// Between tests: no answers, no recorded requests, empty caches, the real
// list cap, settings pointing at the host again.
inline void reset(TestHost &host)
{
    host.clearAnswers();
    host.clearRequests();
    resetCatalogueCachesForTesting();
    remote_list::setMaxAnswerBytesForTesting(0);
    GlobalCdnConfig::resetToDefaults();
    GlobalCdnConfig::settings().albumJson = host.hostPort(kCatalogHost);
    GlobalCdnConfig::settings().json = host.hostPort(kJsonHost);
}

// As reset(), with every host of the app on the test server as well, so
// nothing a screen asks for leaves loopback.
inline void resetEveryHost(TestHost &host)
{
    reset(host);
    CdnSettings &settings = GlobalCdnConfig::settings();
    for (const GlobalCdnConfig::Setting &setting : GlobalCdnConfig::table())
        settings.*setting.member = host.hostPort(QStringLiteral("cdn.localhost"));
    settings.albumJson = host.hostPort(kCatalogHost);
    settings.json = host.hostPort(kJsonHost);
}

} // namespace catalogue_fixture
