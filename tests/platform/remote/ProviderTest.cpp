// Named providers against a real database through the server and the client
// connection: packets describe their columns and keep nulls, change logs reach
// the base table and nothing else, failures roll back, and sessions keep their
// providers apart.
#include "TestServerClass.h"
#include "support/TestSupport.h"
#include "platform/base/Currency.h"
#include "platform/remote/ProviderClient.h"
#include "platform/remote/RemoteConnection.h"
#include "platform/remote/RemoteServer.h"
#include "platform/sql/SqlConnection.h"
#include "support/TestTls.h"
#include "support/TransportNames.h"

#include <QDateTime>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace remote;

namespace {

// The parsed amount is dereferenced without a check, so the argument must be text that parses as
// an amount; the tests pass literals only.
Currency money(const char16_t *text)
{
    return *Currency::parse(text);
}

// Two routes lead to one database file. The client goes through the server, as a real session
// does, while db reads and writes the file directly. Tests use db both to play another user and to
// check what really arrived.
class ProviderFixture : public ::testing::TestWithParam<Transport>
{
protected:
    // The order matters: the tables must exist before a session queries them, and the server must
    // have its ports before connect() asks for them. A failed ASSERT here leaves SetUp early, and
    // googletest then skips the test body, so no test runs with a null client.
    void SetUp() override
    {
        file = home.file(QStringLiteral("Clinic.db"));
        QString error;
        db = sql::SqlConnection::open(file, &error, true);
        ASSERT_TRUE(db) << error.toStdString();
        // The tests count on these rows. Customer 1 has a value in every column, customer 3 has
        // nulls wherever they are allowed, and customer 2 lies between. Notes has no primary key
        // and two rows for customer 1, so Cust_ID alone can't pick one. A row added here changes
        // the counts expected below: 3 customers, 2 classes, 3 notes.
        const sql::SqlResult r = db->executeBatch(
            QStringLiteral("CREATE TABLE Classes (Class_ID INT NOT NULL PRIMARY KEY, Class_Name VARCHAR(30) NULL);"
                           "CREATE TABLE Customers (Cust_ID INT NOT NULL PRIMARY KEY, Name VARCHAR(60) NULL,"
                           " Balance MONEY NULL, Active BIT NOT NULL DEFAULT 1, Class_ID INT NULL);"
                           "CREATE TABLE Notes (Cust_ID INT NULL, Note VARCHAR(100) NULL);"
                           "INSERT INTO Classes VALUES (1, 'Gold');"
                           "INSERT INTO Classes VALUES (2, 'Silver');"
                           "INSERT INTO Customers VALUES (1, N'أحمد', 12345678901.2345, 1, 1);"
                           "INSERT INTO Customers VALUES (2, '', 0, 0, 2);"
                           "INSERT INTO Customers VALUES (3, NULL, NULL, 1, NULL);"
                           "INSERT INTO Notes VALUES (1, 'first');"
                           "INSERT INTO Notes VALUES (1, 'second');"
                           "INSERT INTO Notes VALUES (2, NULL)"));
        ASSERT_TRUE(r.ok) << r.error.toStdString();

        // The lambda captures this local copy by value. Naming the member instead would capture
        // the fixture pointer and tie the server's later calls to the fixture.
        const QString dbFile = file;
        server = std::make_unique<RemoteServer>(remotetest::testClasses(),
                                                [dbFile](QString *error) -> std::shared_ptr<sql::SqlConnection> {
                                                    return sql::SqlConnection::open(dbFile, error);
                                                });
        ASSERT_TRUE(server->start(testsupport::TlsOptions(), &error)) << error.toStdString();
        client = connect();
    }

    // Each call opens a new connection and logs it in, so a test can hold several sessions at
    // once. The checks are EXPECT because googletest's ASSERT macros can't be used in a function
    // that returns a value; after a failure the connection is still returned.
    std::unique_ptr<RemoteConnection> connect()
    {
        ConnectionSettings s;
        s.kind = ConnectionKind::Network;
        s.host = QStringLiteral("127.0.0.1");
        // The HTTP run passes 0 for the TCP port, leaving the HTTP port as the only usable one.
        // The TCP run passes both.
        s.tcpPort = GetParam() == Transport::Tcp ? server->tcpPort() : 0;
        s.httpPort = server->httpPort();
        auto c = std::make_unique<RemoteConnection>(s);
        QString error;
        EXPECT_TRUE(c->open(&error)) << error.toStdString();
        EXPECT_TRUE(c->call("TTest.Login", {QStringLiteral("admin")}).result.toBool());
        return c;
    }

