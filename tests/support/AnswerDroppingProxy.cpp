// The answer-dropping loopback proxy of the tests.
#include "support/AnswerDroppingProxy.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

namespace {

bool readAll(int fd, char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::recv(fd, data, size, 0);
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// One framed message: its 4-byte header and its body.
bool readFrame(int fd, QByteArray *frame)
{
    unsigned char header[4];
    if (!readAll(fd, reinterpret_cast<char *>(header), 4))
        return false;
    const quint32 length = (quint32(header[0]) << 24) | (quint32(header[1]) << 16) | (quint32(header[2]) << 8) | header[3];
    if (length > 64u * 1024 * 1024)
        return false;
    frame->resize(qsizetype(4 + length));
    std::memcpy(frame->data(), header, 4);
    return readAll(fd, frame->data() + 4, length);
}

QJsonObject bodyOf(const QByteArray &frame)
{
    return QJsonDocument::fromJson(frame.mid(4)).object();
}

void cut(int fd)
{
    ::shutdown(fd, SHUT_RDWR);
}

} // namespace

struct AnswerDroppingProxy::Link {
    int client = -1;
    int server = -1;
    std::mutex mutex;
    std::set<double> doomed; // ids of requests whose answers are dropped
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
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(m_listener, 16) != 0)
        return;
    socklen_t size = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &size);
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { acceptLoop(); });
}

AnswerDroppingProxy::~AnswerDroppingProxy()
{
    m_stopping = true;
    cut(m_listener);
    if (m_acceptor.joinable())
        m_acceptor.join();
    ::close(m_listener);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto &link : m_links) {
            cut(link->client);
            cut(link->server);
        }
    }
    for (std::thread &t : m_threads)
        t.join();
}

void AnswerDroppingProxy::dropAnswersOf(const QString &method, int count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_method = method;
    m_toDrop = count;
}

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
        std::lock_guard<std::mutex> lock(m_mutex);
        m_links.push_back(link);
        m_threads.emplace_back([this, link] { serve(link); });
    }
}

void AnswerDroppingProxy::serve(std::shared_ptr<Link> link)
{
    // Requests go to the server on a thread of their own; answers come back here.
    std::thread requests([this, link] {
        QByteArray frame;
        while (readFrame(link->client, &frame)) {
            if (takeDrop(frame)) {
                std::lock_guard<std::mutex> lock(link->mutex);
                link->doomed.insert(bodyOf(frame).value(QLatin1String("id")).toDouble());
            }
            if (!writeAll(link->server, frame.constData(), size_t(frame.size())))
                break;
        }
        cut(link->server);
    });
    QByteArray frame;
    while (readFrame(link->server, &frame)) {
        bool drop = false;
        {
            std::lock_guard<std::mutex> lock(link->mutex);
            drop = link->doomed.erase(bodyOf(frame).value(QLatin1String("id")).toDouble()) > 0;
        }
        if (drop) {
            ++m_dropped;
            break;
        }
        if (!writeAll(link->client, frame.constData(), size_t(frame.size())))
            break;
    }
    cut(link->client);
    cut(link->server);
    requests.join();
}

} // namespace testsupport
