#include "https_server.h"

#include <QHash>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <limits>
#include <string>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace std::chrono_literals;

namespace {

// After a refused request the rest of what the client sends is read and
// dropped for a while before the close: closing on unread input resets the
// line, and the client may lose the answer that says why.
constexpr std::chrono::milliseconds kLingerTime = 2s;
constexpr qint64 kLingerBytes = 1024 * 1024;
// Decrypted input Qt may hold for a connection; beyond it the socket stops
// reading, so a client cannot pile up requests while one is being handled.
constexpr qint64 kSocketBuffer = 64 * 1024;
constexpr qsizetype kChunkLineMax = 1024;
// Kernel send buffer of a streamed answer. Small, so that what a stalled
// client has not taken piles up where unsentBytes() sees it, not out of
// sight in the kernel.
constexpr int kStreamSendBuffer = 16 * 1024;

QByteArray reasonPhrase(int status)
{
    static const QHash<int, QByteArray> phrases {
        { 100, "Continue" },
        { 200, "OK" },
        { 201, "Created" },
        { 202, "Accepted" },
        { 204, "No Content" },
        { 206, "Partial Content" },
        { 301, "Moved Permanently" },
        { 302, "Found" },
        { 303, "See Other" },
        { 304, "Not Modified" },
        { 307, "Temporary Redirect" },
        { 308, "Permanent Redirect" },
        { 400, "Bad Request" },
        { 401, "Unauthorized" },
        { 403, "Forbidden" },
        { 404, "Not Found" },
        { 405, "Method Not Allowed" },
        { 406, "Not Acceptable" },
        { 408, "Request Timeout" },
        { 409, "Conflict" },
        { 410, "Gone" },
        { 411, "Length Required" },
        { 412, "Precondition Failed" },
        { 413, "Content Too Large" },
        { 414, "URI Too Long" },
        { 415, "Unsupported Media Type" },
        { 416, "Range Not Satisfiable" },
        { 417, "Expectation Failed" },
        { 421, "Misdirected Request" },
        { 422, "Unprocessable Content" },
        { 429, "Too Many Requests" },
        { 431, "Request Header Fields Too Large" },
        { 500, "Internal Server Error" },
        { 501, "Not Implemented" },
        { 502, "Bad Gateway" },
        { 503, "Service Unavailable" },
        { 504, "Gateway Timeout" },
        { 505, "HTTP Version Not Supported" },
    };
    return phrases.value(status, "Status");
}

QString hostWithoutPort(const QByteArray &value)
{
    QString host = QString::fromUtf8(value).trimmed().toLower();
    // Keep an IPv6 literal whole; drop a port after it or after a name.
    if (host.startsWith(QLatin1Char('[')))
        return host.section(QLatin1Char(']'), 0, 0) + QLatin1Char(']');
    if (host.contains(QLatin1Char(':')))
        return host.section(QLatin1Char(':'), 0, 0);
    return host;
}

bool isToken(QByteArrayView s)
{
    static constexpr char kExtra[] = "!#$%&'*+-.^_`|~";
    if (s.isEmpty())
        return false;
    for (const char c : s) {
        const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alnum && !std::char_traits<char>::find(kExtra, sizeof kExtra - 1, c))
            return false;
    }
    return true;
}

// A decimal count. -1 when it is not one; a count too large to hold comes
// back as the largest value, which every limit refuses.
qint64 decimal(QByteArrayView s)
{
    if (s.isEmpty())
        return -1;
    qint64 n = 0;
    for (const char c : s) {
        if (c < '0' || c > '9')
            return -1;
        if (n > (std::numeric_limits<qint64>::max() - 9) / 10)
            n = std::numeric_limits<qint64>::max();
        else
            n = n * 10 + (c - '0');
    }
    return n;
}

qint64 hexadecimal(QByteArrayView s)
{
    if (s.isEmpty())
        return -1;
    qint64 n = 0;
    for (const char c : s) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return -1;
        if (n > (std::numeric_limits<qint64>::max() - 15) / 16)
            n = std::numeric_limits<qint64>::max();
        else
            n = n * 16 + digit;
    }
    return n;
}

