// The remote-method server: listens on a TCP port and an HTTP port, keeps one
// session per TCP connection and per HTTP session token, and runs the calls of
// every session on a thread pool (one session's calls in order, sessions in
// parallel); a quick method's call of an idle session is answered on the
// networking thread instead. Networking runs on threads of the server's own
// (ConnectionLoop), so the thread that starts the server may block in calls
// of its own (tests, the tray).
//
// TCP: every message is framed by FrameReader; a malformed or oversized one
// closes that connection only. HTTP: a POST of the request to the server's
// path; the session token travels in the header "Halvoran-Session". A method
// may end its own session once its answer is sent (Session::closeAfterAnswer):
// the TCP connection is closed, the HTTP token is forgotten.
//
// Careless and hostile clients meet the limits of ServerOptions: connections
// in all and per address, with places kept for known workstations, and per
// user and per session (one beyond them is refused with a message and
// closed), messages before login, bytes waiting per connection, peers that
// stall or carry no logged-in session past the login deadline, large
// messages in bytes at once and in pace, HTTP sessions in number (in all,
// per user and per address) and time, and a client's statements in number
// (places kept and shared, a call past them waiting its turn) and time.
// An HTTP request whose head could be framed two ways (two Content-Length
// headers, Content-Length with Transfer-Encoding ...) is refused with 400
// and its connection closed (HttpRequestReader). Stopping the server stops running
// statements at once.
//
// With a TLS context in its options the server speaks TLS (1.2 and later) on
// both ports, and the protocol inside is the same; a plain connection is
// closed unless the options allow plain ones too.
#pragma once

#include "FrameReader.h"
#include "Session.h"
#include "platform/base/CallMemory.h"
#include "platform/sql/TempSpace.h"

#include <QString>
#include <memory>

namespace remote {

class ServerClassRegistry;
class ServerCore;
class TlsServerContext;

inline constexpr char SessionHeader[] = "Halvoran-Session";
inline constexpr char DefaultHttpPath[] = "/halvoran";

struct ServerOptions
{
    // The address listened on, as numeric text; empty: every address.
    QString address = QStringLiteral("127.0.0.1");
    bool tcp = true;
    quint16 tcpPort = 0; // 0: any free port
    bool http = true;
    quint16 httpPort = 0; // 0: any free port
    // Sockets listening already (RemoteServer::openListener), which the
    // server takes over in place of listening on the ports above: it closes
    // them when it stops, or when it does not start. -1: none.
    int tcpSocket = -1;
    int httpSocket = -1;
    QString httpPath = QString::fromLatin1(DefaultHttpPath);
    // TLS on both ports with this certificate; none: plain connections only.
    std::shared_ptr<const TlsServerContext> tls;
    // With TLS: a connection whose first bytes are not a TLS handshake is
    // served plain instead of closed.
    bool allowPlain = false;
    // A message of a session a user is bound to; and of one no user is bound to yet.
    qint64 maxMessageBytes = DefaultMaxMessageBytes;
    qint64 maxLoginMessageBytes = 64 * 1024;
    // Limits of 0 (connections, sessions, times) mean none.
    // Open connections, TCP and HTTP together, in all and from one address.
    int maxConnections = 1000;
    int maxConnectionsPerAddress = 100;
    // Connections carrying the requests of one user's sessions, and of one
    // HTTP session (a TCP connection is its own session): one more is
    // refused, and closed after the refusal.
    int maxConnectionsPerUser = 64;
    int maxConnectionsPerSession = 4;
    // Of maxConnections, the places only a connection from an address where
    // a user was logged in within the last seven days takes, while that
    // address holds fewer than reservedPerAddress connections: a flood of
    // strangers never keeps a known workstation out. -1: a tenth of
    // maxConnections; at most half of it.
    int reservedConnections = -1;
    int reservedPerAddress = 8;
    // HTTP sessions at once, in all, of one user and made from one address.
    // A user's sessions beyond his share end, idlest first, when he logs in
    // on another; an address at its share, or a full table, makes room by
    // ending an idle session (one without a user first), so one user's or
    // one address's sessions never keep another user out.
    int maxHttpSessions = 1000;
    int maxHttpSessionsPerUser = 16;
    int maxHttpSessionsPerAddress = 200;
    // An HTTP session a user is bound to ends after this long without a request.
    qint64 httpSessionTimeoutMs = 20 * 60 * 1000;
    // A TCP connection that no user has logged in on, an HTTP session no user
    // is bound to, and an HTTP connection between requests end after this
    // long without a request.
    int loginIdleMs = 60 * 1000;
    // A connection whose TLS handshake has not ended, and a connection that
    // carries no session a user is bound to, end this long after they opened
    // (or after their last such request) once no request of theirs runs, and
    // at twice that whatever they send.
    int loginDeadlineMs = 10 * 1000;
    // A connection whose peer sends part of a message and then nothing, or
    // takes nothing of a waiting answer, for this long is closed.
    int stallMs = 30 * 1000;
    // Requests waiting to run and answers waiting to leave, per connection:
    // beyond this nothing more is read from it until they shrink.
    qint64 maxQueuedBytes = 16 * 1024 * 1024;
    // Answers waiting to leave, over all connections: while they pass this,
    // the connections whose peers took nothing of theirs for a second are
    // closed, those holding most first. 0: no bound.
    qint64 maxUnsentBytes = 256 * 1024 * 1024;
    // Messages above 64 KiB being read or run, over all connections
    // (MessageBudget): a connection whose next message would pass this is
    // not read from until others end; a message alone always passes. 0: no
    // bound.
    qint64 maxLargeMessagesBytes = 128 * 1024 * 1024;
    // ... of one user (his first message always passes it): his connections
    // together leave the rest to the others. 0: no bound.
    qint64 maxUserLargeMessagesBytes = 64 * 1024 * 1024;
    // A message holding its share of that budget must come at this many
    // bytes a second at least, judged over each largeMessageWindowMs of its
    // reading (a message whole within one window passes whatever its pace):
    // one slower is refused, its connection closed and its share given back,
    // so that a peer trickling a large message holds no one else's for long.
    // 0: no bound.
    qint64 largeMessageMinBytesPerSecond = 16 * 1024;
    int largeMessageWindowMs = 30 * 1000;
    // ... and it must come whole within largeMessageWindowMs and the time
    // its length takes at this many bytes a second, from when it took its
    // share: a peer keeping the least pace holds the share no longer than
    // its size asks. 0: no bound.
    qint64 largeMessageWholeBytesPerSecond = 64 * 1024;
    // A statement of a session that runs longer is stopped with an error; 0: no limit.
    int statementLimitMs = 60 * 1000;
    // A client's statement that runs while its connection has held the
    // database's writes this long is stopped and rolled back
    // (sql::SqlConnection::setWriteTimeLimit); 0: no limit.
    int writeLimitMs = 2 * 1000;
    // Temporary files of a client's statement, and of all of them at once
    // (sql::TempSpace; the process's bounds, put in force at start); 0: none.
    qint64 tempStatementBytes = sql::TempSpace::DefaultPerStatementBytes;
    qint64 tempTotalBytes = sql::TempSpace::DefaultTotalBytes;
    // ... and of one user's statements at once.
    qint64 tempUserBytes = sql::TempSpace::DefaultPerUserBytes;
    // The memory calls take for their copies of what clients send and are
    // sent (CallMemory; the process's bounds, put in force at start), of
    // all calls and of one user's; 0: none.
    qint64 callMemoryBytes = CallMemory::DefaultTotalBytes;
    qint64 callMemoryUserBytes = CallMemory::DefaultUserBytes;
    // Calls that run a client's SQL at once, of one user and in all, counted
    // from their first instant (CallAdmission; 0: no cap); of the total,
    // places kept for administrators' calls and for a user's first call, the
    // rest shared among the users who want them; a call past a cap or its
    // share waits in a fair queue for at most clientCallWaitMs (0: refused
    // at once) and is refused then.
    int maxClientCallsPerUser = 4;
    int maxClientCalls = 16;
    int clientCallsKeptForAdmin = 2;
    int clientCallsKeptForIdle = 4;
    int clientCallWaitMs = 5000;
    // A provider's rows past this much text are answered in parts, the rest
    // waiting for the client's fetch (0: one answer, up to maxMessageBytes);
    // rows no fetch asks for within providerIdleMs are given up.
    qint64 providerPartBytes = 8 * 1024 * 1024;
    int providerIdleMs = 60 * 1000;
    // ... or within this while their statements hold temporary files (a
    // sort's), which count in the temporary space of all; 0: as long.
    int providerTempIdleMs = 10 * 1000;
    // The calls that run a client's SQL (those CallAdmission counts) run on
    // threads of their own at this nice value (Linux's scheduling priority
    // of a thread: higher is lower; 0 to 19), so that when the processors
    // are busy the server's logins, saves and small calls go before clients'
    // statements. 0: they run on the calls' pool, as others.
    int statementNice = 10;
    // Threads running calls. 0: one per processor (at least 4), which serves
    // short calls fastest, and more while every thread is held by a long
    // call and none ends, up to four per processor (at least 32).
    int threads = 0;
    // Networking threads: 0 is one per 2 processors, since they answer the
    // quick calls themselves as well as carrying every connection's bytes.
    int ioThreads = 0;
};

class RemoteServer
{
public:
    RemoteServer(std::shared_ptr<const ServerClassRegistry> classes, Session::DatabaseFactory database = {});
    ~RemoteServer();
    RemoteServer(const RemoteServer &) = delete;
    RemoteServer &operator=(const RemoteServer &) = delete;