    // Puts the statement in service under the name, then opens it. Both steps must use the same
    // connection, since a name set in one session means nothing in another. A failure is recorded
    // but the packet is returned anyway, so callers assert its size before indexing into it.
    DataPacket open(RemoteConnection &c, const QString &name, const QString &sqlText)
    {
        EXPECT_TRUE(c.call("TTest.SetSql", {name, sqlText}).ok);
        DataPacket p;
        QString error;
        EXPECT_TRUE(ProviderClient(c).open(name, &p, &error)) << error.toStdString();
        return p;
    }

    // Sends the log over the fixture's own client, so the provider must have been put in service
    // there first. The EXPECT covers only the request as a whole: a change the database refuses
    // still counts as an answered request and shows up in errorCount and errors. A maxErrors of 0
    // stops at the first failure, -1 sets no limit.
    ApplyResult apply(const QString &name, const ChangeLog &log, int maxErrors = 0)
    {
        ApplyResult result;
        QString error;
        EXPECT_TRUE(ProviderClient(*client).applyUpdates(name, log, maxErrors, &result, &error)) << error.toStdString();
        return result;
    }

    // Reads through db rather than the server, so a test sees what is in the database and not what
    // the session believes. Indexing the answer with [0][0] needs a statement that surely gives a
    // row.
    QVector<QVector<QVariant>> rows(const QString &sqlText)
    {
        const sql::SqlResult r = db->execute(sqlText);
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        return r.rows;
    }

    // Members are destroyed in reverse order, so the client goes first, then the server, then db,
    // and the home that holds the file goes last. Keep home above whatever uses the file.
    testsupport::TempHome home;
    QString file;
    std::unique_ptr<sql::SqlConnection> db;
    std::unique_ptr<RemoteServer> server;
    std::unique_ptr<RemoteConnection> client;
};

} // namespace

// Every TEST_P runs once for each value listed here. connect() treats any value but Tcp as HTTP,
// so a further transport needs a branch there as well as an entry here.
INSTANTIATE_TEST_SUITE_P(Remote, ProviderFixture, ::testing::Values(Transport::Tcp, Transport::Http),
                         testsupport::TransportName);

// The statement mixes the cases a description must tell apart: the key, sized text, money, a
// column that is not nullable, a column of a joined table and a computed one.
TEST_P(ProviderFixture, PacketDescribesColumnsAndKeepsNullsApart)
{
    const DataPacket p = open(*client, "Cust_List",
                              "Select c.Cust_ID, c.Name, c.Balance, c.Active, k.Class_Name,"
                              " c.Balance * 2 As Twice From Customers c"
                              " Left Join Classes k On k.Class_ID = c.Class_ID Order By c.Cust_ID");
    // Fatal, because the loop below indexes six columns without looking at the size again.
    ASSERT_EQ(p.columns.size(), 6);
    struct Expect
    {
        const char *name;
        const char *type;
        FieldKind kind;
        int size;
        bool nullable;
        bool readOnly;
        bool key;
        const char *table;
    };
    // Only the computed column is read-only. Class_Name comes from the joined table and is still
    // described as writable, with Classes as its origin; keeping it out of an update is the job of
    // the apply, which the join test checks.
    const Expect expected[] = {
        {"Cust_ID", "INT", FieldKind::Integer, 0, false, false, true, "Customers"},
        {"Name", "VARCHAR", FieldKind::Text, 60, true, false, false, "Customers"},
        {"Balance", "MONEY", FieldKind::Currency, 0, true, false, false, "Customers"},
        {"Active", "BIT", FieldKind::Boolean, 0, false, false, false, "Customers"},
        {"Class_Name", "VARCHAR", FieldKind::Text, 30, true, false, false, "Classes"},
        {"Twice", "", FieldKind::Currency, 0, true, true, false, ""},
    };
    for (int i = 0; i < 6; ++i) {
        const PacketColumn &c = p.columns[i];
        EXPECT_EQ(c.name, QLatin1String(expected[i].name));
        // Only the start of the type is compared, so a length written after the name, as in
        // VARCHAR(60), does not matter.
        EXPECT_TRUE(c.type.startsWith(QLatin1String(expected[i].type))) << c.type.toStdString();
        EXPECT_EQ(c.kind, expected[i].kind) << expected[i].name;
        EXPECT_EQ(c.size, expected[i].size) << expected[i].name;
        EXPECT_EQ(c.nullable, expected[i].nullable) << expected[i].name;
        EXPECT_EQ(c.readOnly, expected[i].readOnly) << expected[i].name;
        EXPECT_EQ(c.key, expected[i].key) << expected[i].name;
        // Both sides are lowered, so the case in which the table name is reported is left open.
        EXPECT_EQ(c.originTable.toLower(), QString::fromLatin1(expected[i].table).toLower());
    }
    ASSERT_EQ(p.rows.size(), 3);
    EXPECT_EQ(p.rows[0][1], QVariant(QStringLiteral("أحمد")));
    EXPECT_EQ(p.rows[0][2].value<Currency>(), money(u"12345678901.2345"));
    // The doubled amount must be exact to the last decimal: 12345678901.2345 * 2 =
    // 24691357802.4690.
    EXPECT_EQ(p.rows[0][5].value<Currency>(), money(u"24691357802.469"));
    EXPECT_EQ(p.rows[0][3], QVariant(true));
    // Row 2 holds "" and 0, row 3 nulls: they must not look alike.
    EXPECT_TRUE(p.rows[1][1].isValid());
    EXPECT_EQ(p.rows[1][1].toString(), QString(""));
    EXPECT_TRUE(p.rows[1][2].isValid());
    EXPECT_FALSE(p.rows[2][1].isValid());
    EXPECT_FALSE(p.rows[2][2].isValid());
    // Customer 3 has no class, so the left join finds no match and the column of the joined table
    // is null as well.
    EXPECT_FALSE(p.rows[2][4].isValid());
}