// Request target bytes as text. Bytes outside ASCII are percent-encoded, as
// a client that follows the rules would have sent them.
QString targetText(QByteArrayView bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80)
            out += QLatin1Char(c);
        else
            out += QStringLiteral("%%1").arg(u, 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

// Index just past the blank line that ends a header block, or -1. The
// search starts where the last one left off: a header sent a byte at a time
// is not scanned again from its start for every byte.
qsizetype headerEnd(const QByteArray &in, qsizetype from)
{
    const qsizetype crlf = in.indexOf("\n\r\n", from);
    const qsizetype lf = in.indexOf("\n\n", from);
    if (crlf < 0)
        return lf < 0 ? -1 : lf + 2;
    if (lf < 0 || crlf < lf)
        return crlf + 3;
    return lf + 2;
}

QList<QByteArray> listValues(const HttpHeaders &headers, const QByteArray &name)
{
    QList<QByteArray> out;
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray &part : h.second.split(','))
            out.append(part.trimmed().toLower());
    }
    return out;
}

} // namespace

class HttpsListener : public QTcpServer
{
public:
    explicit HttpsListener(std::function<void(qintptr)> onIncoming)
        : m_onIncoming(std::move(onIncoming))
    {
        setListenBacklogSize(128);
        // A failed accept (out of descriptors, say) pauses listening; take it
        // up again shortly, or the host would stop accepting for good.
        connect(this, &QTcpServer::acceptError, this,
            [this]() { QTimer::singleShot(100, this, [this]() { resumeAccepting(); }); });
    }

protected:
    // The socket is ours at once: nothing waits in a pending queue.
    void incomingConnection(qintptr descriptor) override { m_onIncoming(descriptor); }

private:
    std::function<void(qintptr)> m_onIncoming;
};

// One client connection: the TLS handshake, then requests one at a time.
// Input is read only as far as the request in hand needs it, so each phase
// holds at most its limit; while a handler works on a request the socket is
// not read at all.
class HttpConnection : public QObject
{
public:
    HttpConnection(HttpsServer *server, QSslSocket *socket, const HttpsServer::Limits &limits);
    // The socket goes with it and must call back into nothing on the way.
    ~HttpConnection() override { m_socket->disconnect(this); }

    bool isOpen() const
    {
        return m_phase != Phase::Done && m_socket->state() == QAbstractSocket::ConnectedState;
    }
    // The answer to the request being handled. A cut answer is left
    // unfinished and the line closed.
    void answer(int status, const HttpHeaders &headers, const QByteArray &body, bool cut);
    // A close-delimited answer to the request being handled. False when
    // nothing may be written after the head (HEAD, a connection gone).
    bool startStream(int status, const HttpHeaders &headers, bool headOnly);
    bool streamWrite(const QByteArray &bytes);
    bool isStreaming() const { return m_phase == Phase::Streaming && isOpen(); }
    qint64 unsentBytes() const { return m_socket->bytesToWrite() + m_socket->encryptedBytesToWrite(); }
    void endStream();
    // Drops the connection at once.
    void finish();
    // Waiting on its client (handshake, request, or taking an answer), not
    // on a handler; such a connection may make room for a new one.
    bool waitsOnClient() const
    {
        return m_phase != Phase::Handling && m_phase != Phase::Streaming && m_phase != Phase::Done;
    }
    // Orders connections by when they started waiting: smaller is longer.
    quint64 waitingSince() const { return m_waitingSince; }

private:
    enum class Phase { Handshake, Head, Body, Chunks, Handling, Streaming, Lingering, Closing, Done };
    enum class Chunk { Size, Data, DataEnd, Trailer };
    enum class Step { More, Again, Stop };

    void onReadable();
    void onTimeout();
    Step step();
    Step readHead();
    Step parseHead(const QByteArray &block);
    Step readBody();
    Step readChunks();
    void dispatch();
    Step refuse(int status, const QByteArray &text);
    void write(int status, HttpHeaders headers, const QByteArray &body);
    void discardInput();
    void closeAfterWrite();
    void resetRequest();

