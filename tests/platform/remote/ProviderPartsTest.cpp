// A provider's rows past the part size, over TCP and HTTP against a real
// server with a small part size: the open answers the first part marked
// "more", fetch the next ones, all of one snapshot of the database; rows wait
// for one session and provider only, and are given up when anything else is
// asked of the provider, on a write of the session, at logout and when no
// fetch comes in time. Clients reading the parts get one whole set of rows.
#include "TestServerClass.h"
#include "support/TestSupport.h"
#include "platform/base/Currency.h"
#include "platform/remote/Dispatcher.h"
#include "platform/remote/PacketReader.h"
#include "platform/remote/ProviderClient.h"
#include "platform/remote/ProviderRegistry.h"
#include "platform/remote/RemoteConnection.h"
#include "platform/remote/RemoteServer.h"
#include "platform/remote/Session.h"
#include "platform/sql/SqlConnection.h"
#include "platform/sql/SqlRowSink.h"
#include "support/TestTls.h"
#include "support/TransportNames.h"

#include <QDeadlineTimer>
#include <QJsonObject>
#include <QThread>
#include <functional>
#include <future>
#include <gtest/gtest.h>

using namespace remote;

namespace {

constexpr int ItemCount = 400;
const QString ItemsSql = QStringLiteral("Select ID, Name, Amount From Items Order By ID");

// One answer of an open or a fetch.
struct Part
{
    DataPacket packet;
    bool more = false;
};

// The rows as text, one line a row, so that a difference shows where it is.
QStringList rowsText(const QVector<QVector<QVariant>> &rows)
{
    QStringList out;
    for (const auto &row : rows) {
        QStringList cells;
        for (const QVariant &v : row) {
            if (!v.isValid())
                cells << QStringLiteral("null");
            else if (v.canConvert<Currency>() && v.metaType() == QMetaType::fromType<Currency>())
                cells << v.value<Currency>().toPlainString();
            else
                cells << v.toString();
        }
        out << cells.join(u'|');
    }
    return out;
}

// The database file with its 400 items, Arabic and quoted names, nulls.
std::unique_ptr<sql::SqlConnection> makeItems(const QString &file)
{
    QString error;
    std::unique_ptr<sql::SqlConnection> db = sql::SqlConnection::open(file, &error, true);
    EXPECT_TRUE(db) << error.toStdString();
    if (!db)
        return db;
    const sql::SqlResult made = db->executeBatch(
        QStringLiteral("CREATE TABLE Items (ID INT NOT NULL PRIMARY KEY, Name NVARCHAR(40) NULL, Amount MONEY NULL);"
                       "INSERT INTO Items WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400)"
                       " SELECT i, CASE WHEN i % 7 = 0 THEN NULL ELSE 'بند \"' || i || '\"' END,"
                       " CASE WHEN i % 11 = 0 THEN NULL ELSE i * 1.25 END FROM n"));
    EXPECT_TRUE(made.ok) << made.error.toStdString();
    return made.ok ? std::move(db) : nullptr;
}

class ProviderPartsTest : public ::testing::TestWithParam<Transport>
{
protected:
    void SetUp() override
    {
        file = home.file(QStringLiteral("Clinic.db"));
        db = makeItems(file);
        ASSERT_TRUE(db);
        startServer(60 * 1000);
        client = connect();
        ASSERT_TRUE(client->call("TTest.SetSql", {QStringLiteral("Items"), ItemsSql}).ok);
    }

    void startServer(int idleMs)
    {
        const QString dbFile = file;
        server = std::make_unique<RemoteServer>(remotetest::testClasses(),
                                                [dbFile](QString *error) -> std::shared_ptr<sql::SqlConnection> {
                                                    return sql::SqlConnection::open(dbFile, error);
                                                });
        ServerOptions options;
        options.providerPartBytes = 2048; // about 50 of these rows
        options.providerIdleMs = idleMs;
        QString error;
        ASSERT_TRUE(server->start(testsupport::TlsOptions(options), &error)) << error.toStdString();
    }

    std::unique_ptr<RemoteConnection> connect(bool login = true)
    {
        ConnectionSettings s;
        s.kind = ConnectionKind::Network;
        s.host = QStringLiteral("127.0.0.1");
        s.tcpPort = GetParam() == Transport::Tcp ? server->tcpPort() : 0;
        s.httpPort = server->httpPort();
        auto c = std::make_unique<RemoteConnection>(s);
        QString error;
        EXPECT_TRUE(c->open(&error)) << error.toStdString();
        if (login) {
            EXPECT_TRUE(c->call("TTest.Login", {QStringLiteral("admin")}).result.toBool());
        }
        return c;
    }

