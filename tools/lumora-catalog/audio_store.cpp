#include "audio_store.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

#include "utils/json_reader.h"

namespace {
constexpr int kMaxJobs = 2;

std::optional<QString> str(simdjson::dom::element el, const char *key)
{
    std::string_view v;
    if (el[key].get_string().get(v) == simdjson::SUCCESS)
        return json::toQString(v);
    return std::nullopt;
}

QByteArray asset(const char *name)
{
    QFile f(QStringLiteral(":/assets/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

AudioStore::AudioStore(QString dir, QObject *parent)
    : QObject(parent)
    , m_dir(std::move(dir))
{
    QDir().mkpath(m_dir);
}

QString AudioStore::pathFor(const QString &key) const
{
    return m_dir + QLatin1Char('/')
        + QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex())
        + QStringLiteral(".mp3");
}

void AudioStore::fetch(const QString &key, const CatalogIndex::Audio &audio, Done done)
{
    const QString path = pathFor(key);
    if (QFile::exists(path)) {
        done(path, QString());
        return;
    }
    auto &waiting = m_waiting[key];
    waiting.append(std::move(done));
    if (waiting.size() > 1)
        return; // already queued or running
    m_queue.append(Job { key, audio });
    startNext();
}

void AudioStore::startNext()
{
    while (m_running < kMaxJobs && !m_queue.isEmpty())
        run(m_queue.takeFirst());
}

void AudioStore::loadBible()
{
    if (m_bibleLoaded)
        return;
    m_bibleLoaded = true;
    try {
        const auto books = json::Document::parse(asset("bible_book.json"));
        json::forEachObject(books->root(), [&](simdjson::dom::element el) {
            int64_t id = 0;
            if (el["_id"].get_int64().get(id) != simdjson::SUCCESS)
                return;
            m_bookNames.insert(int(id), str(el, "name").value_or(QString()));
            m_bookNamesEn.insert(int(id), str(el, "nameEn").value_or(QString()));
        });
        const auto verses = json::Document::parse(asset("bible_verse.json"));
        json::forEachObject(verses->root(), [&](simdjson::dom::element el) {
            const qint64 book = str(el, "book").value_or(QString()).toLongLong();
            const qint64 chapter = str(el, "chapter").value_or(QString()).toLongLong();
            m_verses[(book << 16) | chapter].append(
                { str(el, "con").value_or(QString()), str(el, "conEsv").value_or(QString()) });
        });
    } catch (const std::exception &e) {
        qWarning().noquote() << "lumora-catalog: the Bible text could not be read:" << e.what();
    }
}

QString AudioStore::speechText(const CatalogIndex::Audio &audio)
{
    if (!audio.bibleBook || !audio.bibleChapter)
        return audio.title;
    loadBible();
    const int book = *audio.bibleBook;
    const int chapter = *audio.bibleChapter;
    const auto verses = m_verses.value((qint64(book) << 16) | chapter);
    QStringList parts;
    if (audio.english) {
        parts << QStringLiteral("%1, chapter %2.").arg(m_bookNamesEn.value(book), QString::number(chapter));
        for (const auto &v : verses) {
            if (!v.second.isEmpty())
                parts << v.second;
        }
    } else {
        parts << QStringLiteral("%1 第%2章。").arg(m_bookNames.value(book), QString::number(chapter));
        for (const auto &v : verses) {
            if (!v.first.isEmpty())
                parts << v.first;
        }
    }
    // A chapter without text still gets its heading read.
    return parts.join(QLatin1Char('\n'));
}

void AudioStore::run(const Job &job)
{
    ++m_running;
    auto work = std::make_shared<QTemporaryDir>(m_dir + QStringLiteral("/.work-XXXXXX"));
    const QString text = speechText(job.audio);
    const bool chinese = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x2E80; });
    const QString textPath = work->filePath(QStringLiteral("text.txt"));
    const QString wavPath = work->filePath(QStringLiteral("speech.wav"));
    const QString mp3Path = work->filePath(QStringLiteral("speech.mp3"));
    QFile textFile(textPath);
    if (!work->isValid() || !textFile.open(QIODevice::WriteOnly) || textFile.write(text.toUtf8()) < 0) {
        finish(job.key, QString(), QStringLiteral("cannot prepare synthesis in %1").arg(m_dir));
        return;
    }
    textFile.close();

    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    auto *speak = new QProcess(this);
    speak->setProgram(QStringLiteral("espeak-ng"));
    speak->setArguments({ QStringLiteral("-v"), chinese ? QStringLiteral("cmn") : QStringLiteral("en-us"),
        QStringLiteral("-s"), QStringLiteral("165"), QStringLiteral("-w"), wavPath, QStringLiteral("-f"), textPath });
    const QString key = job.key;
    const QString finalPath = pathFor(key);
    QPointer<AudioStore> self(this);

    auto fail = [self, key](QProcess *p, const QString &what) {
        p->deleteLater();
        if (self)
            self->finish(key, QString(),
                QStringLiteral("%1 failed: %2").arg(what, QString::fromLocal8Bit(p->readAllStandardError()).trimmed()));
    };
    connect(speak, &QProcess::errorOccurred, this, [speak, fail](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            fail(speak, QStringLiteral("espeak-ng (not installed?)"));
    });
    connect(speak, &QProcess::finished, this,
        [this, self, speak, work, wavPath, mp3Path, finalPath, key, timer, fail](int code, QProcess::ExitStatus st) {
            if (st != QProcess::NormalExit || code != 0) {
                fail(speak, QStringLiteral("espeak-ng"));
                return;
            }
            speak->deleteLater();
            auto *lame = new QProcess(this);
            lame->setProgram(QStringLiteral("lame"));
            lame->setArguments({ QStringLiteral("--quiet"), QStringLiteral("-m"), QStringLiteral("m"),
                QStringLiteral("-b"), QStringLiteral("48"), wavPath, mp3Path });
            connect(lame, &QProcess::errorOccurred, this, [lame, fail](QProcess::ProcessError e) {
                if (e == QProcess::FailedToStart)
                    fail(lame, QStringLiteral("lame (not installed?)"));
            });
            connect(lame, &QProcess::finished, this,
                [self, lame, work, mp3Path, finalPath, key, timer, fail](int code, QProcess::ExitStatus st) {
                    if (st != QProcess::NormalExit || code != 0) {
                        fail(lame, QStringLiteral("lame"));
                        return;
                    }
                    lame->deleteLater();
                    if (!self)
                        return;
                    // Same folder, so the finished file appears whole or not at all.
                    QFile::remove(finalPath);
                    if (!QFile::rename(mp3Path, finalPath)) {
                        self->finish(key, QString(), QStringLiteral("cannot store %1").arg(finalPath));
                        return;
                    }
                    qInfo().noquote() << QStringLiteral("synthesised %1 in %2 ms").arg(key).arg(timer->elapsed());
                    self->finish(key, finalPath, QString());
                });
            lame->start();
        });
    speak->start();
}

void AudioStore::finish(const QString &key, const QString &path, const QString &error)
{
    --m_running;
    const QList<Done> waiting = m_waiting.take(key);
    if (!error.isEmpty())
        qWarning().noquote() << "lumora-catalog:" << key << error;
    for (const Done &done : waiting)
        done(path, error);
    startNext();
}