// No SetSql has run in this session yet, so neither reading nor writing may reach a provider by
// its name.
TEST_P(ProviderFixture, NamesNotInServiceAreNotExported)
{
    DataPacket p;
    ApplyResult result;
    QString error;
    EXPECT_FALSE(ProviderClient(*client).open("Cust_List", &p, &error));
    EXPECT_EQ(error, QStringLiteral("Provider not exported: Cust_List"));
    // The log is empty, yet the call fails: the name is checked even when there is nothing to
    // apply.
    EXPECT_FALSE(ProviderClient(*client).applyUpdates("Lists", {}, 0, &result, &error));
    EXPECT_EQ(error, QStringLiteral("Provider not exported: Lists"));
    // Names compare without regard to case once in service.
    open(*client, "Cust_List", "Select * From Classes");
    EXPECT_TRUE(ProviderClient(*client).open("cust_list", &p, &error)) << error.toStdString();
}

TEST_P(ProviderFixture, InsertEditAndDeleteReachTheDatabase)
{
    // The packet is dropped, but the call is needed: it puts "Cust" in service, and without that
    // the apply would be refused as not exported.
    open(*client, "Cust", "Select Cust_ID, Name, Balance, Active From Customers");
    // These maps stand for rows as the client read them. They must agree with the seeded data,
    // because a change is matched against its originals and refused when they no longer fit.
    const QVariantMap row1{{"Cust_ID", qlonglong(1)},
                           {"Name", QStringLiteral("أحمد")},
                           {"Balance", QVariant::fromValue(money(u"12345678901.2345"))},
                           {"Active", true}};
    const QVariantMap row2{{"Cust_ID", qlonglong(2)},
                           {"Name", QString("")},
                           {"Balance", QVariant::fromValue(Currency(0))},
                           {"Active", false}};
    // An entry holds the kind, the original values and the new values. An insert has no originals
    // and a delete has no new values.
    ChangeLog log;
    // Active is not assigned: the database's default (1) applies.
    log.append({ChangeKind::Insert,
                {},
                {{"Cust_ID", 7},
                 {"Name", QStringLiteral("سعيد 'x' 50%")},
                 {"Balance", QVariant::fromValue(money(u"0.0001"))}}});
    // An invalid QVariant among the new values means null, so Name is cleared; leaving the field
    // out would have kept it.
    log.append({ChangeKind::Modify, row1, {{"Balance", QVariant::fromValue(money(u"-5.5"))}, {"Name", QVariant()}}});
    log.append({ChangeKind::Delete, row2, {}});
    const ApplyResult r = apply("Cust", log);
    EXPECT_EQ(r.errorCount, 0) << (r.errors.isEmpty() ? "" : r.errors[0].message.toStdString());
    EXPECT_TRUE(r.committed);

    // Customer 2 is deleted and 7 inserted, so the ids in order are 1, 3 and 7.
    const auto got = rows("Select Cust_ID, Name, Balance, Active From Customers Order By Cust_ID");
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(got[0][0].toLongLong(), 1);
    EXPECT_FALSE(got[0][1].isValid());
    EXPECT_EQ(got[0][2].value<Currency>(), money(u"-5.5"));
    EXPECT_EQ(got[1][0].toLongLong(), 3);
    EXPECT_EQ(got[2][0].toLongLong(), 7);
    // The apostrophes, the percent sign and the Arabic letters must come back unchanged, which
    // fails if the value is mangled by quoting or formatting on its way into the statement.
    EXPECT_EQ(got[2][1].toString(), QStringLiteral("سعيد 'x' 50%"));
    EXPECT_EQ(got[2][2].value<Currency>(), money(u"0.0001"));
    EXPECT_EQ(got[2][3], QVariant(true));
}

