// The answer-dropping loopback proxy of the tests. Each link runs on one
// thread of its own, waiting on both sockets at once, since one TLS stream
// cannot be read and written from two threads.
#include "support/AnswerDroppingProxy.h"

#include "support/TestTls.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <arpa/inet.h>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <set>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

namespace {

constexpr quint32 LargestFrame = 64u * 1024 * 1024;

// Takes the first whole frame (its 4-byte header and its body) off `buffer`
// when it has come; a length beyond LargestFrame breaks the link, as the
// server would.
enum class Taken { Frame, Incomplete, Bad };
// Leaves `buffer` untouched unless a whole frame is there, so the caller appends what it reads and
// calls again. The frame keeps its header, which lets serve() pass it on byte for byte. Header
// bytes 00 00 01 02 give a length of 258, so 262 bytes are taken.
Taken takeFrame(QByteArray *buffer, QByteArray *frame)
{
    if (buffer->size() < 4)
        return Taken::Incomplete;
    const auto *h = reinterpret_cast<const unsigned char *>(buffer->constData());
    const quint32 length = (quint32(h[0]) << 24) | (quint32(h[1]) << 16) | (quint32(h[2]) << 8) | h[3];
    // Tested before the size, so a bad length ends the link at once instead of waiting for a body
    // of that size.
    if (length > LargestFrame)
        return Taken::Bad;
    if (quint64(buffer->size()) < 4 + quint64(length))
        return Taken::Incomplete;
    *frame = buffer->left(qsizetype(4 + length));
    buffer->remove(0, qsizetype(4 + length));
    return Taken::Frame;
}

QJsonObject bodyOf(const QByteArray &frame)
{
    return QJsonDocument::fromJson(frame.mid(4)).object();
}

bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        // MSG_NOSIGNAL makes a closed peer an error result; without it SIGPIPE would end the whole
        // test process.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool waitFor(int fd, short events)
{
    pollfd p{fd, events, 0};
    // A time-out (poll gives 0 after 10 seconds) counts as failure. A hang-up alone does not: the
    // next read or write reports it.
    return ::poll(&p, 1, 10000) > 0 && (p.revents & (POLLERR | POLLNVAL)) == 0;
}

// Writes all of `data` to the client's TLS stream over its non-blocking socket.
bool writeAll(remote::TlsStream &tls, int fd, const QByteArray &data)
{
    qint64 at = 0;
    while (at < data.size()) {
        const qint64 n = tls.write(data.constData() + at, data.size() - at);
        if (n == remote::TlsStream::Broken)
            return false;
        // A TLS write may need to read first, so readiness in either direction ends the wait.
        if (n == remote::TlsStream::WouldBlock && !waitFor(fd, POLLIN | POLLOUT))
            return false;
        at += n;
    }
    return true;
}

void cut(int fd)
{
    ::shutdown(fd, SHUT_RDWR);
}

} // namespace

// Owns both sockets. m_links holds a reference until the proxy is destroyed, so the descriptors
// stay open after serve() ends, and the destructor's cut() cannot hit a number that was reused
// meanwhile.
struct AnswerDroppingProxy::Link
{
    int client = -1;
    int server = -1;
    ~Link()
    {
        if (client >= 0)
            ::close(client);
        if (server >= 0)
            ::close(server);
    }
};

AnswerDroppingProxy::AnswerDroppingProxy(int serverPort) : m_serverPort(serverPort)
{
    TestTlsContext(); // made here, so the client trusts its certificate before it connects
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    // On failure m_port stays 0 and no acceptor thread starts, which is why the destructor asks
    // joinable().
    if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(m_listener, 16) != 0)
        return;
    // Port 0 let the system choose, so the real port has to be read back.
    socklen_t size = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &size);
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { acceptLoop(); });
}

AnswerDroppingProxy::~AnswerDroppingProxy()
{
    // Set before the listener is cut, so acceptLoop() sees it when accept() returns.
    m_stopping = true;
    cut(m_listener);
    if (m_acceptor.joinable())
        m_acceptor.join();
    ::close(m_listener);
    {
        // The acceptor has been joined by now, so no link or thread can be added any more. Cutting
        // the sockets wakes the serve() threads from their polls.
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto &link : m_links) {
            cut(link->client);
            cut(link->server);
        }
    }
    // Joined without m_mutex: a serve() thread may still need it in takeDrop(), and waiting for
    // that thread with the lock held would hang.
    for (std::thread &t : m_threads)
        t.join();
}

