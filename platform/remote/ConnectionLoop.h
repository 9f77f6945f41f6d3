// One networking thread of the server, serving its share of the connections
// of both transports: it reads their bytes, cuts them into requests (framed
// messages on the TCP port, HTTP requests on the HTTP port) and hands each to
// its session on the thread pool, or answers it here when it calls a quick
// method and its session is idle (see Work::Quick); the answers leave through each
// connection's Outbox, from whichever thread made them, and only what the
// peer does not take at once comes back here to be sent later.
//
// The loop keeps every connection within its bounds:
// - a message of a session no user is bound to may be at most
//   maxLoginMessageBytes (one request at a time is read before login, so the
//   size is judged knowing whether the login before it succeeded);
// - requests waiting to run and answers waiting to leave may take
//   maxQueuedBytes: beyond that nothing more is read from the connection
//   until they shrink, so a peer that sends without reading is held back;
// - a connection whose peer takes nothing of a waiting answer, or sends part
//   of a message and nothing more, for stallMs is closed;
// - a message above MessageBudget::LargeMessageBytes takes its length from
//   the budget all connections share before its body is read; while there
//   is no room, nothing more is read from its connection (it is woken when
//   another message gives its bytes back); while it is read with its share,
//   it must come at largeMessageMinBytesPerSecond over each
//   largeMessageWindowMs, and whole within largeMessageWindowMs and its
//   length at largeMessageWholeBytesPerSecond, else it is refused and its
//   connection closed; one user's messages hold at most
//   maxUserLargeMessagesBytes of the budget;
// - while the answers waiting on all connections together pass
//   maxUnsentBytes, the connections whose peers have taken nothing of theirs
//   for a second are closed, those holding most first, until they no longer
//   pass it;
// - a TCP connection no user has logged in on, and an HTTP connection
//   between requests, is closed when idle for loginIdleMs;
// - a connection whose TLS handshake has not ended loginDeadlineMs after it
//   opened is closed, and so is one that carries no session a user is bound
//   to loginDeadlineMs after it opened (or last carried one) while no
//   request of it runs, and at twice that whatever it sends: anonymous
//   calls keep no connection;
// - a connection whose request is of a user, or of an HTTP session, with as
//   many connections as one may have (ConnectionCounter::carry) is refused
//   and closed.
//
// On a server with TLS every connection first does its handshake here (or,
// where plain connections are allowed, is taken as plain when its first
// byte does not start one); a peer that speaks no TLS, or an older version,
// is closed without a word.
#pragma once

#include "MessageBudget.h"
#include "RemoteServer.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <unordered_map>

class QObject;
class QThread;
class QTimer;
class QThreadPool;

namespace remote {

class ConnectionCounter;
class LingeringClose;
class HttpSessionTable;
class Session;
struct LoopLink;

// What the loops share with the server.
struct LoopContext
{
    QThreadPool *pool = nullptr;
    // The calls of sessions no user is logged in to (logins, mostly): a pool
    // of their own, so that no number of logins waiting for their password
    // checks holds a thread the calls of logged-in users need.
    QThreadPool *entryPool = nullptr;
    // The calls that run a client's SQL (runsClientStatements): a pool
    // whose threads run at the lower priority ServerOptions::statementNice
    // gives, so that logins, saves and small calls go first when the
    // processors are busy; none: they run on `pool`.
    QThreadPool *statementPool = nullptr;
    ServerOptions options;
    std::function<std::shared_ptr<Session>()> newSession;
    HttpSessionTable *httpSessions = nullptr;
    ConnectionCounter *counter = nullptr;
    std::atomic<int> *tcpSessions = nullptr;
    // Requests whose answers are out (or never will be), over every loop.
    std::atomic<quint64> *requestsDone = nullptr;
    // Bytes of answers waiting to leave, over every connection of every loop.
    std::shared_ptr<std::atomic<qint64>> unsentBytes;
    // Large messages being read or run, over every connection of every loop.
    std::shared_ptr<MessageBudget> messages;
};

enum class WireProtocol { Frames, Http };

class ConnectionLoop
{
public:
    explicit ConnectionLoop(const LoopContext &context);
    ~ConnectionLoop();
    ConnectionLoop(const ConnectionLoop &) = delete;
    ConnectionLoop &operator=(const ConnectionLoop &) = delete;

