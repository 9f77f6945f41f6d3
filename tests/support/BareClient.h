// A client that speaks the documented protocol over a plain socket (the
// server must allow plain connections), so that a test can cut it at any
// moment, as a killed process is cut, or send and never read, as a client
// that stops reading does.
#pragma once

#include "platform/remote/RemoteConnection.h"
#include "toolkit/core/UrlLetters.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QtEndian>
#include <gtest/gtest.h>

namespace testsupport {

using remote::Transport;

class BareClient
{
public:
    // Connects from `from` when given (a loopback address of its own).
    BareClient(Transport transport, quint16 port, const QString &from = QString()) : m_transport(transport)
    {
        if (!from.isEmpty())
            m_socket.bind(QHostAddress(from));
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        EXPECT_TRUE(m_socket.waitForConnected(5000)) << m_socket.errorString().toStdString();
    }

    // Sends a call and waits for its answer.
    QJsonObject call(const QString &method, const QJsonArray &params)
    {
        send(method, params);
        return answer();
    }
    // Logs in as `user` (the administrator unless named); whether the login was taken.
    bool login(const QString &user = QStringLiteral("Admin"))
    {
        const QJsonObject answer = call(QStringLiteral("TUserSecurity.Login_User"),
                                        {Vel::EncodeUrlLetters(user), Vel::EncodeUrlLetters(QStringLiteral("pw"))});
        return answer.value(QLatin1String("result")).toObject().value(QLatin1String("bool")).toBool();
    }
    // Sends a call and leaves its answer.
    void send(const QString &method, const QJsonArray &params)
    {
        QJsonArray typed; // texts, as the protocol types them
        for (const QJsonValue &p : params)
            typed.append(QJsonObject{{"text", p}});
        const QByteArray body = QJsonDocument(QJsonObject{{"id", ++m_id}, {"call", method}, {"params", typed}})
                                    .toJson(QJsonDocument::Compact);
        QByteArray bytes;
        if (m_transport == Transport::Tcp) {
            bytes.resize(4);
            qToBigEndian<quint32>(quint32(body.size()), bytes.data());
        } else {
            bytes = "POST /halvoran HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
            if (!m_token.isEmpty())
                bytes += "Halvoran-Session: " + m_token + "\r\n";
            bytes += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
        }
        bytes += body;
        m_socket.write(bytes);
        EXPECT_TRUE(m_socket.waitForBytesWritten(5000));
    }
    // Sends bytes as they stand (part of a frame, a frame made by hand).
    void sendRaw(const QByteArray &bytes)
    {
        m_socket.write(bytes);
        m_socket.waitForBytesWritten(5000);
    }
    bool connected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    // From now on the system's buffers are all that is read from the
    // server: a client that stops reading.
    void readNothing() { m_socket.setReadBufferSize(1); }
    // The connection cut at once, nothing more read or sent.
    void kill() { m_socket.abort(); }
    // The HTTP session's token, as the last answer gave it; and another
    // session's, for the requests from now on.
    const QByteArray &token() const { return m_token; }
    void useToken(const QByteArray &token) { m_token = token; }
    // Whether the server closed the connection within `timeoutMs`; what it
    // sent before is dropped.
    bool closedByServer(int timeoutMs = 10000)
    {
        QElapsedTimer clock;
        clock.start();
        while (m_socket.state() == QAbstractSocket::ConnectedState && clock.elapsed() < timeoutMs) {
            m_socket.waitForReadyRead(100);
            m_socket.readAll();
        }
        return m_socket.state() != QAbstractSocket::ConnectedState;
    }

    // The answer of the request sent first of those not yet answered.
    QJsonObject answer()
    {
        QByteArray body;
        if (m_transport == Transport::Tcp) {
            const QByteArray head = read(4);
            body = read(int(qFromBigEndian<quint32>(head.constData())));
        } else {
            QByteArray head;
            while (!head.endsWith("\r\n\r\n") && waitFor(1))
                head += m_socket.read(1);
            for (const QByteArray &line : head.split('\n')) {
                const QByteArray l = line.trimmed();
                if (l.toLower().startsWith("halvoran-session:"))
                    m_token = l.mid(l.indexOf(':') + 1).trimmed();
                if (l.toLower().startsWith("content-length:"))
                    body = read(l.mid(l.indexOf(':') + 1).trimmed().toInt());
            }
        }
        return QJsonDocument::fromJson(body).object();
    }
    bool waitFor(qint64 bytes)
    {
        QElapsedTimer clock;
        clock.start();
        while (m_socket.bytesAvailable() < bytes && clock.elapsed() < 20000)
            m_socket.waitForReadyRead(100);
        return m_socket.bytesAvailable() >= bytes;
    }

private:
    QByteArray read(int bytes)
    {
        EXPECT_TRUE(waitFor(bytes));
        return m_socket.read(bytes);
    }

    Transport m_transport;
    QTcpSocket m_socket;
    QByteArray m_token;
    int m_id = 0;
};

} // namespace testsupport
