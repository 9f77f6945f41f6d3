// A client dataset against a real server on loopback: it opens a provider by
// name, saves its changes with ApplyUpdates(0) and sees them after the
// provider is refreshed; a refused change raises, keeps the change log for
// CancelUpdates and leaves the database as it was. Rows taken as the answer
// is read are those of the same packet held whole, and a raise while taking
// them leaves the rows held before.
#include "support/TestSupport.h"
#include "platform/base/Currency.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DatabaseError.h"
#include "platform/dataset/IntegerField.h"
#include "platform/dataset/StringField.h"
#include "platform/dataset/ProviderClientLink.h"
#include "platform/remote/Call.h"
#include "platform/remote/ProviderClient.h"
#include "platform/remote/ProviderRegistry.h"
#include "platform/remote/RemoteConnection.h"
#include "platform/remote/RemoteServer.h"
#include "platform/remote/ServerClass.h"
#include "platform/remote/Session.h"
#include "platform/sql/SqlConnection.h"
#include "support/TestTls.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// The provider methods the client's data-access routines call.
class TProviders : public remote::ServerClass
{
public:
    // Binds the session to user 1 under whatever name the client sent. Login is registered with
    // Access::BeforeLogin, so it can be the first call on a fresh connection; the other two
    // methods are registered without it, and the tests call Login before them.
    void login(remote::Call &c)
    {
        c.session().bindUser({1, c.argText(0), {}});
        c.setResult(true);
    }
    // The statement goes into the session's own provider registry, so a new connection has to log
    // in and name its providers again, as the second connection of the parts test does.
    void setSql(remote::Call &c) { c.session().providers().setSql(c.argText(0), c.argText(1)); }
    void refresh(remote::Call &c)
    {
        // The registry's reason for refusing reaches the client through fail, and applyAndRefresh
        // checks for it with ok.
        QString error;
        if (!c.session().providers().refresh(c.argText(0), &error))
            c.fail(error);
        c.setResult(true);
    }
};

// Builds a new registry on each call, so two servers running in one test share no class table. The
// client reaches the methods as "TProviders.Login" and so on: the class name given here, a dot,
// then the method name.
std::shared_ptr<remote::ServerClassRegistry> providerClasses()
{
    using VT = remote::ValueType;
    remote::ServerClassInfo spec = remote::ServerClassInfo::of<TProviders>(QStringLiteral("TProviders"));
    spec.method("Login", {remote::in(VT::Text)}, VT::Boolean, &TProviders::login, remote::Access::BeforeLogin)
        .method("SetSql", {remote::in(VT::Text), remote::in(VT::Text)}, VT::None, &TProviders::setSql)
        .method("RefreshProvider", {remote::in(VT::Text)}, VT::Boolean, &TProviders::refresh);
    auto registry = std::make_shared<remote::ServerClassRegistry>();
    registry->add(std::move(spec));
    return registry;
}

// Runs the server inside the test process, over a database file in a temporary home. The test
// holds its own connection to that file in db, next to those the server opens, so it can look at
// what was really stored without asking the server.
class RemoteProviderTest : public ::testing::Test
{
protected:
    // SetUp reads this and transport() to decide how to serve and how to connect. An override that
    // starts from fresh ServerOptions does not inherit the line turning HTTP off, which a test
    // over HTTP depends on.
    virtual remote::ServerOptions serverOptions() const
    {
        remote::ServerOptions options;
        options.http = false;
        return options;
    }
    virtual remote::Transport transport() const { return remote::Transport::Tcp; }