    // Starts listening; false and *error (the port is in use, ...) otherwise,
    // and then nothing listens.
    bool start(const ServerOptions &options, QString *error);
    // A socket listening on `address` (numeric text; empty: every address)
    // and `port` as the server listens, for ServerOptions::tcpSocket or
    // httpSocket: connections made before the server starts wait for it.
    // -1 and *error (the port is in use, ...) otherwise.
    static int openListener(const QString &address, quint16 port, QString *error);
    // Stops listening, ends every session and waits for running calls.
    void stop();
    bool isRunning() const;

    quint16 tcpPort() const;
    quint16 httpPort() const;
    // Live sessions over both transports.
    int sessionCount() const;
    // Open connections over both transports.
    int connectionCount() const;
    // Bytes the server holds for its connections: read and not yet taken by
    // a request, requests waiting to run, answers waiting to leave.
    qint64 heldBytes() const;
    // Bytes of large messages being read or run (ServerOptions::maxLargeMessagesBytes).
    qint64 largeMessageBytes() const;
    // The calls running a client's SQL, and those waiting for a place (CallAdmission).
    int clientCallsRunning() const;
    int clientCallsWaiting() const;
    // The options in force (the limits lowered to the descriptors the system
    // allows); nullptr while stopped.
    const ServerOptions *options() const;
    // Asks every session holding rows for a later part (see ProviderRegistry)
    // to give up those no fetch asked for within the last `sparedMs`, each on
    // its own thread once its call running ends; a later fetch of them is
    // told `why`. From any thread; the number of sessions asked.
    int giveUpWaitingRows(int sparedMs, const QString &why);

private:
    std::shared_ptr<const ServerClassRegistry> m_classes;
    Session::DatabaseFactory m_database;
    std::unique_ptr<ServerCore> m_core;
};

} // namespace remote
