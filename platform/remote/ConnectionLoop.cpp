#include "ConnectionLoop.h"

#include "Dispatcher.h"
#include "FrameReader.h"
#include "HttpRequestReader.h"
#include "LingeringClose.h"
#include "MessageBudget.h"
#include "Outbox.h"
#include "ServerTables.h"
#include "Session.h"
#include "ThreadPriority.h"
#include "TlsStream.h"
#include "platform/base/CallMemory.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSocketNotifier>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace remote {

namespace {

// Bytes read ahead of a request that has to wait for the ones before it.
constexpr qsizetype ReadAheadBytes = 64 * 1024;
// Bytes read from one connection before the others get their turn.
constexpr qint64 ReadTurnBytes = 256 * 1024;
// The first byte of a TLS handshake record.
constexpr unsigned char TlsHandshakeRecord = 0x16;
// A request of an idle session up to this size is read on the networking
// thread, to answer it there when it calls a quick method; a larger one is
// read on the pool, so that no large message holds up the other connections.
constexpr qint64 QuickRequestBytes = 4 * 1024;
// While the answers waiting in all pass their bound, a connection whose peer
// has taken nothing of its answer for this long is closed.
constexpr qint64 UnsentStallMs = 1000;

// The request object a message holds; false when it holds none.
bool readRequest(const QByteArray &message, QJsonObject *request)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(message, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    *request = doc.object();
    return true;
}

// What parsing a large message takes, counted against its user's calls'
// memory (CallMemory) before it is parsed: per byte, the parsed document's
// copy and its texts as the call reads them (two bytes a character); per
// object or array in it, what the parsed document keeps for one (a provider
// save of 300,000 changes, a 45 MB message, was parsed into 600 MB).
constexpr qint64 ParseBytesPerByte = 3;
constexpr qint64 ParseBytesPerContainer = 1024;

qint64 parseCost(const QByteArray &message)
{
    qint64 containers = 0; // outside texts: a text's braces make nothing
    bool inText = false, escaped = false;
    for (const char ch : message) {
        if (inText) {
            if (escaped)
                escaped = false;
            else if (ch == '\\')
                escaped = true;
            else if (ch == '"')
                inText = false;
        } else if (ch == '"') {
            inText = true;
        } else {
            containers += ch == '{' || ch == '[';
        }
    }
    return message.size() * ParseBytesPerByte + containers * ParseBytesPerContainer;
}

// The parse of a large message, counted for the session's user; nullptr
// and *why when there is no room for it.
std::shared_ptr<CallMemory::Claim> claimParse(const Session &session, const QByteArray &message, QString *why)
{
    auto claim = std::make_shared<CallMemory::Claim>(session.isLoggedIn() ? session.user().id : 0);
    if (!claim->take(parseCost(message), why))
        return nullptr;
    return claim;
}

// A call of a client's statements on `pool` (the statements' threads, at
// their lowered priority when `nice` is above 0), once it has its place
// among them (runWhenAdmitted); `keep` lives as long as the call.
std::function<void()> statementsCall(Session &session, QThreadPool &pool,
                                     std::function<void(const QJsonObject &)> answer, const QJsonObject &request,
                                     int nice, std::function<void()> dropped, std::shared_ptr<void> keep = {})
{
    return [&session, &pool, answer = std::move(answer), request, nice, dropped = std::move(dropped),
            keep = std::move(keep)] {
        const auto call = [answer, request, nice, keep] {
            if (nice > 0)
                lowerThisThread(nice);
            answer(request);
        };
        if (nice > 0)
            lowerThisThread(nice);
        runWhenAdmitted(session, pool, request, call, dropped);
    };
}

// Goes on with a request read on `pool` in its session's turn: a client's
// statements move to the lowered statements' threads (none: stay on
// `pool`), next in that turn; true when it did. `keep` lives until the
// statements have run.
bool continueAsStatements(QThreadPool *statements, QThreadPool &pool, int nice, Session &session,
                          const QJsonObject &request, const std::function<void(const QJsonObject &)> &answer,
                          const std::function<void()> &dropped, std::shared_ptr<void> keep = {})
{
    if (!runsClientStatements(session, request))
        return false;
    QThreadPool &on = statements ? *statements : pool;
    session.continueOn(
        on, statementsCall(session, on, answer, request, statements ? nice : 0, dropped, std::move(keep)), dropped);
    return true;
}

// The answer text refusing a request with `why`.
QByteArray refusalText(const QJsonValue &id, const QString &why)
{
    QJsonObject o;
    o.insert(QLatin1String("id"), id);
    o.insert(QLatin1String("ok"), false);
    o.insert(QLatin1String("error"), why);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace

// The way back to the loop from the pool's threads; it goes dead with the loop.
struct LoopLink
{
    QMutex mutex;
    ConnectionLoop *loop = nullptr;
    QObject *object = nullptr;

    void post(std::function<void(ConnectionLoop &)> f)
    {
        QMutexLocker lock(&mutex);
        if (!loop)
            return;
        ConnectionLoop *l = loop;
        QMetaObject::invokeMethod(
            object, [l, f = std::move(f)] { f(*l); }, Qt::QueuedConnection);
    }
};

// What the pool's threads share with the loop of one connection.
struct ConnectionLoop::Shared
{
    Shared(quint64 id, std::shared_ptr<LoopLink> link, int descriptor, std::atomic<quint64> *allDone,
           ConnectionCounter *counter, quint64 key)
        : id(id), link(std::move(link)), out(descriptor), allDone(allDone), counter(counter), key(key)
    {}

    // The connection carries the requests of `session` as it stands now
    // (ConnectionCounter::carry): false and *why when its user, or the
    // session, has as many connections as one may.
    bool carry(const Session &session, QString *why)
    {
        const qint64 now = session.userId();
        QMutexLocker lock(&carriedMutex);
        if (now == user.load() && session.id() == carriedSession)
            return true; // as before: the counter is not asked
        if (counter && !counter->carry(key, session.id(), now, why))
            return false;
        carriedSession = session.id();
        if (user.exchange(now) != 0 && now == 0)
            anonymousSinceMs = steadyNowMs();
        return true;
    }

    // Hands an answer to the outbox; false when the connection is gone.
    bool send(std::initializer_list<QByteArray> pieces)
    {
        switch (out.send(pieces)) {
        case Outbox::Result::Sent:
        case Outbox::Result::Waiting:
            return true;
        case Outbox::Result::StartedWaiting:
            link->post([id = id](ConnectionLoop &l) { l.resume(id); });
            return true;
        case Outbox::Result::Closed:
            break;
        }
        return false;
    }

    // A request handed to its session has its answer out (or never will).
    void requestDone(qint64 bytes, bool closeAfter)
    {
        requestBytes -= bytes;
        lastDoneMs = steadyNowMs();
        --requests;
        ++completions;
        if (allDone)
            ++*allDone;
        if (closeAfter)
            link->post([id = id](ConnectionLoop &l) { l.closeWhenSent(id); });
        else if (loopWaiting.exchange(false))
            link->post([id = id](ConnectionLoop &l) { l.resume(id); });
    }

    const quint64 id;
    const std::shared_ptr<LoopLink> link;
    Outbox out;
    std::atomic<quint64> *const allDone;
    std::atomic<int> requests{0}; // handed to the session, answer not yet out
    std::atomic<qint64> requestBytes{0}; // their size
    std::atomic<quint64> completions{0};
    std::atomic<qint64> lastDoneMs{0};
    std::atomic<bool> loopWaiting{false}; // the loop waits for a request to end
    ConnectionCounter *const counter;
    const quint64 key; // the counter's
    // The user whose session's requests the connection carries (0: none),
    // and since when it carries none.
    std::atomic<qint64> user{0};
    std::atomic<qint64> anonymousSinceMs{0};
    QMutex carriedMutex;
    QString carriedSession; // the session last carried
};

struct ConnectionLoop::Connection
{
    quint64 id = 0;
    WireProtocol protocol = WireProtocol::Frames;
    Stage stage = Stage::Open;
    QString address;
    std::shared_ptr<Shared> shared;
    std::unique_ptr<QSocketNotifier> reader;
    std::unique_ptr<QSocketNotifier> writer;
    FrameReader frames;
    HttpRequestReader http;
    std::shared_ptr<Session> session; // TCP: the connection's own
    std::weak_ptr<Session> httpSession; // HTTP: the session of the request last handed over
    // The share of the budget of large messages the message being read
    // holds; it goes with the message to its call.
    std::shared_ptr<MessageBudget::Share> share;
    bool held = false; // the next message waits for room in that budget
    // Bytes read from the peer; and, while a share is held and the
    // connection read, when its pace was last judged and the bytes by then
    // (-1 while it is not read: no pace is asked of it meanwhile).
    qint64 received = 0;
    qint64 paceFromMs = -1;
    qint64 paceFromBytes = 0;
    qint64 shareSinceMs = 0; // when the share was taken
    qint64 openedMs = 0;
    qint64 lastByteMs = 0;
    bool closing = false; // closes once the answers waiting have left
};

ConnectionLoop::ConnectionLoop(const LoopContext &context)
    : m_context(context), m_link(std::make_shared<LoopLink>()), m_thread(std::make_unique<QThread>())
{
    m_object = new QObject;
    m_object->moveToThread(m_thread.get());
    m_thread->setObjectName(QStringLiteral("RemoteIo"));
    m_link->loop = this;
    m_link->object = m_object;
    m_thread->start();
    const ServerOptions &o = m_context.options;
    const int shortest = qMin(o.loginIdleMs > 0 ? o.loginIdleMs : 4000, o.stallMs > 0 ? o.stallMs : 4000);
    const int sweepMs = qBound(5, shortest / 4, 1000);
    if (m_context.messages)
        m_context.messages->onRoom([link = m_link] { link->post([](ConnectionLoop &l) { l.retryHeld(); }); });
    post([this, sweepMs] {
        m_lingering = std::make_unique<LingeringClose>(m_object);
        m_sweeper = new QTimer(m_object);
        QObject::connect(m_sweeper, &QTimer::timeout, m_object, [this] { sweep(); });
        m_sweeper->start(sweepMs);
    });
}

ConnectionLoop::~ConnectionLoop()
{
    shutdown();
    QMetaObject::invokeMethod(
        m_object,
        [this] { // a timer stops on its own thread
            delete m_sweeper;
            m_sweeper = nullptr;
            m_lingering.reset();
        },
        Qt::BlockingQueuedConnection);
    {
        QMutexLocker lock(&m_link->mutex);
        m_link->loop = nullptr;
        m_link->object = nullptr;
    }
    m_thread->quit();
    m_thread->wait();
    delete m_object;
}

void ConnectionLoop::post(std::function<void()> f)
{
    QMetaObject::invokeMethod(m_object, std::move(f), Qt::QueuedConnection);
}

void ConnectionLoop::adopt(int descriptor, WireProtocol protocol, const QString &address, quint64 key)
{
    post([this, descriptor, protocol, address, key] { open(descriptor, protocol, address, key); });
}

void ConnectionLoop::shutdown()
{
    if (!m_thread->isRunning())
        return;
    QMetaObject::invokeMethod(
        m_object,
        [this] {
            while (!m_connections.empty())
                close(m_connections.begin()->first);
        },
        Qt::BlockingQueuedConnection);
}

qint64 ConnectionLoop::heldBytes()
{
    qint64 total = 0;
    QMetaObject::invokeMethod(
        m_object,
        [this, &total] {
            for (const auto &[id, c] : m_connections) {
                total += (c->protocol == WireProtocol::Frames ? c->frames.buffered() : c->http.buffered())
                         + c->shared->requestBytes.load() + c->shared->out.queuedBytes();
            }
        },
        Qt::BlockingQueuedConnection);
    return total;
}

void ConnectionLoop::open(int descriptor, WireProtocol protocol, const QString &address, quint64 key)
{
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) | O_NONBLOCK);
    const int one = 1;
    ::setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Room for a large answer (a data packet) to leave in one go.
    const int sendBuffer = 4 * 1024 * 1024;
    ::setsockopt(descriptor, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);

