#include "server/database/SQLServerModule.h"

#include <QTimer>
#include <QUdpSocket>

TSQLServerConnectionsManager::TSQLServerConnectionsManager(QObject *parent) : QObject(parent) {}

TSQLServerConnectionsManager::~TSQLServerConnectionsManager()
{
    closeSocket();
}

void TSQLServerConnectionsManager::setTarget(const QHostAddress &address, quint16 port)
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
    closeSocket();
    m_closed = false;
    m_closerStarted = false;

    m_socket = new QUdpSocket(this);
    if (!m_socket->bind(QHostAddress::AnyIPv4, 0)) {
        closeSocket();
        return false;
    }
    connect(m_socket, &QUdpSocket::readyRead, this, &TSQLServerConnectionsManager::FillRemoteConnections);
    const char request = 0x02;
    const bool sent = m_socket->writeDatagram(&request, 1, m_target, m_port) == 1;

    m_closer = new QTimer(this);
    m_closer->setSingleShot(true);
    connect(m_closer, &QTimer::timeout, this, &TSQLServerConnectionsManager::closeSocket);
    m_closer->start(m_waitMs);
    m_closerStarted = true;
    return sent;
}

void TSQLServerConnectionsManager::FillRemoteConnections()
{
    while (m_socket && m_socket->hasPendingDatagrams()) {
        QByteArray datagram(int(m_socket->pendingDatagramSize()), '\0');
        if (m_socket->readDatagram(datagram.data(), datagram.size()) < 0)
            return;
        const QString entry = ParseServerAnswer(datagram);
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
    if (server.isEmpty() && instance.isEmpty())
        return {};
    return server + u'\\' + instance;
}

void TSQLServerConnectionsManager::closeSocket()
{
    if (m_closer)
        m_closer->stop();
    if (m_socket) {
        m_socket->close();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    m_closed = true;
}
