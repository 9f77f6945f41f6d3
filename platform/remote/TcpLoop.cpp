/*
 * Serves TCP connections from one event-loop thread and answers their JSON requests on a thread
 * pool. adopt() posts to the loop, where open() registers the connection under a fresh id and
 * read() cuts its bytes into messages; a pool task parses each message, gets the answer and sends
 * it through the writer. The map of connections has no lock, so it is touched on the loop thread
 * alone, and pool tasks post close() instead of calling it. Queued calls carry the id, so one that
 * comes late finds nothing and returns.
 */
#include "TcpLoop.h"

#include "Dispatcher.h"
#include "FrameReader.h"
#include "Session.h"
#include "SocketWriter.h"

#include <QJsonDocument>
#include <QTcpSocket>
#include <QThreadPool>

namespace remote {

// How long an answer may wait for a peer that reads nothing.
constexpr int SendTimeoutMs = 60000;

struct TcpConnection {
    QTcpSocket *socket = nullptr;
    std::shared_ptr<SocketWriter> writer;
    std::unique_ptr<FrameReader> reader;
    std::shared_ptr<Session> session;
};

TcpLoop::TcpLoop(QThreadPool &pool, SessionMaker makeSession, qint64 maxMessageBytes,
                 std::atomic<int> &liveSessions)
    : m_pool(pool), m_makeSession(std::move(makeSession)), m_maxMessageBytes(maxMessageBytes),
      m_liveSessions(liveSessions)
{
    // Calls queued to this object run on m_thread, because it lives there. It has no parent, as a
    // parent would have to live in the same thread.
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    m_thread.setObjectName(QStringLiteral("RemoteTcp"));
    m_thread.start();
}

TcpLoop::~TcpLoop()
{
    // Connections must end while the event loop still runs; the context is deleted only after the
    // thread has finished, when nothing can be delivered to it.
    shutdown();
    m_thread.quit();
    m_thread.wait();
    delete m_context;
}

void TcpLoop::post(std::function<void()> f)
{
    QMetaObject::invokeMethod(m_context, std::move(f), Qt::QueuedConnection);
}

void TcpLoop::runAndWait(const std::function<void()> &f)
{
    // Calling this from the loop's own thread would deadlock, as it would wait for itself. Once
    // the thread has ended, `f` is not run.
    if (m_thread.isRunning())
        QMetaObject::invokeMethod(m_context, f, Qt::BlockingQueuedConnection);
}

void TcpLoop::adopt(qintptr descriptor)
{
    post([this, descriptor] { open(descriptor); });
}

void TcpLoop::open(qintptr descriptor)
{
    auto c = std::make_unique<TcpConnection>();
    c->socket = new QTcpSocket;
    if (!c->socket->setSocketDescriptor(descriptor)) {
        delete c->socket;
        return;
    }
    c->socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Room for a large answer (a data packet) to leave in one go.
    c->socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 4 * 1024 * 1024);
    c->reader = std::make_unique<FrameReader>(m_maxMessageBytes);
    // Made after the socket took the descriptor, so that the duplicate shares the mode Qt has set
    // on it.
    c->writer = std::make_shared<SocketWriter>(descriptor, SendTimeoutMs);
    c->session = m_makeSession();
    const quint64 id = m_nextId++;
    QObject::connect(c->socket, &QTcpSocket::readyRead, m_context, [this, id] { read(id); });
    QObject::connect(c->socket, &QTcpSocket::disconnected, m_context, [this, id] { close(id); });
    m_connections.emplace(id, std::move(c));
    ++m_liveSessions;
    read(id); // bytes may have come with the connection
}

void TcpLoop::read(quint64 id)
{
    const auto it = m_connections.find(id);
    if (it == m_connections.end())
        return;
    TcpConnection &c = *it->second;
    c.reader->append(c.socket->readAll());
    QByteArray message;
    for (;;) {
        const FrameReader::Status status = c.reader->next(&message);
        if (status == FrameReader::Status::NeedMore)
            return;
        if (status == FrameReader::Status::Broken) {
            // This destroys the connection `c` refers to, so nothing may use `c` afterwards.
            close(id);
            return;
        }
        Session *session = c.session.get(); // the session's own task keeps it alive
        std::shared_ptr<SocketWriter> writer = c.writer;
        // The task holds its own copy of the message and a share of the writer, so both outlast a
        // connection closed in the meantime.
        c.session->post(m_pool, [this, id, session, writer, message] {
            QJsonParseError parseError;
            const QJsonDocument doc = QJsonDocument::fromJson(message, &parseError);
            if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
                post([this, id] { close(id); });
                return;
            }
            QByteArray frame = answerRequest(*session, doc.object(), FrameHeadBytes);
            frameInPlace(&frame);
            // A method may ask to end its session once its answer is out.
            if (!writer->send(frame) || session->closeRequested())
                post([this, id] { close(id); });
        });
    }
}

void TcpLoop::close(quint64 id)
{
    const auto it = m_connections.find(id);
    if (it == m_connections.end())
        return;
    // Taken out of the map first, so that a second close(id) finds nothing and the session count
    // drops just once per connection.
    std::unique_ptr<TcpConnection> c = std::move(it->second);
    m_connections.erase(it);
    --m_liveSessions;
    c->session->close();
    c->socket->disconnect(m_context); // aborting must not come back here
    // The writer shuts the connection down and waits for a running send before the socket is
    // aborted.
    c->writer->close([&c] { c->socket->abort(); });
    // Not deleted at once: close() may be running inside one of this socket's own signals.
    c->socket->deleteLater();
}

void TcpLoop::shutdown()
{
    runAndWait([this] {
        // close() erases the entry, so each round starts again from begin() rather than keep an
        // iterator.
        while (!m_connections.empty()) {
            const quint64 id = m_connections.begin()->first;
            TcpConnection &c = *m_connections.begin()->second;
            c.socket->disconnect(m_context);
            close(id);
        }
    });
}

} // namespace remote
