#include "RemoteServer.h"

#include "Dispatcher.h"
#include "ServerClass.h"
#include "TcpLoop.h"

#include <QElapsedTimer>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <unordered_map>
#include <vector>

namespace remote {

namespace {

QByteArray toBytes(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QByteArray errorBody(const QString &error)
{
    QJsonObject o;
    o.insert(QLatin1String("ok"), false);
    o.insert(QLatin1String("error"), error);
    return toBytes(o);
}

QByteArray headerValue(const QHttpServerRequest &request, const char *name)
{
    for (const auto &h : request.headers()) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return QByteArray();
}

// Hands every accepted connection, as a bare descriptor, to a TCP loop.
class TcpListener : public QTcpServer
{
public:
    explicit TcpListener(std::function<void(qintptr)> onConnection, QObject *parent)
        : QTcpServer(parent), m_onConnection(std::move(onConnection))
    {
    }

protected:
    void incomingConnection(qintptr descriptor) override { m_onConnection(descriptor); }

private:
    std::function<void(qintptr)> m_onConnection;
};

struct HttpSession {
    std::shared_ptr<Session> session;
    QElapsedTimer idle;
    int busy = 0; // requests under way
};

struct PendingHttp {
    std::unique_ptr<QHttpServerResponder> responder;
    QPointer<QTcpSocket> socket;
    QString token;
};

} // namespace

// Everything the server holds. The members marked "io" are touched only on
// the networking thread.
class ServerCore
{
public:
    ServerCore(std::shared_ptr<const ServerClassRegistry> classes, Session::DatabaseFactory database,
               const ServerOptions &options)
        : classes(std::move(classes)), database(std::move(database)), options(options)
    {
    }

    bool listen(QString *error);
    void shutdown();


    void serveHttp(const QHttpServerRequest &request, QHttpServerResponder &&responder);
    // Sends a request's answer; `closing` then ends its session (the method
    // asked for that).
    void answerHttp(quint64 id, const QByteArray &body, bool closing);
    void endHttpSession(const QString &token);
    void expireHttpSessions();

    std::shared_ptr<Session> newSession()
    {
        return std::make_shared<Session>(*classes, database);
    }
    void post(std::function<void()> f)
    {
        QMetaObject::invokeMethod(context, std::move(f), Qt::QueuedConnection);
    }
    void runInIo(const std::function<void()> &f)
    {
        QMetaObject::invokeMethod(context, f, Qt::BlockingQueuedConnection);
    }
    void updateCount() { httpCount.store(int(httpSessions.size())); }

    std::shared_ptr<const ServerClassRegistry> classes;
    Session::DatabaseFactory database;
    ServerOptions options;
    QThread io;
    QThreadPool pool;
    QObject *context = nullptr;
    std::atomic<quint16> tcpPort{0};
    std::atomic<quint16> httpPort{0};
    std::atomic<int> tcpCount{0};
    std::atomic<int> httpCount{0};
    std::vector<std::unique_ptr<TcpLoop>> tcpLoops;
    std::atomic<unsigned> nextLoop{0};