    // The order matters: the tables are made before the server opens the file, the server starts
    // before its ports are read, and Login comes before SetSql. A derived fixture calls this
    // first, then adds its own tables and provider through db and connection.
    void SetUp() override
    {
        const QString file = home.file(QStringLiteral("Clinic.db"));
        QString error;
        db = sql::SqlConnection::open(file, &error, true);
        ASSERT_TRUE(db) << error.toStdString();
        const sql::SqlResult made = db->executeBatch(
            QStringLiteral("CREATE TABLE Bills (Bill_type INT NOT NULL, Bill_id INT NOT NULL, Name VARCHAR(30) NULL,"
                           " Total MONEY NULL, Paid BIT NOT NULL DEFAULT 0, PRIMARY KEY (Bill_type, Bill_id));"
                           "INSERT INTO Bills VALUES (1, 10, 'Salem', 100.25, 0);"
                           "INSERT INTO Bills VALUES (1, 11, 'Huda', 55.5, 1);"
                           "INSERT INTO Bills VALUES (2, 10, 'Omar', 0, 0)"));
        ASSERT_TRUE(made.ok) << made.error.toStdString();
        // The path is captured by value, because the server keeps this factory and may call it
        // after SetUp and its local string are gone.
        server = std::make_unique<remote::RemoteServer>(providerClasses(),
                                                        [file](QString *error) -> std::shared_ptr<sql::SqlConnection> {
                                                            return sql::SqlConnection::open(file, error);
                                                        });
        ASSERT_TRUE(server->start(testsupport::TlsOptions(serverOptions()), &error)) << error.toStdString();
        remote::ConnectionSettings settings;
        settings.kind = remote::ConnectionKind::Network;
        settings.host = QStringLiteral("127.0.0.1");
        // The ports are known only once the server has started. For HTTP the TCP port is given as
        // 0, which leaves the HTTP port as the one way to the server.
        settings.tcpPort = transport() == remote::Transport::Tcp ? server->tcpPort() : 0;
        settings.httpPort = server->httpPort();
        connection = std::make_unique<remote::RemoteConnection>(settings);
        ASSERT_TRUE(connection->open(&error)) << error.toStdString();
        ASSERT_TRUE(connection->call("TProviders.Login", {QStringLiteral("admin")}).result.toBool());
        // The Order By gives the dataset the same row order as stored(), so First() lands on bill
        // 1/10.
        ASSERT_TRUE(connection
                        ->call("TProviders.SetSql", {QStringLiteral("Bills_List"),
                                                     QStringLiteral("Select * From Bills Order By Bill_type, Bill_id")})
                        .ok);
        link = std::make_unique<ProviderClientLink>(*connection);
        // The dataset is given a plain pointer; the fixture keeps ownership of the link.
        ds.SetRemoteServer(link.get());
        ds.SetProviderName(QStringLiteral("Bills_List"));
    }

    // Saves the change log, has the server refresh its provider, then has the dataset read again.
    // The provider must be refreshed before ds.Refresh(), or the dataset could be answered with
    // the rows from before the save. A tolerance of 0 errors and a returned count of 0 mean that
    // each change was taken.
    void applyAndRefresh()
    {
        EXPECT_EQ(ds.ApplyUpdates(0), 0);
        EXPECT_TRUE(connection->call("TProviders.RefreshProvider", {QStringLiteral("Bills_List")}).ok);
        ds.Refresh();
    }

    // Reads the table through the test's own connection and gives one line of text, such as "2/10
    // Omar 0", with rows joined by semicolons. A NULL total turns into a default Currency and
    // reads as 0, so this text does not tell NULL from zero.
    QString stored()
    {
        const sql::SqlResult r = db->execute(QStringLiteral("Select Bill_type, Bill_id, Name, Total From Bills"
                                                            " Order By Bill_type, Bill_id"));
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        QStringList out;
        for (const auto &row : r.rows)
            out << QStringLiteral("%1/%2 %3 %4")
                       .arg(row[0].toString(), row[1].toString(), row[2].toString(),
                            row[3].value<Currency>().toPlainString());
        return out.join(u';');
    }

    // Members are destroyed in reverse order: the dataset before its link, the link before the
    // connection it refers to, the connection before the server, and the temporary home last,
    // after db has let go of its file. Keep this order when adding members.
    testsupport::TempHome home;
    std::unique_ptr<sql::SqlConnection> db;
    std::unique_ptr<remote::RemoteServer> server;
    std::unique_ptr<remote::RemoteConnection> connection;
    std::unique_ptr<ProviderClientLink> link;
    ClientDataSet ds;
};

