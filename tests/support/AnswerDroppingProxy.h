// A loopback proxy between a client and the application server that loses
// answers on purpose. Toward the client it is the server: it ends the
// client's TLS with the tests' own certificate (TestTls.h), so the client
// connects as it connects to any server; toward the server it talks plain,
// so the server it forwards to must allow plain connections
// (ServerOptions::allowPlain). It passes every message of the framed TCP
// protocol on (a 4-byte big-endian length and that many bytes of JSON), and
// for the calls of a chosen method it lets the request reach the server,
// waits for the server's answer (so the server has done its work) and then,
// instead of passing that answer on, cuts the client's connection. The
// client sees a connection lost without an answer, as after a network
// failure or a time-out.
#pragma once

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace testsupport {

class AnswerDroppingProxy
{
public:
    // Listens on a free loopback port and forwards to 127.0.0.1:serverPort.
    explicit AnswerDroppingProxy(int serverPort);
    ~AnswerDroppingProxy();
    AnswerDroppingProxy(const AnswerDroppingProxy &) = delete;
    AnswerDroppingProxy &operator=(const AnswerDroppingProxy &) = delete;

    int port() const { return m_port; }
    // The answers of the next `count` calls of `method` ("TMoneyService.SaveVoucher",
    // compared without regard to case) are dropped and their connections cut.
    void dropAnswersOf(const QString &method, int count = 1);
    // How many answers were dropped so far.
    int dropped() const { return m_dropped.load(); }

private:
    struct Link;
    void acceptLoop();
    void serve(const std::shared_ptr<Link> &link);
    bool takeDrop(const QByteArray &request);

    int m_serverPort = 0;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_dropped{0};
    std::mutex m_mutex;
    QString m_method;
    int m_toDrop = 0;
    std::vector<std::shared_ptr<Link>> m_links;
    std::vector<std::thread> m_threads;
    std::thread m_acceptor;
};

} // namespace testsupport
