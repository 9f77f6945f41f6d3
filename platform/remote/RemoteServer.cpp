#include "RemoteServer.h"

#include "CallAdmission.h"
#include "ConnectionLoop.h"
#include "HttpRequestReader.h"
#include "ProviderRegistry.h"
#include "ServerClass.h"
#include "ServerTables.h"
#include "SocketListener.h"
#include "TlsStream.h"
#include "platform/base/CallMemory.h"
#include "platform/base/ProcessHeap.h"
#include "platform/sql/SqlConnection.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace remote {

namespace {

// Descriptors a connection may take: its socket and, for its session, the
// database file and its log.
constexpr rlim_t DescriptorsPerConnection = 3;
constexpr rlim_t DescriptorsPerHttpSession = 2;
constexpr rlim_t DescriptorsSpare = 256;

// How often the pool of call threads is looked at, and after how many looks
// at a mostly idle pool it shrinks.
constexpr int PoolLookMs = 100;
constexpr int PoolShrinkLooks = 50;

// Raises the process's descriptor limit as far as the limits need, and
// lowers the limits where the system allows fewer descriptors, so that the
// server refuses connections before it runs out of them.
void fitToDescriptors(ServerOptions *o)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return;
    const rlim_t wanted = rlim_t(qMax(0, o->maxConnections)) * DescriptorsPerConnection
                          + rlim_t(qMax(0, o->maxHttpSessions)) * DescriptorsPerHttpSession + DescriptorsSpare;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
        limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : qMin(wanted, limit.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &limit);
        ::getrlimit(RLIMIT_NOFILE, &limit);
    }
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= wanted)
        return;
    const double share = double(qMax<rlim_t>(limit.rlim_cur, 2 * DescriptorsSpare) - DescriptorsSpare)
                         / double(wanted - DescriptorsSpare);
    o->maxConnections = qMax(1, int(o->maxConnections * share));
    o->maxHttpSessions = qMax(1, int(o->maxHttpSessions * share));
}

QString peerAddress(qintptr descriptor)
{
    sockaddr_storage peer{};
    socklen_t size = sizeof peer;
    if (::getpeername(int(descriptor), reinterpret_cast<sockaddr *>(&peer), &size) != 0)
        return QString();
    char text[INET6_ADDRSTRLEN] = {};
    if (peer.ss_family == AF_INET) {
        const auto &v4 = reinterpret_cast<const sockaddr_in &>(peer);
        return QString::fromLatin1(::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text));
    }
    if (peer.ss_family != AF_INET6)
        return QString();
    const auto &v6 = reinterpret_cast<const sockaddr_in6 &>(peer);
    // An IPv4 peer on an IPv6 socket counts as itself.
    if (IN6_IS_ADDR_V4MAPPED(&v6.sin6_addr))
        return QString::fromLatin1(::inet_ntop(AF_INET, v6.sin6_addr.s6_addr + 12, text, sizeof text));
    QString address = QString::fromLatin1(::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text));
    char name[IF_NAMESIZE] = {};
    if (v6.sin6_scope_id != 0 && ::if_indextoname(v6.sin6_scope_id, name))
        address += QLatin1Char('%') + QString::fromLatin1(name);
    return address;
}

// Connections the system may hold for the server before it takes them: with
// a short queue a burst of connections (a flood from one address among them)
// fills it, and a new client's first packets are dropped and sent again only
// a second or more later. The system caps it at its own limit.
constexpr int ListenQueue = 4096;

} // namespace

// Everything the server holds. The members marked "io" are touched only on
// the server's own thread.
class ServerCore
{
public:
    ServerCore(std::shared_ptr<const ServerClassRegistry> classes, Session::DatabaseFactory database,
               const ServerOptions &options)
        : classes(std::move(classes)), options(options)
    {
        if (database) {
            const int limit = options.statementLimitMs;
            const int writeLimit = options.writeLimitMs;
            std::shared_ptr<const std::atomic<bool>> stop = stopping;
            this->database = [database, limit, writeLimit,
                              stop](QString *error) -> std::shared_ptr<sql::SqlConnection> {
                std::shared_ptr<sql::SqlConnection> db = database(error);
                if (db) {
                    db->setStatementTimeLimit(limit);
                    db->setWriteTimeLimit(writeLimit);
                    db->setStopFlag(stop);
                }
                return db;
            };
        }
    }

    bool listen(QString *error);
    void closeListeners();
    void watchPool();
    void accepted(qintptr descriptor, WireProtocol protocol);