// Puts an edit, an insert and a delete into one change log and saves them together, so a single
// ApplyUpdates has to carry all three kinds.
TEST_F(RemoteProviderTest, OpensEditsAppliesAndRefreshes)
{
    ds.Open();
    ASSERT_EQ(ds.RecordCount(), 3);
    // The field types and the size follow the declared columns MONEY, BIT and VARCHAR(30), so the
    // answer must carry column descriptions along with the values.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Total")).DataType(), FieldType::Currency);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Paid")).DataType(), FieldType::Boolean);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Name")).Size(), 30);

    // The values pair up with the semicolon-separated names in order: Bill_type 1, Bill_id 11.
    // Both are needed, since 1/10 shares the type and 2/10 shares the id of another bill.
    ASSERT_TRUE(ds.Locate(QStringLiteral("Bill_type;Bill_id"), QVariantList{1, 11}));
    ds.Edit();
    // Four decimals use the full precision of Currency; a rounding step on the way to the database
    // would show up in stored().
    ds.FieldByName(QStringLiteral("Total")).SetAsString(QStringLiteral("60.1234"));
    ds.Post();
    ds.Append();
    ds.FieldByName(QStringLiteral("Bill_type")).SetAsInteger(3);
    ds.FieldByName(QStringLiteral("Bill_id")).SetAsInteger(1);
    ds.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("علي"));
    ds.Post();
    // The cursor is still on the appended bill 3/1, so First() is what makes Delete remove 1/10,
    // Salem's.
    ds.First();
    ds.Delete();
    applyAndRefresh();
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(stored(), QStringLiteral("1/11 Huda 60.1234;2/10 Omar 0;3/1 علي 0"));
    // Three rows, less the deleted one, plus the appended one.
    EXPECT_EQ(ds.RecordCount(), 3);
    ASSERT_TRUE(ds.Locate(QStringLiteral("Bill_type;Bill_id"), QVariantList{3, 1}));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("علي"));
    EXPECT_FALSE(ds.FieldByName(QStringLiteral("Paid")).AsBoolean()); // the column's default, seen after refreshing
}

// The first change is one the database would accept and the second repeats the key 2/10, so the
// test shows that a refusal also undoes the good change sent before it.
TEST_F(RemoteProviderTest, ADuplicateKeyRaisesAndReachesNothing)
{
    ds.Open();
    const QString before = stored();
    ds.Edit();
    ds.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("Changed first"));
    ds.Post();
    ds.Append();
    ds.FieldByName(QStringLiteral("Bill_type")).SetAsInteger(2);
    ds.FieldByName(QStringLiteral("Bill_id")).SetAsInteger(10);
    // Post takes the repeated key into the change log; it is the table's primary key that refuses
    // it, once the changes are applied.
    ds.Post();
    try {
        ds.ApplyUpdates(0);
        ADD_FAILURE() << "a refused change passed as saved";
    } catch (const DatabaseError &e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
    // Both changes are still pending, the acceptable one included, so the user could correct them
    // and save again.
    EXPECT_EQ(ds.ChangeCount(), 2);
    EXPECT_EQ(stored(), before);
    // Cancelling drops the appended row, bringing the count back to 3, and gives the first row its
    // old name back.
    ds.CancelUpdates();
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(ds.RecordCount(), 3);
    ds.First();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Salem"));
}

TEST_F(RemoteProviderTest, AnUnknownProviderLeavesTheDatasetClosed)
{
    // Replaces the provider name from SetUp with one that no SetSql call has registered. The name
    // is looked for in the message, so a raise for some other reason does not pass.
    ds.SetProviderName(QStringLiteral("Nobody"));
    try {
        ds.Open();
        ADD_FAILURE() << "opened";
    } catch (const DatabaseError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Nobody"))) << e.message().toStdString();
    }
    EXPECT_FALSE(ds.Active());
}