// Id 8 is free while 1 and 2 are taken, so the log has one good change followed by two bad ones.
// The same log is applied under three limits; the first two must leave the table as it was, or the
// third would fail on id 8 too.
TEST_P(ProviderFixture, DuplicateKeyGivesOneErrorAndCommitsNothing)
{
    open(*client, "Cust", "Select Cust_ID, Name From Customers");
    ChangeLog log;
    log.append({ChangeKind::Insert, {}, {{"Cust_ID", 8}, {"Name", "new"}}});
    log.append({ChangeKind::Insert, {}, {{"Cust_ID", 1}, {"Name", "dup"}}});
    log.append({ChangeKind::Insert, {}, {{"Cust_ID", 2}, {"Name", "dup too"}}});
    const ApplyResult r = apply("Cust", log, 0);
    // With a limit of 0 the apply ends at the first failure. The third change would fail as well
    // but is never reported, hence one error and not two.
    EXPECT_EQ(r.errorCount, 1);
    ASSERT_EQ(r.errors.size(), 1);
    // The index is the zero-based position in the log, so 1 names the second change.
    EXPECT_EQ(r.errors[0].index, 1);
    EXPECT_TRUE(r.errors[0].message.contains("UNIQUE", Qt::CaseInsensitive)) << r.errors[0].message.toStdString();
    EXPECT_NE(r.errors[0].code, 0);
    EXPECT_FALSE(r.committed);
    EXPECT_TRUE(rows("Select * From Customers Where Cust_ID = 8").isEmpty());
    EXPECT_EQ(rows("Select Count(*) From Customers")[0][0].toLongLong(), 3);

    // A request that gives no limit is all or nothing too.
    QJsonObject request{{"provider", "Cust"}, {"op", "applyUpdates"}, {"changes", changeLogToJson(log)}};
    QJsonObject answer;
    QString error;
    // The request succeeds although a change in it failed; the outcome of the changes is in the
    // "apply" object of the answer.
    ASSERT_TRUE(client->request(request, &answer, &error)) << error.toStdString();
    EXPECT_EQ(answer.value("apply").toObject().value("errorCount").toInt(), 1);
    EXPECT_TRUE(rows("Select * From Customers Where Cust_ID = 8").isEmpty());

    // With no limit the good change stays and every failure is reported.
    const ApplyResult all = apply("Cust", log, -1);
    EXPECT_EQ(all.errorCount, 2);
    // Committed does not mean free of errors: here the insert of 8 stays while the two duplicates
    // are reported.
    EXPECT_TRUE(all.committed);
    EXPECT_EQ(rows("Select Name From Customers Where Cust_ID = 8").value(0).value(0).toString(), QStringLiteral("new"));
}

// The first change is good by itself and must be undone when the second finds no row. An update or
// delete that touches nothing raises no SQL error, so the apply has to notice it and report it.
TEST_P(ProviderFixture, ChangeToAVanishedRowIsAnError)
{
    open(*client, "Cust", "Select Cust_ID, Name From Customers");
    ASSERT_TRUE(db->execute("Delete From Customers Where Cust_ID = 2").ok); // another user
    ChangeLog log;
    log.append({ChangeKind::Modify, {{"Cust_ID", 1}, {"Name", "أحمد"}}, {{"Name", "x"}}});
    log.append({ChangeKind::Modify, {{"Cust_ID", 2}, {"Name", ""}}, {{"Name", "y"}}});
    const ApplyResult r = apply("Cust", log, 0);
    EXPECT_EQ(r.errorCount, 1);
    ASSERT_EQ(r.errors.size(), 1);
    EXPECT_EQ(r.errors[0].message, QStringLiteral("Record changed or deleted by another user"));
    EXPECT_FALSE(r.committed);
    EXPECT_EQ(rows("Select Name From Customers Where Cust_ID = 1")[0][0].toString(), QStringLiteral("أحمد"));

    ChangeLog gone;
    gone.append({ChangeKind::Delete, {{"Cust_ID", 2}, {"Name", ""}}, {}});
    // value(0) gives an empty error when the list is empty, so a missing error fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(apply("Cust", gone, 0).errors.value(0).message,
              QStringLiteral("Record changed or deleted by another user"));
}