    const quint64 id = m_nextId++;
    auto c = std::make_unique<Connection>();
    c->id = id;
    c->protocol = protocol;
    c->address = address;
    c->shared = std::make_shared<Shared>(id, m_link, descriptor, m_context.requestsDone, m_context.counter, key);
    if (m_context.unsentBytes)
        c->shared->out.countInto(m_context.unsentBytes);
    c->openedMs = c->lastByteMs = steadyNowMs();
    c->shared->lastDoneMs = c->openedMs;
    c->shared->anonymousSinceMs = c->openedMs;
    const ServerOptions &o = m_context.options;
    if (o.tls && o.allowPlain) {
        c->stage = Stage::Sniff;
    } else if (o.tls) {
        c->stage = Stage::Handshake;
        c->shared->out.useTls(std::make_unique<TlsStream>(o.tls, descriptor));
    }
    c->reader = std::make_unique<QSocketNotifier>(qintptr(descriptor), QSocketNotifier::Read);
    QObject::connect(c->reader.get(), &QSocketNotifier::activated, m_object, [this, id] { readable(id); });
    if (protocol == WireProtocol::Frames) {
        c->session = m_context.newSession();
        c->session->setPeerAddress(address);
        ++*m_context.tcpSessions;
    }
    m_connections.emplace(id, std::move(c));
    readable(id); // bytes may have come with the connection
}