// A provider of every common column type, NULLs in each, and more rows than
// the first growth of a dataset's columns.
class MixedProviderTest : public RemoteProviderTest
{
protected:
    void SetUp() override
    {
        RemoteProviderTest::SetUp();
        // Each column but the key turns NULL at its own step, so the NULLs fall in changing
        // combinations along the rows. Big outgrows 32 bits from row 3 on. Name tests i % 6 before
        // i % 2: row 6 is NULL, row 8 is 'ab' and row 7 is 'name 7'. The minutes are padded by
        // taking the last two characters: row 7 gives '07' and row 37 turns '037' into '37'.
        const sql::SqlResult made = db->executeBatch(QStringLiteral(
            "CREATE TABLE Mixed (ID INT NOT NULL PRIMARY KEY, Big BIGINT NULL, Name VARCHAR(12) NULL,"
            " Amount MONEY NULL, Paid BIT NULL, Rate FLOAT NULL, At DATETIME NULL, Memo TEXT NULL);"
            "INSERT INTO Mixed WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2500)"
            " SELECT i, CASE WHEN i % 5 = 0 THEN NULL ELSE i * 1000000007 END,"
            " CASE WHEN i % 6 = 0 THEN NULL WHEN i % 2 = 0 THEN 'ab' ELSE 'name ' || i END,"
            " CASE WHEN i % 7 = 0 THEN NULL ELSE i * 0.2501 - 300 END, CASE WHEN i % 3 = 0 THEN NULL ELSE i % 2 END,"
            " CASE WHEN i % 4 = 0 THEN NULL ELSE i / 3.0 END,"
            " CASE WHEN i % 9 = 0 THEN NULL ELSE '2024/01/02 10:' || substr('0' || (i % 60), -2) || ':00' END,"
            " CASE WHEN i % 8 = 0 THEN NULL ELSE 'سطر ' || i END FROM n"));
        ASSERT_TRUE(made.ok) << made.error.toStdString();
        ASSERT_TRUE(connection
                        ->call("TProviders.SetSql",
                               {QStringLiteral("Mixed_List"), QStringLiteral("Select * From Mixed Order By ID")})
                        .ok);
        ds.SetProviderName(QStringLiteral("Mixed_List"));
    }
};

// Reads the same provider twice: once as a whole packet given to a dataset with SetData, and once
// through Open, which takes the rows while the answer is read. Both must end up with the same
// values.
TEST_F(MixedProviderTest, RowsTakenAsReadEqualThoseOfTheHeldPacket)
{
    remote::DataPacket packet;
    QString error;
    ASSERT_TRUE(remote::ProviderClient(*connection).open(QStringLiteral("Mixed_List"), &packet, &error))
        << error.toStdString();
    // This dataset has no server or provider name; it lives on the packet alone.
    ClientDataSet held;
    held.SetData(packet);
    ds.Open();
    // The loop below moves both cursors together but watches only the end of ds, so the row and
    // field counts have to match before it starts.
    ASSERT_EQ(ds.RecordCount(), 2500);
    ASSERT_EQ(held.RecordCount(), 2500);
    ASSERT_EQ(ds.FieldCount(), held.FieldCount());
    int nulls = 0;
    held.First();
    for (ds.First(); !ds.Eof(); ds.Next(), held.Next()) {
        for (int f = 0; f < ds.FieldCount(); ++f) {
            const Field &a = *ds.Fields(f);
            const Field &b = *held.Fields(f);
            // Null is compared apart from the value, so that a Null on one side cannot pass for an
            // empty text or a zero on the other.
            ASSERT_EQ(a.IsNull(), b.IsNull()) << a.FieldName().toStdString() << " at " << ds.RecNo();
            ASSERT_EQ(a.AsVariant(), b.AsVariant()) << a.FieldName().toStdString() << " at " << ds.RecNo();
            ASSERT_EQ(a.AsString(), b.AsString()) << a.FieldName().toStdString() << " at " << ds.RecNo();
            nulls += a.IsNull();
        }
    }
    // The columns hold 500 + 416 + 357 + 833 + 625 + 277 + 312 = 3320 NULLs, in table order after
    // the key.
    EXPECT_GT(nulls, 2500); // every column but the key has its NULLs
    // Row 2497 is a multiple of none of the steps 3 to 9, so each of its columns has a value to
    // check.
    ASSERT_TRUE(ds.Locate(QStringLiteral("ID"), 2497));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Big")).AsVariant().toLongLong(), 2497LL * 1000000007);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("name 2497"));
    // Raw currency counts ten-thousandths: 2497 * 2501 - 3000000 = 3244997, which is 324.4997, the
    // same as 2497 * 0.2501 - 300.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Amount")).AsCurrency(), Currency::fromRaw(2497 * 2501 - 3000000));
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("Paid")).AsBoolean());
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Memo")).AsString(), QStringLiteral("سطر 2497"));
    // 2497 % 60 is 37, hence 10:37.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("At")).AsDateTime(), QDateTime(QDate(2024, 1, 2), QTime(10, 37)));

    ds.Append(); // a record added after the rows read starts Null
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("Big")).IsNull());
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("Paid")).IsNull());
    ds.Cancel();
    EXPECT_EQ(ds.RecordCount(), 2500);

    // Every even row's name is the same text, read once and shared by the
    // rows: changing it in one row leaves the others' as read.
    Field &name = ds.FieldByName(QStringLiteral("Name"));
    ASSERT_TRUE(ds.Locate(QStringLiteral("ID"), 4));
    ds.Edit();
    name.SetAsString(QStringLiteral("changed"));
    ds.Post();
    // Rows 2, 4, 8 and 2500 are even and not multiples of 6, so all four were read as 'ab'. The
    // list takes neighbours on both sides of row 4 and the very last row.
    for (const int id : {2, 8, 2500}) {
        ASSERT_TRUE(ds.Locate(QStringLiteral("ID"), id));
        EXPECT_EQ(name.AsString(), QStringLiteral("ab")) << id;
    }
    ASSERT_TRUE(ds.Locate(QStringLiteral("ID"), 4));
    EXPECT_EQ(name.AsString(), QStringLiteral("changed"));
}