    std::shared_ptr<Session> newSession()
    {
        auto session = std::make_shared<Session>(*classes, database,
                                                 [this](int ms, std::function<void()> f) { later(ms, std::move(f)); });
        session->providers().setParts(options.providerPartBytes, options.providerIdleMs, options.providerTempIdleMs);
        session->setAdmission(admission);
        std::weak_ptr<Session> weak = session;
        session->providers().setRowsKeptNotice([this, weak] { keepsRows(weak); });
        return session;
    }
    // The session may hold rows for a later part (its own thread).
    void keepsRows(const std::weak_ptr<Session> &session)
    {
        QMutexLocker lock(&waitingMutex);
        if (const std::shared_ptr<Session> s = session.lock())
            waiting[s.get()] = session;
    }
    int giveUpWaitingRows(int sparedMs, const QString &why);
    void post(std::function<void()> f) { QMetaObject::invokeMethod(context, std::move(f), Qt::QueuedConnection); }
    // Runs `f` after `ms` on the server's thread, unless the server stops first.
    void later(int ms, std::function<void()> f)
    {
        post([this, ms, f = std::move(f)] {
            if (timers)
                QTimer::singleShot(ms, timers, f);
        });
    }
    void runInIo(const std::function<void()> &f)
    {
        QMetaObject::invokeMethod(context, f, Qt::BlockingQueuedConnection);
    }

    std::shared_ptr<const ServerClassRegistry> classes;
    Session::DatabaseFactory database;
    ServerOptions options;
    std::shared_ptr<std::atomic<bool>> stopping = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<CallAdmission> admission = std::make_shared<CallAdmission>(
        CallAdmission::Limits{options.maxClientCallsPerUser, options.maxClientCalls, options.clientCallsKeptForAdmin,
                              options.clientCallsKeptForIdle, options.clientCallWaitMs},
        [this](int ms, std::function<void()> f) { later(ms, std::move(f)); });
    QThread io;
    QThreadPool pool;
    QThreadPool entryPool; // the calls of sessions without a user (LoopContext)
    QThreadPool statementPool; // the calls running a client's SQL, at a lower priority (LoopContext)
    QObject *context = nullptr;
    std::atomic<quint16> tcpPort{0};
    std::atomic<quint16> httpPort{0};
    std::atomic<int> tcpCount{0};
    std::atomic<quint64> requestsDone{0};
    // The pool's size when calls are short, and as far as long ones may grow it.
    int baseThreads = 0;
    int mostThreads = 0;
    ConnectionCounter counter;
    HttpSessionTable httpSessions;
    std::vector<std::unique_ptr<ConnectionLoop>> loops;
    std::atomic<unsigned> nextLoop{0};
    std::shared_ptr<MessageBudget> messages; // the loops' (LoopContext::messages)
    // Sessions that may hold rows for a later part.
    QMutex waitingMutex;
    std::unordered_map<const Session *, std::weak_ptr<Session>> waiting;

    // io
    SocketListener *tcp = nullptr;
    SocketListener *http = nullptr;
    QTimer *expiry = nullptr;
    QTimer *poolWatch = nullptr;
    quint64 doneAtLastLook = 0;
    int quietLooks = 0;
    QObject *timers = nullptr; // delayed answers
};

bool ServerCore::listen(QString *error)
{
    timers = new QObject(context);
    if (options.tcp) {
        tcp = new SocketListener([this](qintptr d) { accepted(d, WireProtocol::Frames); }, context);
        QString why;
        if (options.tcpSocket >= 0 ? !tcp->adopt(std::exchange(options.tcpSocket, -1), &why)
                                   : !tcp->listen(options.address, options.tcpPort, ListenQueue, &why)) {
            *error = QStringLiteral("Could not listen on TCP port %1: %2").arg(options.tcpPort).arg(why);
            return false;
        }
        tcpPort = tcp->port();
    }
    if (options.http) {
        http = new SocketListener([this](qintptr d) { accepted(d, WireProtocol::Http); }, context);
        QString why;
        if (options.httpSocket >= 0 ? !http->adopt(std::exchange(options.httpSocket, -1), &why)
                                    : !http->listen(options.address, options.httpPort, ListenQueue, &why)) {
            *error = QStringLiteral("Could not listen on HTTP port %1: %2").arg(options.httpPort).arg(why);
            return false;
        }
        httpPort = http->port();
        expiry = new QTimer(context);
        const qint64 shortest = qMin<qint64>(options.httpSessionTimeoutMs > 0 ? options.httpSessionTimeoutMs : 4000,
                                             options.loginIdleMs > 0 ? options.loginIdleMs : 4000);
        expiry->setInterval(int(qBound(qint64(10), shortest / 4, qint64(1000))));
        QObject::connect(expiry, &QTimer::timeout, context, [this] { httpSessions.expire(); });
        expiry->start();
    }
    if (mostThreads > baseThreads) {
        poolWatch = new QTimer(context);
        poolWatch->setInterval(PoolLookMs);
        QObject::connect(poolWatch, &QTimer::timeout, context, [this] { watchPool(); });
        poolWatch->start();
    }
    return true;
}

