/*
 * Moves bytes between one socket and the threads answering on it, directly or through a TLS
 * stream. send() queues its pieces and tries writeQueued() at once; flush() runs the same loop
 * later for what was left. Each successful write goes through sent(), which trims the queue and
 * restarts the clock that idleMs() reads. A failed write sets m_broken and empties the queue but
 * keeps the descriptor, while m_closed marks that close() or shutSending() has ended the outbox
 * for good.
 */
#include "Outbox.h"

#include "TlsStream.h"

#include "platform/base/ProcessHeap.h"

#include <cerrno>
#include <chrono>
#include <linux/sockios.h>
#include <sys/ioctl.h>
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

void Outbox::useTls(std::unique_ptr<TlsStream> stream)
{
    QMutexLocker lock(&m_mutex);
    m_tls = std::move(stream);
}

int Outbox::handshake()
{
    QMutexLocker lock(&m_mutex);
    if (m_closed || !m_tls)
        return int(TlsStream::Step::Failed);
    return int(m_tls->accept());
}

qint64 Outbox::receive(char *buffer, qint64 size)
{
    // The stream and the descriptor change on the networking thread only:
    // a plain read needs no lock.
    if (m_tls) {
        QMutexLocker lock(&m_mutex);
        if (m_closed)
            return -1;
        const qint64 n = m_tls->read(buffer, size);
        return n == TlsStream::Broken ? -1 : n;
    }
    if (m_closed)
        return -1;
    for (;;) {
        const ssize_t n = ::recv(m_fd, buffer, size_t(size), 0);
        if (n > 0)
            return qint64(n);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return 0;
        // An orderly end (recv gives 0) lands here too, because 0 from this method means that
        // nothing waits yet.
        return -1; // the peer went away, or the connection broke
    }
}

bool Outbox::hasPendingReceive() const
{
    QMutexLocker lock(&m_mutex);
    return !m_closed && m_tls && m_tls->hasPending();
}

Outbox::~Outbox()
{
    close();
}

bool Outbox::endStream(bool drop)
{
    if (m_closed)
        return false;
    m_closed = true;
    // After a failed write the stream is not used again, so no end alert is tried.
    if (!drop && m_tls && !m_broken)
        m_tls->closeNotify();
    m_tls.reset();
    dropQueued();
    return true;
}

