#include "RemoteConnection.h"

#include "ClientWire.h"
#include "FrameReader.h"
#include "PacketReader.h"
#include "RemoteServer.h"
#include "TlsIdentity.h"
#include "TlsStream.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtEndian>
#include <algorithm>

namespace remote {

// What the connection trusts, and what the server showed.
struct TrustState
{
    ServerTrust trust;
    QString seen; // the fingerprint the server last showed
    bool changed = false; // it was not the one trusted
};

namespace {

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Whether the certificate the server showed (state.seen) is the one
// trusted, or, with none trusted yet, whether the client's user trusts it now.
bool trusted(TrustState &state, QString *error)
{
    const ServerTrust &t = state.trust;
    const QString given =
        !t.fingerprint.trimmed().isEmpty() ? t.fingerprint : QString::fromLocal8Bit(qgetenv(FingerprintVariable));
    if (!given.trimmed().isEmpty()) {
        const QByteArray pinned = fingerprintBytes(given);
        if (pinned.isEmpty())
            return fail(error,
                        QStringLiteral("The trusted fingerprint \"%1\" is not a SHA-256 fingerprint").arg(given));
        if (pinned == fingerprintBytes(state.seen))
            return true;
        state.changed = true;
        return fail(error, QStringLiteral("The server's certificate has changed: it shows the fingerprint %1, and "
                                          "this client trusts only %2. Nothing was sent to it.")
                               .arg(state.seen, fingerprintText(pinned)));
    }
    if (t.askTrust && t.askTrust(state.seen)) {
        state.trust.fingerprint = state.seen;
        return true;
    }
    return fail(error, QStringLiteral("The server's certificate (fingerprint %1) is not trusted").arg(state.seen));
}

// Connects, and unless the settings say plain does the TLS handshake and
// checks the server's certificate before anything is written.
bool connectWire(ClientWire &wire, const Endpoint &e, int timeoutMs, TrustState &state, QString *error)
{
    if (wire.isOpen())
        return true;
    std::shared_ptr<const TlsClientContext> context;
    if (!state.trust.plain && !(context = TlsClientContext::make(state.trust.caFile.trimmed(), error)))
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    if (!wire.connect(e.host, e.port, e.sourceAddress, deadline, error))
        return false;
    if (state.trust.plain)
        return true;
    state.changed = false;
    QString why;
    bool secured = wire.secure(context, e.host, deadline, &state.seen, &why);
    if (secured && context->checksAuthority()) {
        why = wire.verifyError();
        secured = why.isEmpty();
    }
    if (!secured) {
        wire.close();
        if (why.isEmpty())
            why = QStringLiteral("The handshake failed");
        return fail(error, QStringLiteral("Cannot connect securely to %1:%2: %3").arg(e.host).arg(e.port).arg(why));
    }
    if (!context->checksAuthority() && !trusted(state, error)) {
        wire.close();
        return false;
    }
    return true;
}

// An answer's JSON object; false when the text is not one.
bool readObject(QByteArrayView text, QJsonObject *object)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromRawData(text.data(), text.size()), &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    *object = doc.object();
    return true;
}

} // namespace

Endpoint endpointFor(const ConnectionSettings &s)
{
    Endpoint e;
    e.sourceAddress = s.sourceAddress;
    const auto useTcp = [&] {
        e.transport = Transport::Tcp;
        e.port = s.tcpPort;
    };
    const auto useHttp = [&] {
        e.transport = Transport::Http;
        e.port = s.httpPort;
    };
    switch (s.kind) {
    case ConnectionKind::Local:
        e.host = QHostAddress(QHostAddress::LocalHost).toString();
        e.transport = Transport::Tcp;
        e.port = s.tcpPort > 0 ? s.tcpPort : DefaultTcpPort;
        break;
    case ConnectionKind::Network:
        e.host = s.host;
        if (s.tcpPort > 0)
            useTcp();
        else if (s.httpPort > 0)
            useHttp();
        break;
    case ConnectionKind::Web:
        e.host = s.host;
        if (s.httpPort > 0)
            useHttp();
        else if (s.tcpPort > 0)
            useTcp();
        break;
    }
    if (e.transport == Transport::Http) {
        QString prefix = s.kind == ConnectionKind::Web ? s.path.trimmed() : QString();
        while (prefix.startsWith(QLatin1Char('/')))
            prefix.remove(0, 1);
        while (prefix.endsWith(QLatin1Char('/')))
            prefix.chop(1);
        e.urlPath = (prefix.isEmpty() ? QString() : QLatin1Char('/') + prefix) + QLatin1String(DefaultHttpPath);
    }
    return e;
}