bool ConnectionLoop::loggedIn(const Connection &c) const
{
    return c.session && c.session->isLoggedIn();
}

void ConnectionLoop::readable(quint64 id)
{
    const auto it = m_connections.find(id);
    if (it == m_connections.end())
        return;
    Connection &c = *it->second;
    if (c.stage != Stage::Open && !establish(c))
        return;
    const bool tls = c.shared->out.isTls();
    char buffer[64 * 1024];
    qint64 taken = 0;
    while (taken < ReadTurnBytes) {
        const qint64 n = c.shared->out.receive(buffer, sizeof buffer);
        if (n < 0) {
            close(id); // the peer went away, or the connection broke
            return;
        }
        if (n == 0)
            break;
        const QByteArray bytes(buffer, qsizetype(n));
        if (c.protocol == WireProtocol::Frames)
            c.frames.append(bytes);
        else
            c.http.append(bytes);
        c.lastByteMs = steadyNowMs();
        c.received += n;
        taken += n;
        // A plain read that did not fill the buffer took all there was. A
        // TLS read gives one record at a time: the records it read ahead
        // wait in the stream, and the socket's next bytes wake the loop
        // again, so no read need find none.
        if (tls ? !c.shared->out.hasPendingReceive() : size_t(n) < sizeof buffer)
            break;
    }
    process(c);
}

