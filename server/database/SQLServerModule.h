// Discovery of database servers for the setup wizard. The local list names the
// engine's own host; the remote list is filled from the answers to one request
// of the SQL Server resolution protocol (a single byte 0x02 sent to UDP port
// 1434), collected for a few seconds after which the socket is closed. The
// target address is a setting so that tests can aim it at a loopback responder.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QStringList>

class QSocketNotifier;
class QTimer;

class TSQLServerConnectionsManager : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 ResolutionPort = 1434;
    static constexpr int DefaultWaitMs = 5000;

    explicit TSQLServerConnectionsManager(QObject *parent = nullptr);
    ~TSQLServerConnectionsManager() override;

    // Where the request goes, an IPv4 address as text (broadcast on port
    // 1434 unless set otherwise).
    void setTarget(const QString &address, quint16 port);
    // How long answers are collected before the socket is closed.
    void setWaitTime(int milliseconds) { m_waitMs = milliseconds; }

    // The local hosts: the embedded engine is always "(local)".
    bool FillLocalConnections();
    // Sends the request; false when the socket could not be opened or the send failed.
    bool AskForRemoteConnections();
    // True once the collection time has passed and the socket is closed.
    bool IsRemoteLoaded() const { return m_closerStarted && m_closed; }

    const QStringList &LocalConnections() const { return m_local; }
    const QStringList &RemoteConnections() const { return m_remote; }

    // "server\instance" from one answer datagram; empty when it holds no text.
    static QString ParseServerAnswer(const QByteArray &datagram);

private:
    void FillRemoteConnections();
    void closeSocket();

    int m_socket = -1;
    QSocketNotifier *m_reader = nullptr;
    QTimer *m_closer = nullptr;
    QString m_target = QStringLiteral("255.255.255.255");
    quint16 m_port = ResolutionPort;
    int m_waitMs = DefaultWaitMs;
    bool m_closerStarted = false;
    bool m_closed = false;
    QStringList m_local;
    QStringList m_remote;
};
