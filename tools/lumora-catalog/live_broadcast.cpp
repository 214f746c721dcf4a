/*
 * Runs a live channel that loops an hourly spoken MP3 programme, Chinese then English, to HTTP
 * listeners at real-time pace. addListener admits a listener, gives it the recent frames and
 * starts the 100 ms tick. Each tick drops listeners that are gone, asks prepare for a new
 * programme when the Beijing hour changes, and sends every frame due by the elapsed clock. prepare
 * fetches both spoken parts from the AudioStore; prepared cuts them into frames and either starts
 * the loop or queues them to replace it at the loop's end.
 */
#include "live_broadcast.h"

#include <QDebug>
#include <QFile>
#include <QPointer>

#include <memory>
#include <utility>

namespace {

constexpr int kTickMs = 100;
// After the event loop stalled, at most this much is sent in one go; the
// rest is skipped, so listeners stay at the real-time point.
constexpr qint64 kMaxCatchUpNs = 2'000'000'000;
// Back-off after a programme failed to build; while it runs, tick does not call prepare again.
constexpr int kRetryMs = 10'000;

struct FrameHeader
{
    qsizetype length = 0;
    int samples = 0;
    int sampleRate = 0;
    int sideInfo = 0; // bytes of side information after the header
};

// A frame header at data[0..3], or nothing when the bytes are not one.
std::optional<FrameHeader> frameHeader(const uchar *h)
{
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0)
        return std::nullopt;
    const int version = (h[1] >> 3) & 3; // 0: 2.5, 2: 2, 3: 1
    const int layer = (h[1] >> 1) & 3; // 1: III, 2: II, 3: I
    const int bitrateIndex = h[2] >> 4;
    const int rateIndex = (h[2] >> 2) & 3;
    const int padding = (h[2] >> 1) & 1;
    const bool mono = (h[3] >> 6) == 3;
    // Reserved or unusable field values are refused: version 1, layer 0, rate index 3, and bitrate
    // index 0 (free format, no fixed length) or 15.
    if (version == 1 || layer == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return std::nullopt;
    static constexpr int kBitrates[5][15] = {
        { 0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448 }, // 1, I
        { 0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384 }, // 1, II
        { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 }, // 1, III
        { 0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256 }, // 2 and 2.5, I
        { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 }, // 2 and 2.5, II and III
    };
    static constexpr int kRates[3] = { 44100, 48000, 32000 };
    const bool mpeg1 = version == 3;
    const int table = mpeg1 ? 3 - layer : (layer == 3 ? 3 : 4);
    const int bitrate = kBitrates[table][bitrateIndex] * 1000;
    // MPEG-2 halves the rate and MPEG-2.5 quarters it: 44100 gives 22050 or 11025.
    const int rate = kRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    FrameHeader f;
    f.sampleRate = rate;
    if (layer == 3) {
        f.samples = 384;
        f.length = (12 * bitrate / rate + padding) * 4;
    } else {
        f.samples = (layer == 1 && !mpeg1) ? 576 : 1152;
        // MPEG-1 layer III at 128 kbit/s and 44100 Hz: 1152/8 × 128000 / 44100 = 417 bytes, or 418
        // with padding.
        f.length = f.samples / 8 * bitrate / rate + padding;
    }
    if (layer == 1)
        f.sideInfo = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    return f;
}

qsizetype id3v2Length(const QByteArray &data)
{
    if (data.size() < 10 || !data.startsWith("ID3"))
        return 0;
    const auto *b = reinterpret_cast<const uchar *>(data.constData());
    // The size is syncsafe, seven bits per byte: size bytes 00 00 02 01 give 257, so the tag is
    // 267 bytes with its header.
    const qsizetype body = (qsizetype(b[6] & 0x7F) << 21) | (qsizetype(b[7] & 0x7F) << 14)
        | (qsizetype(b[8] & 0x7F) << 7) | qsizetype(b[9] & 0x7F);
    const qsizetype footer = (b[5] & 0x10) ? 10 : 0;
    return 10 + body + footer;
}

} // namespace