bool ConnectionLoop::establish(Connection &c)
{
    const quint64 id = c.id;
    if (c.stage == Stage::Sniff) {
        unsigned char first = 0;
        const ssize_t n = ::recv(c.shared->out.descriptor(), &first, 1, MSG_PEEK);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return false;
        if (n <= 0) {
            close(id);
            return false;
        }
        if (first == TlsHandshakeRecord) {
            c.stage = Stage::Handshake;
            c.shared->out.useTls(std::make_unique<TlsStream>(m_context.options.tls, c.shared->out.descriptor()));
        } else {
            c.stage = Stage::Open; // a plain client, which this server allows
            return true;
        }
    }
    switch (TlsStream::Step(c.shared->out.handshake())) {
    case TlsStream::Step::Done:
        c.stage = Stage::Open;
        if (c.writer)
            c.writer->setEnabled(false);
        return true;
    case TlsStream::Step::WantRead:
        if (c.writer)
            c.writer->setEnabled(false);
        return false;
    case TlsStream::Step::WantWrite:
        watchWrites(c);
        return false;
    case TlsStream::Step::Failed:
        break;
    }
    close(id, true); // not TLS, or not a version or cipher this server speaks
    return false;
}

void ConnectionLoop::writable(quint64 id)
{
    const auto it = m_connections.find(id);
    if (it == m_connections.end())
        return;
    Connection &c = *it->second;
    if (c.stage != Stage::Open) {
        if (establish(c))
            readable(id);
        return;
    }
    if (!c.shared->out.flush()) {
        close(id);
        return;
    }
    if (c.shared->out.queuedBytes() == 0) {
        c.writer->setEnabled(false);
        if (c.closing) {
            close(id);
            return;
        }
    }
    process(c); // what waited on the answers may go on
}

void ConnectionLoop::resume(quint64 id)
{
    const auto it = m_connections.find(id);
    if (it != m_connections.end())
        process(*it->second);
}

void ConnectionLoop::retryHeld()
{
    std::vector<quint64> held;
    for (const auto &[id, c] : m_connections) {
        if (c->held)
            held.push_back(id);
    }
    for (const quint64 id : held)
        resume(id);
}

bool ConnectionLoop::roomFor(Connection &c, qint64 bytes, qint64 user)
{
    if (c.share || !m_context.messages || !MessageBudget::isLarge(bytes))
        return true;
    c.share = m_context.messages->take(bytes, user);
    c.held = !c.share;
    c.paceFromMs = -1; // judged from when it is read (process())
    c.shareSinceMs = steadyNowMs();
    return !c.held;
}

void ConnectionLoop::process(Connection &c)
{
    const quint64 id = c.id;
    const qint64 maxQueued = m_context.options.maxQueuedBytes;
    for (;;) {
        const quint64 seen = c.shared->completions.load();
        const Parsed parsed = c.protocol == WireProtocol::Frames ? processFrames(c) : processHttp(c);
        if (parsed == Parsed::Closed || m_connections.find(id) == m_connections.end())
            return;
        if (c.shared->out.queuedBytes() > 0)
            watchWrites(c);
        const qsizetype buffered = c.protocol == WireProtocol::Frames ? c.frames.buffered() : c.http.buffered();
        const bool overBudget = c.shared->requestBytes.load() + c.shared->out.queuedBytes() > maxQueued;
        const bool read = parsed != Parsed::Closing && parsed != Parsed::Held && !overBudget
                          && (parsed == Parsed::Free || buffered < ReadAheadBytes);
        c.reader->setEnabled(read);
        // A large message's pace counts only while the loop reads it.
        if (c.share && !read)
            c.paceFromMs = -1;
        else if (c.share && c.paceFromMs < 0) {
            c.paceFromMs = steadyNowMs();
            c.paceFromBytes = c.received;
        }
        // Bytes a TLS stream read ahead of what was taken raise no notice of the socket.
        if (read && c.shared->out.isTls() && c.shared->out.hasPendingReceive())
            post([this, id] { readable(id); });
        if (parsed != Parsed::Waiting && !overBudget)
            return;
        // Waiting for requests under way: the one that ends next wakes us,
        // unless it ended already.
        c.shared->loopWaiting.store(true);
        if (c.shared->completions.load() == seen)
            return;
        c.shared->loopWaiting.store(false);
    }
}

