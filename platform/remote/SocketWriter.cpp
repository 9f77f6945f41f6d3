#include "SocketWriter.h"

#include <QDeadlineTimer>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

namespace remote {

bool SocketWriter::send(const QByteArray &bytes)
{
    QMutexLocker lock(&m_mutex);
    if (m_fd < 0)
        return false;
    const QDeadlineTimer deadline(m_timeoutMs);
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(int(m_fd), bytes.constData() + sent, size_t(bytes.size() - sent),
                                 MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{int(m_fd), POLLOUT, 0};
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
    // Only the networking thread closes the descriptor, and only after this,
    // so it is still open here even while a send holds the lock.
    const qintptr fd = m_open.exchange(-1);
    if (fd >= 0)
        ::shutdown(int(fd), SHUT_RDWR);
}

} // namespace remote