    HttpsServer *m_server;
    QSslSocket *m_socket;
    const HttpsServer::Limits m_limits;
    QTimer m_timer;
    Phase m_phase = Phase::Handshake;
    QByteArray m_in; // read and not yet taken by the request in hand
    HttpRequest m_request;
    QElapsedTimer m_since;
    bool m_requestStarted = false;
    bool m_close = false; // the connection ends with this request's answer
    qint64 m_bodyCap = 0;
    qint64 m_left = 0; // body or chunk bytes still to come
    Chunk m_chunk = Chunk::Size;
    qsizetype m_trailerBytes = 0;
    qsizetype m_scanned = 0; // of m_in, searched for a line end without finding one
    qint64 m_discarded = 0;
    quint64 m_waitingSince = 0;
};

HttpConnection::HttpConnection(HttpsServer *server, QSslSocket *socket, const HttpsServer::Limits &limits)
    : m_server(server)
    , m_socket(socket)
    , m_limits(limits)
{
    m_socket->setParent(this);
    m_waitingSince = ++server->m_waitTicks;
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &HttpConnection::onTimeout);
    connect(m_socket, &QSslSocket::encrypted, this, [this]() {
        if (m_phase != Phase::Handshake)
            return;
        m_phase = Phase::Head;
        resetRequest();
        m_timer.start(m_limits.idleTimeout);
        onReadable();
    });
    connect(m_socket, &QIODevice::readyRead, this, &HttpConnection::onReadable);
    // A client taking an answer, however slowly, is not idle.
    connect(m_socket, &QSslSocket::encryptedBytesWritten, this, [this]() {
        if (m_phase == Phase::Head || m_phase == Phase::Body || m_phase == Phase::Chunks
            || m_phase == Phase::Closing || m_phase == Phase::Streaming)
            m_timer.start(m_limits.idleTimeout);
    });
    connect(m_socket, &QAbstractSocket::disconnected, this, &HttpConnection::finish);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &HttpConnection::finish);

    m_socket->setReadBufferSize(kSocketBuffer);
    m_socket->setSslConfiguration(server->m_tls);
    m_timer.start(m_limits.handshakeTimeout);
    m_socket->startServerEncryption();
}

void HttpConnection::finish()
{
    if (m_phase == Phase::Done)
        return;
    m_phase = Phase::Done;
    m_timer.stop();
    m_server->release(this);
    m_socket->disconnect(this);
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->abort();
    deleteLater();
}

void HttpConnection::resetRequest()
{
    m_request = HttpRequest();
    m_requestStarted = false;
    m_close = false;
    m_bodyCap = 0;
    m_left = 0;
    m_chunk = Chunk::Size;
    m_trailerBytes = 0;
    m_scanned = 0;
    m_since.start();
    m_waitingSince = ++m_server->m_waitTicks;
}

void HttpConnection::onTimeout()
{
    switch (m_phase) {
    case Phase::Head:
    case Phase::Body:
    case Phase::Chunks:
        // A keep-alive connection with nothing started just ends; a request
        // that did not arrive in time is told so.
        if (m_requestStarted || m_phase != Phase::Head)
            refuse(408, "the request did not arrive in time");
        else
            closeAfterWrite();
        break;
    case Phase::Lingering:
        closeAfterWrite();
        break;
    case Phase::Handshake:
    case Phase::Closing:
    case Phase::Streaming: // a listener that took nothing for so long
        finish();
        break;
    case Phase::Handling:
    case Phase::Done:
        break;
    }
}

void HttpConnection::onReadable()
{
    if (m_phase == Phase::Lingering) {
        discardInput();
        return;
    }
    const qint64 bufferLimit = std::max<qint64>(m_limits.maxHeaderBytes, 16 * 1024);
    for (;;) {
        if (m_phase != Phase::Head && m_phase != Phase::Body && m_phase != Phase::Chunks)
            return;
        const Step s = step();
        if (s == Step::Stop)
            return;
        if (s == Step::Again)
            continue;
        const qint64 room = bufferLimit - m_in.size();
        const qint64 available = m_socket->bytesAvailable();
        if (room <= 0 || available <= 0)
            return;
        m_in += m_socket->read(std::min(room, available));
    }
}