void Outbox::close(bool drop)
{
    QMutexLocker lock(&m_mutex);
    if (!endStream(drop))
        return;
    if (drop) {
        // Lingering on with zero seconds makes close() reset the connection instead of delivering
        // the rest in the background.
        const linger now{1, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    }
    ::close(m_fd);
}

int Outbox::shutSending()
{
    QMutexLocker lock(&m_mutex);
    if (!endStream(false))
        return -1;
    ::shutdown(m_fd, SHUT_WR);
    // m_closed is set by now, so the destructor's close() returns early and leaves the caller's
    // descriptor alone.
    return m_fd;
}

void Outbox::changeQueued(qint64 delta)
{
    m_queued += delta;
    if (m_total)
        *m_total += delta;
}

void Outbox::dropQueued()
{
    // Takes this connection's remaining bytes off the shared total as well, which would otherwise
    // count them for good.
    changeQueued(-m_queued.load());
    m_queue.clear();
    m_offset = 0;
}

Outbox::Result Outbox::send(std::initializer_list<QByteArray> pieces)
{
    QMutexLocker lock(&m_mutex);
    if (m_closed || m_broken)
        return Result::Closed;
    // Read before queueing, since afterwards the queue no longer tells whether the networking
    // thread is already watching the socket.
    const bool waitedBefore = !m_queue.empty();
    qint64 added = 0;
    if (m_tls && pieces.size() > 1) {
        // One record for an answer's head and body.
        QByteArray whole;
        for (const QByteArray &p : pieces)
            whole += p;
        if (!whole.isEmpty())
            queue(whole);
        added = whole.size();
    } else {
        for (const QByteArray &p : pieces) {
            if (!p.isEmpty()) {
                queue(p);
                added += p.size();
            }
        }
    }
    // Counted before writing, because sent() subtracts what leaves; the other way round the counts
    // would dip below zero.
    changeQueued(added);
    if (waitedBefore)
        return Result::Waiting; // the networking thread is already at it
    // The queue was empty until now, so time that passed before this answer must not count as the
    // peer's idleness.
    m_lastProgressMs = steadyNowMs();
    if (!writeQueued())
        return Result::Closed;
    return m_queue.empty() ? Result::Sent : Result::StartedWaiting;
}

void Outbox::queue(const QByteArray &piece)
{
    m_queue.push_back(piece);
    // Written for good: once sent and let go, a large answer's buffer serves the next one.
    ProcessHeap::KeepForReuse(piece);
}

bool Outbox::flush()
{
    QMutexLocker lock(&m_mutex);
    return !m_closed && !m_broken && writeQueued();
}

void Outbox::sent(qint64 bytes)
{
    m_lastProgressMs = steadyNowMs();
    changeQueued(-bytes);
    qsizetype left = qsizetype(bytes);
    // A write may end inside a piece: with pieces of 100 and 50 bytes and 120 sent, the first is
    // popped and m_offset becomes 20 in the second.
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

bool Outbox::writeQueuedTls()
{
    while (!m_queue.empty()) {
        const QByteArray &front = m_queue.front();
        const qint64 n = m_tls->write(front.constData() + m_offset, front.size() - m_offset);
        // Not a failure: the front piece and m_offset stay unchanged, so the next flush() offers
        // the same bytes again.
        if (n == TlsStream::WouldBlock)
            return true;
        if (n == TlsStream::Broken) {
            m_broken = true;
            dropQueued();
            return false;
        }
        sent(n);
    }
    return true;
}

bool Outbox::writeQueued()
{
    if (m_tls)
        return writeQueuedTls();
    while (!m_queue.empty()) {
        iovec parts[16];
        int count = 0;
        for (auto it = m_queue.begin(); it != m_queue.end() && count < 16; ++it, ++count) {
            // Only the front piece can be partly sent, so m_offset applies to it alone.
            const qsizetype skip = count == 0 ? m_offset : 0;
            parts[count].iov_base = const_cast<char *>(it->constData()) + skip;
            parts[count].iov_len = size_t(it->size() - skip);
        }
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = size_t(count);
        // MSG_NOSIGNAL turns a write to a gone peer into an error instead of a SIGPIPE, and
        // MSG_DONTWAIT keeps the call from blocking while the lock is held.
        const ssize_t n = ::sendmsg(m_fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return true;
            // Broken. The descriptor stays open until close(): the
            // networking thread still watches it.
            m_broken = true;
            dropQueued();
            return false;
        }
        sent(n);
    }
    return true;
}

qint64 Outbox::idleMs()
{
    QMutexLocker lock(&m_mutex);
    if (!m_queue.empty())
        return steadyNowMs() - m_lastProgressMs;
    // All of it is with the system: what the peer has not acknowledged yet.
    int left = 0;
    // m_closed is tested first, because the system may already have given a closed descriptor's
    // number to another connection.
    if (m_closed || ::ioctl(m_fd, SIOCOUTQ, &left) != 0 || left <= 0) {
        m_unacknowledged = 0;
        return 0;
    }
    // Bytes the stream wrote itself (a TLS handshake, a session ticket) were
    // never queued here: the clock starts when they are first seen.
    if (left < m_unacknowledged || m_unacknowledged == 0)
        m_lastProgressMs = steadyNowMs();
    // A shrinking count is the sign of progress: 5000 and then 3000 restarts the clock, while 3000
    // again, or 4000 after more was sent, lets it run on.
    m_unacknowledged = left;
    return steadyNowMs() - m_lastProgressMs;
}

} // namespace remote
