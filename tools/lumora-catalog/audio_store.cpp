/*
 * Makes MP3 files on demand by text-to-speech and keeps them in a private folder, one file per
 * key. fetch() answers at once from a file that already exists, adds the caller to the waiters of
 * a key already in progress, or queues a Job. startNext() runs queued jobs while fewer than
 * maxRunning are busy. run() writes the text into a temporary folder, runs the speak program and
 * then the encoder through runChild(), moves the result into place and calls finish(). finish()
 * hands the path or error to every waiter of that key and starts the next job. The Bible text is
 * read once, on first use, and serves both chapter speech and verseOfDay().
 */
#include "audio_store.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <memory>

#include "private_folder.h"
#include "json/json_reader.h"

namespace {
// Gives the member's string value, or nothing when the member is missing or is not a string.
std::optional<QString> str(simdjson::dom::element el, const char *key)
{
    std::string_view v;
    if (el[key].get_string().get(v) == simdjson::SUCCESS)
        return json::toQString(v);
    return std::nullopt;
}

// Reads a file from the :/assets/ resource folder, or gives an empty array when the file cannot be
// opened.
QByteArray asset(const char *name)
{
    QFile f(QStringLiteral(":/assets/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

AudioStore::AudioStore(QString dir, QObject *parent)
    : AudioStore(std::move(dir), Options {}, parent)
{ }

AudioStore::AudioStore(QString dir, Options options, QObject *parent)
    : QObject(parent)
    , m_dir(std::move(dir))
    , m_options(std::move(options))
{
    // The folder is made before the budget pass below lists it.
    makePrivateFolder(m_dir);
    // An empty newest forces a full recount from the folder, so m_storedBytes starts from the
    // files left by earlier runs.
    keepWithinBudget(QString());
}

QString AudioStore::pathFor(const QString &key) const
{
    // The name is the 40-character SHA-1 hex of the UTF-8 key plus ".mp3", so any key maps to one
    // flat, fixed-length name, and fetch() uses its existence as the cache test.
    return m_dir + QLatin1Char('/')
        + QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex())
        + QStringLiteral(".mp3");
}

bool AudioStore::fetch(const QString &key, const CatalogIndex::Audio &audio, Done done)
{
    const QString path = pathFor(key);
    // In this case done runs synchronously, before fetch returns.
    if (QFile::exists(path)) {
        done(path, QString());
        return true;
    }
    const auto waiting = m_waiting.find(key);
    if (waiting != m_waiting.end()) {
        waiting->append(std::move(done)); // already queued or running
        return true;
    }
    // A request is refused only when every slot is busy and the line is full. With the defaults, 2
    // running and 32 queued, the next new key is refused.
    if (m_running >= m_options.maxRunning && m_queue.size() >= m_options.maxQueued)
        return false;
    // The waiter must be registered before startNext(): run() can call finish() synchronously when
    // it cannot prepare, and finish() takes the waiters of the key.
    m_waiting[key].append(std::move(done));
    m_queue.append(Job { key, audio });
    startNext();
    return true;
}

void AudioStore::startNext()
{
    // run() may end in finish(), which calls this again; the loop condition is checked afresh each
    // time.
    while (m_running < m_options.maxRunning && !m_queue.isEmpty())
        run(m_queue.takeFirst());
}

void AudioStore::loadBible()
{
    // The flag is set before parsing, so a failed read is not retried; after a failure the tables
    // may be empty or partly filled.
    if (m_bibleLoaded)
        return;
    m_bibleLoaded = true;
    try {
        const auto books = json::Document::parse(asset("bible_book.json"));
        json::forEachObject(books->root(), [&](simdjson::dom::element el) {
            int64_t id = 0;
            // Entries without an integer _id are skipped.
            if (el["_id"].get_int64().get(id) != simdjson::SUCCESS)
                return;
            m_bookNames.insert(int(id), str(el, "name").value_or(QString()));
            m_bookNamesEn.insert(int(id), str(el, "nameEn").value_or(QString()));
        });
        const auto verses = json::Document::parse(asset("bible_verse.json"));
        json::forEachObject(verses->root(), [&](simdjson::dom::element el) {
            // Book and chapter come as strings; a missing or non-numeric value becomes 0.
            const qint64 book = str(el, "book").value_or(QString()).toLongLong();
            const qint64 chapter = str(el, "chapter").value_or(QString()).toLongLong();
            // The key packs book and chapter, for example book 1, chapter 3 gives 65536 + 3 =
            // 65539. Chapters must stay below 65536 to avoid clashes.
            QList<QPair<QString, QString>> &inChapter = m_verses[(book << 16) | chapter];
            inChapter.append({ str(el, "con").value_or(QString()), str(el, "conEsv").value_or(QString()) });
            // The verse's place in its chapter's list stands in for its number
            // when the number is missing.
            const int number = str(el, "verse").value_or(QString::number(inChapter.size())).toInt();
            // The index is the position just appended. Because the fallback number is read after
            // the append, it counts from 1.
            m_verseOrder.append(VerseAt { int(book), int(chapter), int(inChapter.size() - 1), number });
        });
    } catch (const std::exception &e) {
        qWarning().noquote() << "lumora-catalog: the Bible text could not be read:" << e.what();
    }
}

std::optional<AudioStore::Verse> AudioStore::verseOfDay(int dayOfYear)
{
    loadBible();
    const qsizetype count = m_verseOrder.size();
    if (count == 0)
        return std::nullopt;
    // The day is clamped to 1..366 and scaled over the verse list. For example, with 732 verses,
    // day 2 gives 1 * 732 / 366 = 2.
    const qsizetype start = qsizetype(std::clamp(dayOfYear - 1, 0, 365)) * count / 366;
    // The first verse from there that has both texts.
    for (qsizetype step = 0; step < count; ++step) {
        // The modulo wraps round to the start, so each verse is tried at most once.
        const VerseAt &at = m_verseOrder[(start + step) % count];
        // A missing chapter or index gives an empty pair, which is treated as having no text.
        const auto texts = m_verses.value((qint64(at.book) << 16) | at.chapter).value(at.index);
        if (texts.first.isEmpty() || texts.second.isEmpty())
            continue;
        return Verse { m_bookNames.value(at.book), m_bookNamesEn.value(at.book), at.chapter, at.number, texts.first,
            texts.second };
    }
    return std::nullopt;
}

QString AudioStore::speechText(const CatalogIndex::Audio &audio)
{
    // Episodes that are not Bible chapters, or that lack the book or the chapter, read their
    // title.
    if (!audio.bibleBook || !audio.bibleChapter)
        return audio.title;
    loadBible();
    const int book = *audio.bibleBook;
    const int chapter = *audio.bibleChapter;
    const auto verses = m_verses.value((qint64(book) << 16) | chapter);
    QStringList parts;
    // English episodes use the English heading and conEsv texts; all others use the Chinese
    // heading and con texts.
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

void AudioStore::runChild(const QString &program, const QStringList &arguments, ChildEnd end)
{
    // The child is parented to the store, so it is destroyed with the store if it is still
    // running.
    auto *child = new QProcess(this);
    child->setProgram(program);
    child->setArguments(arguments);
    // Standard output is discarded; standard error is kept for the failure message.
    child->setStandardOutputFile(QProcess::nullDevice());
    // The timer is parented to the child, so it goes with the child and cannot fire afterwards.
    auto *deadline = new QTimer(child);
    deadline->setSingleShot(true);
    // Exactly one end per child, whichever of exit, failure to start or the
    // deadline comes first.
    auto ended = std::make_shared<bool>(false);
    // All three handlers hold copies of this lambda and share the same flag through the
    // shared_ptr.
    auto once = [ended, end = std::move(end)](const QString &error) {
        if (!*ended) {
            *ended = true;
            end(error);
        }
    };
    connect(child, &QProcess::errorOccurred, child, [child, program, once](QProcess::ProcessError e) {
        // Only a failure to start comes without a later finished(), so only that case deletes the
        // child here.
        if (e != QProcess::FailedToStart)
            return; // a crash also ends in finished()
        child->deleteLater();
        once(QStringLiteral("%1 did not start (not installed?)").arg(program));
    });
    connect(child, &QProcess::finished, child, [child, program, once](int code, QProcess::ExitStatus status) {
        child->deleteLater();
        // Success means a normal exit with code 0. Anything else reports at most 2000 bytes of
        // standard error.
        if (status == QProcess::NormalExit && code == 0)
            once(QString());
        else
            once(QStringLiteral("%1 failed: %2")
                     .arg(program, QString::fromLocal8Bit(child->readAllStandardError().left(2000)).trimmed()));
    });
    // The limit is shown in seconds, for example 120000 ms becomes "120".
    const QString seconds = QString::number(double(m_options.childTimeout.count()) / 1000.0);
    connect(deadline, &QTimer::timeout, child, [child, program, seconds, once] {
        // The slot is free at once; the child is reaped (and deleted) when
        // its finished() arrives.
        once(QStringLiteral("%1 did not finish within %2 s and was stopped").arg(program, seconds));
        // The end has already been reported, so when finished() follows the kill, once() does
        // nothing.
        child->kill();
    });
    child->start();
    deadline->start(m_options.childTimeout);
}

void AudioStore::run(const Job &job)
{
    // The count is raised before any failure path, so the decrement in finish() always balances
    // it.
    ++m_running;
    // Both callbacks share the temporary folder, so it lives until the last of them has run. It
    // sits under m_dir, so the final rename stays on one file system.
    auto work = std::make_shared<QTemporaryDir>(m_dir + QStringLiteral("/.work-XXXXXX"));
    const QString text = speechText(job.audio);
    // Any character at U+2E80 or above, where the CJK blocks begin, selects the Mandarin voice.
    const bool chinese = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x2E80; });
    const QString textPath = work->filePath(QStringLiteral("text.txt"));
    const QString wavPath = work->filePath(QStringLiteral("speech.wav"));
    const QString mp3Path = work->filePath(QStringLiteral("speech.mp3"));
    QFile textFile(textPath);
    // Failing here ends the job synchronously, through finish().
    if (!work->isValid() || !textFile.open(QIODevice::WriteOnly) || textFile.write(text.toUtf8()) < 0) {
        finish(job.key, QString(), QStringLiteral("cannot prepare synthesis in %1").arg(m_dir));
        return;
    }
    textFile.close();

    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    const QString key = job.key;
    const QString finalPath = pathFor(key);
    // The callbacks outlive this call; the QPointer turns them into no-ops once the store is gone.
    QPointer<AudioStore> self(this);
    // These are espeak-ng options: voice, speed of 165 words per minute, WAV output file and input
    // text file.
    const QStringList speakArguments { QStringLiteral("-v"), chinese ? QStringLiteral("cmn") : QStringLiteral("en-us"),
        QStringLiteral("-s"), QStringLiteral("165"), QStringLiteral("-w"), wavPath, QStringLiteral("-f"), textPath };
    runChild(m_options.speakProgram, speakArguments,
        [self, work, wavPath, mp3Path, finalPath, key, timer](const QString &error) {
            if (!self)
                return;
            if (!error.isEmpty()) {
                self->finish(key, QString(), error);
                return;
            }
            // These are lame options: quiet, mono, 48 kbit/s, then the input and output files.
            const QStringList encodeArguments { QStringLiteral("--quiet"), QStringLiteral("-m"), QStringLiteral("m"),
                QStringLiteral("-b"), QStringLiteral("48"), wavPath, mp3Path };
            self->runChild(self->m_options.encodeProgram, encodeArguments,
                [self, work, mp3Path, finalPath, key, timer](const QString &error) {
                    if (!self)
                        return;
                    if (!error.isEmpty()) {
                        self->finish(key, QString(), error);
                        return;
                    }
                    // Same folder, so the finished file appears whole or not at all.
                    QFile::remove(finalPath);
                    // rename does not overwrite an existing file, which is why the old file is
                    // removed first.
                    if (!QFile::rename(mp3Path, finalPath)) {
                        self->finish(key, QString(), QStringLiteral("cannot store %1").arg(finalPath));
                        return;
                    }
                    qInfo().noquote() << QStringLiteral("synthesised %1 in %2 ms").arg(key).arg(timer->elapsed());
                    // The running total grows by the new file's size; the folder is recounted only
                    // when the total passes the budget.
                    self->m_storedBytes += QFileInfo(finalPath).size();
                    self->keepWithinBudget(finalPath);
                    self->finish(key, finalPath, QString());
                });
        });
}

void AudioStore::finish(const QString &key, const QString &path, const QString &error)
{
    --m_running;
    // The waiters are taken out before being called, so a callback that fetches the same key again
    // starts a new request.
    const QList<Done> waiting = m_waiting.take(key);
    if (!error.isEmpty())
        qWarning().noquote() << "lumora-catalog:" << key << error;
    // Every waiter receives the same path and error.
    for (const Done &done : waiting)
        done(path, error);
    startNext();
}

void AudioStore::keepWithinBudget(const QString &newest)
{
    // This is the fast path after a new file: while the total is within budget, no listing is
    // made.
    if (!newest.isEmpty() && m_storedBytes <= m_options.budgetBytes)
        return;
    // Count again from the folder: oldest first, the file just made stays.
    const QFileInfoList files = QDir(m_dir).entryInfoList(
        { QStringLiteral("*.mp3") }, QDir::Files | QDir::NoDotAndDotDot, QDir::Time | QDir::Reversed);
    const QString keep = newest.isEmpty() ? QString() : QFileInfo(newest).absoluteFilePath();
    qint64 total = 0;
    for (const QFileInfo &f : files)
        total += f.size();
    for (const QFileInfo &f : files) {
        if (total <= m_options.budgetBytes)
            break;
        // The file just made is never removed, even when it alone is larger than the budget.
        if (f.absoluteFilePath() == keep)
            continue;
        // A file that cannot be removed stays in the total.
        if (QFile::remove(f.absoluteFilePath()))
            total -= f.size();
    }
    // The recount replaces the running total.
    m_storedBytes = total;
}
