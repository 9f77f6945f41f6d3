// The real application server over a database file, on free loopback ports,
// whose logins take any password and bind the user that `UserIds` gives for
// the name, with that user's rights as the security tables hold them. A test
// grants or withholds a right by inserting rights rows before the login.
#pragma once

#include "platform/remote/RemoteConnection.h"
#include "platform/remote/RemoteServer.h"
#include "server/startup/AppServer.h"
#include "server/security/LoginThrottle.h"
#include "server/security/UserRights.h"
#include "server/security/UserSecurity.h"
#include "toolkit/core/UrlLetters.h"
#include "toolkit/data/TvelAdoConnection.h"
#include "support/TestTls.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace testsupport {

class RightsBoundServer
{
public:
    using UserIds = std::function<int(const QString &name)>;

    RightsBoundServer() = default;
    RightsBoundServer(const RightsBoundServer &) = delete;
    RightsBoundServer &operator=(const RightsBoundServer &) = delete;
    ~RightsBoundServer() { stop(); }

    // False with the reason when the server cannot listen.
    bool start(const QString &databaseFile, UserIds ids, QString *error,
               const remote::ServerOptions &options = TlsOptions())
    {
        TUserSecurity::SetAccountCheck([ids = std::move(ids)](TvelAdoConnection &conn, const QString &name,
                                                              const QString &, remote::SessionUser *user) {
            user->id = ids(name);
            user->name = name;
            QString bindError;
            return UserRights::Bind(*conn.Connection(), user, &bindError);
        });
        // The throttle is the process's: failed logins of earlier tests'
        // servers would hold this one's logins as a new server's never are.
        LoginThrottle::instance().clear();
        m_server = MakeAppServer(databaseFile);
        return m_server->start(options, error);
    }

    void stop()
    {
        if (!m_server)
            return;
        m_server.reset();
        TUserSecurity::SetAccountCheck(nullptr);
    }

    remote::RemoteServer &server() { return *m_server; }
    const remote::RemoteServer &server() const { return *m_server; }

    // A new connection (a new session) over TCP, logged in as `user` unless
    // it is empty. Whether the connection opened and the login was taken is
    // checked by the test framework.
    std::unique_ptr<remote::RemoteConnection> connect(const QString &user, int timeoutMs = 20000) const
    {
        remote::ConnectionSettings s;
        s.kind = remote::ConnectionKind::Network;
        s.host = QStringLiteral("127.0.0.1");
        s.tcpPort = m_server->tcpPort();
        s.httpPort = m_server->httpPort();
        s.timeoutMs = timeoutMs;
        auto c = std::make_unique<remote::RemoteConnection>(s);
        QString error;
        EXPECT_TRUE(c->open(&error)) << error.toStdString();
        if (!user.isEmpty()) {
            EXPECT_TRUE(c->call(QStringLiteral("TUserSecurity.Login_User"),
                                {Vel::EncodeUrlLetters(user), Vel::EncodeUrlLetters(QStringLiteral("pw"))})
                            .result.toBool())
                << "login of " << user.toStdString();
        }
        return c;
    }

private:
    std::unique_ptr<remote::RemoteServer> m_server;
};

} // namespace testsupport
