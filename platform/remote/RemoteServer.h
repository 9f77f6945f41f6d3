// The remote-method server: listens on a TCP port and an HTTP port, keeps one
// session per TCP connection and per HTTP session token, and runs the calls of
// every session on a thread pool (one session's calls in order, sessions in
// parallel). Networking runs on threads of the server's own, so the thread
// that starts the server may block in calls of its own (tests, the tray).
//
// TCP: every message is framed by FrameReader; a malformed or oversized one
// closes that connection only. HTTP: a POST of the request to the server's
// path; the session token travels in the header "Halvoran-Session" and a
// session idle for the time-out (20 minutes unless set) ends. A method may
// end its own session once its answer is sent (Session::closeAfterAnswer):
// the TCP connection is closed, the HTTP token is forgotten.
#pragma once

#include "FrameReader.h"
#include "Session.h"

#include <QHostAddress>
#include <QString>
#include <memory>

namespace remote {

class ServerClassRegistry;
class ServerCore;

inline constexpr char SessionHeader[] = "Halvoran-Session";
inline constexpr char DefaultHttpPath[] = "/halvoran";

struct ServerOptions {
    QHostAddress address = QHostAddress::LocalHost;
    bool tcp = true;
    quint16 tcpPort = 0;   // 0: any free port
    bool http = true;
    quint16 httpPort = 0;  // 0: any free port
    QString httpPath = QString::fromLatin1(DefaultHttpPath);
    qint64 maxMessageBytes = DefaultMaxMessageBytes;
    qint64 httpSessionTimeoutMs = 20 * 60 * 1000;
    int threads = 0;       // calls: 0 is one per processor, at least 4
    int tcpThreads = 0;    // reading TCP connections: 0 is one per 4 processors
};

class RemoteServer
{
public:
    RemoteServer(std::shared_ptr<const ServerClassRegistry> classes,
                 Session::DatabaseFactory database = {});
    ~RemoteServer();
    RemoteServer(const RemoteServer &) = delete;
    RemoteServer &operator=(const RemoteServer &) = delete;

    // Starts listening; false and *error (the port is in use, ...) otherwise,
    // and then nothing listens.
    bool start(const ServerOptions &options, QString *error);
    // Stops listening, ends every session and waits for running calls.
    void stop();
    bool isRunning() const;

    quint16 tcpPort() const;
    quint16 httpPort() const;
    // Live sessions over both transports.
    int sessionCount() const;

private:
    std::shared_ptr<const ServerClassRegistry> m_classes;
    Session::DatabaseFactory m_database;
    std::unique_ptr<ServerCore> m_core;
};

} // namespace remote
