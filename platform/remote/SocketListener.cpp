/*
 * Opens a listening TCP socket, watches it with a notifier and passes each accepted descriptor to
 * a callback. listen() is open() followed by adopt(); the two can also be called apart, so that
 * connections queue in the system before a listener exists. adopt() is where the object takes the
 * socket over and records the port. From then on the event loop of its thread drives acceptAll().
 */
#include "SocketListener.h"

#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace remote {

namespace {

constexpr int ResumeAfterMs = 250;

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

SocketListener::SocketListener(std::function<void(qintptr)> onConnection, QObject *parent)
    : QObject(parent), m_onConnection(std::move(onConnection))
{}

SocketListener::~SocketListener()
{
    // The notifier goes first, so that it never watches a closed number that the system may give
    // out again.
    delete m_notifier;
    if (m_socket >= 0)
        ::close(m_socket);
}

bool SocketListener::listen(const QString &address, quint16 port, int backlog, QString *error)
{
    if (m_socket >= 0) {
        *error = QStringLiteral("Already listening");
        return false;
    }
    const int s = open(address, port, backlog, error);
    // A refused socket needs no closing here: open() returns -1 without one, and adopt() closes
    // what it refuses.
    return s >= 0 && adopt(s, error);
}

int SocketListener::open(const QString &address, quint16 port, int backlog, QString *error)
{
    if (!address.isEmpty())
        return openOn(address.toLatin1(), false, port, backlog, error);
    // Every address: one IPv6 socket that takes IPv4 connections too, or an
    // IPv4 one on a system without IPv6.
    QString v6Error;
    // The error of this try is kept apart: when both tries fail, the caller gets the IPv4 message.
    const int s = openOn("::", true, port, backlog, &v6Error);
    return s >= 0 ? s : openOn("0.0.0.0", false, port, backlog, error);
}

int SocketListener::openOn(const QByteArray &host, bool dualStack, quint16 port, int backlog, QString *error)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // Numeric text only, so the call never waits for a name lookup.
    hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo *found = nullptr;
    const int looked = ::getaddrinfo(host.constData(), QByteArray::number(port).constData(), &hints, &found);
    if (looked != 0 || !found) {
        *error = QStringLiteral("%1 is not an address (%2)")
                     .arg(QString::fromLatin1(host), QString::fromLocal8Bit(::gai_strerror(looked)));
        return -1;
    }
    // Non-blocking because acceptAll() accepts until nothing waits; on a blocking socket that last
    // call would hang the thread.
    const int s = ::socket(found->ai_family, found->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, found->ai_protocol);
    if (s < 0) {
        *error = systemError(errno);
        ::freeaddrinfo(found);
        return -1;
    }
    const int on = 1;
    const int off = 0;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Set both ways, as the system's default can differ: off for the socket that serves IPv4 too,
    // on for a given IPv6 address.
    if (found->ai_family == AF_INET6)
        ::setsockopt(s, IPPROTO_IPV6, IPV6_V6ONLY, dualStack ? &off : &on, sizeof on);
    const bool bound = ::bind(s, found->ai_addr, found->ai_addrlen) == 0 && ::listen(s, backlog) == 0;
    // Saved at once, since the calls that clean up may change errno.
    const int code = errno;
    ::freeaddrinfo(found);
    if (!bound) {
        *error = systemError(code);
        ::close(s);
        return -1;
    }
    return s;
}

bool SocketListener::adopt(int socket, QString *error)
{
    if (m_socket >= 0) {
        ::close(socket);
        *error = QStringLiteral("Already listening");
        return false;
    }
    sockaddr_storage local{};
    socklen_t size = sizeof local;
    int listening = 0;
    socklen_t flagSize = sizeof listening;
    // A socket that is merely bound passes getsockname, so SO_ACCEPTCONN decides. For -1 both
    // calls would fail too, and only the message differs.
    if (::getsockname(socket, reinterpret_cast<sockaddr *>(&local), &size) != 0
        || ::getsockopt(socket, SOL_SOCKET, SO_ACCEPTCONN, &listening, &flagSize) != 0 || !listening) {
        *error = socket < 0 ? QStringLiteral("No socket") : QStringLiteral("Not a listening socket");
        if (socket >= 0)
            ::close(socket);
        return false;
    }
    m_socket = socket;
    // The port comes from the system, not the caller: after a request for port 0 it is the one the
    // system picked.
    m_port = ntohs(local.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6 &>(local).sin6_port
                                               : reinterpret_cast<const sockaddr_in &>(local).sin_port);
    m_notifier = new QSocketNotifier(qintptr(m_socket), QSocketNotifier::Read, this);
    // What connected before it was taken over waits already: the notifier
    // tells of it at once.
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { acceptAll(); });
    return true;
}

void SocketListener::acceptAll()
{
    for (;;) {
        const int d = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (d >= 0)
            if (d >= 0) {
                m_onConnection(d);
                continue;
            }
        // A signal, or a peer that left before it was accepted, costs only this attempt; others
        // may still wait.
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return;
        // Out of descriptors or memory: wait a moment rather than spin.
        m_notifier->setEnabled(false);
        // One timer serves every shortage. Connections left waiting set off the notifier again
        // once it is enabled.
        if (!m_resume) {
            m_resume = new QTimer(this);
            m_resume->setSingleShot(true);
            connect(m_resume, &QTimer::timeout, this, [this] { m_notifier->setEnabled(true); });
        }
        m_resume->start(ResumeAfterMs);
        return;
    }
}

} // namespace remote