ConnectionLoop::Parsed ConnectionLoop::processFrames(Connection &c)
{
    const ServerOptions &o = m_context.options;
    for (;;) {
        if (c.closing)
            return Parsed::Closing;
        const bool in = loggedIn(c);
        // Before login one request at a time: the size allowed to the next
        // one depends on whether this one logs in.
        if (!in && c.shared->requests.load() > 0)
            return Parsed::Waiting;
        if (c.shared->requestBytes.load() + c.shared->out.queuedBytes() > o.maxQueuedBytes)
            return Parsed::Waiting;
        const qint64 max = in ? o.maxMessageBytes : qMin(o.maxLoginMessageBytes, o.maxMessageBytes);
        c.frames.setMaxMessageBytes(max);
        const qint64 coming = c.frames.nextLength();
        if (coming > 0 && coming <= max && !roomFor(c, coming, in ? c.session->user().id : 0))
            return Parsed::Held;
        QByteArray message;
        switch (c.frames.next(&message)) {
        case FrameReader::Status::NeedMore:
            return Parsed::Free;
        case FrameReader::Status::Broken:
            close(c.id);
            return Parsed::Closed;
        case FrameReader::Status::Message:
            dispatchFrame(c, message, std::exchange(c.share, nullptr));
            break;
        }
    }
}

QThreadPool &ConnectionLoop::poolFor(const Session &session) const
{
    return session.isLoggedIn() || !m_context.entryPool ? *m_context.pool : *m_context.entryPool;
}

void ConnectionLoop::postRead(Session &session, const QJsonObject &request,
                              std::function<void(const QJsonObject &)> answer, std::function<void()> dropped)
{
    QThreadPool *statements = m_context.statementPool;
    if (runsClientStatements(session, request)) {
        QThreadPool &on = statements ? *statements : poolFor(session);
        session.post(on,
                     statementsCall(session, on, std::move(answer), request,
                                    statements ? m_context.options.statementNice : 0, dropped),
                     dropped);
        return;
    }
    session.post(
        poolFor(session), [answer = std::move(answer), request] { answer(request); }, std::move(dropped));
}

void ConnectionLoop::dispatchFrame(Connection &c, const QByteArray &message,
                                   std::shared_ptr<MessageBudget::Share> share)
{
    const qint64 size = message.size();
    c.shared->requestBytes += size;
    ++c.shared->requests;
    std::shared_ptr<Shared> shared = c.shared;
    Session *session = c.session.get(); // the session's own task keeps it alive
    auto answer = [shared, session, size](const QJsonObject &request) {
        QByteArray frame = answerRequest(*session, request, FrameHeadBytes);
        QString why;
        if (!shared->carry(*session, &why)) {
            // A login past its user's connections is undone and refused, and the connection closes.
            session->unbindUser();
            session->closeAfterAnswer();
            frame = QByteArray(FrameHeadBytes, '\0') + refusalText(request.value(QLatin1String("id")), why);
        }
        frameInPlace(&frame);
        session->deliver([shared, session, frame = std::move(frame), size] {
            const bool sent = shared->send({frame});
            // A method may ask to end its session once its answer is out.
            shared->requestDone(size, !sent || session->closeRequested());
        });
    };
    auto dropped = [shared, size] { shared->requestDone(size, false); };
    QThreadPool *statements = m_context.statementPool;
    const int nice = m_context.options.statementNice;
    QJsonObject request;
    if (size <= QuickRequestBytes && session->isIdle() && readRequest(message, &request)) {
        if (isQuickCall(*session, request) && session->runHere(poolFor(*session), [&] { answer(request); }))
            return;
        postRead(*session, request, answer, dropped);
        return;
    }
    // The message's share of the budget goes with the message, once its call has run.
    QThreadPool &pool = poolFor(*session);
    session->post(
        pool,
        [answer, shared, message, size, share = std::move(share), session, statements, &pool, nice, dropped]() mutable {
            QString why;
            const std::shared_ptr<CallMemory::Claim> parse = claimParse(*session, message, &why);
            if (!parse) {
                const bool sent = shared->send({frameMessage(refusalText(QJsonValue::Null, why))});
                shared->requestDone(size, !sent);
                return;
            }
            QJsonObject request;
            if (!readRequest(message, &request)) {
                shared->requestDone(size, true);
                return;
            }
            auto keep =
                std::make_shared<std::pair<std::shared_ptr<MessageBudget::Share>, std::shared_ptr<CallMemory::Claim>>>(
                    share, parse);
            if (!continueAsStatements(statements, pool, nice, *session, request, answer, dropped, keep))
                answer(request);
        },
        dropped);
}