    // Serves an accepted connection (from any thread), counted under `key`
    // (from `address`) by the counter; a TCP connection gets a session of
    // its own.
    void adopt(int descriptor, WireProtocol protocol, const QString &address, quint64 key);
    // Closes every connection and ends their sessions; waits until done.
    void shutdown();
    // Bytes held for the connections (see RemoteServer::heldBytes); waits for the loop.
    qint64 heldBytes();

    struct Connection;
    struct Shared;

private:
    // What reading a connection's requests came to: it needs more bytes; it
    // waits for requests under way; its next message waits for room in the
    // budget of large messages; it closes once its answers are out; it is
    // closed.
    enum class Parsed { Free, Waiting, Held, Closing, Closed };
    // Where a connection stands before its requests: its first byte tells
    // TLS from plain; its TLS handshake is under way; it carries requests.
    enum class Stage { Sniff, Handshake, Open };

    void post(std::function<void()> f);
    void open(int descriptor, WireProtocol protocol, const QString &address, quint64 key);
    void readable(quint64 id);
    // Goes on with the connection's stage; true once it carries requests.
    bool establish(Connection &c);
    void writable(quint64 id);
    void resume(quint64 id);
    // Goes on with the connections whose next message waits for room.
    void retryHeld();
    // Whether the connection's next message, of `bytes`, may be read: it is
    // small, or it has its share of the budget (taken now if need be, for
    // `user`, whose messages hold at most a share of it).
    bool roomFor(Connection &c, qint64 bytes, qint64 user);
    void process(Connection &c);
    Parsed processFrames(Connection &c);
    Parsed processHttp(Connection &c);
    // The pool a call of `session` runs on (LoopContext::entryPool).
    QThreadPool &poolFor(const Session &session) const;
    // Runs a request already read in its session's turn: clients' statements
    // on the lowered statements' threads, the rest on the session's pool.
    void postRead(Session &session, const QJsonObject &request, std::function<void(const QJsonObject &)> answer,
                  std::function<void()> dropped);
    void dispatchFrame(Connection &c, const QByteArray &message, std::shared_ptr<MessageBudget::Share> share);
    void dispatchHttp(Connection &c, const QByteArray &body, const QString &token, bool keepAlive,
                      std::shared_ptr<MessageBudget::Share> share);
    // Sends an answer the loop makes itself; `close` ends the connection after it.
    void answerHere(Connection &c, const QByteArray &bytes, bool close);
    void watchWrites(Connection &c);
    void closeWhenSent(quint64 id);
    // Closes the connection; `drop` also drops what the system still holds
    // to send to the peer (see Outbox::close).
    void close(quint64 id, bool drop = false);
    void sweep();
    // Refuses the large message the connection reads too slowly: its share
    // of the budget goes back, and the connection closes after the refusal.
    void refuseSlowMessage(Connection &c);
    // Closes the connections whose peers read nothing while the answers
    // waiting in all pass their bound.
    void dropUnreadAnswers();
    bool loggedIn(const Connection &c) const;

    LoopContext m_context;
    std::shared_ptr<LoopLink> m_link;
    std::unique_ptr<QThread> m_thread;
    QObject *m_object = nullptr;
    QTimer *m_sweeper = nullptr;
    std::unique_ptr<LingeringClose> m_lingering; // made and ended on the loop thread
    // Loop thread only.
    quint64 m_nextId = 1;
    std::unordered_map<quint64, std::unique_ptr<Connection>> m_connections;
};

} // namespace remote
