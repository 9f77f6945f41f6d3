// Sends a TCP session's answers straight from the thread that made them, so
// an answer does not wait for the networking thread's next turn. The
// networking thread keeps reading the same socket; it closes the socket only
// through close(), which first shuts the connection down (so a send blocked on
// a peer that reads nothing returns at once) and then waits for that send to
// leave, so a send never reaches a closed (or reused) descriptor.
#pragma once

#include <QByteArray>
#include <QMutex>
#include <atomic>

namespace remote {

class SocketWriter
{
public:
    SocketWriter(qintptr descriptor, int timeoutMs)
        : m_fd(descriptor), m_open(descriptor), m_timeoutMs(timeoutMs)
    {
    }

    // Sends all of `bytes`; false when the connection is closed or broken, or
    // the peer takes nothing for the time-out.
    bool send(const QByteArray &bytes);
    // Runs `closeSocket` once no send is under way; later sends do nothing.
    template <class F>
    void close(F closeSocket)
    {
        shutdownConnection();
        QMutexLocker lock(&m_mutex);
        m_fd = -1;
        closeSocket();
    }

private:
    void shutdownConnection();

    QMutex m_mutex;
    qintptr m_fd;
    std::atomic<qintptr> m_open; // the descriptor until close() begins; -1 after
    int m_timeoutMs;
};

} // namespace remote
