// A listening TCP socket made with the system's calls: every connection it
// accepts is handed over as a bare descriptor. Out of descriptors, it stops
// accepting for a moment rather than spin.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QSocketNotifier;
class QTimer;

namespace remote {

class SocketListener : public QObject
{
public:
    SocketListener(std::function<void(qintptr)> onConnection, QObject *parent);
    ~SocketListener() override;
    SocketListener(const SocketListener &) = delete;
    SocketListener &operator=(const SocketListener &) = delete;

    // Listens on `address` (numeric text, "127.0.0.1", "::1"; empty: every
    // address, IPv6 and IPv4 alike) and `port` (0: any free one), with room
    // for `backlog` connections not taken yet; false and *error otherwise.
    bool listen(const QString &address, quint16 port, int backlog, QString *error);
    // A socket bound to `address` and `port` (as listen() takes them) and
    // listening already, for a listener to take over later (adopt): the
    // system holds the connections made meanwhile. -1 and *error otherwise.
    static int open(const QString &address, quint16 port, int backlog, QString *error);
    // Takes over `socket`, listening already (open()), and closes it when it
    // ends; false and *error when it is not one.
    bool adopt(int socket, QString *error);
    // The port listened on; 0 before listening.
    quint16 port() const { return m_port; }

private:
    static int openOn(const QByteArray &host, bool dualStack, quint16 port, int backlog, QString *error);
    void acceptAll();

    std::function<void(qintptr)> m_onConnection;
    int m_socket = -1;
    quint16 m_port = 0;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_resume = nullptr;
};

} // namespace remote