ConnectionLoop::Parsed ConnectionLoop::processHttp(Connection &c)
{
    const ServerOptions &o = m_context.options;
    for (;;) {
        if (c.closing)
            return Parsed::Closing;
        // One request of a connection at a time, so answers keep their order.
        if (c.shared->requests.load() > 0)
            return Parsed::Waiting;
        switch (c.http.next()) {
        case HttpRequestReader::Status::NeedMore:
            return Parsed::Free;
        case HttpRequestReader::Status::Broken:
            answerHere(c,
                       httpErrorAnswer(c.http.status(),
                                       c.http.status() == 431 ? QStringLiteral("Request head too large")
                                                              : QStringLiteral("Malformed request"),
                                       true),
                       true);
            return Parsed::Closing;
        case HttpRequestReader::Status::Head: {
            const HttpRequest &r = c.http.request();
            const QString token = QString::fromLatin1(r.header(QByteArray(SessionHeader).toLower()));
            const qint64 limit = !token.isEmpty() && m_context.httpSessions->isLoggedIn(token)
                                     ? o.maxMessageBytes
                                     : qMin(o.maxLoginMessageBytes, o.maxMessageBytes);
            int status = 0;
            QString refusal;
            if (r.path != o.httpPath.toUtf8()) {
                status = 404;
                refusal = QStringLiteral("Not found");
            } else if (r.method != "POST") {
                status = 405;
                refusal = QStringLiteral("Requests are sent with POST");
            } else if (r.chunked) {
                status = 501;
                refusal = QStringLiteral("A request's body comes whole, with its Content-Length");
            } else if (r.contentLength < 0) {
                status = 411;
                refusal = QStringLiteral("A request's body comes whole, with its Content-Length");
            } else if (r.contentLength > limit) {
                status = 413;
                refusal = limit < o.maxMessageBytes
                              ? QStringLiteral("Message too large: before login a message may have at most %1 bytes")
                                    .arg(limit)
                              : QStringLiteral("Message too large");
            }
            if (status != 0) {
                answerHere(c, httpErrorAnswer(status, refusal, true), true);
                return Parsed::Closing;
            }
            if (!roomFor(c, r.contentLength, token.isEmpty() ? 0 : m_context.httpSessions->userIdOf(token)))
                return Parsed::Held;
            c.http.bodyAllowed();
            if (r.expectContinue)
                answerHere(c, QByteArray("HTTP/1.1 100 Continue\r\n\r\n"), false);
            break;
        }
        case HttpRequestReader::Status::Request: {
            const HttpRequest r = c.http.take();
            const quint64 id = c.id;
            dispatchHttp(c, r.body, QString::fromLatin1(r.header(QByteArray(SessionHeader).toLower())), r.keepAlive,
                         std::exchange(c.share, nullptr));
            // A refusal answered here may have closed the connection at once.
            if (m_connections.find(id) == m_connections.end())
                return Parsed::Closed;
            break;
        }
        }
    }
}

void ConnectionLoop::dispatchHttp(Connection &c, const QByteArray &body, const QString &givenToken, bool keepAlive,
                                  std::shared_ptr<MessageBudget::Share> share)
{
    const bool created = givenToken.isEmpty();
    // A small body, and one that would make a session, is read here (a
    // session is not made for a malformed one); a larger one of a session in
    // that session's turn on the pool, so that no networking thread is held
    // reading it while its other connections wait.
    const bool readHere = created || body.size() <= QuickRequestBytes;
    const QString malformed = QStringLiteral("Malformed message: a JSON object expected");
    QJsonObject request;
    if (readHere && !readRequest(body, &request)) {
        answerHere(c, httpErrorAnswer(400, malformed, !keepAlive), !keepAlive);
        return;
    }
    HttpSessionTable *table = m_context.httpSessions;
    std::shared_ptr<Session> session;
    if (created) {
        QString why;
        session = table->create(m_context.newSession, c.address, &why);
        if (!session) {
            answerHere(c, httpErrorAnswer(503, why, !keepAlive), !keepAlive);
            return;
        }
    } else {
        session = table->acquire(givenToken);
        if (!session) {
            answerHere(c, httpErrorAnswer(401, QStringLiteral("Session expired or unknown"), !keepAlive), !keepAlive);
            return;
        }
    }
    QString why;
    if (!c.shared->carry(*session, &why)) {
        table->release(session->id(), created);
        answerHere(c, httpErrorAnswer(503, why, true), true);
        return;
    }
    c.httpSession = session;
    const QString token = session->id();
    const qint64 size = body.size();
    c.shared->requestBytes += size;
    ++c.shared->requests;
    std::shared_ptr<Shared> shared = c.shared;
    Session *s = session.get(); // the table or the task keeps it alive
    // The body's share of the budget goes with the request, once its call has run.
    auto answer = [shared, s, table, token, created, keepAlive, size, address = c.address,
                   share = std::move(share)](const QJsonObject &request) {
        s->setPeerAddress(address);
        bool succeeded = false;
        QByteArray answer = answerRequest(*s, request, 0, &succeeded);
        QString why;
        if (!shared->carry(*s, &why)) {
            // A login past its user's connections: refused, and the connection closes.
            s->deliver([shared, s, table, token, created, size, why] {
                table->release(token, created);
                shared->send({httpErrorAnswer(503, why, true)});
                shared->requestDone(size, true);
            });
            return;
        }
        s->deliver([shared, s, table, answer = std::move(answer), token, created, keepAlive, size, succeeded] {
            // A session made for a request that failed, or for a refused
            // login, is not kept: its answer carries no token.
            const bool keep =
                !s->closeRequested() && (!created || s->isLoggedIn() || (succeeded && !s->discardRequested()));
            table->release(token, !keep);
            QList<std::pair<QByteArray, QByteArray>> headers{{"Content-Type", "application/json"}};
            if (keep)
                headers.append({SessionHeader, token.toLatin1()});
            const bool sent = shared->send({httpAnswerHead(200, answer.size(), !keepAlive, headers), answer});
            shared->requestDone(size, !sent || !keepAlive);
        });
    };
    if (readHere && size <= QuickRequestBytes && isQuickCall(*s, request)
        && s->runHere(poolFor(*s), [&] { answer(request); }))
        return;
    auto dropped = [shared, table, token, keepAlive, size] {
        table->release(token, false);
        shared->send({httpErrorAnswer(401, QStringLiteral("Session expired or unknown"), !keepAlive)});
        shared->requestDone(size, !keepAlive);
    };
    QThreadPool *statements = m_context.statementPool;
    const int nice = m_context.options.statementNice;
    if (readHere) {
        postRead(*s, request, answer, dropped);
        return;
    }
    QThreadPool &pool = poolFor(*session);
    session->post(
        pool,
        [answer, body = body, shared, s, table, token, keepAlive, size, malformed, statements, &pool, nice,
         dropped]() mutable {
            QString why;
            const std::shared_ptr<CallMemory::Claim> parse = claimParse(*s, body, &why);
            if (!parse) {
                table->release(token, false);
                const bool sent = shared->send({httpErrorAnswer(503, why, !keepAlive)});
                shared->requestDone(size, !sent || !keepAlive);
                return;
            }
            QJsonObject request;
            const bool read = readRequest(std::exchange(body, QByteArray()), &request);
            if (!read) {
                table->release(token, false);
                const bool sent = shared->send({httpErrorAnswer(400, malformed, !keepAlive)});
                shared->requestDone(size, !sent || !keepAlive);
                return;
            }
            if (!continueAsStatements(statements, pool, nice, *s, request, answer, dropped, parse))
                answer(request);
        },
        dropped);
}