void ServerCore::watchPool()
{
    // Every thread busy and no request ended since the last look: the calls
    // running are long ones (a statement near its time limit, a slow disk),
    // and the calls behind them get threads of their own. Once the pool is
    // mostly idle for a while it comes back to its size for short calls,
    // which serves them fastest.
    const quint64 done = requestsDone.load();
    const int size = pool.maxThreadCount();
    if (pool.activeThreadCount() >= size && done == doneAtLastLook) {
        if (size < mostThreads)
            pool.setMaxThreadCount(qMin(mostThreads, size + baseThreads));
        quietLooks = 0;
    } else if (size > baseThreads && pool.activeThreadCount() < baseThreads) {
        if (++quietLooks >= PoolShrinkLooks) {
            pool.setMaxThreadCount(baseThreads);
            quietLooks = 0;
        }
    } else {
        quietLooks = 0;
    }
    doneAtLastLook = done;
}

int ServerCore::giveUpWaitingRows(int sparedMs, const QString &why)
{
    std::unordered_map<const Session *, std::weak_ptr<Session>> asked;
    {
        QMutexLocker lock(&waitingMutex);
        asked.swap(waiting);
    }
    int count = 0;
    for (const auto &[key, weak] : asked) {
        const std::shared_ptr<Session> session = weak.lock();
        if (!session)
            continue;
        ++count;
        Session *s = session.get();
        session->post(pool, [this, s, weak, sparedMs, why] {
            s->providers().dropWaitingUnaskedFor(sparedMs, why);
            if (s->providers().waitingCount() > 0)
                keepsRows(weak); // spared: asked for lately
        });
    }
    return count;
}