// The same provider from a server that answers its rows in parts of about
// 4 KB, over either transport.
class MixedInPartsTest : public MixedProviderTest, public ::testing::WithParamInterface<remote::Transport>
{
protected:
    remote::ServerOptions serverOptions() const override
    {
        remote::ServerOptions options;
        // Small enough that the 2500 rows need many parts. The options start from their defaults,
        // so HTTP is not turned off as it is in the base fixture.
        options.providerPartBytes = 4096;
        return options;
    }
    remote::Transport transport() const override { return GetParam(); }
};

// Runs each test of the fixture once per transport. The function gives the suffix of the test's
// name, which must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Remote, MixedInPartsTest, ::testing::Values(remote::Transport::Tcp, remote::Transport::Http),
                         [](const ::testing::TestParamInfo<remote::Transport> &info) {
                             return info.param == remote::Transport::Tcp ? "Tcp" : "Http";
                         });

// Compares three readings of one provider: a single whole answer as the reference, the parts
// gathered into a packet, and the parts taken straight into a dataset.
TEST_P(MixedInPartsTest, RowsReadInPartsEqualThoseOfOneAnswer)
{
    // The rows do come in parts here.
    QJsonObject answer;
    QString error;
    // Sends the open request by hand, because ProviderClient would gather the parts and hide them.
    // Only the first part is fetched here; the later opens begin again from the first row.
    ASSERT_TRUE(connection->request(QJsonObject{{"provider", "Mixed_List"}, {"op", "open"}}, &answer, &error))
        << error.toStdString();
    ASSERT_TRUE(answer.value("more").toBool());
    // At 200 rows, 4096 bytes would leave some 20 bytes for the eight values of a row, so a part
    // must hold fewer.
    EXPECT_LT(answer.value("packet").toObject().value("rows").toArray().size(), 200);

    // One answer of them all, from a server that makes no parts.
    const QString file = home.file(QStringLiteral("Clinic.db"));
    // A second server over the same file, so any difference in the rows comes from how they were
    // sent. Its sessions are its own, which is why Login and SetSql are repeated below.
    remote::RemoteServer whole(providerClasses(), [file](QString *why) -> std::shared_ptr<sql::SqlConnection> {
        return sql::SqlConnection::open(file, why);
    });
    remote::ServerOptions options;
    // Zero turns parts off; the check for 2500 rows in the packet confirms it.
    options.providerPartBytes = 0;
    ASSERT_TRUE(whole.start(testsupport::TlsOptions(options), &error)) << error.toStdString();
    remote::ConnectionSettings settings;
    settings.kind = remote::ConnectionKind::Network;
    settings.host = QStringLiteral("127.0.0.1");
    settings.tcpPort = whole.tcpPort();
    remote::RemoteConnection single(settings);
    ASSERT_TRUE(single.open(&error)) << error.toStdString();
    ASSERT_TRUE(single.call("TProviders.Login", {QStringLiteral("admin")}).result.toBool());
    ASSERT_TRUE(single
                    .call("TProviders.SetSql",
                          {QStringLiteral("Mixed_List"), QStringLiteral("Select * From Mixed Order By ID")})
                    .ok);
    remote::DataPacket packet;
    ASSERT_TRUE(remote::ProviderClient(single).open(QStringLiteral("Mixed_List"), &packet, &error))
        << error.toStdString();
    ASSERT_EQ(packet.rows.size(), 2500);

    // Into a packet and into a dataset, through the parts.
    remote::DataPacket parted;
    ASSERT_TRUE(remote::ProviderClient(*connection).open(QStringLiteral("Mixed_List"), &parted, &error))
        << error.toStdString();
    // Columns are compared in full, but rows only by number; their values are compared field by
    // field in the loop below.
    EXPECT_EQ(parted.columns, packet.columns);
    EXPECT_EQ(parted.rows.size(), packet.rows.size());
    ClientDataSet held, fromPacket;
    held.SetData(packet);
    fromPacket.SetData(parted);
    ds.Open();
    ASSERT_EQ(ds.RecordCount(), 2500);
    ASSERT_EQ(fromPacket.RecordCount(), 2500);
    held.First();
    fromPacket.First();
    // Here a is the dataset filled from the parts, b the whole answer and c the gathered packet.
    // Both are checked against b, so a failure shows which way of reading went wrong.
    for (ds.First(); !ds.Eof(); ds.Next(), held.Next(), fromPacket.Next()) {
        ASSERT_EQ(ds.FieldCount(), held.FieldCount());
        for (int f = 0; f < ds.FieldCount(); ++f) {
            const Field &a = *ds.Fields(f);
            const Field &b = *held.Fields(f);
            const Field &c = *fromPacket.Fields(f);
            ASSERT_EQ(a.IsNull(), b.IsNull()) << a.FieldName().toStdString() << " at " << ds.RecNo();
            ASSERT_EQ(a.AsString(), b.AsString()) << a.FieldName().toStdString() << " at " << ds.RecNo();
            ASSERT_EQ(c.IsNull(), b.IsNull()) << a.FieldName().toStdString() << " at " << ds.RecNo();
            ASSERT_EQ(c.AsString(), b.AsString()) << a.FieldName().toStdString() << " at " << ds.RecNo();
        }
    }
    // The loop ends with ds, so this shows that the reference had no rows left over.
    EXPECT_TRUE(held.Eof());
    ds.Last();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ID")).AsInteger(), 2500);
}