class RemoteConnection::Channel
{
public:
    Channel(const Endpoint &e, int timeoutMs, TrustState &trust) : endpoint(e), timeoutMs(timeoutMs), trust(trust) {}
    virtual ~Channel() = default;
    virtual bool open(QString *error) = 0;
    // Sends the request and reads the answer, which holds until the next
    // exchange or release().
    virtual bool exchange(const QByteArray &request, QByteArrayView *answer, QString *error) = 0;
    // The answer has been read: a large one's room is given back.
    virtual void release() {}
    virtual bool isOpen() const = 0;

    Endpoint endpoint;
    bool answered = false; // the last exchange read the server's answer (an error status too)
    int timeoutMs;
    TrustState &trust;
    ClientWire wire;
};

namespace {

class TcpChannel : public RemoteConnection::Channel
{
public:
    using Channel::Channel;

    bool open(QString *error) override
    {
        reader = FrameReader();
        return connectWire(wire, endpoint, timeoutMs, trust, error);
    }
    bool isOpen() const override { return wire.isOpen(); }

    bool exchange(const QByteArray &request, QByteArrayView *answer, QString *error) override
    {
        answered = false;
        noticeClose();
        if (reader.buffered() == 0) {
            // Closed while idle: a new connection, and with it a new session
            // that no user is bound to.
            if (!wire.isOpen()) {
                reader = FrameReader();
                if (!connectWire(wire, endpoint, timeoutMs, trust, error))
                    return false;
            }
        } // else the server said something first (it refused the connection): read that
        const QDeadlineTimer deadline(timeoutMs);
        if (reader.buffered() == 0) {
            char head[FrameHeadBytes];
            qToBigEndian<quint32>(quint32(request.size()), head);
            // Should the write fail, the server may have said why before it
            // closed the connection (it refused it): that is read all the same.
            // The answer cannot have come yet: waited for before the first read.
            if (wire.write({QByteArrayView(head, sizeof head), request}, deadline, nullptr)
                && !wire.waitReadable(deadline, error)) {
                wire.close();
                return false;
            }
        }

        for (;;) {
            switch (reader.next(answer)) {
            case FrameReader::Status::Message:
                answered = true;
                return true;
            case FrameReader::Status::Broken:
                wire.close();
                return fail(error, QStringLiteral("The server sent a malformed message"));
            case FrameReader::Status::NeedMore:
                break;
            }
            if (!receive(deadline, error)) {
                wire.close();
                return false;
            }
        }
    }

    void release() override { reader.shrink(KeptBytes); }

private:
    // The room a connection keeps for its answers between calls; a larger
    // answer's room is given back once it is read.
    static constexpr qsizetype KeptBytes = 4 * 1024 * 1024;
    // What a read asks for while the length of the answer is not known.
    static constexpr qsizetype ReadBytes = 64 * 1024;

    // Notices, without waiting, that the server closed the connection while
    // it was idle (it ends idle connections of clients that have not logged
    // in), or that it said something first.
    void noticeClose()
    {
        if (!wire.isOpen() || reader.buffered() > 0)
            return;
        const qint64 got = wire.readNow(reader.room(ReadBytes), ReadBytes);
        reader.added(got);
        if (got < 0)
            wire.close();
    }

    // Reads more of the answer, straight into the frame's room: from the
    // system on a plain connection, decrypted there over TLS (the answer is
    // copied once). Once its length is known, the rest of it is asked for.
    bool receive(const QDeadlineTimer &deadline, QString *error)
    {
        const qint64 length = reader.nextLength();
        const qsizetype want =
            length < 0 ? ReadBytes : std::max<qsizetype>(1, qsizetype(length) + FrameHeadBytes - reader.buffered());
        const qint64 got = wire.read(reader.room(want), want, deadline, error);
        reader.added(got);
        return got > 0;
    }

    FrameReader reader;
};

// A minimal HTTP/1.1 client over one kept-alive connection: enough for
// POSTing requests to the server and reading its answers.
class HttpChannel : public RemoteConnection::Channel
{
public:
    using Channel::Channel;

    bool open(QString *error) override { return connectWire(wire, endpoint, timeoutMs, trust, error); }
    bool isOpen() const override { return opened; }