LiveBroadcast::LiveBroadcast(AudioStore *store, Options options, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_options(options)
{
    m_tick.setTimerType(Qt::PreciseTimer);
    m_tick.setInterval(kTickMs);
    connect(&m_tick, &QTimer::timeout, this, &LiveBroadcast::tick);
    // A back-off only: the next tick with listeners tries again.
    m_retry.setSingleShot(true);
    m_retry.setInterval(kRetryMs);
}

LiveBroadcast::~LiveBroadcast()
{
    for (const HttpResponderPtr &listener : std::as_const(m_listeners))
        listener->endStream();
}

QDateTime LiveBroadcast::beijingNow() { return QDateTime::currentDateTimeUtc().toOffsetFromUtc(8 * 3600); }

LiveBroadcast::Script LiveBroadcast::script(const QDateTime &beijing, const std::optional<AudioStore::Verse> &verse)
{
    const int hour = beijing.time().hour();
    // Hour 0 reads 12 a.m. and hour 13 reads 1 p.m.; the Chinese line keeps the 24-hour number.
    const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
    Script s;
    s.chinese = QStringLiteral("现在是北京时间%1点。").arg(hour);
    s.english = QStringLiteral("It is %1 %2 in Beijing.").arg(hour12).arg(hour < 12 ? QLatin1String("a.m.") : QLatin1String("p.m."));
    if (verse) {
        s.chinese += QStringLiteral("今日经文，%1第%2章第%3节：%4")
                         .arg(verse->bookName)
                         .arg(verse->chapter)
                         .arg(verse->verse)
                         .arg(verse->text);
        s.english += QStringLiteral(" Today's verse is %1, chapter %2, verse %3. %4")
                         .arg(verse->bookNameEn)
                         .arg(verse->chapter)
                         .arg(verse->verse)
                         .arg(verse->textEn);
    }
    return s;
}

QList<LiveBroadcast::Frame> LiveBroadcast::mp3Frames(const QByteArray &file)
{
    QList<Frame> frames;
    const auto *data = reinterpret_cast<const uchar *>(file.constData());
    const qsizetype size = file.size();
    qsizetype at = id3v2Length(file);
    bool first = true;
    while (at + 4 <= size) {
        // A trailing ID3v1 tag is not audio.
        if (size - at == 128 && file.mid(at, 3) == "TAG")
            break;
        const std::optional<FrameHeader> header = frameHeader(data + at);
        // A header counts only when its whole frame is there and the next
        // one (if any) starts right after it: a stray 0xFFE in other bytes
        // does not.
        if (!header || at + header->length > size
            || (at + header->length + 4 <= size && !frameHeader(data + at + header->length))) {
            // No frame starts here, so move on one byte and look again; this resyncs after junk.
            ++at;
            continue;
        }
        const QByteArray bytes = file.mid(at, header->length);
        at += header->length;
        if (first) {
            first = false;
            // The encoder's summary frame tells a player the length of this
            // file, which a stream has not.
            const QByteArray start = bytes.mid(4, header->sideInfo + 8);
            // Xing and Info sit after the side information; VBRI sits a fixed 32 bytes after the
            // header.
            if (start.contains("Xing") || start.contains("Info") || bytes.mid(36, 4) == "VBRI")
                continue;
        }
        // Duration in ns: 1152 samples at 44100 Hz give 26,122,448 ns, about 26 ms.
        frames.append(Frame { bytes, qint64(header->samples) * 1'000'000'000 / header->sampleRate });
    }
    return frames;
}

void LiveBroadcast::addListener(const HttpResponderPtr &responder)
{
    if (int(m_listeners.size()) >= m_options.maxListeners) {
        responder->send(503, "text/plain; charset=utf-8", "the live channel is full; try again shortly\n",
            { { "Retry-After", "30" } });
        return;
    }
    if (!responder->startStream(200, "audio/mpeg",
            { { "Cache-Control", "no-cache, no-store" }, { "Accept-Ranges", "none" } }))
        return; // a HEAD request, or the client is gone
    // The last burstNs of frames goes out at once, so a new player fills its buffer without
    // waiting in real time.
    QByteArray burst;
    for (const Frame &f : std::as_const(m_recent))
        burst += f.bytes;
    if (!burst.isEmpty() && !responder->write(burst))
        return;
    m_listeners.append(responder);
    if (!m_tick.isActive()) {
        // The programme goes on from where it was when the last listener left.
        startClock();
        m_tick.start();
    }
    tick();
}

void LiveBroadcast::startClock()
{
    // Elapsed time and sent time restart together at zero, so the next tick sends the first frame
    // at once and pacing continues from there.
    m_clock.start();
    m_sentNs = 0;
}

void LiveBroadcast::tick()
{
    m_listeners.removeIf([](const HttpResponderPtr &r) { return !r->streaming(); });
    if (m_listeners.isEmpty()) {
        m_tick.stop();
        return;
    }
    // A programme is made only when the hour is new, no preparation is running and no back-off is
    // active, so this happens once per hour stamp.
    if (!m_preparing && !m_retry.isActive() && beijingNow().toString(QStringLiteral("yyyyMMddHH")) != m_stamp)
        prepare();
    if (m_loop.isEmpty())
        return; // the first programme is still being made

    const qint64 now = m_clock.nsecsElapsed();
    // After a 5 s stall, sent time jumps to 2 s behind now, so about 77 frames of 26 ms go out and
    // the rest are skipped.
    if (now - m_sentNs > kMaxCatchUpNs)
        m_sentNs = now - kMaxCatchUpNs;
    QByteArray out;
    // Frames go out until the sent time passes the clock, so the stream runs at most one frame
    // ahead of real time.
    while (m_sentNs <= now) {
        const Frame &frame = m_loop[m_cursor];
        out += frame.bytes;
        m_sentNs += frame.ns;
        m_recent.append(frame);
        m_recentNs += frame.ns;
        while (m_recentNs > m_options.burstNs && !m_recent.isEmpty())
            m_recentNs -= m_recent.takeFirst().ns;
        // The next programme takes over only at the loop's end, so a playing loop is never cut in
        // the middle.
        if (++m_cursor >= m_loop.size()) {
            m_cursor = 0;
            if (!m_next.isEmpty())
                m_loop = std::exchange(m_next, {});
        }
    }
    if (!out.isEmpty())
        broadcast(out);
}

void LiveBroadcast::broadcast(const QByteArray &bytes)
{
    m_listeners.removeIf([this, &bytes](const HttpResponderPtr &r) {
        // A listener whose queue would exceed maxBacklogBytes with this chunk is ended and
        // removed; a failed write removes it too.
        if (r->unsentBytes() + bytes.size() > m_options.maxBacklogBytes) {
            qInfo().noquote() << "live: a listener that stopped taking the stream was dropped";
            r->endStream(true);
            return true;
        }
        return !r->write(bytes);
    });
}

void LiveBroadcast::prepare()
{
    const QDateTime now = beijingNow();
    const QString stamp = now.toString(QStringLiteral("yyyyMMddHH"));
    const Script text = script(now, m_store->verseOfDay(now.date().dayOfYear()));
    // This is set before the fetches, because a fetch that completes at once calls prepared, which
    // clears it again.
    m_preparing = true;
    struct Parts
    {
        QList<QByteArray> bytes { QByteArray(), QByteArray() };
        int left = 2;
    };
    // Shared by both callbacks: each fills its slot, and the one that brings left to zero passes
    // both parts on.
    auto parts = std::make_shared<Parts>();
    QPointer<LiveBroadcast> self(this);
    const auto partDone = [self, parts, stamp](int i, const QByteArray &bytes) {
        parts->bytes[i] = bytes;
        if (--parts->left == 0 && self)
            self->prepared(stamp, parts->bytes);
    };
    for (int i = 0; i < 2; ++i) {
        CatalogIndex::Audio audio;
        audio.title = i == 0 ? text.chinese : text.english;
        audio.english = i == 1;
        const QString key = QStringLiteral("live/%1/%2").arg(stamp, i == 0 ? QLatin1String("zh") : QLatin1String("en"));
        const bool taken = m_store->fetch(key, audio, [partDone, i](const QString &path, const QString &error) {
            QFile file(path);
            partDone(i, error.isEmpty() && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        });
        // A fetch that was not taken counts as an empty part, which prepared treats as a failure.
        if (!taken)
            partDone(i, QByteArray());
    }
}

void LiveBroadcast::prepared(const QString &stamp, const QList<QByteArray> &parts)
{
    m_preparing = false;
    QList<Frame> frames;
    for (const QByteArray &part : parts) {
        const QList<Frame> some = mp3Frames(part);
        // If either part yields no frames, the whole programme fails; m_stamp stays old, so
        // prepare runs again once the back-off ends.
        if (some.isEmpty()) {
            qWarning().noquote() << "live: the programme for" << stamp << "could not be made; trying again";
            m_retry.start();
            return;
        }
        frames += some;
    }
    m_stamp = stamp;
    // The first programme starts at once on a fresh clock. Later ones wait in m_next, and a newer
    // one replaces any that is still waiting.
    if (m_loop.isEmpty()) {
        m_loop = frames;
        m_cursor = 0;
        startClock();
    } else {
        m_next = frames;
    }
}