HttpConnection::Step HttpConnection::step()
{
    switch (m_phase) {
    case Phase::Head:
        return readHead();
    case Phase::Body:
        return readBody();
    case Phase::Chunks:
        return readChunks();
    default:
        return Step::Stop;
    }
}

HttpConnection::Step HttpConnection::readHead()
{
    if (!m_requestStarted) {
        // Blank lines ahead of a request line are allowed.
        qsizetype skip = 0;
        while (skip < m_in.size() && (m_in[skip] == '\r' || m_in[skip] == '\n'))
            ++skip;
        m_in.remove(0, skip);
        if (m_in.isEmpty())
            return Step::More;
        m_requestStarted = true;
        m_since.start();
    }
    const qsizetype end = headerEnd(m_in, std::max<qsizetype>(0, m_scanned - 2));
    m_scanned = end < 0 ? m_in.size() : 0;
    if ((end < 0 && m_in.size() >= m_limits.maxHeaderBytes) || end > m_limits.maxHeaderBytes) {
        if (m_in.indexOf('\n') < 0 || m_in.indexOf('\n') >= m_limits.maxHeaderBytes)
            return refuse(414, "request line too long");
        return refuse(431, "header fields too large");
    }
    if (end < 0)
        return Step::More;
    const QByteArray block = m_in.left(end);
    m_in.remove(0, end);
    return parseHead(block);
}

HttpConnection::Step HttpConnection::parseHead(const QByteArray &block)
{
    QList<QByteArray> lines = block.split('\n');
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();

    const QList<QByteArray> parts = lines.value(0).split(' ');
    if (parts.size() != 3 || !isToken(parts[0]) || parts[1].isEmpty())
        return refuse(400, "malformed request line");
    const QByteArray &method = parts[0];
    const QByteArray &target = parts[1];
    const QByteArray &version = parts[2];
    m_request.method = method;
    if (version.size() != 8 || !version.startsWith("HTTP/") || version[6] != '.'
        || !QChar::isDigit(uchar(version[5])) || !QChar::isDigit(uchar(version[7])))
        return refuse(400, "malformed request line");
    if (version[5] != '1')
        return refuse(505, "only HTTP/1.x is spoken here");
    const bool http10 = version[7] == '0';
    for (const char c : target) {
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f)
            return refuse(400, "malformed request target");
    }

    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        if (m_request.headers.size() >= m_limits.maxHeaderFields)
            return refuse(431, "too many header fields");
        // A continuation line (obsolete folding) is refused rather than
        // guessed at: two readers could join it differently.
        if (line.startsWith(' ') || line.startsWith('\t'))
            return refuse(400, "malformed header field");
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || !isToken(QByteArrayView(line).first(colon)))
            return refuse(400, "malformed header field");
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (value.contains('\r') || value.contains('\0'))
            return refuse(400, "malformed header field");
        m_request.headers.append({ line.left(colon), value });
    }

    // The target: origin form, or absolute form whose host overrides Host.
    QString absoluteHost;
    QByteArray pathPart = target;
    QByteArray queryPart;
    if (target.startsWith('/')) {
        if (const qsizetype hash = pathPart.indexOf('#'); hash >= 0)
            pathPart.truncate(hash);
        if (const qsizetype q = pathPart.indexOf('?'); q >= 0) {
            queryPart = pathPart.mid(q + 1);
            pathPart.truncate(q);
        }
    } else if (target.toLower().startsWith("https://") || target.toLower().startsWith("http://")) {
        const QUrl url = QUrl::fromEncoded(target, QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty())
            return refuse(400, "malformed request target");
        absoluteHost = url.host().toLower();
        pathPart = url.path(QUrl::FullyEncoded).toLatin1();
        if (pathPart.isEmpty())
            pathPart = "/";
        queryPart = url.query(QUrl::FullyEncoded).toLatin1();
    } else if (!(target == "*" && method == "OPTIONS")) {
        return refuse(400, "malformed request target");
    }
    m_request.path = targetText(pathPart);
    m_request.query = targetText(queryPart);

    int hosts = 0;
    QByteArray host;
    for (const auto &h : std::as_const(m_request.headers)) {
        if (h.first.compare("Host", Qt::CaseInsensitive) == 0) {
            ++hosts;
            host = h.second;
        }
    }
    if (hosts > 1 || (hosts == 0 && !http10 && absoluteHost.isEmpty()))
        return refuse(400, "one Host header field is required");
    m_request.host = absoluteHost.isEmpty() ? hostWithoutPort(host) : absoluteHost;

    m_close = http10 || listValues(m_request.headers, "Connection").contains("close");

    // Framing of the body. Anything ambiguous is refused: a reader in front
    // of this one might have split the stream differently.
    const QList<QByteArray> codings = listValues(m_request.headers, "Transfer-Encoding");
    const QList<QByteArray> lengths = listValues(m_request.headers, "Content-Length");
    const bool chunked = !codings.isEmpty();
    qint64 length = 0;
    if (chunked) {
        if (!lengths.isEmpty() || http10)
            return refuse(400, "ambiguous message framing");
        if (codings != QList<QByteArray> { "chunked" })
            return refuse(501, "only the chunked transfer coding is taken");
    } else if (!lengths.isEmpty()) {
        length = decimal(lengths.first());
        for (const QByteArray &l : lengths) {
            if (decimal(l) < 0 || decimal(l) != length)
                return refuse(400, "malformed Content-Length");
        }
    }
    m_bodyCap = (method == "GET" || method == "HEAD") ? 0 : m_limits.maxBodyBytes;
    if (length > m_bodyCap)
        return refuse(413, "body too large");

    if ((chunked || length > 0) && !http10
        && listValues(m_request.headers, "Expect").contains("100-continue"))
        m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    if (chunked) {
        m_phase = Phase::Chunks;
        m_chunk = Chunk::Size;
        return Step::Again;
    }
    if (length > 0) {
        m_left = length;
        m_phase = Phase::Body;
        return Step::Again;
    }
    dispatch();
    return Step::Stop;
}