    bool exchange(const QByteArray &request, QByteArrayView *answer, QString *error) override
    {
        answered = false;
        body.clear();
        // Closed while idle (kept-alive connections end), or it said something first.
        if (buffer.isEmpty() && wire.isOpen() && readNow() < 0)
            wire.close();
        if (buffer.isEmpty() && !connectWire(wire, endpoint, timeoutMs, trust, error))
            return false;
        opened = true;
        QByteArray head = "POST " + endpoint.urlPath.toUtf8() + " HTTP/1.1\r\nHost: " + endpoint.host.toUtf8() + ':'
                          + QByteArray::number(endpoint.port) + "\r\nContent-Type: application/json\r\nContent-Length: "
                          + QByteArray::number(request.size()) + "\r\n";
        if (!token.isEmpty())
            head += QByteArray(SessionHeader) + ": " + token + "\r\n";
        head += "\r\n";
        const QDeadlineTimer deadline(timeoutMs);
        // Should the write fail, the server may have said why before it
        // closed the connection (it refused it): that is read all the same.
        if (wire.isOpen() && wire.write({head, request}, deadline, nullptr) && buffer.isEmpty()
            && !wire.waitReadable(deadline, error)) { // the answer cannot have come yet
            wire.close();
            return false;
        }
        int status = 0;
        if (!readResponse(deadline, &status, &body, error)) {
            wire.close();
            return false;
        }
        answered = true;
        *answer = body;
        if (status == 401) {
            token.clear(); // the next call starts a new session
            return fail(error, errorText(body, QStringLiteral("Session expired or unknown")));
        }
        if (status != 200)
            return fail(error, errorText(body, QStringLiteral("HTTP status %1").arg(status)));
        return true;
    }

    void release() override { body.clear(); }

private:
    // What a read asks for.
    static constexpr qsizetype ReadBytes = 64 * 1024;

    static QString errorText(const QByteArray &body, const QString &fallback)
    {
        const QString e = QJsonDocument::fromJson(body).object().value(QLatin1String("error")).toString();
        return e.isEmpty() ? fallback : e;
    }

    // Appends what has come to the buffer, without waiting: the count, 0
    // for nothing, -1 when the server closed the connection.
    qint64 readNow()
    {
        const qsizetype had = buffer.size();
        buffer.resize(had + ReadBytes);
        const qint64 got = wire.readNow(buffer.data() + had, ReadBytes);
        buffer.resize(had + std::max<qint64>(got, 0));
        return got;
    }

    // Appends at least a byte more to the buffer, waiting for it until the
    // deadline; false and *error when it passes first or the server closed
    // the connection (which is closed here too).
    bool readMore(const QDeadlineTimer &deadline, QString *error)
    {
        if (!wire.isOpen())
            return fail(error, QStringLiteral("The server closed the connection"));
        const qsizetype had = buffer.size();
        buffer.resize(had + ReadBytes);
        const qint64 got = wire.read(buffer.data() + had, ReadBytes, deadline, error);
        buffer.resize(had + std::max<qint64>(got, 0));
        if (got < 0)
            wire.close();
        return got > 0;
    }

    bool fill(qsizetype size, const QDeadlineTimer &deadline, QString *error)
    {
        while (buffer.size() < size) {
            if (!readMore(deadline, error))
                return false;
        }
        return true;
    }

    bool readLine(QByteArray *line, const QDeadlineTimer &deadline, QString *error)
    {
        for (;;) {
            const qsizetype end = buffer.indexOf("\r\n");
            if (end >= 0) {
                *line = buffer.left(end);
                buffer.remove(0, end + 2);
                return true;
            }
            if (!readMore(deadline, error))
                return false;
        }
    }

    bool readResponse(const QDeadlineTimer &deadline, int *status, QByteArray *body, QString *error)
    {
        QByteArray line;
        if (!readLine(&line, deadline, error))
            return false;
        const QList<QByteArray> parts = line.split(' ');
        *status = parts.size() > 1 ? parts[1].toInt() : 0;
        qsizetype length = -1;
        bool chunked = false;
        bool closeAfter = false;
        for (;;) {
            if (!readLine(&line, deadline, error))
                return false;
            if (line.isEmpty())
                break;
            const qsizetype colon = line.indexOf(':');
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length")
                length = value.toLongLong();
            else if (name == "transfer-encoding")
                chunked = value.toLower().contains("chunked");
            else if (name == "connection")
                closeAfter = value.toLower() == "close";
            else if (name == QByteArray(SessionHeader).toLower())
                token = value;
        }
        body->clear();
        if (chunked) {
            for (;;) {
                if (!readLine(&line, deadline, error))
                    return false;
                bool ok = false;
                const qsizetype size = line.split(';').first().trimmed().toLongLong(&ok, 16);
                if (!ok)
                    return fail(error, QStringLiteral("The server sent a malformed answer"));
                if (!fill(size + 2, deadline, error))
                    return false;
                body->append(buffer.left(size));
                buffer.remove(0, size + 2);
                if (size == 0)
                    break;
            }
        } else if (length >= 0) {
            if (!fill(length, deadline, error))
                return false;
            *body = buffer.left(length);
            buffer.remove(0, length);
        } else {
            while (readMore(deadline, nullptr)) {
            }
            *body = buffer;
            buffer.clear();
            closeAfter = true;
        }
        if (closeAfter)
            wire.close();
        return true;
    }

