/*
 * Writes whole messages on a private duplicate of a socket, under one mutex, so that messages from
 * several threads never mix. shutdownConnection() works without the mutex, through m_shutdown,
 * because it must get past a send that holds it. release() expects the mutex to be held.
 */
#include "SocketWriter.h"

#include <QDeadlineTimer>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <poll.h>
#include <sys/socket.h>

namespace remote {

SocketWriter::SocketWriter(qintptr descriptor, int timeoutMs)
    : m_fd(::fcntl(int(descriptor), F_DUPFD_CLOEXEC, 0)), m_shutdown(m_fd), m_timeoutMs(timeoutMs)
{
}

SocketWriter::~SocketWriter()
{
    QMutexLocker lock(&m_mutex);
    release();
}

void SocketWriter::release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool SocketWriter::send(const QByteArray &bytes)
{
    QMutexLocker lock(&m_mutex);
    if (m_fd < 0)
        return false;
    // One deadline covers the whole message: with 60000 ms allowed and 45000 gone, the next poll
    // waits 15000 at most.
    const QDeadlineTimer deadline(m_timeoutMs);
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(m_fd, bytes.constData() + sent, size_t(bytes.size() - sent),
                                 MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // The duplicate shares the original's non-blocking mode, so a full send buffer shows up
        // here.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{m_fd, POLLOUT, 0};
            const int wait = int(qMax<qint64>(0, deadline.remainingTime()));
            if (wait == 0 || ::poll(&p, 1, wait) <= 0)
                return false;
            continue;
        }
        return false;
    }
    return true;
}

void SocketWriter::shutdownConnection()
{
    // Only close() and the destructor close our descriptor, and only after
    // this, so it is still open here even while a send holds the lock.
    const int fd = m_shutdown.exchange(-1);
    if (fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
}

} // namespace remote
