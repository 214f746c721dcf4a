#pragma once

#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "config/global_cdn_config.h"

// What the catalogue host knows of its catalogue: the programmes and albums
// it searches, the audio and web pages that exist, and the names behind the
// image addresses. Built once at start from the shipped assets and the remote
// tree, so every address the app can build from the catalogue answers, and
// nothing else does.
class CatalogIndex
{
public:
    struct Audio
    {
        QString title; // what is read aloud when there is no Bible text
        std::optional<int> bibleBook;
        std::optional<int> bibleChapter;
        bool english = false;
    };
    struct Page
    {
        QString title;
        QString programme;
        QString album;
        QString time;
        QString text; // plain text
    };

    // settings: the host settings the catalogue is served under (the same the
    // configuration file hands out).
    CatalogIndex(const QString &root, const CdnSettings &settings);

    const QString &root() const { return m_root; }
    const CdnSettings &settings() const { return m_settings; }
    // Problems met while reading the catalogue (a file that does not parse).
    const QStringList &problems() const { return m_problems; }

    // Keys are host (no port, lower case) + decoded path.
    static QString keyOf(const QString &host, const QString &decodedPath) { return host + decodedPath; }
    // Voice episodes all live at one path and differ by their media id.
    static constexpr const char *kVoicePath = "/voice/getvoice";
    static QString voiceKeyOf(const QString &host, const QString &mediaId)
    {
        return host + QLatin1String(kVoicePath) + QStringLiteral("?mediaid=") + mediaId;
    }
    const Audio *audio(const QString &key) const;
    const Page *page(const QString &key) const;
    qsizetype audioCount() const { return m_audio.size(); }
    qsizetype pageCount() const { return m_pages.size(); }

    // The name an image stands for (its first character is drawn on it).
    QString imageName(const QString &path) const;
    // Whether the catalogue names this image path (covers, artwork, the
    // default cover): only those are drawn.
    bool hasImage(const QString &path) const { return m_imageNames.contains(path); }

    // Search over programmes and albums: names and short names containing
    // the filter, any case.
    QList<QJsonObject> searchArtists(const QString &filter, int limit) const;
    QList<QJsonObject> searchAlbums(const QString &filter, int limit) const;

    // The official-feed listing of one day: one episode per feed programme.
    // Registers the episodes' audio. Empty for a day outside the window.
    std::optional<QByteArray> dateListing(const QDate &day, const QDate &today);
    static constexpr int kDateWindowDays = 30;

private:
    void readProgrammes();
    void readAlbums(const QByteArray &text, const QString &source);
    void readSongs(const QByteArray &text, const QString &source);
    void addSongAudio(const QString &url, const Audio &audio);
    QByteArray readFile(const QString &path);

    QString m_root;
    CdnSettings m_settings;
    QStringList m_problems;
    QList<QJsonObject> m_artists; // not hidden
    QList<QJsonObject> m_feedProgrammes; // id above 2000, by id
    QList<QJsonObject> m_albums; // not hidden, unique by id
    QHash<qint64, bool> m_albumIds;
    QHash<QString, QString> m_imageNames;
    QHash<QString, Audio> m_audio;
    QHash<QString, Page> m_pages;
};
