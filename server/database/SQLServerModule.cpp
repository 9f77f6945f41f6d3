/*
 * Sends one UDP request and gathers the answers through the event loop. AskForRemoteConnections
 * opens a non-blocking socket, a notifier calls FillRemoteConnections as datagrams arrive, and a
 * single-shot timer calls closeSocket to end the collection. Nothing is received unless the
 * object's thread runs an event loop. The remote list keeps growing until IsRemoteLoaded turns
 * true.
 */
#include "server/database/SQLServerModule.h"

#include <QSocketNotifier>
#include <QTimer>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

TSQLServerConnectionsManager::TSQLServerConnectionsManager(QObject *parent) : QObject(parent) {}

TSQLServerConnectionsManager::~TSQLServerConnectionsManager()
{
    closeSocket();
}

void TSQLServerConnectionsManager::setTarget(const QString &address, quint16 port)
{
    m_target = address;
    m_port = port;
}

bool TSQLServerConnectionsManager::FillLocalConnections()
{
    m_local = {QStringLiteral("(local)")};
    return true;
}

bool TSQLServerConnectionsManager::AskForRemoteConnections()
{
    m_remote.clear();
    // closeSocket leaves m_closed true, so the flags are reset after it. An early return below
    // then leaves IsRemoteLoaded false.
    closeSocket();
    m_closed = false;
    m_closerStarted = false;

    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(m_port);
    if (::inet_pton(AF_INET, m_target.toLatin1().constData(), &target.sin_addr) != 1)
        return false;
    // An unbound socket gets a free port of every address at its first send.
    m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_socket < 0)
        return false;
    // Without SO_BROADCAST the system refuses a send to a broadcast address.
    const int on = 1;
    ::setsockopt(m_socket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    m_reader = new QSocketNotifier(qintptr(m_socket), QSocketNotifier::Read, this);
    connect(m_reader, &QSocketNotifier::activated, this, &TSQLServerConnectionsManager::FillRemoteConnections);
    const char request = 0x02;
    const bool sent =
        ::sendto(m_socket, &request, 1, 0, reinterpret_cast<const sockaddr *>(&target), sizeof target) == 1;

    m_closer = new QTimer(this);
    m_closer->setSingleShot(true);
    connect(m_closer, &QTimer::timeout, this, &TSQLServerConnectionsManager::closeSocket);
    // The timer starts even when the send failed, so the socket is still closed on time.
    m_closer->start(m_waitMs);
    m_closerStarted = true;
    return sent;
}

void TSQLServerConnectionsManager::FillRemoteConnections()
{
    // Larger than any UDP payload, so no answer is cut short.
    QByteArray datagram(65536, '\0');
    // One activation may stand for several waiting datagrams; they are read until recv has nothing
    // more to give.
    while (m_socket >= 0) {
        const ssize_t n = ::recv(m_socket, datagram.data(), size_t(datagram.size()), 0);
        if (n < 0)
            return;
        const QString entry = ParseServerAnswer(datagram.left(int(n)));
        if (!entry.isEmpty())
            m_remote.append(entry);
    }
}

QString TSQLServerConnectionsManager::ParseServerAnswer(const QByteArray &datagram)
{
    // One type byte and a two-byte length, then "key;value;" pairs in single-byte
    // text ending with ";;". A token is a value when the one before it names it.
    if (datagram.size() <= 3)
        return {};
    QString server;
    QString instance;
    QString previous;
    QString token;
    // "ServerName;SRV1;InstanceName;MAIN;;" gives "SRV1\MAIN": when the ";" after SRV1 is met,
    // `previous` holds ServerName. A last token without its ";" is dropped.
    for (int i = 3; i < datagram.size(); ++i) {
        const char c = datagram.at(i);
        if (c == '\0')
            break;
        if (c != ';') {
            token.append(QChar::fromLatin1(c));
            continue;
        }
        const QString key = previous.toUpper();
        if (key == QLatin1String("SERVERNAME"))
            server = token;
        else if (key == QLatin1String("INSTANCENAME"))
            instance = token;
        previous = token;
        token.clear();
    }
    // One name is enough: a server without an instance gives "SRV1\".
    if (server.isEmpty() && instance.isEmpty())
        return {};
    return server + u'\\' + instance;
}

void TSQLServerConnectionsManager::closeSocket()
{
    if (m_closer)
        m_closer->stop();
    // The notifier goes before the descriptor it watches is closed. The timer, a new request and
    // the destructor may each call this, so a second call finds nothing left to release.
    delete m_reader;
    m_reader = nullptr;
    if (m_socket >= 0) {
        ::close(m_socket);
        m_socket = -1;
    }
    m_closed = true;
}