    // io
    QTcpServer *tcp = nullptr;
    QHttpServer *http = nullptr;
    QTimer *expiry = nullptr;
    quint64 nextId = 1;
    std::unordered_map<QString, HttpSession> httpSessions;
    std::unordered_map<quint64, PendingHttp> pendingHttp;
};

bool ServerCore::listen(QString *error)
{
    if (options.tcp) {
        tcp = new TcpListener([this](qintptr descriptor) {
            tcpLoops[nextLoop++ % tcpLoops.size()]->adopt(descriptor);
        }, context);
        if (!tcp->listen(options.address, options.tcpPort)) {
            *error = QStringLiteral("Could not listen on TCP port %1: %2")
                         .arg(options.tcpPort).arg(tcp->errorString());
            return false;
        }
        tcpPort = tcp->serverPort();
    }
    if (options.http) {
        http = new QHttpServer(context);
        http->route(options.httpPath, QHttpServerRequest::Method::Post,
                    [this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
                        serveHttp(request, std::move(responder));
                    });
        const quint16 port = http->listen(options.address, options.httpPort);
        if (port == 0) {
            *error = QStringLiteral("Could not listen on HTTP port %1").arg(options.httpPort);
            return false;
        }
        httpPort = port;
        expiry = new QTimer(context);
        expiry->setInterval(int(qBound<qint64>(10, options.httpSessionTimeoutMs / 4, 1000LL)));
        QObject::connect(expiry, &QTimer::timeout, context, [this] { expireHttpSessions(); });
        expiry->start();
    }
    return true;
}

void ServerCore::shutdown()
{
    delete tcp; // no more connections; then the loops close theirs
    tcp = nullptr;
    for (auto &loop : tcpLoops)
        loop->shutdown();
    for (auto &[token, s] : httpSessions)
        s.session->close();
    httpSessions.clear();
    pendingHttp.clear();
    delete expiry;
    delete http;
    expiry = nullptr;
    http = nullptr;
    updateCount();
}

void ServerCore::serveHttp(const QHttpServerRequest &request, QHttpServerResponder &&responder)
{
    const QByteArray body = request.body();
    if (body.size() > options.maxMessageBytes) {
        responder.write(errorBody(QStringLiteral("Message too large")), "application/json",
                        QHttpServerResponder::StatusCode::PayloadTooLarge);
        return;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        responder.write(errorBody(QStringLiteral("Malformed message: a JSON object expected")),
                        "application/json", QHttpServerResponder::StatusCode::BadRequest);
        return;
    }
    QString token = QString::fromLatin1(headerValue(request, SessionHeader));
    HttpSession *s = nullptr;
    if (token.isEmpty()) {
        auto session = newSession();
        token = session->id();
        s = &httpSessions[token];
        s->session = std::move(session);
        updateCount();
    } else {
        auto it = httpSessions.find(token);
        if (it == httpSessions.end()) {
            responder.write(errorBody(QStringLiteral("Session expired or unknown")), "application/json",
                            QHttpServerResponder::StatusCode::Unauthorized);
            return;
        }
        s = &it->second;
    }
    s->idle.start();
    ++s->busy;

    const quint64 id = nextId++;
    PendingHttp &pending = pendingHttp[id];
    pending.socket = responder.socket();
    pending.responder = std::make_unique<QHttpServerResponder>(std::move(responder));
    pending.token = token;
    Session *session = s->session.get();
    const QJsonObject requestObject = doc.object();
    s->session->post(pool, [this, id, session, requestObject] {
        const QByteArray answer = answerRequest(*session, requestObject);
        const bool closing = session->closeRequested();
        post([this, id, answer, closing] { answerHttp(id, answer, closing); });
    });
}

void ServerCore::answerHttp(quint64 id, const QByteArray &body, bool closing)
{
    auto it = pendingHttp.find(id);
    if (it == pendingHttp.end())
        return;
    PendingHttp pending = std::move(it->second);
    pendingHttp.erase(it);
    auto s = httpSessions.find(pending.token);
    if (s != httpSessions.end()) {
        --s->second.busy;
        s->second.idle.start();
    }
    if (pending.socket) {
        pending.responder->write(body, {{"Content-Type", "application/json"},
                                        {SessionHeader, pending.token.toLatin1()}});
    }
    if (closing)
        endHttpSession(pending.token);
}

void ServerCore::endHttpSession(const QString &token)
{
    const auto s = httpSessions.find(token);
    if (s != httpSessions.end()) {
        s->second.session->close();
        httpSessions.erase(s);
        updateCount();
    }
    // Requests queued behind the one that ended the session never run.
    for (auto it = pendingHttp.begin(); it != pendingHttp.end();) {
        if (it->second.token != token) {
            ++it;
            continue;
        }
        if (it->second.socket) {
            it->second.responder->write(errorBody(QStringLiteral("Session expired or unknown")), "application/json",
                                        QHttpServerResponder::StatusCode::Unauthorized);
        }
        it = pendingHttp.erase(it);
    }
}

void ServerCore::expireHttpSessions()
{
    bool changed = false;
    for (auto it = httpSessions.begin(); it != httpSessions.end();) {
        if (it->second.busy == 0 && it->second.idle.elapsed() >= options.httpSessionTimeoutMs) {
            it->second.session->close();
            it = httpSessions.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    if (changed)
        updateCount();
}

RemoteServer::RemoteServer(std::shared_ptr<const ServerClassRegistry> classes,
                           Session::DatabaseFactory database)
    : m_classes(std::move(classes)), m_database(std::move(database))
{
}

RemoteServer::~RemoteServer()
{
    stop();
}

bool RemoteServer::start(const ServerOptions &options, QString *error)
{
    stop();
    auto core = std::make_unique<ServerCore>(m_classes, m_database, options);
    core->pool.setMaxThreadCount(options.threads > 0 ? options.threads
                                                     : qMax(4, QThread::idealThreadCount()));
    core->context = new QObject;
    core->context->moveToThread(&core->io);
    core->io.setObjectName(QStringLiteral("RemoteServer"));
    core->io.start();
    const int loops = options.tcpThreads > 0 ? options.tcpThreads : qMax(1, QThread::idealThreadCount() / 4);
    for (int i = 0; options.tcp && i < loops; ++i) {
        ServerCore *c = core.get();
        core->tcpLoops.push_back(std::make_unique<TcpLoop>(
            core->pool, [c] { return c->newSession(); }, options.maxMessageBytes, core->tcpCount));
    }
    bool ok = false;
    QString why;
    ServerCore *c = core.get();
    c->runInIo([c, &ok, &why] {
        ok = c->listen(&why);
        if (!ok)
            c->shutdown();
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

void RemoteServer::stop()
{
    if (!m_core)
        return;
    ServerCore *c = m_core.get();
    c->runInIo([c] { c->shutdown(); });
    c->pool.waitForDone();
    c->runInIo([] {}); // answers posted by the last calls are dropped now
    c->tcpLoops.clear();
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
    return m_core ? m_core->tcpCount.load() + m_core->httpCount.load() : 0;
}

} // namespace remote
