/*
 * Keeps the CDN settings in step with the preferences store and the remote configuration host.
 * fetchCdnConfigOnline loads the stored settings into GlobalCdnConfig, reads a version file, and
 * only when its number differs from the stored one fetches the full configuration, stores each
 * setting that has a value, and loads the settings again. seedCdnVersionUrlPool writes a pool of
 * seven hosts once, and updateCdnVersionUrls needs that pool: it counts a failure against the
 * current host and moves to the least-failed other one. Every method reaches the store through
 * StoreRef.
 */
#include "cdn_config_data_provider.h"

#include <QDebug>
#include <QPointer>
#include <QUrl>

#include <limits>
#include <optional>

#include "config/deployment.h"
#include "config/global_cdn_config.h"
#include "models/cdn_config.h"
#include "models/cdn_version.h"
#include "plugin_registry.h"
#include "preferences_store.h"
#include "utils/http_access.h"
#include "json/json_reader.h"

namespace {

// Paths added after the configured host to build the version and configuration URLs.
const char *const VERSION_FILE = "/qvsn-cdn-r2-version.json";
const char *const CONFIG_FILE = "/qvsn-cdn-r2.json";

// The store outlives every request in the app; should it go away while a
// request is pending, fail instead of touching a dead object.
class StoreRef
{
public:
    // Takes the store from the plugin registry once; the QPointer becomes null if that object is
    // destroyed while a coroutine is suspended.
    StoreRef()
        : m_store(&PluginRegistry::instance().require<PreferencesStore>())
    { }
    PreferencesStore &operator*() const
    {
        // Checked on every use, because a coroutine holding a StoreRef may resume after the store
        // is gone.
        if (!m_store)
            throw std::runtime_error("the preferences store went away during the configuration refresh");
        return *m_store;
    }
    // Goes through operator*, so arrow access gets the same check.
    PreferencesStore *operator->() const { return &**this; }

private:
    QPointer<PreferencesStore> m_store;
};

QUrl configUrl(const char *file)
{
    return QUrl(QStringLiteral("https://") + GlobalCdnConfig::settings().cdnVersionUrl + QLatin1String(file));
}

// The body of a configuration answer as a JSON document; an answer the
// client handed over as text is not the JSON object we need.
std::unique_ptr<json::Document> parseBody(const HttpBody &body, const char *file)
{
    // A body the HTTP layer delivered as text is refused, with the file name in the message.
    if (!body.isJson())
        throw JsonFormatError(std::string(file) + ": expected a JSON answer, got text");
    try {
        return json::Document::parse(body.data);
    } catch (const JsonFormatError &e) {
        // Adds the file name, so the message says which of the two files was bad.
        throw JsonFormatError(std::string(file) + ": " + e.what());
    }
}

// Parses the body, then builds the record from the root while doc is still alive. Errors from
// either step carry the file name.
template <typename Record> Record readRecord(const HttpBody &body, const char *file)
{
    const auto doc = parseBody(body, file);
    try {
        return Record::fromJson(doc->root());
    } catch (const JsonFormatError &e) {
        throw JsonFormatError(std::string(file) + ": " + e.what());
    }
}

// Text for the debug log: the number, or "null" when no version is present.
QString describe(const std::optional<qint64> &version)
{
    return version ? QString::number(*version) : QStringLiteral("null");
}

} // namespace

// Builds one CdnVersionUrl for each object under the root, in order. Any parse or fromJson error
// goes to the caller.
QList<CdnVersionUrl> parseCdnVersionUrl(const QByteArray &text)
{
    const auto doc = json::Document::parse(text);
    QList<CdnVersionUrl> pool;
    json::forEachObject(
        doc->root(), [&](simdjson::dom::element el) { pool.append(CdnVersionUrl::fromJson(el)); });
    return pool;
}

QList<CdnVersionUrl> parseCdnVersionUrl(const QString &text)
{
    // The pool is stored as a string preference, so it is turned into UTF-8 bytes before parsing.
    return parseCdnVersionUrl(text.toUtf8());
}

QCoro::Task<> CdnConfigDataProvider::seedCdnVersionUrlPool()
{
    const StoreRef store;
    // Seeds only once: a stored pool, with its failure counts, is never overwritten.
    if (store->containsKey(PREF_KEY_CDN_VERSION_URL_POOL))
        co_return;
    QList<CdnVersionUrl> pool;
    // Seven deployment hosts, each starting with a failure count of 0.
    for (const char *name : { "pool1", "pool2", "pool3", "pool4", "pool5", "pool6", "pool7" })
        pool.append(CdnVersionUrl { Deployment::value(name), 0 });
    store->setString(PREF_KEY_CDN_VERSION_URL_POOL, QString::fromUtf8(CdnVersionUrl::toJsonList(pool)));
}