// A change is refused when another user has altered a column it writes, and goes through when only
// other columns were altered. Seven cases run for each of two customers.
TEST_P(ProviderFixture, AnUpdateFindsItsRowByTheOriginalsOfTheFieldsItWrites)
{
    // Each column written on a row as read (with values and with nulls),
    // while another user changes that column, or another one, meanwhile.
    struct Case
    {
        const char *column;
        QVariant value;
        const char *otherUser; // run between the read and the apply
        bool refused;
    };
    // In the Active case and the first Class_ID case the other user stores the very value this
    // change would write. It is refused all the same, since the test is against the value as read
    // and not against the new one.
    const Case cases[] = {
        {"Name", QStringLiteral("new"), "Update Customers Set Name = 'theirs' Where Cust_ID = %1", true},
        {"Name", QStringLiteral("new"), "Update Customers Set Balance = 7 Where Cust_ID = %1", false},
        {"Balance", QVariant::fromValue(Currency(5)), "Update Customers Set Balance = 7 Where Cust_ID = %1", true},
        {"Balance", QVariant::fromValue(Currency(5)), "Update Customers Set Active = 0 Where Cust_ID = %1", false},
        {"Active", false, "Update Customers Set Active = 0 Where Cust_ID = %1", true},
        {"Class_ID", 2, "Update Customers Set Class_ID = 2 Where Cust_ID = %1", true},
        {"Class_ID", 2, "Update Customers Set Name = 'theirs' Where Cust_ID = %1", false},
    };
    // Customer 1 gives originals with values, customer 3 originals that are null. In SQL a
    // comparison with = never matches null, so null originals need a match of their own.
    for (const int cust : {1, 3}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.column) + " " + c.otherUser + " of " + std::to_string(cust));
            // Both rows are put back before each case, because the case before it has changed
            // them.
            ASSERT_TRUE(db->execute("Update Customers Set Name = Null, Balance = Null, Active = 1, Class_ID = Null "
                                    "Where Cust_ID = 3")
                            .ok);
            ASSERT_TRUE(db->execute("Update Customers Set Name = N'أحمد', Balance = 12345678901.2345, Active = 1, "
                                    "Class_ID = 1 Where Cust_ID = 1")
                            .ok);
            const DataPacket p =
                open(*client, "Cust", "Select Cust_ID, Name, Balance, Active, Class_ID From Customers");
            // The originals are taken from the packet and not written by hand, so their types and
            // nulls are those a client would send back.
            QVariantMap original, theirs;
            for (const auto &row : p.rows) {
                if (row[0].toInt() != cust)
                    continue;
                for (int i = 0; i < p.columns.size(); ++i)
                    original.insert(p.columns[i].name, row[i]);
            }
            ASSERT_FALSE(original.isEmpty());
            ASSERT_TRUE(db->execute(QString::fromLatin1(c.otherUser).arg(cust)).ok);
            // Taken after the other user's change, so the comparison below expects that change to
            // stay and only this apply to leave no trace.
            const auto before = rows("Select * From Customers Order By Cust_ID");
            ChangeLog log;
            // A change of another row first: it goes or stays with the whole apply.
            log.append({ChangeKind::Modify, {{"Cust_ID", 2}, {"Name", ""}}, {{"Name", "mine"}}});
            log.append({ChangeKind::Modify, original, {{QString::fromLatin1(c.column), c.value}}});
            // The limit is -1, yet a refused row still undoes the whole apply, the good change of
            // customer 2 included. This differs from the duplicate keys above, where -1 keeps the
            // good changes.
            const ApplyResult r = apply("Cust", log, -1);
            if (c.refused) {
                ASSERT_EQ(r.errors.size(), 1);
                EXPECT_EQ(r.errors[0].index, 1);
                EXPECT_EQ(r.errors[0].message, QStringLiteral("Record changed or deleted by another user"));
                EXPECT_FALSE(r.committed);
                EXPECT_EQ(rows("Select * From Customers Order By Cust_ID"), before) << "nothing of the apply stays";
            } else {
                EXPECT_EQ(r.errorCount, 0) << r.errors.value(0).message.toStdString();
                EXPECT_TRUE(r.committed);
                EXPECT_EQ(rows("Select Name From Customers Where Cust_ID = 2")[0][0].toString(),
                          QStringLiteral("mine"));
            }
            // An apply that went through has renamed customer 2. The next case gives the seeded
            // name as the original, so it must be restored first.
            ASSERT_TRUE(db->execute("Update Customers Set Name = '' Where Cust_ID = 2").ok);
        }
    }
}

