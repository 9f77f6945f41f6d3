#include "Outbox.h"

#include <cerrno>
#include <chrono>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace remote {

qint64 steadyNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

Outbox::Outbox(int descriptor) : m_fd(descriptor) {}

Outbox::~Outbox()
{
    close();
}

void Outbox::close(bool drop)
{
    QMutexLocker lock(&m_mutex);
    if (m_closed)
        return;
    m_closed = true;
    if (drop) {
        const linger now{1, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    }
    ::close(m_fd);
    m_queue.clear();
    m_offset = 0;
    m_queued = 0;
}

Outbox::Result Outbox::send(std::initializer_list<QByteArray> pieces)
{
    QMutexLocker lock(&m_mutex);
    if (m_closed || m_broken)
        return Result::Closed;
    const bool waitedBefore = !m_queue.empty();
    qint64 added = 0;
    for (const QByteArray &p : pieces) {
        if (!p.isEmpty()) {
            m_queue.push_back(p);
            added += p.size();
        }
    }
    m_queued += added;
    if (waitedBefore)
        return Result::Waiting; // the networking thread is already at it
    m_lastProgressMs = steadyNowMs();
    if (!writeQueued())
        return Result::Closed;
    return m_queue.empty() ? Result::Sent : Result::StartedWaiting;
}

bool Outbox::flush()
{
    QMutexLocker lock(&m_mutex);
    return !m_closed && !m_broken && writeQueued();
}

bool Outbox::writeQueued()
{
    while (!m_queue.empty()) {
        iovec parts[16];
        int count = 0;
        for (auto it = m_queue.begin(); it != m_queue.end() && count < 16; ++it, ++count) {
            const qsizetype skip = count == 0 ? m_offset : 0;
            parts[count].iov_base = const_cast<char *>(it->constData()) + skip;
            parts[count].iov_len = size_t(it->size() - skip);
        }
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = size_t(count);
        const ssize_t n = ::sendmsg(m_fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return true;
            // Broken. The descriptor stays open until close(): the
            // networking thread still watches it.
            m_broken = true;
            m_queue.clear();
            m_queued = 0;
            return false;
        }
        m_lastProgressMs = steadyNowMs();
        m_queued -= n;
        qsizetype left = qsizetype(n);
        while (left > 0) {
            const qsizetype rest = m_queue.front().size() - m_offset;
            if (left >= rest) {
                left -= rest;
                m_queue.pop_front();
                m_offset = 0;
            } else {
                m_offset += left;
                left = 0;
            }
        }
    }
    return true;
}

qint64 Outbox::idleMs() const
{
    QMutexLocker lock(&m_mutex);
    return m_queue.empty() ? 0 : steadyNowMs() - m_lastProgressMs;
}

} // namespace remote