void ConnectionLoop::watchWrites(Connection &c)
{
    if (!c.writer) {
        const quint64 id = c.id;
        c.writer = std::make_unique<QSocketNotifier>(qintptr(c.shared->out.descriptor()), QSocketNotifier::Write);
        QObject::connect(c.writer.get(), &QSocketNotifier::activated, m_object, [this, id] { writable(id); });
    }
    c.writer->setEnabled(true);
}

void ConnectionLoop::answerHere(Connection &c, const QByteArray &bytes, bool close)
{
    if (!c.shared->send({bytes}))
        c.closing = true;
    if (close)
        c.closing = true;
    if (c.closing)
        closeWhenSent(c.id);
}

void ConnectionLoop::closeWhenSent(quint64 id)
{
    const auto it = m_connections.find(id);
    if (it == m_connections.end())
        return;
    Connection &c = *it->second;
    c.closing = true;
    c.reader->setEnabled(false);
    if (c.shared->out.queuedBytes() == 0)
        close(id);
    else
        watchWrites(c);
}

void ConnectionLoop::close(quint64 id, bool drop)
{
    const auto it = m_connections.find(id);
    if (it == m_connections.end())
        return;
    std::unique_ptr<Connection> c = std::move(it->second);
    m_connections.erase(it);
    c->reader.reset(); // before the descriptor closes
    c->writer.reset();
    if (c->session) {
        c->session->close();
        --*m_context.tcpSessions;
    }
    // An HTTP request whose answer has nowhere to go stops its statement.
    if (c->shared->requests.load() > 0)
        if (const std::shared_ptr<Session> s = c->httpSession.lock())
            s->abandonRequest();
    // After a last answer the peer may still be sending: it is read until
    // it ends too, so that no reset overtakes that answer.
    const int lingering = !drop && c->closing && m_lingering ? c->shared->out.shutSending() : -1;
    if (lingering >= 0)
        m_lingering->add(lingering, steadyNowMs());
    else
        c->shared->out.close(drop);
    m_context.counter->remove(c->shared->key);
}

