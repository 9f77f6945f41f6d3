// The recording relay.
#include "RecordingRelay.h"

#include "support/TestTls.h"

#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>

#include <list>

namespace {

// Takes each connection as a TLS socket, to be answered as the server would.
class TlsListener : public QTcpServer
{
protected:
    // QTcpServer would make plain QTcpSocket objects here. Queuing a QSslSocket instead is what
    // lets run() cast each pending connection to that type. If the descriptor is not accepted, the
    // unique_ptr deletes the socket and nothing is queued.
    void incomingConnection(qintptr descriptor) override
    {
        auto socket = std::make_unique<QSslSocket>();
        if (socket->setSocketDescriptor(descriptor))
            addPendingConnection(socket.release());
    }
};

QSslConfiguration relayConfiguration(bool serverSide)
{
    QSslConfiguration c = QSslConfiguration::defaultConfiguration();
    c.setPeerVerifyMode(QSslSocket::VerifyNone); // the relay checks nothing; the client checks the relay
    if (serverSide) {
        const remote::TlsIdentity &identity = testsupport::TestIdentity();
        c.setLocalCertificate(QSslCertificate(identity.certificatePem, QSsl::Pem));
        c.setPrivateKey(QSslKey(identity.keyPem, QSsl::Ec, QSsl::Pem));
    }
    return c;
}

} // namespace

// Blocks until run() has reported its port, so port() is final when the constructor returns. It is
// 0 when the listener could not start.
RecordingRelay::RecordingRelay(int serverPort) : m_serverPort(serverPort)
{
    std::promise<int> listening;
    std::future<int> port = listening.get_future();
    m_thread = std::thread([this, &listening] { run(&listening); });
    m_port = port.get();
}

RecordingRelay::~RecordingRelay()
{
    // The flag must be set before the join, because run() leaves its loop only on seeing it.
    // Joining here keeps the thread from outliving the members it uses.
    m_stop = true;
    m_thread.join();
}

QByteArray RecordingRelay::received() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

void RecordingRelay::run(std::promise<int> *listening)
{
    struct Pair
    {
        std::unique_ptr<QSslSocket> client, server;
    };
    TlsListener listener;
    const bool ok = listener.listen(QHostAddress::LocalHost, 0);
    listening->set_value(ok ? listener.serverPort() : 0);
    std::list<Pair> pairs;
    // Copies what has come in; bytes towards the client are recorded before
    // the client can see them.
    const auto pass = [this](QSslSocket &from, QSslSocket &to, bool record) {
        // Bytes already buffered are tested first, since waitForReadyRead() waits for new ones. A
        // silent side costs about 1 ms a round.
        if (!from.bytesAvailable() && !from.waitForReadyRead(1))
            return;
        const QByteArray data = from.readAll();
        if (record) {
            std::lock_guard lock(m_mutex);
            m_received += data;
        }
        to.write(data);
        // This thread runs no event loop, so the write is pushed out here, for up to a second.
        to.waitForBytesWritten(1000);
    };
    while (ok && !m_stop) {
        if (listener.waitForNewConnection(pairs.empty() ? 20 : 1)) {
            while (QTcpSocket *accepted = listener.nextPendingConnection()) {
                Pair pair;
                // A pending socket is a child of the listener. Without this the listener and the
                // Pair would both delete it.
                accepted->setParent(nullptr);
                pair.client.reset(static_cast<QSslSocket *>(accepted));
                pair.client->setSslConfiguration(relayConfiguration(true));
                pair.client->startServerEncryption();
                pair.server = std::make_unique<QSslSocket>();
                pair.server->setSslConfiguration(relayConfiguration(false));
                pair.server->connectToHostEncrypted(QStringLiteral("127.0.0.1"), quint16(m_serverPort));
                // Each side gets up to 3 seconds for its handshake, and the other pairs wait
                // meanwhile. A pair that fails is destroyed at the end of this pass.
                if (pair.client->waitForEncrypted(3000) && pair.server->waitForEncrypted(3000))
                    pairs.push_back(std::move(pair));
            }
        }
        for (auto it = pairs.begin(); it != pairs.end();) {
            pass(*it->client, *it->server, false);
            pass(*it->server, *it->client, true);
            const bool closed = it->client->state() != QAbstractSocket::ConnectedState
                || it->server->state() != QAbstractSocket::ConnectedState;
            it = closed ? pairs.erase(it) : std::next(it);
        }
    }
}
