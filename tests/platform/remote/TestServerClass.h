// A small server class for the transport tests: echoes typed values, keeps a
// per-session value, logs a user in, fails on request and counts its live
// instances so tests can see them freed. Ping and Trail are quick methods;
// every method of an instance notes when another of its calls runs beside it.
#pragma once

#include "platform/remote/RemoteConnection.h"
#include "platform/remote/RemoteServer.h"
#include "platform/remote/ServerClass.h"
#include "support/TestTls.h"

#include <gtest/gtest.h>

#include <QSemaphore>
#include <atomic>
#include <memory>

namespace remotetest {

class TTest : public remote::ServerClass
{
public:
    TTest() { ++live; }
    ~TTest() override { --live; }

    static inline std::atomic<int> live{0};
    // Logins that reached the server, whatever their answer.
    static inline std::atomic<int> logins{0};
    // Lets one session wait in a call until another session releases it.
    static inline QSemaphore gate{0};
    static inline std::atomic<bool> waiting{false};

    void echo(remote::Call &c);
    void types(remote::Call &c);
    void login(remote::Call &c);
    void version(remote::Call &c) { c.setResult(QStringLiteral("5.0.23")); }
    void setValue(remote::Call &c) { m_value = c.argInt(0); }
    void getValue(remote::Call &c) { c.setResult(m_value); }
    // The sum of its one or two numbers (the second may be left out).
    void sum(remote::Call &c) { c.setResult(c.argInt(0) + c.argInt(1)); }
    void append(remote::Call &c);
    // The nice value of the thread the call runs on.
    void niceness(remote::Call &c);
    void fail(remote::Call &c) { c.fail(QStringLiteral("Nothing to do")); }
    void raise(remote::Call &c);
    void wait(remote::Call &c)
    {
        waiting = true;
        c.setResult(gate.tryAcquire(1, 5000));
        waiting = false;
    }
    void release(remote::Call &c) { gate.release(); }
    // Holds its thread, as a long statement does, for the milliseconds
    // given or until busyEnd is set; busyNow counts the calls doing so.
    static inline std::atomic<bool> busyEnd{false};
    static inline std::atomic<int> busyNow{0};
    void busy(remote::Call &c);
    // Answers after the milliseconds given, holding no thread meanwhile.
    void delayed(remote::Call &c);
    void setSql(remote::Call &c);
    void refresh(remote::Call &c);
    // Makes the session anonymous, as a failed login does.
    void logout(remote::Call &c) { c.session().unbindUser(); }
    // The session's providers with rows waiting for fetch.
    void waitingRows(remote::Call &c);
    // Quick: the integer plus one, for a user with the right "ping".
    void ping(remote::Call &c);
    // Quick: what Append has gathered.
    void trail(remote::Call &c);
    // Append, holding its thread for a moment.
    void slowAppend(remote::Call &c);
    // Calls of one session found running beside another of its calls.
    static inline std::atomic<int> overlaps{0};

private:
    // Marks a call of this instance as running while it lives.
    struct Inside
    {
        explicit Inside(std::atomic<int> &n) : n(n)
        {
            if (n.fetch_add(1) > 0)
                ++overlaps;
        }
        ~Inside() { --n; }
        std::atomic<int> &n;
    };
    qint64 m_value = 0;
    QString m_trail;
    std::atomic<int> m_inside{0};
};

std::shared_ptr<remote::ServerClassRegistry> testClasses();

// The options of a fixture's server unless a test gives its own: TLS, and
// plain connections allowed, so that the tests that write raw frames and
// requests reach the same server the clients reach over TLS.
inline remote::ServerOptions TlsAndPlain()
{
    remote::ServerOptions o = testsupport::TlsOptions();
    o.allowPlain = true;
    return o;
}

// A server of the test class on loopback ports of its own, and clients of
// it: over TLS when the server speaks it, plain otherwise.
class ServerFixture
{
public:
    explicit ServerFixture(remote::ServerOptions options = TlsAndPlain()) : server(testClasses())
    {
        QString error;
        started = server.start(options, &error);
        EXPECT_TRUE(started) << error.toStdString();
    }

    remote::ConnectionSettings settings(remote::Transport t) const
    {
        remote::ConnectionSettings s;
        s.kind = remote::ConnectionKind::Network;
        s.host = QStringLiteral("127.0.0.1");
        s.tcpPort = t == remote::Transport::Tcp ? server.tcpPort() : 0;
        s.httpPort = server.httpPort();
        s.timeoutMs = 10000;
        s.trust.plain = !server.options() || !server.options()->tls;
        return s;
    }

    std::unique_ptr<remote::RemoteConnection> connect(remote::Transport t, bool login = true) const
    {
        auto c = std::make_unique<remote::RemoteConnection>(settings(t));
        QString error;
        EXPECT_TRUE(c->open(&error)) << error.toStdString();
        EXPECT_EQ(c->transport(), t);
        if (login) {
            const remote::CallResult r = c->call("TTest.Login", {QStringLiteral("admin")});
            EXPECT_TRUE(r.result.toBool()) << r.error.toStdString();
        }
        return c;
    }

    remote::RemoteServer server;
    bool started = false;
};

} // namespace remotetest