// Values for the joined table and for the computed column are dropped without an error, and the
// rest of each change still goes through.
TEST_P(ProviderFixture, JoinWritesOnlyItsBaseTable)
{
    const DataPacket p = open(*client, "CustClass",
                              "Select c.Cust_ID, c.Name, k.Class_Name, c.Balance * 2 As Twice"
                              " From Customers c Join Classes k On k.Class_ID = c.Class_ID");
    // The inner join leaves out customer 3, who has no class.
    ASSERT_EQ(p.rows.size(), 2);
    ChangeLog log;
    // Of the three new values only Name belongs to Customers. The original of Twice is null here
    // although the query computes an amount for this row, and the change still finds it, so a
    // computed column takes no part in the match.
    log.append({ChangeKind::Modify,
                {{"Cust_ID", 1}, {"Name", "أحمد"}, {"Class_Name", "Gold"}, {"Twice", QVariant()}},
                {{"Name", "Ahmad"}, {"Class_Name", "Platinum"}, {"Twice", 1}}});
    // Customer 9 is inserted from Cust_ID alone; "Bronze" must neither fail the insert nor become
    // a row of Classes.
    log.append({ChangeKind::Insert, {}, {{"Cust_ID", 9}, {"Class_Name", "Bronze"}}});
    const ApplyResult r = apply("CustClass", log);
    EXPECT_EQ(r.errorCount, 0) << (r.errors.isEmpty() ? "" : r.errors[0].message.toStdString());
    EXPECT_EQ(rows("Select Name From Customers Where Cust_ID = 1")[0][0].toString(), QStringLiteral("Ahmad"));
    // Assigning Twice must not work its way back into the Balance it is computed from.
    EXPECT_EQ(rows("Select Balance From Customers Where Cust_ID = 1")[0][0].value<Currency>(),
              money(u"12345678901.2345"));
    EXPECT_EQ(rows("Select Count(*) From Customers Where Cust_ID = 9")[0][0].toLongLong(), 1);
    const auto classes = rows("Select Class_Name From Classes Order By Class_ID");
    ASSERT_EQ(classes.size(), 2);
    EXPECT_EQ(classes[0][0].toString(), QStringLiteral("Gold"));
    EXPECT_EQ(classes[1][0].toString(), QStringLiteral("Silver"));
}

// With no key, the originals alone have to single out the row.
TEST_P(ProviderFixture, TableWithoutPrimaryKeyIsUpdatedByItsOriginalValues)
{
    const DataPacket p = open(*client, "Notes", "Select Cust_ID, Note From Notes");
    for (const PacketColumn &c : p.columns)
        EXPECT_FALSE(c.key);
    ChangeLog log;
    // Customer 1 has two notes, so the old text has to be part of the match: "second" becomes
    // "2nd" and "first" stays. The delete after it has a null original, which must match a null
    // note.
    log.append({ChangeKind::Modify, {{"Cust_ID", 1}, {"Note", "second"}}, {{"Note", "2nd"}}});
    log.append({ChangeKind::Delete, {{"Cust_ID", 2}, {"Note", QVariant()}}, {}});
    const ApplyResult r = apply("Notes", log);
    EXPECT_EQ(r.errorCount, 0) << (r.errors.isEmpty() ? "" : r.errors[0].message.toStdString());
    // Digits sort before letters, so "2nd" comes ahead of "first".
    const auto got = rows("Select Cust_ID, Note From Notes Order By Note");
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0][1].toString(), QStringLiteral("2nd"));
    EXPECT_EQ(got[1][1].toString(), QStringLiteral("first"));
}

// Both sessions use one name for different statements, and the second sets its own after the first
// has opened.
TEST_P(ProviderFixture, SessionsWithTheSameProviderNameStayIndependent)
{
    auto other = connect();
    const DataPacket a = open(*client, "GeneralSearch", "Select * From Classes");
    const DataPacket b = open(*other, "GeneralSearch", "Select Cust_ID From Customers Where Cust_ID > 1");
    DataPacket again;
    QString error;
    // Opens without setting the statement again, so the answer shows what this session still holds
    // under the name after the other one has used it.
    ASSERT_TRUE(ProviderClient(*client).open("GeneralSearch", &again, &error)) << error.toStdString();
    EXPECT_EQ(a.columns.size(), 2);
    EXPECT_EQ(again.columns, a.columns);
    EXPECT_EQ(again.rows.size(), 2);
    ASSERT_EQ(b.columns.size(), 1);
    EXPECT_EQ(b.rows.size(), 2);

    ChangeLog log;
    log.append({ChangeKind::Modify, {{"Class_ID", 2}, {"Class_Name", "Silver"}}, {{"Class_Name", "Iron"}}});
    // The apply must go to Classes, the table of this session's statement, although the other
    // session has the same name on Customers.
    EXPECT_EQ(apply("GeneralSearch", log).errorCount, 0);
    EXPECT_EQ(rows("Select Class_Name From Classes Where Class_ID = 2")[0][0].toString(), QStringLiteral("Iron"));
}

