// The client's socket to the server, and TLS over it, through the system's
// sockets and OpenSSL.
#include "ClientWire.h"

#include "TlsStream.h"

#include <QDeadlineTimer>
#include <QUrl>
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <limits>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace remote {

namespace {

// Returns false, so a caller can report and leave in one statement. A null `error` is allowed: the
// text is then dropped.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

QString closedText()
{
    return QStringLiteral("The server closed the connection");
}

// Milliseconds poll waits for the deadline: at least 1 (0 once it has
// passed), -1 for none.
int remainingMs(const QDeadlineTimer &deadline)
{
    // Tested before the clamp below: remainingTime() is -1 for a deadline that never ends, and the
    // clamp would make that a wait of 1 ms.
    if (deadline.isForever())
        return -1;
    if (deadline.hasExpired())
        return 0;
    return int(std::clamp<qint64>(deadline.remainingTime(), 1, std::numeric_limits<int>::max()));
}

// Waits until `fd` is ready for `events`: 1, 0 when the deadline passes
// first, -1 when the wait fails.
int pollUntil(int fd, short events, const QDeadlineTimer &deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        // The time left is worked out again in each round, so a wait interrupted by a signal does
        // not start over with the full time.
        const int ready = ::poll(&p, 1, remainingMs(deadline));
        // An error or hang-up on the socket counts as ready too, as `revents` is not looked at.
        // The socket call made after the wait finds out which it was.
        if (ready >= 0)
            return ready > 0 ? 1 : 0;
        if (errno != EINTR)
            return -1;
    }
}

// The numeric address `text` with `port`; false when it is not one.
bool numericAddress(const QString &text, sockaddr_storage *address, socklen_t *size)
{
    const QByteArray ascii = text.trimmed().toLatin1();
    *address = {};
    auto *v4 = reinterpret_cast<sockaddr_in *>(address);
    // The port stays 0 from the clearing above, so binding to the result lets the system pick one.
    if (::inet_pton(AF_INET, ascii.constData(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        *size = sizeof(sockaddr_in);
        return true;
    }
    auto *v6 = reinterpret_cast<sockaddr_in6 *>(address);
    if (::inet_pton(AF_INET6, ascii.constData(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        *size = sizeof(sockaddr_in6);
        return true;
    }
    return false;
}

// Connects the non-blocking `fd` to `address`; false and *why when it is
// refused or the deadline passes first.
bool connectTo(int fd, const addrinfo &address, const QDeadlineTimer &deadline, QString *why)
{
    if (::connect(fd, address.ai_addr, address.ai_addrlen) == 0)
        return true;
    // An interrupted connect goes on in the background just like one in progress, so both are
    // waited for rather than called again.
    if (errno != EINPROGRESS && errno != EINTR) {
        *why = systemError(errno);
        return false;
    }
    const int ready = pollUntil(fd, POLLOUT, deadline);
    if (ready <= 0) {
        *why = systemError(ready == 0 ? ETIMEDOUT : errno);
        return false;
    }
    // Writable only means that the attempt has ended. SO_ERROR tells how: 0 when connected,
    // otherwise the errno of the failure.
    int code = 0;
    socklen_t size = sizeof code;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &code, &size) != 0)
        code = errno;
    if (code != 0)
        *why = systemError(code);
    return code == 0;
}

} // namespace

ClientWire::ClientWire() = default;

ClientWire::~ClientWire()
{
    close();
}

bool ClientWire::connect(const QString &host, int port, const QString &sourceAddress, const QDeadlineTimer &deadline,
                         QString *error)
{
    close();
    const auto cannot = [&](const QString &why) {
        return fail(error, QStringLiteral("Cannot connect to %1:%2: %3").arg(host).arg(port).arg(why));
    };
    sockaddr_storage from{};
    socklen_t fromSize = 0;
    // `fromSize` stays 0 when no source is given; the loop below takes that as "do not bind, and
    // accept either address family".
    if (!sourceAddress.isEmpty() && !numericAddress(sourceAddress, &from, &fromSize))
        return fail(error, QStringLiteral("Cannot connect from %1: it is not an address").arg(sourceAddress));

    sockaddr_storage numeric{};
    socklen_t numericSize = 0;
    // The parsed number serves only as a test. A host name is put into its ASCII form for the
    // resolver, while a numeric address goes as it is.
    const QByteArray name =
        numericAddress(host, &numeric, &numericSize) ? host.trimmed().toLatin1() : QUrl::toAce(host);
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo *found = nullptr;
    const int resolved = ::getaddrinfo(name.constData(), QByteArray::number(port).constData(), &hints, &found);
    if (resolved != 0)
        return cannot(QString::fromLocal8Bit(::gai_strerror(resolved)));
    const std::unique_ptr<addrinfo, void (*)(addrinfo *)> addresses(found, ::freeaddrinfo);

    // This text survives only when every address was skipped for its family; an address that is
    // tried and fails puts its own reason here.
    QString why = QStringLiteral("no address of the host is of the kind of %1").arg(sourceAddress);
    for (const addrinfo *a = found; a; a = a->ai_next) {
        if (fromSize > 0 && a->ai_family != from.ss_family)
            continue;
        const int fd = ::socket(a->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            why = systemError(errno);
            continue;
        }
        // A source that cannot be bound ends the whole attempt, and the error names the source
        // instead of the host. errno is saved first because close() may change it.
        if (fromSize > 0 && ::bind(fd, reinterpret_cast<const sockaddr *>(&from), fromSize) != 0) {
            const int code = errno;
            ::close(fd);
            return fail(error, QStringLiteral("Cannot connect from %1: %2").arg(sourceAddress, systemError(code)));
        }
        // All addresses share the one deadline: with 5 seconds given and 4 spent on the first, the
        // second has 1 left.
        if (connectTo(fd, *a, deadline, &why)) {
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            // Set only on success, so isOpen() stays false after any failed attempt.
            m_fd = fd;
            return true;
        }
        ::close(fd);
        if (deadline.hasExpired())
            break;
    }
    return cannot(why);
}

// Needs a socket that connect() has opened. Unlike `error`, `fingerprint` must not be null.
bool ClientWire::secure(std::shared_ptr<const TlsClientContext> context, const QString &host,
                        const QDeadlineTimer &deadline, QString *fingerprint, QString *error)
{
    IgnoreBrokenPipes();
    m_tls = std::make_unique<TlsStream>(std::move(context), m_fd, host);
    for (;;) {
        const TlsStream::Step step = m_tls->connect();
        if (step == TlsStream::Step::Done)
            break;
        // A failed step skips the wait, and its reason is taken from the stream below. A wait that
        // fails has already filled in *error.
        const bool waited = step != TlsStream::Step::Failed
                            && wait(step == TlsStream::Step::WantWrite ? POLLOUT : POLLIN, deadline, error);
        // The fingerprint and the failure text are read before close(), which destroys the stream
        // holding them.
        if (!waited) {
            *fingerprint = m_tls->peerFingerprint();
            if (step == TlsStream::Step::Failed)
                fail(error, m_tls->failure());
            close();
            return false;
        }
    }
    *fingerprint = m_tls->peerFingerprint();
    return true;
}

QString ClientWire::verifyError() const
{
    // Also empty once the connection is closed, and so after a failed secure().
    return m_tls ? m_tls->verifyError() : QString();
}

void ClientWire::close()
{
    // The stream goes first, as it was built on the descriptor closed next.
    m_tls.reset();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool ClientWire::wait(short events, const QDeadlineTimer &deadline, QString *error) const
{
    const int ready = pollUntil(m_fd, events, deadline);
    if (ready > 0)
        return true;
    return fail(error, ready == 0 ? QStringLiteral("The server did not answer in time") : closedText());
}

// Takes at least one part over TLS and at most four on a plain socket. After a failure some bytes
// may already have left, and the socket stays open.
bool ClientWire::write(std::initializer_list<QByteArrayView> parts, const QDeadlineTimer &deadline, QString *error)
{
    if (m_fd < 0)
        return fail(error, closedText());
    if (m_tls) {
        // One write, so that a request goes in as few records as it may.
        QByteArrayView data = *parts.begin();
        if (parts.size() > 1) {
            m_joined.clear();
            for (const QByteArrayView part : parts)
                m_joined.append(part);
            data = m_joined;
        }
        // The loop below takes 0 as "nothing sent yet", which an empty write could not be told
        // from.
        if (data.isEmpty())
            return true;
        for (;;) {
            // Each retry passes the same bytes again, as OpenSSL requires of a write that had to
            // wait.
            const qint64 sent = m_tls->write(data.data(), data.size());
            if (sent == TlsStream::Broken)
                return fail(error, closedText());
            if (sent > 0) // all of it: the stream does not write in part
                return true;
            // TLS may have to read before it can go on writing, so the stream chooses the
            // direction.
            if (!wait(m_tls->wantsWrite() ? POLLOUT : POLLIN, deadline, error))
                return false;
        }
    }
    iovec vectors[4];
    msghdr message{};
    message.msg_iov = vectors;
    for (const QByteArrayView part : parts) {
        Q_ASSERT(message.msg_iovlen < std::size(vectors));
        vectors[message.msg_iovlen++] = {const_cast<char *>(part.data()), size_t(part.size())};
    }
    for (;;) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error here instead of a SIGPIPE that
        // could end the process.
        const ssize_t sent = ::sendmsg(m_fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                return fail(error, closedText());
            if (!wait(POLLOUT, deadline, error))
                return false;
            continue;
        }
        // Past what went: a part sent whole is dropped, one sent in part begins later.
        size_t left = size_t(sent);
        // With parts of 10 and 100 bytes and 30 sent, the first is dropped and the second resumes
        // at byte 20 with 80 to go. Empty parts are dropped as well, since 0 >= 0 holds.
        while (message.msg_iovlen > 0 && left >= message.msg_iov->iov_len) {
            left -= message.msg_iov->iov_len;
            ++message.msg_iov;
            --message.msg_iovlen;
        }
        if (message.msg_iovlen == 0)
            return true;
        message.msg_iov->iov_base = static_cast<char *>(message.msg_iov->iov_base) + left;
        message.msg_iov->iov_len -= left;
    }
}

qint64 ClientWire::readNow(char *buffer, qint64 size)
{
    if (m_fd < 0)
        return -1;
    if (m_tls) {
        const qint64 got = m_tls->read(buffer, size);
        return got == TlsStream::Broken ? -1 : got;
    }
    for (;;) {
        const ssize_t got = ::recv(m_fd, buffer, size_t(size), MSG_DONTWAIT);
        if (got > 0)
            return got;
        // recv() also gives 0 when asked for 0 bytes, so `size` must be at least 1 or an open
        // connection looks closed.
        if (got == 0)
            return -1;
        if (errno != EINTR)
            return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
}

bool ClientWire::waitReadable(const QDeadlineTimer &deadline, QString *error) const
{
    // Bytes the stream already holds raise no event on the socket, so poll could wait in vain. A
    // closed connection returns true as well, and the next read reports it.
    if (m_fd < 0 || (m_tls && m_tls->hasPending()))
        return true;
    return wait(POLLIN, deadline, error);
}

qint64 ClientWire::read(char *buffer, qint64 size, const QDeadlineTimer &deadline, QString *error)
{
    for (;;) {
        // Reading comes before waiting, so data already here is returned even when the deadline
        // has passed.
        const qint64 got = readNow(buffer, size);
        if (got > 0)
            return got;
        if (got < 0) {
            fail(error, closedText());
            return -1;
        }
        // A readable socket may hold only part of a TLS record and yield nothing yet, so the loop
        // waits again under the same deadline.
        if (!wait(m_tls && m_tls->wantsWrite() ? POLLOUT : POLLIN, deadline, error))
            return -1;
    }
}

} // namespace remote