HttpConnection::Step HttpConnection::readBody()
{
    const qsizetype take = qsizetype(std::min<qint64>(m_in.size(), m_left));
    if (take == 0)
        return Step::More;
    m_request.body.append(m_in.constData(), take);
    m_in.remove(0, take);
    m_left -= take;
    if (m_left > 0)
        return Step::More;
    dispatch();
    return Step::Stop;
}

HttpConnection::Step HttpConnection::readChunks()
{
    switch (m_chunk) {
    case Chunk::Size: {
        const qsizetype nl = m_in.indexOf('\n');
        if (nl < 0)
            return m_in.size() > kChunkLineMax ? refuse(400, "malformed chunk") : Step::More;
        if (nl > kChunkLineMax)
            return refuse(400, "malformed chunk");
        QByteArray line = m_in.left(nl);
        m_in.remove(0, nl + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        // Extensions after ";" carry nothing this server uses.
        const qsizetype semicolon = line.indexOf(';');
        const qint64 size = hexadecimal(line.left(semicolon < 0 ? line.size() : semicolon).trimmed());
        if (size < 0)
            return refuse(400, "malformed chunk");
        if (size == 0) {
            m_chunk = Chunk::Trailer;
            return Step::Again;
        }
        if (size > m_bodyCap - m_request.body.size())
            return refuse(413, "body too large");
        m_left = size;
        m_chunk = Chunk::Data;
        return Step::Again;
    }
    case Chunk::Data: {
        const qsizetype take = qsizetype(std::min<qint64>(m_in.size(), m_left));
        if (take == 0)
            return Step::More;
        m_request.body.append(m_in.constData(), take);
        m_in.remove(0, take);
        m_left -= take;
        if (m_left == 0)
            m_chunk = Chunk::DataEnd;
        return Step::Again;
    }
    case Chunk::DataEnd:
        if (m_in.startsWith("\r\n"))
            m_in.remove(0, 2);
        else if (m_in.startsWith('\n'))
            m_in.remove(0, 1);
        else if (m_in.isEmpty() || m_in == "\r")
            return Step::More;
        else
            return refuse(400, "malformed chunk");
        m_chunk = Chunk::Size;
        return Step::Again;
    case Chunk::Trailer: {
        // Trailer fields are read past, within the header limit.
        const qsizetype nl = m_in.indexOf('\n', m_scanned);
        if (nl < 0) {
            m_scanned = m_in.size();
            if (m_trailerBytes + m_in.size() > m_limits.maxHeaderBytes)
                return refuse(431, "trailer fields too large");
            return Step::More;
        }
        m_scanned = 0;
        const bool blank = nl == 0 || (nl == 1 && m_in[0] == '\r');
        m_trailerBytes += nl + 1;
        m_in.remove(0, nl + 1);
        if (m_trailerBytes > m_limits.maxHeaderBytes)
            return refuse(431, "trailer fields too large");
        if (!blank)
            return Step::Again;
        dispatch();
        return Step::Stop;
    }
    }
    return Step::Stop;
}

void HttpConnection::dispatch()
{
    m_phase = Phase::Handling;
    // A handler may take its time; the client is not idle meanwhile.
    m_timer.stop();
    auto responder = std::make_shared<HttpResponder>(this, std::move(m_request), m_server->m_logger);
    m_request = HttpRequest();
    m_server->dispatch(responder->request(), responder);
}

void HttpConnection::write(int status, HttpHeaders headers, const QByteArray &body)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    for (const auto &h : std::as_const(headers)) {
        // A line break in a field would let a value start an answer of its own.
        if (h.first.contains('\n') || h.first.contains('\r') || h.second.contains('\n')
            || h.second.contains('\r'))
            continue;
        head += h.first + ": " + h.second + "\r\n";
    }
    if (m_close)
        head += "Connection: close\r\n";
    head += "\r\n";
    m_socket->write(head);
    if (!body.isEmpty() && m_phase != Phase::Done)
        m_socket->write(body);
}