    // One open or fetch as the wire carries it; false and *error when refused.
    static bool ask(RemoteConnection &c, const QString &name, const QString &op, Part *part, QString *error)
    {
        QJsonObject answer;
        *part = Part();
        if (!c.request(QJsonObject{{"provider", name}, {"op", op}}, &answer, error))
            return false;
        part->more = answer.value(QLatin1String("more")).toBool();
        return packetFromJson(answer.value(QLatin1String("packet")).toObject(), &part->packet, error);
    }

    // Fetches the parts after an open that said more; their rows are
    // appended to *rows. The number of parts fetched.
    static int fetchRest(RemoteConnection &c, const QString &name, QVector<QVector<QVariant>> *rows)
    {
        int parts = 0;
        for (Part part; ask(c, name, QStringLiteral("fetch"), &part, nullptr); ++parts) {
            EXPECT_FALSE(part.packet.rows.isEmpty()) << "an empty part";
            rows->append(part.packet.rows);
            if (!part.more)
                return parts + 1;
        }
        ADD_FAILURE() << "a fetch was refused before the last part";
        return parts;
    }

    QStringList stored(const QString &sqlText = ItemsSql)
    {
        const sql::SqlResult r = db->execute(sqlText);
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        return rowsText(r.rows);
    }

    int waiting(RemoteConnection &c) { return c.call("TTest.Waiting").result.toInt(); }