// Covers two raises: one in the middle of the rows of a refresh, where the old rows must survive,
// and one on opening with a field the provider lacks, where the dataset must stay closed.
TEST_F(MixedProviderTest, ARaiseWhileTakingRowsKeepsTheRowsHeldBefore)
{
    ds.Add<IntegerField>(QStringLiteral("ID"));
    ds.Add<StringField>(QStringLiteral("Name"), 5); // shorter than the column: texts are cut
    ds.Open();
    ASSERT_EQ(ds.RecordCount(), 2500);
    // Moves off the first row, so the checks after the failed refresh also show that the cursor
    // kept its place on row 2500.
    ds.Last();

    // The same columns, but an ID that is not a number from the third row on.
    ASSERT_TRUE(
        connection
            ->call("TProviders.SetSql", {QStringLiteral("Mixed_List"),
                                         QStringLiteral("Select CASE WHEN ID < 3 THEN ID ELSE 'x' || ID END AS ID, Name"
                                                        " From Mixed Order By ID")})
            .ok);
    // IDs 1 and 2 convert and 'x3' does not, so the raise comes after two new rows were already
    // taken. New rows must therefore not replace the held ones until all of them are in.
    EXPECT_THROW(ds.Refresh(), DatabaseError);
    EXPECT_TRUE(ds.Active());
    EXPECT_EQ(ds.RecordCount(), 2500);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ID")).AsInteger(), 2500);
    ds.First();
    // 'name 1' cut to five characters keeps its trailing space.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("name "));

    ds.Close();
    // The provider still answers the text IDs set above, so looking for the quoted field name
    // tells this raise from the one the rows would cause.
    ds.Add<IntegerField>(QStringLiteral("Nowhere"));
    try {
        ds.Open();
        ADD_FAILURE() << "opened without its field";
    } catch (const DatabaseError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("'Nowhere'"))) << e.message().toStdString();
    }
    EXPECT_FALSE(ds.Active());
}

} // namespace