void HttpConnection::answer(int status, const HttpHeaders &headers, const QByteArray &body, bool cut)
{
    if (m_phase != Phase::Handling)
        return;
    if (cut) {
        m_close = false; // the client is to see a broken transfer, not a close it was promised
        write(status, headers, body);
        if (m_phase == Phase::Done)
            return;
        m_phase = Phase::Closing;
        m_timer.start(m_limits.idleTimeout);
        QTimer::singleShot(50, this, [this]() {
            if (m_phase == Phase::Closing)
                m_socket->disconnectFromHost();
        });
        return;
    }
    write(status, headers, body);
    if (m_phase == Phase::Done)
        return;
    if (m_close) {
        closeAfterWrite();
        return;
    }
    m_phase = Phase::Head;
    resetRequest();
    m_timer.start(m_limits.idleTimeout);
    // A request the client sent meanwhile waits in the socket.
    QMetaObject::invokeMethod(
        this, [this]() { onReadable(); }, Qt::QueuedConnection);
}

bool HttpConnection::startStream(int status, const HttpHeaders &headers, bool headOnly)
{
    if (m_phase != Phase::Handling)
        return false;
    m_close = true; // the close ends the body
    write(status, headers, QByteArray());
    if (m_phase == Phase::Done)
        return false;
    if (headOnly) {
        closeAfterWrite();
        return false;
    }
    m_phase = Phase::Streaming;
    m_socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, kStreamSendBuffer);
    m_timer.start(m_limits.idleTimeout);
    return true;
}

bool HttpConnection::streamWrite(const QByteArray &bytes)
{
    if (!isStreaming())
        return false;
    // A client that has taken everything so far is keeping up, even when
    // there was nothing to send for a while.
    if (unsentBytes() == 0)
        m_timer.start(m_limits.idleTimeout);
    m_socket->write(bytes);
    return isStreaming();
}

void HttpConnection::endStream()
{
    if (m_phase == Phase::Streaming)
        closeAfterWrite();
}

