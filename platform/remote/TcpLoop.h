// One networking thread of the server's TCP transport, serving its share of
// the connections: it reads and frames their messages and hands them to their
// sessions on the thread pool; the answers go out from the pool through each
// connection's SocketWriter. A malformed or oversized message closes its own
// connection. Several loops spread the reading of many busy connections.
#pragma once

#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <unordered_map>

class QObject;
class QThreadPool;

namespace remote {

class Session;
struct TcpConnection;

class TcpLoop
{
public:
    using SessionMaker = std::function<std::shared_ptr<Session>()>;

    TcpLoop(QThreadPool &pool, SessionMaker makeSession, qint64 maxMessageBytes,
            std::atomic<int> &liveSessions);
    ~TcpLoop();
    TcpLoop(const TcpLoop &) = delete;
    TcpLoop &operator=(const TcpLoop &) = delete;

    // Serves an accepted connection (from any thread); it gets a new session.
    void adopt(qintptr descriptor);
    // Closes every connection and ends their sessions; waits until done.
    void shutdown();
    // Runs `f` on the loop's thread and waits for it.
    void runAndWait(const std::function<void()> &f);

private:
    void open(qintptr descriptor);
    void read(quint64 id);
    void close(quint64 id);
    void post(std::function<void()> f);

    QThreadPool &m_pool;
    SessionMaker m_makeSession;
    qint64 m_maxMessageBytes;
    std::atomic<int> &m_liveSessions;
    QThread m_thread;
    QObject *m_context = nullptr;
    // Loop thread only.
    quint64 m_nextId = 1;
    std::unordered_map<quint64, std::unique_ptr<TcpConnection>> m_connections;
};

} // namespace remote