void AnswerDroppingProxy::dropAnswersOf(const QString &method, int count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_method = method;
    m_toDrop = count;
}

// Uses up one drop per matching request, not per answer. With a count of 1 and two matching
// requests in a row, the first one's answer is dropped and the second gives false here. The body
// is parsed only while drops are left.
bool AnswerDroppingProxy::takeDrop(const QByteArray &request)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_toDrop <= 0
        || bodyOf(request).value(QLatin1String("call")).toString().compare(m_method, Qt::CaseInsensitive) != 0)
        return false;
    --m_toDrop;
    return true;
}

void AnswerDroppingProxy::acceptLoop()
{
    for (;;) {
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0 || m_stopping) {
            if (client >= 0)
                ::close(client);
            return;
        }
        auto link = std::make_shared<Link>();
        link->client = client;
        link->server = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(quint16(m_serverPort));
        if (::connect(link->server, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            continue; // the link closes both: the client sees the connection refused
        ::fcntl(client, F_SETFL, ::fcntl(client, F_GETFL) | O_NONBLOCK);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_links.push_back(link);
        m_threads.emplace_back([this, link] { serve(link); });
    }
}

void AnswerDroppingProxy::serve(const std::shared_ptr<Link> &link)
{
    remote::TlsStream tls(TestTlsContext(), link->client);
    // JSON numbers are read as doubles, hence the key type.
    std::set<double> doomed; // ids of requests whose answers are dropped
    QByteArray fromClient, fromServer, frame;
    char buffer[64 * 1024];
    const auto end = [&] {
        cut(link->client);
        cut(link->server);
    };
    for (;;) {
        if (!tls.established()) {
            const remote::TlsStream::Step step = tls.accept();
            if (step == remote::TlsStream::Step::Failed)
                return end();
            if (step != remote::TlsStream::Step::Done) {
                if (!waitFor(link->client, step == remote::TlsStream::Step::WantRead ? POLLIN : POLLOUT))
                    return end();
                continue;
            }
        }
        pollfd p[2] = {{link->client, POLLIN, 0}, {link->server, POLLIN, 0}};
        // Bytes already decrypted inside the TLS stream do not show in poll(), which could then
        // block forever with a request in hand. When it is skipped, both revents stay 0 and only
        // the client is read in this round.
        if (!tls.hasPending() && ::poll(p, 2, -1) < 0)
            return end();
        if (tls.hasPending() || p[0].revents) {
            const qint64 n = tls.read(buffer, sizeof buffer);
            if (n == remote::TlsStream::Broken)
                return end();
            fromClient.append(buffer, qsizetype(n));
            Taken taken;
            while ((taken = takeFrame(&fromClient, &frame)) == Taken::Frame) {
                // Noted before the request is forwarded, so its answer finds the id here.
                if (takeDrop(frame))
                    doomed.insert(bodyOf(frame).value(QLatin1String("id")).toDouble());
                if (!writeAll(link->server, frame.constData(), size_t(frame.size())))
                    return end();
            }
            if (taken == Taken::Bad)
                return end();
        }
        if (p[1].revents) {
            const ssize_t n = ::recv(link->server, buffer, sizeof buffer, 0);
            if (n <= 0)
                return end();
            fromServer.append(buffer, qsizetype(n));
            Taken taken;
            // Answers that stand before the doomed one are still passed on.
            while ((taken = takeFrame(&fromServer, &frame)) == Taken::Frame) {
                if (doomed.erase(bodyOf(frame).value(QLatin1String("id")).toDouble()) > 0) {
                    // Counted before the cut, so a test that sees its connection lost already
                    // finds the new count in dropped().
                    ++m_dropped;
                    return end();
                }
                if (!writeAll(tls, link->client, frame))
                    return end();
            }
            if (taken == Taken::Bad)
                return end();
        }
    }
}

} // namespace testsupport
