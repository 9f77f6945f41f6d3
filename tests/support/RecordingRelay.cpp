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
    // Overridden because the stock QTcpServer would queue plain QTcpSocket objects; run() casts
    // what nextPendingConnection() returns to QSslSocket, which holds only because each queued
    // socket is made here.
    void incomingConnection(qintptr descriptor) override
    {
        auto socket = std::make_unique<QSslSocket>();
        // The unique_ptr lets go of the socket only once the descriptor is taken; on failure it
        // deletes the socket and nothing is queued.
        if (socket->setSocketDescriptor(descriptor))
            addPendingConnection(socket.release());
    }
};

// The side towards the client shows `shown`; the side towards the server
// (no identity) checks nothing: the client checks the relay.
QSslConfiguration relayConfiguration(const remote::TlsIdentity *shown)
{
    QSslConfiguration c = QSslConfiguration::defaultConfiguration();
    c.setPeerVerifyMode(QSslSocket::VerifyNone);
    if (shown) {
        c.setLocalCertificate(QSslCertificate(shown->certificatePem, QSsl::Pem));
        // The key is parsed as an elliptic-curve key, so an identity passed as `shown` must carry
        // one; an RSA key would load as null.
        c.setPrivateKey(QSslKey(shown->keyPem, QSsl::Ec, QSsl::Pem));
    }
    return c;
}

} // namespace

RecordingRelay::RecordingRelay(int serverPort) : RecordingRelay(serverPort, testsupport::TestIdentity()) {}

RecordingRelay::RecordingRelay(int serverPort, const remote::TlsIdentity &shown)
    : m_serverPort(serverPort), m_shown(shown)
{
    // The constructor blocks until run() reports its port, so port() is settled before a client
    // can ask for it and needs no lock.
    std::promise<int> listening;
    std::future<int> port = listening.get_future();
    m_thread = std::thread([this, &listening] { run(&listening); });
    m_port = port.get();
}

RecordingRelay::~RecordingRelay()
{
    // Set before the join, since the loop in run() ends only on seeing it; the join may last as
    // long as the waits of the round in progress.
    m_stop = true;
    m_thread.join();
}

QByteArray RecordingRelay::received() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

QByteArray RecordingRelay::sent() const
{
    std::lock_guard lock(m_mutex);
    return m_sent;
}

void RecordingRelay::run(std::promise<int> *listening)
{
    struct Pair
    {
        std::unique_ptr<QSslSocket> client, server;
    };
    // Made here, not as a member, so that the listener and its sockets belong to the thread that
    // uses them, as Qt requires.
    TlsListener listener;
    const bool ok = listener.listen(QHostAddress::LocalHost, 0);
    // Set on failure too, or the constructor would wait forever; port 0 then means no relay, and
    // the loop below is skipped.
    listening->set_value(ok ? listener.serverPort() : 0);
    std::list<Pair> pairs;
    // Copies what has come in, recorded before the other side can see it.
    const auto pass = [this](QSslSocket &from, QSslSocket &to, QByteArray *record) {
        // Bytes already buffered are checked first, because waitForReadyRead() waits for new ones.
        if (!from.bytesAvailable() && !from.waitForReadyRead(1))
            return;
        const QByteArray data = from.readAll();
        {
            std::lock_guard lock(m_mutex);
            *record += data;
        }
        to.write(data);
        // No event loop runs on this thread, so the wait is what pushes the bytes out.
        to.waitForBytesWritten(1000);
    };
    while (ok && !m_stop) {
        if (listener.waitForNewConnection(pairs.empty() ? 20 : 1)) {
            while (QTcpSocket *accepted = listener.nextPendingConnection()) {
                Pair pair;
                accepted->setParent(nullptr);
                pair.client.reset(static_cast<QSslSocket *>(accepted));
                pair.client->setSslConfiguration(relayConfiguration(&m_shown));
                pair.client->startServerEncryption();
                pair.server = std::make_unique<QSslSocket>();
                pair.server->setSslConfiguration(relayConfiguration(nullptr));
                pair.server->connectToHostEncrypted(QStringLiteral("127.0.0.1"), quint16(m_serverPort));
                // A pair joins the list only after both handshakes; otherwise it is destroyed
                // here, closing both sockets. Other pairs stand still meanwhile, up to about six
                // seconds.
                if (pair.client->waitForEncrypted(3000) && pair.server->waitForEncrypted(3000))
                    pairs.push_back(std::move(pair));
            }
        }
        for (auto it = pairs.begin(); it != pairs.end();) {
            pass(*it->client, *it->server, &m_sent);
            pass(*it->server, *it->client, &m_received);
            const bool closed = it->client->state() != QAbstractSocket::ConnectedState
                                || it->server->state() != QAbstractSocket::ConnectedState;
            // Erasing a pair destroys both its sockets, so one side's close reaches the other.
            it = closed ? pairs.erase(it) : std::next(it);
        }
    }
}