void CdnConfigDataProvider::updateglobalCdnConfigFromPref(PreferencesStore &store)
{
    // Only settings whose preference key is stored are overwritten; the others keep their current
    // value.
    CdnSettings &settings = GlobalCdnConfig::settings();
    for (const GlobalCdnConfig::Setting &setting : GlobalCdnConfig::table()) {
        // setting.member points to a CdnSettings field, so one table drives every field.
        if (const std::optional<QString> value = store.getString(QLatin1String(setting.prefKey)))
            settings.*(setting.member) = *value;
    }
}

QCoro::Task<> CdnConfigDataProvider::fetchCdnConfigOnline()
{
    const StoreRef store;
    // Loaded before any request, so configUrl uses the stored host even if the calls below fail.
    updateglobalCdnConfigFromPref(*store);

    const std::optional<qint64> storedVersion = store->getInt(PREF_KEY_CDN_VERSION);
    qDebug().noquote() << "PREF_KEY_CDN_VERSION:" << describe(storedVersion);
    qDebug().noquote() << "cdnVersionUrl:" << GlobalCdnConfig::settings().cdnVersionUrl;

    // The small version file decides whether the full configuration is fetched at all.
    const HttpBody versionBody = co_await HttpAccess::getOnline(configUrl(VERSION_FILE));
    // No answer leaves the stored version unchanged, so a later call checks again.
    if (versionBody.isNone())
        co_return;
    // A malformed version answer throws here, before anything is stored.
    const CdnVersion remote = readRecord<CdnVersion>(versionBody, VERSION_FILE);
    qDebug().noquote() << "cdnVersion:" << describe(remote.cdnVersion);
    // Compares optionals, so two absent versions also count as unchanged. For example, stored 12
    // and remote 12 stop here, while stored 12 and remote 13 go on.
    if (remote.cdnVersion == storedVersion)
        co_return;
    // Stored before the download: a failed download is retried only when
    // the remote number changes again.
    if (remote.cdnVersion)
        store->setInt(PREF_KEY_CDN_VERSION, *remote.cdnVersion);

    const HttpBody configBody = co_await HttpAccess::getOnline(configUrl(CONFIG_FILE));
    if (configBody.isNone())
        co_return;
    // The whole file is read before anything is stored, so a bad member
    // leaves every stored value as it was.
    const CdnConfig config = readRecord<CdnConfig>(configBody, CONFIG_FILE);
    // A null pointer from byKey or an empty value skips that setting, and its stored preference
    // stays as it was.
    for (const GlobalCdnConfig::Setting &setting : GlobalCdnConfig::table()) {
        const std::optional<QString> *value = config.byKey(setting.configKey);
        if (value && value->has_value())
            store->setString(QLatin1String(setting.prefKey), **value);
    }
    // Loads the settings again, so GlobalCdnConfig reflects the newly stored values.
    updateglobalCdnConfigFromPref(*store);
}

QCoro::Task<> CdnConfigDataProvider::updateCdnVersionUrls()
{
    const StoreRef store;
    // When no current host is stored, no entry is counted as failed, and the least-failed entry
    // overall is chosen.
    const std::optional<QString> current = store->getString(PREF_KEY_CDN_VERSION_URL);
    const std::optional<QString> poolText = store->getString(PREF_KEY_CDN_VERSION_URL_POOL);
    // The pool must already be stored, for example by seedCdnVersionUrlPool; without it this
    // throws instead of picking a host.
    if (!poolText)
        throw JsonFormatError("no configuration host pool is stored");
    QList<CdnVersionUrl> pool;
    try {
        pool = parseCdnVersionUrl(*poolText);
    } catch (const JsonFormatError &e) {
        // Names the stored pool as the source of the error.
        throw JsonFormatError(std::string("stored configuration host pool: ") + e.what());
    }

    // Index of the least-failed entry that is not the current host; -1 until one is found.
    qsizetype candidate = -1;
    for (qsizetype i = 0; i < pool.size(); ++i) {
        CdnVersionUrl &entry = pool[i];
        // Every entry matching the current host gains a failure and is never chosen, so a switch
        // always moves away from it.
        if (current && entry.url == *current) {
            // Counts only grow; a count at the top of the range stays there.
            if (entry.failedCount < std::numeric_limits<qint64>::max())
                ++entry.failedCount;
            continue;
        }
        // Strict less-than keeps the first of equal counts. For example, counts current 2, a 1, b
        // 0, c 0 pick b.
        if (candidate < 0 || entry.failedCount < pool[candidate].failedCount)
            candidate = i;
    }

    // The updated counts are stored even when no other host is found.
    store->setString(PREF_KEY_CDN_VERSION_URL_POOL, QString::fromUtf8(CdnVersionUrl::toJsonList(pool)));
    // With no candidate (an empty pool, or only the current host), the current host preference is
    // left as it was.
    if (candidate >= 0) {
        qDebug().noquote() << "next configuration host:" << pool[candidate].url;
        store->setString(PREF_KEY_CDN_VERSION_URL, pool[candidate].url);
    }
    co_return;
}