void ConnectionLoop::sweep()
{
    const ServerOptions &o = m_context.options;
    const qint64 now = steadyNowMs();
    std::vector<quint64> stalled;
    std::vector<quint64> idle;
    std::vector<quint64> slow;
    for (const auto &[id, entry] : m_connections) {
        Connection &c = *entry;
        const bool busy = c.shared->requests.load() > 0;
        // No handshake in time, or no login (TCP).
        const bool late = o.loginDeadlineMs > 0 && now - c.openedMs > o.loginDeadlineMs;
        if (late && c.stage != Stage::Open) {
            stalled.push_back(id);
            continue;
        }
        // Carrying no user's session for too long, whatever it sends (ServerOptions::loginDeadlineMs).
        const qint64 anonymousFor = now - c.shared->anonymousSinceMs.load();
        if (o.loginDeadlineMs > 0 && c.shared->user.load() == 0 && anonymousFor > o.loginDeadlineMs
            && (!busy || anonymousFor > 2 * qint64(o.loginDeadlineMs))) {
            idle.push_back(id);
            continue;
        }
        // An answer the peer takes nothing of.
        if (o.stallMs > 0 && c.shared->out.idleMs() > o.stallMs) {
            stalled.push_back(id);
            continue;
        }
        // A large message not whole in its time (ServerOptions::largeMessageWholeBytesPerSecond).
        if (c.share && o.largeMessageWholeBytesPerSecond > 0
            && now - c.shareSinceMs
                   > qMax(0, o.largeMessageWindowMs) + c.share->bytes() * 1000 / o.largeMessageWholeBytesPerSecond) {
            slow.push_back(id);
            continue;
        }
        // A large message coming slower than it must (see ServerOptions::largeMessageMinBytesPerSecond).
        const qint64 rate = o.largeMessageMinBytesPerSecond;
        if (c.share && rate > 0 && o.largeMessageWindowMs > 0 && c.paceFromMs >= 0
            && now - c.paceFromMs >= o.largeMessageWindowMs) {
            // Bytes come that the loop has not read yet (it may lag on a busy machine) count too.
            int unread = 0;
            ::ioctl(c.shared->out.descriptor(), FIONREAD, &unread);
            const qint64 came = c.received + qMax(0, unread);
            if (came - c.paceFromBytes < rate * (now - c.paceFromMs) / 1000) {
                slow.push_back(id);
                continue;
            }
            c.paceFromMs = now;
            c.paceFromBytes = came;
        }
        // Part of a message, and then nothing.
        // (A connection held for room in the budget of large messages is not read, so sends nothing.)
        const bool partial = c.protocol == WireProtocol::Frames ? c.frames.buffered() > 0 : c.http.inRequest();
        if (o.stallMs > 0 && partial && !busy && !c.held && now - c.lastByteMs > o.stallMs) {
            stalled.push_back(id);
            continue;
        }
        // Idle before login (TCP), or between requests (HTTP).
        const bool quiet = !busy && c.shared->out.queuedBytes() == 0;
        const qint64 since = qMax(c.openedMs, c.shared->lastDoneMs.load());
        if (o.loginIdleMs > 0 && quiet && (c.protocol == WireProtocol::Http || !loggedIn(c))
            && now - since > o.loginIdleMs)
            idle.push_back(id);
    }
    for (quint64 id : stalled)
        close(id, true);
    for (quint64 id : idle)
        close(id);
    for (quint64 id : slow)
        refuseSlowMessage(*m_connections.at(id));
    dropUnreadAnswers();
    m_lingering->sweep(now); // made with the sweeper, and ended after it
}

void ConnectionLoop::refuseSlowMessage(Connection &c)
{
    c.share.reset(); // its room goes to the messages waiting for it now
    const ServerOptions &o = m_context.options;
    const QString why =
        QStringLiteral("Message too slow: a message above %1 KiB must come at %2 KiB a second at least, and whole "
                       "within %3 seconds and a second for each %4 KiB of it")
            .arg(MessageBudget::LargeMessageBytes / 1024)
            .arg(qMax<qint64>(1, o.largeMessageMinBytesPerSecond / 1024))
            .arg(o.largeMessageWindowMs / 1000)
            .arg(qMax<qint64>(1, o.largeMessageWholeBytesPerSecond / 1024));
    if (c.protocol == WireProtocol::Http) {
        answerHere(c, httpErrorAnswer(408, why, true), true);
        return;
    }
    answerHere(c, frameMessage(refusalText(QJsonValue::Null, why)), true);
}

void ConnectionLoop::dropUnreadAnswers()
{
    const qint64 bound = m_context.options.maxUnsentBytes;
    if (bound <= 0 || !m_context.unsentBytes || m_context.unsentBytes->load() <= bound)
        return;
    // The peers that read nothing of what waits for them, most bytes first.
    std::vector<std::pair<qint64, quint64>> unread;
    for (const auto &[id, entry] : m_connections) {
        const qint64 queued = entry->shared->out.queuedBytes();
        if (queued > 0 && entry->shared->out.idleMs() > UnsentStallMs)
            unread.emplace_back(queued, id);
    }
    std::sort(unread.begin(), unread.end(), std::greater<>());
    for (const auto &[queued, id] : unread) {
        if (m_context.unsentBytes->load() <= bound)
            break;
        close(id, true);
    }
}

} // namespace remote
