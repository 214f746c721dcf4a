// The configuration host pool and the configuration files, as read from the
// preferences store and from configuration hosts. The first byte picks the
// form: 0 pool text, 1 configuration file, 2 version file, 3 failover over a
// stored pool ("current host\npool text"). Format errors are expected;
// anything else (a crash, another exception, a sanitizer report, a broken
// round trip) is a bug.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

#include "config/global_cdn_config.h"
#include "models/cdn_config.h"
#include "models/cdn_version.h"
#include "models/cdn_version_url.h"
#include "plugin_registry.h"
#include "preferences_store.h"
#include "repositories/cdn_config_data_provider.h"
#include "json/json_reader.h"

namespace {

// In memory; the failover has no waits, so its task finishes inside the call.
class MemoryStore : public PreferencesStore
{
public:
    QHash<QString, QString> values;

    bool containsKey(const QString &key) const override { return values.contains(key); }
    std::optional<QString> getString(const QString &key) const override
    {
        const auto it = values.find(key);
        return it == values.end() ? std::nullopt : std::optional<QString>(*it);
    }
    std::optional<qint64> getInt(const QString &key) const override
    {
        bool ok = false;
        const qint64 n = values.value(key).toLongLong(&ok);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    }
    void setString(const QString &key, const QString &value) override { values.insert(key, value); }
    void setInt(const QString &key, qint64 value) override { values.insert(key, QString::number(value)); }
    void remove(const QString &key) override { values.remove(key); }
};

MemoryStore &store()
{
    static MemoryStore *s = [] {
        auto owned = std::make_unique<MemoryStore>();
        MemoryStore *raw = owned.get();
        PluginRegistry::instance().registerPlugin("PreferencesPlugin", std::move(owned));
        return raw;
    }();
    return *s;
}

void check(bool ok)
{
    if (!ok)
        std::abort();
}

void pool(const QByteArray &text)
{
    QList<CdnVersionUrl> parsed;
    try {
        parsed = parseCdnVersionUrl(text);
    } catch (const JsonFormatError &) {
        return;
    }
    // What we write must read back as the same pool.
    const QByteArray written = CdnVersionUrl::toJsonList(parsed);
    check(parseCdnVersionUrl(written) == parsed);
    check(CdnVersionUrl::toJsonList(parseCdnVersionUrl(QString::fromUtf8(written))) == written);
}

template <typename Record> void record(const QByteArray &text)
{
    try {
        const auto doc = json::Document::parse(text);
        (void)Record::fromJson(doc->root());
    } catch (const JsonFormatError &) { }
}

void failover(const QByteArray &input)
{
    MemoryStore &s = store();
    s.values.clear();
    const qsizetype newline = input.indexOf('\n');
    std::optional<QString> current;
    QByteArray poolText = input;
    if (newline >= 0) {
        current = QString::fromUtf8(input.left(newline));
        poolText = input.mid(newline + 1);
        s.setString(PREF_KEY_CDN_VERSION_URL, *current);
    }
    s.setString(PREF_KEY_CDN_VERSION_URL_POOL, QString::fromUtf8(poolText));
    const auto before = s.values;

    QList<CdnVersionUrl> old;
    bool valid = true;
    try {
        old = parseCdnVersionUrl(s.values.value(PREF_KEY_CDN_VERSION_URL_POOL));
    } catch (const JsonFormatError &) {
        valid = false;
    }

    // The task keeps its error to itself; what matters is what it wrote.
    auto task = CdnConfigDataProvider().updateCdnVersionUrls();
    check(task.isReady());
    if (valid) {
        const QList<CdnVersionUrl> now = parseCdnVersionUrl(s.values.value(PREF_KEY_CDN_VERSION_URL_POOL));
        check(now.size() == old.size());
        for (qsizetype i = 0; i < now.size(); ++i) {
            check(now[i].url == old[i].url);
            const bool charged = current && old[i].url == *current;
            check(now[i].failedCount >= old[i].failedCount);
            check(charged || now[i].failedCount == old[i].failedCount);
        }
        // The first of the other entries with the fewest failures, or no change.
        const qsizetype none = -1;
        qsizetype best = none;
        for (qsizetype i = 0; i < old.size(); ++i) {
            if ((!current || old[i].url != *current)
                && (best == none || old[i].failedCount < old[best].failedCount))
                best = i;
        }
        const auto chosen = s.getString(PREF_KEY_CDN_VERSION_URL);
        check(best == none ? chosen == current : chosen == old[best].url);
    } else {
        check(s.values == before); // nothing written before the error
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray text(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    switch (data[0] % 4) {
    case 0:
        pool(text);
        break;
    case 1:
        record<CdnConfig>(text);
        break;
    case 2:
        record<CdnVersion>(text);
        break;
    case 3:
        failover(text);
        break;
    }
    return 0;
}