void ServerCore::accepted(qintptr descriptor, WireProtocol protocol)
{
    const QString address = peerAddress(descriptor);
    QString why;
    const quint64 key = counter.add(address, &why);
    if (key == 0) {
        // Refused with a message the client can show, and closed; a TLS
        // client could read none before a handshake, which a refused
        // connection is not worth, so a server of TLS alone just closes.
        QByteArray refusal;
        if (options.tls && !options.allowPlain) {
            ::close(int(descriptor));
            return;
        }
        if (protocol == WireProtocol::Frames) {
            QJsonObject o;
            o.insert(QLatin1String("id"), QJsonValue::Null);
            o.insert(QLatin1String("ok"), false);
            o.insert(QLatin1String("error"), why);
            refusal = frameMessage(QJsonDocument(o).toJson(QJsonDocument::Compact));
        } else {
            refusal = httpErrorAnswer(503, why, true);
        }
        [[maybe_unused]] const ssize_t n =
            ::send(int(descriptor), refusal.constData(), size_t(refusal.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
        ::shutdown(int(descriptor), SHUT_WR);
        ::close(int(descriptor));
        return;
    }
    loops[nextLoop++ % loops.size()]->adopt(int(descriptor), protocol, address, key);
}

void ServerCore::closeListeners()
{
    delete tcp; // no more connections
    delete http;
    // Sockets given and not taken over (the other one failed).
    for (int *given : {&options.tcpSocket, &options.httpSocket})
        if (*given >= 0)
            ::close(std::exchange(*given, -1));
    delete expiry;
    delete poolWatch;
    tcp = http = nullptr;
    expiry = nullptr;
    poolWatch = nullptr;
}

RemoteServer::RemoteServer(std::shared_ptr<const ServerClassRegistry> classes, Session::DatabaseFactory database)
    : m_classes(std::move(classes)), m_database(std::move(database))
{}

RemoteServer::~RemoteServer()
{
    stop();
}

bool RemoteServer::start(const ServerOptions &given, QString *error)
{
    stop();
    ServerOptions options = given;
    fitToDescriptors(&options);
    sql::TempSpace::setLimits(options.tempStatementBytes, options.tempTotalBytes, options.tempUserBytes);
    CallMemory::setLimits(options.callMemoryBytes, options.callMemoryUserBytes);
    ProcessHeap::Configure();
    if (options.tls)
        IgnoreBrokenPipes();
    auto core = std::make_unique<ServerCore>(m_classes, m_database, options);
    ServerCore *c = core.get();
    c->baseThreads = options.threads > 0 ? options.threads : qMax(4, QThread::idealThreadCount());
    c->mostThreads = options.threads > 0 ? options.threads : qMax(32, 4 * QThread::idealThreadCount());
    c->pool.setMaxThreadCount(c->baseThreads);
    // Logins waiting for their password checks (PasswordChecks bounds how
    // many wait) each hold a thread of this pool.
    c->entryPool.setMaxThreadCount(options.threads > 0 ? options.threads : qMax(64, 16 * QThread::idealThreadCount()));
    c->statementPool.setMaxThreadCount(c->mostThreads);
    ConnectionCounter::Limits connections;
    connections.total = options.maxConnections;
    connections.perAddress = options.maxConnectionsPerAddress;
    connections.perUser = options.maxConnectionsPerUser;
    connections.perSession = options.maxConnectionsPerSession;
    connections.reserved = options.reservedConnections < 0
                               ? options.maxConnections / 10
                               : qMin(options.reservedConnections, options.maxConnections / 2);
    connections.reservedPerAddress = options.reservedPerAddress;
    c->counter.setLimits(connections);
    c->httpSessions.setLimits(options.maxHttpSessions, options.maxHttpSessionsPerUser,
                              options.maxHttpSessionsPerAddress, options.httpSessionTimeoutMs, options.loginIdleMs);
    c->context = new QObject;
    c->context->moveToThread(&c->io);
    c->io.setObjectName(QStringLiteral("RemoteServer"));
    c->io.start();
    LoopContext loopContext;
    loopContext.pool = &c->pool;
    loopContext.entryPool = &c->entryPool;
    loopContext.statementPool = options.statementNice > 0 ? &c->statementPool : nullptr;
    loopContext.options = options;
    loopContext.newSession = [c] { return c->newSession(); };
    loopContext.httpSessions = &c->httpSessions;
    loopContext.counter = &c->counter;
    loopContext.tcpSessions = &c->tcpCount;
    loopContext.requestsDone = &c->requestsDone;
    loopContext.unsentBytes = std::make_shared<std::atomic<qint64>>(0);
    loopContext.messages = c->messages =
        std::make_shared<MessageBudget>(options.maxLargeMessagesBytes, options.maxUserLargeMessagesBytes);
    const int loops = options.ioThreads > 0 ? options.ioThreads : qMax(1, QThread::idealThreadCount() / 2);
    for (int i = 0; i < loops; ++i)
        c->loops.push_back(std::make_unique<ConnectionLoop>(loopContext));
    bool ok = false;
    QString why;
    c->runInIo([c, &ok, &why] {
        ok = c->listen(&why);
        if (!ok)
            c->closeListeners();
    });
    m_core = std::move(core);
    if (!ok) {
        stop();
        if (error)
            *error = why;
        return false;
    }
    return true;
}

int RemoteServer::openListener(const QString &address, quint16 port, QString *error)
{
    return SocketListener::open(address, port, ListenQueue, error);
}

void RemoteServer::stop()
{
    if (!m_core)
        return;
    ServerCore *c = m_core.get();
    c->runInIo([c] { c->closeListeners(); });
    c->stopping->store(true); // running statements stop now
    for (auto &loop : c->loops)
        loop->shutdown();
    c->httpSessions.closeAll();
    c->pool.waitForDone();
    c->entryPool.waitForDone();
    c->statementPool.waitForDone();
    c->runInIo([c] { // answers still waiting for their delay are dropped
        delete c->timers;
        c->timers = nullptr;
    });
    c->pool.waitForDone();
    c->entryPool.waitForDone();
    c->statementPool.waitForDone();
    c->loops.clear();
    c->io.quit();
    c->io.wait();
    delete c->context;
    m_core.reset();
}

bool RemoteServer::isRunning() const
{
    return m_core != nullptr;
}

quint16 RemoteServer::tcpPort() const
{
    return m_core ? m_core->tcpPort.load() : 0;
}

quint16 RemoteServer::httpPort() const
{
    return m_core ? m_core->httpPort.load() : 0;
}

int RemoteServer::sessionCount() const
{
    return m_core ? m_core->tcpCount.load() + m_core->httpSessions.size() : 0;
}

int RemoteServer::connectionCount() const
{
    return m_core ? m_core->counter.total() : 0;
}

qint64 RemoteServer::heldBytes() const
{
    qint64 total = 0;
    if (m_core) {
        for (const auto &loop : m_core->loops)
            total += loop->heldBytes();
    }
    return total;
}

qint64 RemoteServer::largeMessageBytes() const
{
    return m_core ? m_core->messages->held() : 0;
}

int RemoteServer::clientCallsRunning() const
{
    return m_core ? m_core->admission->running() : 0;
}

int RemoteServer::clientCallsWaiting() const
{
    return m_core ? m_core->admission->waiting() : 0;
}

const ServerOptions *RemoteServer::options() const
{
    return m_core ? &m_core->options : nullptr;
}

int RemoteServer::giveUpWaitingRows(int sparedMs, const QString &why)
{
    return m_core ? m_core->giveUpWaitingRows(sparedMs, why) : 0;
}

} // namespace remote
