#pragma once

#include <QSettings>

#include "platform_export.h"
#include "preferences_store.h"

// Preferences in an INI file. Reads see writes at once (QSettings keeps
// them in memory); the file is written in the background and at exit.
class LUMORA_PLATFORM_EXPORT QSettingsPreferencesStore : public PreferencesStore
{
    Q_OBJECT
public:
    explicit QSettingsPreferencesStore(const QString &filePath, QObject *parent = nullptr);

    QString filePath() const { return m_settings.fileName(); }
    // Writes pending changes now; false when the file could not be written.
    bool flush();

    bool containsKey(const QString &key) const override;
    std::optional<QString> getString(const QString &key) const override;
    std::optional<qint64> getInt(const QString &key) const override;
    void setString(const QString &key, const QString &value) override;
    void setInt(const QString &key, qint64 value) override;
    void remove(const QString &key) override;

private:
    mutable QSettings m_settings;
};
