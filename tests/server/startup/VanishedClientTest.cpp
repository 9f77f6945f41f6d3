// A workstation that vanishes in the middle of a long write holds no lock:
// on the real server over loopback, a client sends a write that would run
// until the statement limit and is then killed (its connection cut without
// a word, over TCP and over HTTP); its statement is stopped and its
// transaction rolled back, so another user's save goes through within
// seconds and nothing of the vanished write stays.
#include "support/BareClient.h"
#include "support/RightsBoundServer.h"
#include "support/SeededAppServer.h"
#include "support/TestSupport.h"
#include "support/TestTls.h"
#include "support/TransportNames.h"

#include "platform/remote/RemoteConnection.h"
#include "platform/sql/SqlConnection.h"
#include "toolkit/core/UrlLetters.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QThread>
#include <QtEndian>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace remote;
using testsupport::BareClient;

namespace {

class VanishedClient : public ::testing::TestWithParam<Transport>
{
protected:
    void SetUp() override
    {
        QString error;
        int admin = 0;
        ASSERT_TRUE(testsupport::OpenSeededProgramDatabase(home.path(), &file, &db, &admin, &error))
            << error.toStdString();
        ASSERT_TRUE(
            db->execute(QStringLiteral("Insert Into LClinic (Item_id, Name_a, Name_e) Values (990, 'ع', 'C')")).ok);
        remote::ServerOptions options = testsupport::TlsOptions();
        options.allowPlain = true; // the bare client speaks plain
        options.clientCallWaitMs = 1000; // a call past the cap waits that long, then is refused
        ASSERT_TRUE(server.start(
            file, [admin](const QString &) { return admin; }, &error, options))
            << error.toStdString();
    }

    quint16 port() const
    {
        return GetParam() == Transport::Tcp ? server.server().tcpPort() : server.server().httpPort();
    }
    int clinics(const char *name)
    {
        return db->execute(QStringLiteral("Select Count(*) From LClinic Where Name_e = ?"), {QString::fromLatin1(name)})
            .rows.value(0)
            .value(0)
            .toInt();
    }

    testsupport::TempHome home;
    QString file;
    std::unique_ptr<sql::SqlConnection> db;
    testsupport::RightsBoundServer server;
};

TEST_P(VanishedClient, ItsLongWriteIsStoppedAndAnotherUsersSaveGoesThrough)
{
    BareClient vanishing(GetParam(), port());
    ASSERT_TRUE(vanishing.login());
    // A write that holds the lock and would run until the statement limit.
    vanishing.send(QStringLiteral("TMethodAdmin.Exec"),
                   {Vel::EncodeUrlLetters(QStringLiteral(
                       "Update LClinic Set Name_e = 'vanished' Where Item_id = 990 And (With Recursive n(i) As "
                       "(Select 1 Union All Select i + 1 From n) Select Count(*) From n) > 0"))});
    QThread::msleep(500);
    vanishing.kill();

    QElapsedTimer clock;
    clock.start();
    const std::unique_ptr<RemoteConnection> other = server.connect(QStringLiteral("Admin"));
    const CallResult saved =
        other->call(QStringLiteral("TMethodAdmin.Exec"),
                    {Vel::EncodeUrlLetters(
                        QStringLiteral("Insert Into LClinic (Item_id, Name_a, Name_e) Values (991, 'ع', 'saved')"))});
    const qint64 took = clock.elapsed();
    EXPECT_TRUE(saved.ok && saved.result.toBool())
        << saved.error.toStdString() << " "
        << other->call(QStringLiteral("TMethodAdmin.ErrorMessage")).result.toString().toStdString();
    EXPECT_LT(took, 5000);
    EXPECT_EQ(clinics("saved"), 1);
    EXPECT_EQ(clinics("vanished"), 0) << "nothing of the vanished write stays";
}

// One user's endless statements from many sessions hold no more than a few
// of the server's threads: past four running, the user's next waits and is
// refused, while logins and small calls are served; and the sessions, once
// cut, leave nothing running.
TEST_P(VanishedClient, AUsersEndlessStatementsLeaveLoginsServed)
{
    const QString endless = QStringLiteral("Select Count(*) From (With Recursive n(i) As (Select 1 Union All "
                                           "Select i + 1 From n) Select i From n)");
    std::vector<std::unique_ptr<BareClient>> busy;
    for (int i = 0; i < 6; ++i) {
        busy.push_back(std::make_unique<BareClient>(GetParam(), port()));
        ASSERT_TRUE(busy.back()->login()) << i;
        busy.back()->send(QStringLiteral("TMethodAdmin.Exec"), {Vel::EncodeUrlLetters(endless)});
    }
    QThread::msleep(1500);

    BareClient seventh(GetParam(), port());
    ASSERT_TRUE(seventh.login());
    const QJsonObject refused = seventh.call(QStringLiteral("TMethodAdmin.Exec"), {Vel::EncodeUrlLetters(endless)});
    EXPECT_FALSE(refused.value(QLatin1String("ok")).toBool());
    EXPECT_TRUE(refused.value(QLatin1String("error")).toString().contains(QLatin1String("statements running")))
        << QJsonDocument(refused).toJson().toStdString();
    QElapsedTimer clock;
    clock.start();
    const std::unique_ptr<RemoteConnection> other = server.connect(QStringLiteral("Admin"));
    EXPECT_TRUE(other->call(QStringLiteral("TMethodAdmin.GetVersion")).ok);
    EXPECT_LT(clock.elapsed(), 1000) << "a login and two small calls";

    for (const auto &b : busy)
        b->kill();
    // Their statements stop as their sessions end: the user's save goes
    // through (tried again while the refusal still stands).
    clock.restart();
    CallResult saved;
    do {
        saved = other->call(QStringLiteral("TMethodAdmin.Exec"),
                            {Vel::EncodeUrlLetters(QStringLiteral(
                                "Insert Into LClinic (Item_id, Name_a, Name_e) Values (992, 'ع', 'after')"))});
    } while (!saved.ok && clock.elapsed() < 5000 && (QThread::msleep(50), true));
    EXPECT_TRUE(saved.ok && saved.result.toBool()) << saved.error.toStdString();
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(clinics("after"), 1);
}

INSTANTIATE_TEST_SUITE_P(BothTransports, VanishedClient, ::testing::Values(Transport::Tcp, Transport::Http),
                         testsupport::TransportName);

} // namespace