TEST_P(ProviderFixture, BadSqlFailsAtOpenWithTheDatabasesMessageAndRefreshRequeries)
{
    // Setting a statement does not run it, so a missing table goes unnoticed here and is reported
    // by the open.
    ASSERT_TRUE(client->call("TTest.SetSql", {"Bad", "Select Name From Nowhere"}).ok);
    DataPacket p;
    QString error;
    EXPECT_FALSE(ProviderClient(*client).open("Bad", &p, &error));
    EXPECT_TRUE(error.contains("Nowhere")) << error.toStdString();

    open(*client, "Notes", "Select * From Notes");
    EXPECT_TRUE(client->call("TTest.Refresh", {"Notes"}).ok);
    // Refreshing a name that was never set is no error, unlike opening one.
    EXPECT_TRUE(client->call("TTest.Refresh", {"NeverSet"}).ok);
    const sql::SqlResult dropped = db->execute("DROP TABLE Notes");
    ASSERT_TRUE(dropped.ok) << dropped.error.toStdString();
    // Refresh must run the statement again to notice that the table is gone; this shows that the
    // successful refresh above was no empty answer.
    const CallResult refreshed = client->call("TTest.Refresh", {"Notes"});
    EXPECT_FALSE(refreshed.ok);
    EXPECT_TRUE(refreshed.error.contains("Notes")) << refreshed.error.toStdString();
}

TEST_P(ProviderFixture, AQueryFailingAfterItsFirstRowsAnswersOnlyTheFailure)
{
    // Abs of the smallest integer overflows at the last row, after the others were read.
    ASSERT_TRUE(db->executeNative("INSERT INTO Customers (Cust_ID, Class_ID) VALUES (9, -9223372036854775808)").ok);
    ASSERT_TRUE(client
                    ->call("TTest.SetSql", {"Overflow", "Select Cust_ID, Abs(Class_ID) As A From Customers"
                                                        " Order By Cust_ID"})
                    .ok);
    DataPacket p;
    QString error;
    EXPECT_FALSE(ProviderClient(*client).open("Overflow", &p, &error));
    EXPECT_TRUE(error.contains("overflow", Qt::CaseInsensitive)) << error.toStdString();
    // Customers 1 to 3 come before the failing row, but none of their rows may reach the caller as
    // if the packet were complete.
    EXPECT_TRUE(p.rows.isEmpty());
    // The session goes on: the next open answers its whole packet.
    EXPECT_EQ(open(*client, "Notes", "Select * From Notes").rows.size(), 3);
}

// Rows past what a client reads in one message come in parts; a part still
// past it (one row longer than a message) is refused by the server with its
// size, not sent for the client to take as a broken stream.
TEST_P(ProviderFixture, RowsPastAMessageComeInPartsAndARowTooLongIsRefusedWithItsSize)
{
    // hex writes two characters for each byte, so a row carries 1200 and the table 72,000,000,
    // more than one message. Random text makes each row differ, so a misplaced row is noticed.
    ASSERT_TRUE(db->executeNative("Create Table Big As With Recursive r(n) As (Select 1 Union All Select n + 1 From r "
                                  "Where n < 60000) Select n As N, hex(randomblob(600)) As T From r")
                    .ok);
    ASSERT_TRUE(client->call("TTest.SetSql", {"Big", "Select * From Big Order By N"}).ok);
    DataPacket p;
    QString error;
    ASSERT_TRUE(ProviderClient(*client).open("Big", &p, &error)) << error.toStdString();
    ASSERT_EQ(p.rows.size(), 60000);
    // The first, middle and last rows show that the parts are joined in order, with nothing lost
    // or repeated between them.
    for (const int n : {1, 30000, 60000}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(p.rows[n - 1][0].toLongLong(), n);
        EXPECT_EQ(p.rows[n - 1][1].toString(), rows(QStringLiteral("Select T From Big Where N = %1").arg(n))[0][0]);
    }

    // The second row alone is longer than a message: 70,000,000 characters
    // in five values, each within what a session's statement may read.
    ASSERT_TRUE(db->executeNative("Create Table Huge As Select 1 As N, 'a' As A, 'a' As B, 'a' As C, 'a' As D, "
                                  "'a' As E Union All Select 2, hex(zeroblob(7000000)), hex(zeroblob(7000000)), "
                                  "hex(zeroblob(7000000)), hex(zeroblob(7000000)), hex(zeroblob(7000000)) Union All "
                                  "Select 3, 'c', 'c', 'c', 'c', 'c'")
                    .ok);
    // Read in the order the rows were made: a sort would make each row one value, past what a statement may make.
    ASSERT_TRUE(client->call("TTest.SetSql", {"Huge", "Select * From Huge"}).ok);
    // The packet still holds the 60000 rows of Big and must be emptied, or the check for no rows
    // after the refusal would prove nothing.
    p = DataPacket();
    EXPECT_FALSE(ProviderClient(*client).open("Huge", &p, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("more than a message may hold"))) << error.toStdString();
    // Counting from 0, section 3 is the fourth word of the message, where the size has to stand.
    // If the wording moves it, toLongLong gives 0 and the next check fails.
    const QString size = error.section(QLatin1Char(' '), 3, 3);
    EXPECT_GT(size.toLongLong(), 68000000) << error.toStdString();
    // The short first row would fit in a message, but it must not be handed over without the rest.
    EXPECT_TRUE(p.rows.isEmpty());
    // Nothing of it waits, and the same connection goes on.
    EXPECT_FALSE(ProviderClient(*client).open("Huge", &p, &error));
    QJsonObject answer;
    // Asks for a next part directly, without an open. A refused open must leave none behind.
    EXPECT_FALSE(client->request(QJsonObject{{"provider", "Huge"}, {"op", "fetch"}}, &answer, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("no rows waiting"))) << error.toStdString();
    EXPECT_EQ(open(*client, "Notes", "Select * From Notes").rows.size(), 3);
}