HttpConnection::Step HttpConnection::refuse(int status, const QByteArray &text)
{
    m_close = true;
    m_in.clear();
    const QByteArray body = text + '\n';
    const bool head = m_request.method == "HEAD";
    write(status,
        { { "Content-Type", "text/plain; charset=utf-8" },
            { "Content-Length", QByteArray::number(body.size()) } },
        head ? QByteArray() : body);
    if (m_server->m_logger)
        m_server->m_logger(m_request, status, head ? 0 : body.size(), m_since.elapsed());
    if (m_phase == Phase::Done)
        return Step::Stop;
    m_phase = Phase::Lingering;
    m_discarded = 0;
    m_timer.start(std::min<std::chrono::milliseconds>(kLingerTime, m_limits.idleTimeout));
    discardInput();
    return Step::Stop;
}

void HttpConnection::discardInput()
{
    while (m_phase == Phase::Lingering && m_socket->bytesAvailable() > 0) {
        m_discarded += m_socket->skip(m_socket->bytesAvailable());
        if (m_discarded > kLingerBytes)
            closeAfterWrite();
    }
}

void HttpConnection::closeAfterWrite()
{
    if (m_phase == Phase::Done || m_phase == Phase::Closing)
        return;
    m_phase = Phase::Closing;
    m_timer.start(m_limits.idleTimeout);
    // Goes once what was written is out; the timer ends a client that never
    // takes it.
    m_socket->disconnectFromHost();
}

QByteArray HttpRequest::header(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

HttpResponder::HttpResponder(HttpConnection *connection, HttpRequest request, Logger log)
    : m_connection(connection)
    , m_raw(connection)
    , m_request(std::move(request))
    , m_log(std::move(log))
{
    m_timer.start();
}

HttpResponder::~HttpResponder()
{
    if (m_streamed) {
        endStream();
        return;
    }
    // A handler that kept the handle and let it go without answering would
    // leave the client waiting for ever.
    if (!m_answered && connected())
        sendText(500, "no answer");
}

bool HttpResponder::startStream(int status, const QByteArray &contentType, const HttpHeaders &headers)
{
    if (m_answered)
        return false;
    m_answered = true;
    HttpHeaders all = headers;
    if (!contentType.isEmpty())
        all.append({ "Content-Type", contentType });
    const bool head = m_request.method == "HEAD";
    m_streamStatus = status;
    m_streamed = connected() && m_raw->startStream(status, all, head);
    // A stream is logged when it ends, with what it carried.
    if (!m_streamed && m_log)
        m_log(m_request, status, 0, m_timer.elapsed());
    return m_streamed;
}

bool HttpResponder::streaming() const
{
    return m_streamed && m_connection && m_raw->isStreaming();
}

bool HttpResponder::write(const QByteArray &bytes)
{
    if (!streaming())
        return false;
    m_streamedBytes += bytes.size();
    return m_raw->streamWrite(bytes);
}

qint64 HttpResponder::unsentBytes() const
{
    return streaming() ? m_raw->unsentBytes() : 0;
}

void HttpResponder::endStream(bool dropUnsent)
{
    if (!m_streamed)
        return;
    m_streamed = false;
    if (m_connection && dropUnsent)
        m_raw->finish();
    else if (m_connection)
        m_raw->endStream();
    if (m_log)
        m_log(m_request, m_streamStatus, m_streamedBytes, m_timer.elapsed());
}

bool HttpResponder::connected() const
{
    return m_connection && m_raw->isOpen();
}

void HttpResponder::send(
    int status, const QByteArray &contentType, const QByteArray &body, const HttpHeaders &headers)
{
    if (m_answered)
        return;
    m_answered = true;
    const bool head = m_request.method == "HEAD";
    if (connected()) {
        HttpHeaders all = headers;
        if (!contentType.isEmpty())
            all.append({ "Content-Type", contentType });
        all.append({ "Content-Length", QByteArray::number(body.size()) });
        m_raw->answer(status, all, head ? QByteArray() : body, false);
    }
    if (m_log)
        m_log(m_request, status, head ? 0 : body.size(), m_timer.elapsed());
}

void HttpResponder::sendBroken(const QByteArray &contentType, const QByteArray &start, qint64 promised)
{
    if (m_answered)
        return;
    m_answered = true;
    if (connected()) {
        // A bare close before any byte only makes Qt's client send the
        // request again; a short body is a broken transfer.
        m_raw->answer(200,
            { { "Content-Type", contentType }, { "Content-Length", QByteArray::number(promised) } }, start,
            true);
    }
    if (m_log)
        m_log(m_request, 200, start.size(), m_timer.elapsed());
}

HttpsServer::HttpsServer(const QSslCertificate &certificate, const QSslKey &key, QObject *parent)
    : QObject(parent)
    , m_tls(QSslConfiguration::defaultConfiguration())
    , m_haveCredentials(!certificate.isNull() && !key.isNull())
{
    m_tls.setLocalCertificate(certificate);
    m_tls.setPrivateKey(key);
    m_tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_tls.setAllowedNextProtocols({ QSslConfiguration::NextProtocolHttp1_1 });
}

HttpsServer::~HttpsServer()
{
    closeListeners();
    const QSet<HttpConnection *> open = std::exchange(m_connections, {});
    for (HttpConnection *c : open)
        delete c;
}

void HttpsServer::closeListeners()
{
    m_listener4.reset();
    m_listener6.reset();
    m_port = 0;
}

void HttpsServer::accept(qintptr descriptor)
{
    if (int(m_connections.size()) >= m_limits.maxConnections) {
        // Full. The connection that has waited longest on its client makes
        // room: a flood of slow or silent clients then churns through the
        // slots while a client that sends its request at once is served.
        HttpConnection *oldest = nullptr;
        for (HttpConnection *c : std::as_const(m_connections)) {
            if (c->waitsOnClient() && (!oldest || c->waitingSince() < oldest->waitingSince()))
                oldest = c;
        }
        if (oldest)
            oldest->finish();
    }
    if (int(m_connections.size()) >= m_limits.maxConnections) {
        // Every slot is busy with a handler: close at once rather than queue.
        QTcpSocket refused;
        if (refused.setSocketDescriptor(descriptor))
            refused.abort();
#ifdef Q_OS_UNIX
        else
            ::close(int(descriptor));
#endif
        return;
    }
    auto *socket = new QSslSocket;
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
#ifdef Q_OS_UNIX
        ::close(int(descriptor));
#endif
        return;
    }
    m_connections.insert(new HttpConnection(this, socket, m_limits));
}