    QByteArray buffer;
    QByteArray body; // the last answer's
    QByteArray token;
    bool opened = false;
};

} // namespace

RemoteConnection::RemoteConnection(const ConnectionSettings &settings)
    : m_settings(settings), m_endpoint(endpointFor(settings)), m_trust(std::make_shared<TrustState>())
{
    m_trust->trust = settings.trust;
}

RemoteConnection::~RemoteConnection() = default;

bool RemoteConnection::open(QString *error)
{
    if (m_endpoint.transport == Transport::None)
        return fail(error, QStringLiteral("No TCP or HTTP port is set for this connection kind"));
    if (m_channel && m_channel->isOpen())
        return true;
    if (m_endpoint.host.isEmpty())
        return fail(error, QStringLiteral("No server host name is set"));
    if (m_endpoint.transport == Transport::Tcp)
        m_channel = std::make_unique<TcpChannel>(m_endpoint, m_settings.timeoutMs, *m_trust);
    else
        m_channel = std::make_unique<HttpChannel>(m_endpoint, m_settings.timeoutMs, *m_trust);
    if (!m_channel->open(error)) {
        m_channel.reset();
        return false;
    }
    return true;
}

void RemoteConnection::close()
{
    m_channel.reset();
}

bool RemoteConnection::isOpen() const
{
    return m_channel && (m_endpoint.transport == Transport::Http || m_channel->isOpen());
}

Transport RemoteConnection::transport() const
{
    return m_endpoint.transport;
}

QString RemoteConnection::serverFingerprint() const
{
    return m_trust->seen;
}

bool RemoteConnection::certificateChanged() const
{
    return m_trust->changed;
}

bool RemoteConnection::request(QJsonObject request, QJsonObject *answer, QString *error)
{
    return this->request(std::move(request), answer, error, AnswerReader());
}

bool RemoteConnection::request(QJsonObject request, QJsonObject *answer, QString *error, const AnswerReader &reader)
{
    if (!m_channel)
        return fail(error, QStringLiteral("The connection to the server is not open"));
    const qint64 id = m_nextId++;
    request.insert(QLatin1String("id"), double(id));
    QByteArrayView bytes;
    if (!m_channel->exchange(QJsonDocument(request).toJson(QJsonDocument::Compact), &bytes, error))
        return false;
    *answer = QJsonObject();
    QString why;
    const bool read = reader ? reader(bytes, answer, &why) : readObject(bytes, answer);
    m_channel->release();
    if (!read)
        return fail(error, why.isEmpty() ? QStringLiteral("The server sent a malformed answer") : why);
    const bool refused = answer->value(QLatin1String("id")).isNull() && !answer->value(QLatin1String("ok")).toBool();
    if (refused) // the server refused the connection before any request (it is busy)
        return fail(error, answer->value(QLatin1String("error")).toString());
    if (answer->value(QLatin1String("id")).toDouble() != double(id))
        return fail(error, QStringLiteral("The server answered another request"));
    if (!answer->value(QLatin1String("ok")).toBool())
        return fail(error, answer->value(QLatin1String("error")).toString());
    return true;
}

CallResult RemoteConnection::call(const QString &method, const QVariantList &params)
{
    CallResult r;
    QJsonArray wireParams;
    for (const QVariant &p : params)
        wireParams.append(encodeValue(p));
    QJsonObject req;
    req.insert(QLatin1String("call"), method);
    req.insert(QLatin1String("params"), wireParams);
    QJsonObject answer;
    const bool ok = request(req, &answer, &r.error);
    r.answered = m_channel && m_channel->answered;
    if (!ok)
        return r;
    const QJsonValue result = answer.value(QLatin1String("result"));
    if (!result.isUndefined() && !decodeValue(result, &r.result, &r.error))
        return r;
    for (const QJsonValue &v : answer.value(QLatin1String("out")).toArray()) {
        QVariant value;
        if (!decodeValue(v, &value, &r.error))
            return r;
        r.out.append(value);
    }
    r.ok = true;
    return r;
}

} // namespace remote
