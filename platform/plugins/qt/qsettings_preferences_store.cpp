/*
 * Wraps one QSettings INI file: getters turn a missing key into nullopt, setters change only the
 * in-memory copy, and flush forces the file write and reports how it went.
 */
#include "qsettings_preferences_store.h"

#include <QDir>
#include <QFileInfo>

QSettingsPreferencesStore::QSettingsPreferencesStore(const QString &filePath, QObject *parent)
    : PreferencesStore(parent)
    , m_settings(filePath, QSettings::IniFormat)
{
    // The first run finds no configuration folder yet.
    QDir().mkpath(QFileInfo(filePath).absolutePath());
}

bool QSettingsPreferencesStore::flush()
{
    m_settings.sync();
    // The status reflects the sync just done, so false means the file could not be written or its
    // format was not understood.
    return m_settings.status() == QSettings::NoError;
}

bool QSettingsPreferencesStore::containsKey(const QString &key) const
{
    return m_settings.contains(key);
}

std::optional<QString> QSettingsPreferencesStore::getString(const QString &key) const
{
    const QVariant value = m_settings.value(key);
    if (!value.isValid())
        return std::nullopt;
    // Any stored value comes back as text; an integer written by setInt returns as its decimal
    // form.
    return value.toString();
}

std::optional<qint64> QSettingsPreferencesStore::getInt(const QString &key) const
{
    const QVariant value = m_settings.value(key);
    if (!value.isValid())
        return std::nullopt;
    // In memory the value is still an integer; read back from the file it
    // is its decimal text.
    bool ok = false;
    // Trimming accepts " 42 " from a hand-edited file; text such as "4x" or an empty value yields
    // nullopt, not zero.
    const qint64 number = value.toString().trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

void QSettingsPreferencesStore::setString(const QString &key, const QString &value)
{
    m_settings.setValue(key, value);
}

void QSettingsPreferencesStore::setInt(const QString &key, qint64 value)
{
    m_settings.setValue(key, value);
}

void QSettingsPreferencesStore::remove(const QString &key)
{
    m_settings.remove(key);
}