// A kind taken from the values would go wrong here, as the first row holds a plain 0 and a null
// where later rows hold money and a date.
TEST_P(ProviderFixture, ColumnKindsComeFromTheStatementNotTheFirstRow)
{
    // Only customer 2 has a move, with a balance of 10 - 1.5 = 8.5.
    ASSERT_TRUE(
        db
            ->executeBatch(QStringLiteral(
                "CREATE TABLE Moves (Cust_ID INT NULL, Credits MONEY NULL, Debits MONEY NULL, Moved DATETIME NULL);"
                "INSERT INTO Moves VALUES (2, 10, 1.5, '2024/02/15')"))
            .ok);
    // Row 1 has no moves: its balance is the integer 0, row 2's is 8.5.
    const DataPacket p = open(*client, "Balances",
                              "Select c.Cust_ID, (Select IsNull(Sum(v.Credits - v.Debits), 0) From Moves v"
                              " Where v.Cust_ID = c.Cust_ID) As Balance, (Select Max(Moved) From Moves v"
                              " Where v.Cust_ID = c.Cust_ID) As Last_Move From Customers c Order By c.Cust_ID");
    ASSERT_EQ(p.columns.size(), 3);
    // The money type has to be carried from Credits and Debits through the subtraction, Sum,
    // IsNull and the subquery.
    EXPECT_EQ(p.columns[1].type, QStringLiteral("MONEY"));
    EXPECT_EQ(p.columns[1].kind, FieldKind::Currency);
    EXPECT_EQ(p.columns[2].kind, FieldKind::DateTime);
    ASSERT_EQ(p.rows.size(), 3);
    EXPECT_EQ(p.rows[0][1].value<Currency>(), Currency(0));
    EXPECT_EQ(p.rows[1][1].value<Currency>(), money(u"8.5"));
    EXPECT_FALSE(p.rows[0][2].isValid());
    EXPECT_EQ(p.rows[1][2].toDateTime(), QDateTime(QDate(2024, 2, 15), QTime(0, 0)));

    // Money summed in a derived table, items after a "*", a date found by another form.
    const DataPacket derived =
        open(*client, "Classes_Total",
             "Select Cls, Sum(Total) As Total From (Select Class_ID As Cls, Sum(Balance) As Total"
             " From Customers Group By Class_ID) As B Where Cls Is Not Null Group By Cls");
    // Customer 3 forms a group with a null class, which the outer Where removes, leaving classes 1
    // and 2.
    ASSERT_EQ(derived.rows.size(), 2);
    EXPECT_EQ(derived.columns[1].kind, FieldKind::Currency);
    EXPECT_EQ(derived.rows[1][1].value<Currency>(), Currency(0));
    const DataPacket starred =
        open(*client, "Starred", "Select c.*, 7 / 2 As A, c.Balance + 0.25 As E From Customers c Where Cust_ID = 2");
    // The star stands for the five columns of Customers, so A is at index 5 and E at 6. A wrong
    // count for the star would shift the kinds of both.
    ASSERT_EQ(starred.columns.size(), 7);
    EXPECT_EQ(starred.columns[5].kind, FieldKind::Integer);
    // Both operands are integers, so 7 / 2 is 3 and the kind is Integer.
    EXPECT_EQ(starred.rows[0][5].toLongLong(), 3);
    EXPECT_EQ(starred.columns[6].kind, FieldKind::Currency);
    EXPECT_EQ(starred.rows[0][6].value<Currency>(), money(u"0.25"));
    const DataPacket found = open(*client, "Moved", "Select Cust_ID From Moves Where Moved = '20240215'");
    // The row was stored as '2024/02/15' and is looked up as '20240215'. As plain text the two
    // differ, so it is found only when both are taken as the same date.
    EXPECT_EQ(found.rows.size(), 1);
}