    testsupport::TempHome home;
    QString file;
    std::unique_ptr<sql::SqlConnection> db;
    std::unique_ptr<RemoteServer> server;
    std::unique_ptr<RemoteConnection> client;
};

// Notes whether a statement's rows were handed over one by one.
struct StartSeen : sql::SqlRowSink
{
    bool started = false;
    void start(const QVector<sql::SqlColumn> &) override { started = true; }
    void row(const sql::SqlRow &) override {}
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Remote, ProviderPartsTest, ::testing::Values(Transport::Tcp, Transport::Http),
                         testsupport::TransportName);

TEST_P(ProviderPartsTest, RowsPastThePartSizeComeInPartsWholeAndInOrder)
{
    const QStringList expected = stored();
    ASSERT_EQ(expected.size(), ItemCount);

    Part first;
    QString error;
    ASSERT_TRUE(ask(*client, "Items", "open", &first, &error)) << error.toStdString();
    EXPECT_TRUE(first.more);
    ASSERT_EQ(first.packet.columns.size(), 3);
    EXPECT_GT(first.packet.rows.size(), 10);
    EXPECT_LT(first.packet.rows.size(), ItemCount / 4);
    EXPECT_EQ(waiting(*client), 1);
    QVector<QVector<QVariant>> rows = first.packet.rows;
    EXPECT_GE(fetchRest(*client, "Items", &rows), 4);
    EXPECT_EQ(rowsText(rows), expected);
    EXPECT_EQ(waiting(*client), 0);

    // The client library asks for every part itself.
    DataPacket whole;
    ASSERT_TRUE(ProviderClient(*client).open("Items", &whole, &error)) << error.toStdString();
    EXPECT_EQ(whole.columns, first.packet.columns);
    EXPECT_EQ(rowsText(whole.rows), expected);

    // A small answer is one message with no mark.
    ASSERT_TRUE(
        client->call("TTest.SetSql", {QStringLiteral("Few"), QStringLiteral("Select * From Items Where ID <= 3")}).ok);
    Part few;
    ASSERT_TRUE(ask(*client, "Few", "open", &few, &error)) << error.toStdString();
    EXPECT_FALSE(few.more);
    EXPECT_EQ(few.packet.rows.size(), 3);
    EXPECT_EQ(waiting(*client), 0);
}

TEST_P(ProviderPartsTest, RowsTheEngineHoldsWholeAreSplitToo)
{
    // A column typed only by its values: the engine keeps the rows in its
    // result rather than handing them over as it steps.
    const QString sqlText = QStringLiteral("Select ID, Name, Null As Blank From Items Order By ID");
    StartSeen seen;
    ASSERT_TRUE(db->execute(sqlText, {}, seen).ok);
    ASSERT_FALSE(seen.started) << "the statement is not one whose rows the engine holds";
    ASSERT_TRUE(client->call("TTest.SetSql", {QStringLiteral("Held"), sqlText}).ok);

    Part first;
    QString error;
    ASSERT_TRUE(ask(*client, "Held", "open", &first, &error)) << error.toStdString();
    EXPECT_TRUE(first.more);
    QVector<QVector<QVariant>> rows = first.packet.rows;
    EXPECT_GE(fetchRest(*client, "Held", &rows), 3);
    EXPECT_EQ(rowsText(rows), stored(sqlText));

    DataPacket whole;
    ASSERT_TRUE(ProviderClient(*client).open("Held", &whole, &error)) << error.toStdString();
    EXPECT_EQ(rowsText(whole.rows), stored(sqlText));
}

TEST_P(ProviderPartsTest, RowsWrittenBetweenPartsAreNotSeenByTheOpenRunning)
{
    const QStringList before = stored();
    Part first;
    QString error;
    ASSERT_TRUE(ask(*client, "Items", "open", &first, &error)) << error.toStdString();
    ASSERT_TRUE(first.more);
    // Another user inserts, changes and deletes among the rows still to come.
    const sql::SqlResult written =
        db->executeBatch(QStringLiteral("INSERT INTO Items VALUES (1000, 'late', 1);"
                                        "INSERT INTO Items VALUES (250000, 'later', 2);"
                                        "UPDATE Items SET Name = 'changed', Amount = 99 WHERE ID = 399;"
                                        "DELETE FROM Items WHERE ID = 300"));
    ASSERT_TRUE(written.ok) << written.error.toStdString();
    QVector<QVector<QVariant>> rows = first.packet.rows;
    fetchRest(*client, "Items", &rows);
    EXPECT_EQ(rowsText(rows), before);

    DataPacket again;
    ASSERT_TRUE(ProviderClient(*client).open("Items", &again, &error)) << error.toStdString();
    const QStringList after = rowsText(again.rows);
    EXPECT_EQ(after, stored());
    EXPECT_EQ(after.size(), ItemCount + 1);
    EXPECT_TRUE(after.contains(QStringLiteral("399|changed|99")));
}

TEST_P(ProviderPartsTest, AFetchWithNoRowsWaitingIsAClearError)
{
    const QString none = QStringLiteral("Provider Items has no rows waiting to be fetched");
    auto openPart = [&] {
        Part part;
        QString error;
        ASSERT_TRUE(ask(*client, "Items", "open", &part, &error)) << error.toStdString();
        ASSERT_TRUE(part.more);
    };
    auto call = [&](const char *method, const QVariantList &params) {
        const CallResult r = client->call(QString::fromLatin1(method), params);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
    };
    struct Case
    {
        const char *what;
        std::function<void()> before;
        QString provider;
        QString error;
    };
    const Case cases[] = {
        {"never opened", [] {}, "Items", none},
        {"not in service", [] {}, "Nobody", "Provider not exported: Nobody"},
        {"after the last part",
         [&] {
             DataPacket p;
             ASSERT_TRUE(ProviderClient(*client).open("Items", &p, nullptr));
         },
         "Items", none},
        {"after a save to the provider",
         [&] {
             openPart();
             ApplyResult result;
             QString error;
             ASSERT_TRUE(ProviderClient(*client).applyUpdates("Items", {}, 0, &result, &error)) << error.toStdString();
         },
         "Items", none},
        {"after an operation it does not know",
         [&] {
             openPart();
             Part part;
             QString error;
             EXPECT_FALSE(ask(*client, "Items", "rewind", &part, &error));
             EXPECT_TRUE(error.contains("Unknown provider operation")) << error.toStdString();
         },
         "Items", none},
        {"after its text was set again",
         [&] {
             openPart();
             call("TTest.SetSql", {"Items", ItemsSql});
         },
         "Items", none},
        {"after a refresh",
         [&] {
             openPart();
             call("TTest.Refresh", {"Items"});
         },
         "Items", none},
        {"after a logout and a login again",
         [&] {
             openPart();
             call("TTest.Logout", {});
             EXPECT_EQ(waiting(*client), 0);
             call("TTest.Login", {"admin"});
         },
         "Items", none},
        {"after a write of the same session",
         [&] {
             openPart();
             call("TTest.SetSql", {"One", "Select ID, Name From Items Where ID = 1"});
             ChangeLog log;
             log.append({ChangeKind::Modify, {{"ID", 1}, {"Name", QStringLiteral("بند \"1\"")}}, {{"Name", "saved"}}});
             ApplyResult result;
             QString error;
             ASSERT_TRUE(ProviderClient(*client).applyUpdates("One", log, 0, &result, &error)) << error.toStdString();
             EXPECT_TRUE(result.committed) << result.errors.value(0).message.toStdString();
             EXPECT_EQ(stored("Select Name From Items Where ID = 1"), QStringList{"saved"});
         },
         "Items", "a write on the session's connection gave its rows up"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        Part part;
        QString error;
        EXPECT_FALSE(ask(*client, c.provider, "fetch", &part, &error));
        EXPECT_TRUE(error.contains(c.error)) << error.toStdString();
        EXPECT_EQ(waiting(*client), 0);
        // A fetch sent again is refused the same way.
        EXPECT_FALSE(ask(*client, c.provider, "fetch", &part, &error));
    }

    // Before a login nothing is fetched.
    auto anonymous = connect(false);
    Part part;
    QString error;
    EXPECT_FALSE(ask(*anonymous, "Items", "fetch", &part, &error));
    EXPECT_TRUE(error.startsWith("Login required")) << error.toStdString();
}

TEST_P(ProviderPartsTest, SessionsFetchOnlyTheirOwnRowsAndMayDoSoAtOnce)
{
    const QStringList ascending = stored();
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    auto other = connect();

    Part mine;
    QString error;
    ASSERT_TRUE(ask(*client, "Items", "open", &mine, &error)) << error.toStdString();
    // The other session cannot reach these rows, by the name or by its own provider of that name.
    Part theirs;
    EXPECT_FALSE(ask(*other, "Items", "fetch", &theirs, &error));
    EXPECT_EQ(error, QStringLiteral("Provider not exported: Items"));
    ASSERT_TRUE(other
                    ->call("TTest.SetSql", {QStringLiteral("Items"), QStringLiteral("Select ID, Name, Amount From Items"
                                                                                    " Order By ID Desc")})
                    .ok);
    EXPECT_FALSE(ask(*other, "Items", "fetch", &theirs, &error));
    EXPECT_TRUE(error.contains("no rows waiting")) << error.toStdString();

    // Both fetch in turns.
    ASSERT_TRUE(ask(*other, "Items", "open", &theirs, &error)) << error.toStdString();
    QVector<QVector<QVariant>> a = mine.packet.rows, b = theirs.packet.rows;
    while (mine.more || theirs.more) {
        if (mine.more) {
            ASSERT_TRUE(ask(*client, "Items", "fetch", &mine, &error)) << error.toStdString();
            a.append(mine.packet.rows);
        }
        if (theirs.more) {
            ASSERT_TRUE(ask(*other, "Items", "fetch", &theirs, &error)) << error.toStdString();
            b.append(theirs.packet.rows);
        }
    }
    EXPECT_EQ(rowsText(a), ascending);
    EXPECT_EQ(rowsText(b), descending);

    // And at the same moment, each on its own thread.
    auto read = [](RemoteConnection *c) {
        DataPacket p;
        QString why;
        return ProviderClient(*c).open("Items", &p, &why) ? rowsText(p.rows) : QStringList{why};
    };
    std::future<QStringList> fromOther = std::async(std::launch::async, read, other.get());
    const QStringList fromMine = read(client.get());
    EXPECT_EQ(fromMine, ascending);
    EXPECT_EQ(fromOther.get(), descending);
}

TEST_P(ProviderPartsTest, RowsNoFetchAsksForAreGivenUpAfterTheIdleLimit)
{
    // Past two seconds the server's timers are coarse, and may fire a little
    // before their time: the rows still go, though the session asks nothing.
    client.reset();
    server.reset();
    startServer(2100);
    client = connect();
    ASSERT_TRUE(client->call("TTest.SetSql", {QStringLiteral("Items"), ItemsSql}).ok);
    Part part;
    QString error;
    ASSERT_TRUE(ask(*client, "Items", "open", &part, &error)) << error.toStdString();
    ASSERT_TRUE(part.more);
    ASSERT_TRUE(ask(*client, "Items", "fetch", &part, &error)) << error.toStdString();
    ASSERT_TRUE(part.more);
    QThread::msleep(2100 * 3);
    // The session asked nothing meanwhile; its rows went by the server's own timer.
    EXPECT_EQ(waiting(*client), 0);
    EXPECT_FALSE(ask(*client, "Items", "fetch", &part, &error));
    EXPECT_TRUE(error.contains("no rows waiting")) << error.toStdString();
    EXPECT_TRUE(error.contains("given up: no fetch came for them within 2.1 seconds")) << error.toStdString();
    // A new open reads the rows as they are now, and its rows are not given up
    // before their time.
    ASSERT_TRUE(db->execute("DELETE FROM Items WHERE ID > 10").ok);
    DataPacket again;
    ASSERT_TRUE(ProviderClient(*client).open("Items", &again, &error)) << error.toStdString();
    EXPECT_EQ(again.rows.size(), 10);
    EXPECT_FALSE(ask(*client, "Items", "fetch", &part, &error));
    EXPECT_FALSE(error.contains("given up")) << error.toStdString();
}

TEST_P(ProviderPartsTest, RowsTheServerAsksForAreGivenUpUnlessAskedForLately)
{
    Part part;
    QString error;
    ASSERT_TRUE(ask(*client, "Items", "open", &part, &error)) << error.toStdString();
    ASSERT_TRUE(part.more);
    auto other = connect();
    ASSERT_TRUE(other->call("TTest.SetSql", {QStringLiteral("Items"), ItemsSql}).ok);
    QThread::msleep(300);
    Part theirs;
    ASSERT_TRUE(ask(*other, "Items", "open", &theirs, &error)) << error.toStdString();
    ASSERT_TRUE(theirs.more);

    // Rows no fetch asked for within the last 250 ms are given up; the other
    // session's, asked for just now, are spared.
    EXPECT_EQ(server->giveUpWaitingRows(250, QStringLiteral("the log grew")), 2);
    const QDeadlineTimer deadline(5000);
    while (waiting(*client) != 0 && !deadline.hasExpired())
        QThread::msleep(10);
    EXPECT_EQ(waiting(*client), 0);
    EXPECT_FALSE(ask(*client, "Items", "fetch", &part, &error));
    EXPECT_TRUE(error.endsWith("open it again (the log grew)")) << error.toStdString();
    EXPECT_EQ(waiting(*other), 1);
    QVector<QVector<QVariant>> rows = theirs.packet.rows;
    fetchRest(*other, "Items", &rows);
    EXPECT_EQ(rowsText(rows), stored());

    // The spared session is asked again next time; a session that holds no
    // rows is not.
    ASSERT_TRUE(ask(*other, "Items", "open", &theirs, &error)) << error.toStdString();
    EXPECT_EQ(server->giveUpWaitingRows(0, QStringLiteral("the log grew")), 1);
    EXPECT_EQ(waiting(*other), 0);
    EXPECT_EQ(server->giveUpWaitingRows(0, QStringLiteral("the log grew")), 0);
}

// A request answered as an object rather than as text (no transport between)
// fetches all the rows an open left waiting in one answer.
TEST(ProviderPartsAsObjects, AFetchAnsweredAsAnObjectTakesAllTheRest)
{
    testsupport::TempHome home;
    const QString file = home.file(QStringLiteral("Clinic.db"));
    const std::unique_ptr<sql::SqlConnection> db = makeItems(file);
    ASSERT_TRUE(db);
    const std::shared_ptr<ServerClassRegistry> classes = remotetest::testClasses();
    Session session(*classes, [file](QString *error) -> std::shared_ptr<sql::SqlConnection> {
        return sql::SqlConnection::open(file, error);
    });
    session.providers().setParts(2048, 0);
    session.bindUser({1, QStringLiteral("admin"), {}});
    session.providers().setSql(QStringLiteral("Items"), ItemsSql);

    bool ok = false;
    const QByteArray text =
        answerRequest(session, QJsonObject{{"id", 1}, {"provider", "Items"}, {"op", "open"}}, 0, &ok);
    ASSERT_TRUE(ok) << text.left(300).toStdString();
    QJsonObject members;
    DataPacket first;
    bool found = false;
    QString error;
    ASSERT_TRUE(readPacketAnswer(text, &members, &first, &found, &error)) << error.toStdString();
    ASSERT_TRUE(found);
    EXPECT_TRUE(members.value("more").toBool());
    EXPECT_LT(first.rows.size(), ItemCount / 4);

    const QJsonObject rest = handleRequest(session, QJsonObject{{"id", 2}, {"provider", "Items"}, {"op", "fetch"}});
    ASSERT_TRUE(rest.value("ok").toBool()) << rest.value("error").toString().toStdString();
    EXPECT_FALSE(rest.contains("more"));
    DataPacket second;
    ASSERT_TRUE(packetFromJson(rest.value("packet").toObject(), &second, &error)) << error.toStdString();
    EXPECT_EQ(second.columns, first.columns);
    QVector<QVector<QVariant>> rows = first.rows + second.rows;
    EXPECT_EQ(rowsText(rows), rowsText(db->execute(ItemsSql).rows));

    const QJsonObject none = handleRequest(session, QJsonObject{{"id", 3}, {"provider", "Items"}, {"op", "fetch"}});
    EXPECT_FALSE(none.value("ok").toBool());
    EXPECT_TRUE(none.value("error").toString().contains("no rows waiting"))
        << none.value("error").toString().toStdString();
}
