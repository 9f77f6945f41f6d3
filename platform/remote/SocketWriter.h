// Sends a TCP session's answers straight from the thread that made them, so
// an answer does not wait for the networking thread's next turn. The writer
// sends on a duplicate of the connection's descriptor that it alone closes:
// the networking thread's socket may close its own descriptor at any time
// (the peer went away) and the number may be reused for another connection,
// but an answer can never reach that other connection. close() first shuts
// the connection down, so a send blocked on a peer that reads nothing returns
// at once, and then waits for that send to leave.
#pragma once

#include <QByteArray>
#include <QMutex>
#include <atomic>

namespace remote {

class SocketWriter
{
public:
    // Duplicates `descriptor`; the original stays with the caller.
    SocketWriter(qintptr descriptor, int timeoutMs);
    ~SocketWriter();
    SocketWriter(const SocketWriter &) = delete;
    SocketWriter &operator=(const SocketWriter &) = delete;

    // Sends all of `bytes`; false when the connection is closed or broken, or
    // the peer takes nothing for the time-out.
    bool send(const QByteArray &bytes);
    // Ends the writer once no send is under way and then runs `closeSocket`;
    // later sends do nothing. Called by the networking thread.
    template <class F>
    void close(F closeSocket)
    {
        shutdownConnection();
        QMutexLocker lock(&m_mutex);
        release();
        closeSocket();
    }

private:
    void shutdownConnection();
    void release();

    QMutex m_mutex;
    int m_fd;                    // our duplicate; -1 once closed
    std::atomic<int> m_shutdown; // m_fd until close() begins; -1 after
    int m_timeoutMs;
};

} // namespace remote