void HttpsServer::release(HttpConnection *connection)
{
    m_connections.remove(connection);
}

quint16 HttpsServer::listen(quint16 port)
{
    if (!m_haveCredentials) {
        m_error = QStringLiteral("no server certificate or key");
        return 0;
    }
    closeListeners();
    const auto onIncoming = [this](qintptr descriptor) { accept(descriptor); };
    for (int attempt = 0; attempt < 20; ++attempt) {
        auto v4 = std::make_unique<HttpsListener>(onIncoming);
        if (!v4->listen(QHostAddress::LocalHost, port)) {
            m_error
                = QStringLiteral("cannot listen on 127.0.0.1 port %1: %2").arg(port).arg(v4->errorString());
            return 0;
        }
        const quint16 got = v4->serverPort();
        auto v6 = std::make_unique<HttpsListener>(onIncoming);
        if (v6->listen(QHostAddress::LocalHostIPv6, got)) {
            m_listener4 = std::move(v4);
            m_listener6 = std::move(v6);
            m_port = got;
            m_error.clear();
            return got;
        }
        if (port != 0) {
            m_error = QStringLiteral("cannot listen on ::1 port %1: %2").arg(port).arg(v6->errorString());
            return 0;
        }
        // ::1 had that port taken: try another free one.
    }
    m_error = QStringLiteral("no port free on both 127.0.0.1 and ::1");
    return 0;
}

void HttpsServer::dispatch(const HttpRequest &request, const HttpResponderPtr &responder)
{
    if (m_handler)
        m_handler(request, responder);
    else
        responder->sendText(404, "not found");
}
