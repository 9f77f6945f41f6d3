// The server's data folder: the creation batch run on a connection to no
// database makes, fills and switches to the new database.
#include "SchemaDatabase.h"
#include "platform/sql/SqlServer.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace sql;

namespace {

// Exercises a server on an empty temporary data folder, from making a database to reading it back
// through a new connection. The first test creates Clinic in a batch, and the connection that ran
// it goes on to load the schema and the users there, so the Use in the batch must have switched
// it. That connection is then closed, and a second one checks that names and tables are in the
// file. The other test covers refused names, the path built from an accepted name, and the backup
// hook.
TEST(SqlServer, CreationBatchMakesTheDatabaseAndSwitchesToIt)
{
    testsupport::TempHome home;
    SqlServer server(home.file("Data"));
    QString error;
    auto db = server.connect("master", &error);
    ASSERT_TRUE(db) << error.toStdString();
    EXPECT_EQ(db->databaseName(), "master");
    const SqlResult made = db->executeBatch("Create Database [Clinic]  COLLATE Arabic_CI_AI; Use [Clinic]; ");
    ASSERT_TRUE(made.ok) << made.error.toStdString();
    db->beginTransaction(); // only to keep the test fast; the script runs the same without it
    const SqlResult r = db->executeBatch(sqltest::schemaScript());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_TRUE(db->commit());
    const SqlResult users = db->executeBatch(
        "Insert Into secUsers (User_id, Parent_id, User_name, Features) Values (1, 0, 'Admins', 4095);"
        "Insert Into secUsers (User_id, Parent_id, User_name, User_pass, Features) Values (2, 1, 'O''Hara', 'x', 4095);");
    ASSERT_TRUE(users.ok) << users.error.toStdString();
    EXPECT_EQ(db->databaseName(), "Clinic");
    // The list holds Clinic alone: "master", which the connection started from, isn't counted as a
    // database.
    EXPECT_EQ(server.databases(), QStringList{"Clinic"});
    EXPECT_TRUE(server.databaseExists("Clinic"));
    db.reset();

    auto session = server.connect("Clinic", &error);
    ASSERT_TRUE(session) << error.toStdString();
    const SqlResult names = session->execute("Select User_name From secUsers Order By User_id");
    ASSERT_EQ(names.rows.size(), 2);
    EXPECT_EQ(names.rows[1][0].toString(), "O'Hara");
    for (const char *table : {"secUsersList", "secUsers", "secLog", "Settings", "Proc_a", "Proc_b", "Bills_b",
                              "Bills_A", "Bills_C", "Vouchers", "Reservations", "Classes", "Customers"})
        EXPECT_TRUE(session->tableExists(table)) << table;
    // A second creation with the same name fails at Create Database.
    auto again = server.connect("", &error);
    ASSERT_TRUE(again);
    const SqlResult twice = again->executeBatch("Create Database [Clinic]  COLLATE Arabic_CI_AI; Use [Clinic];");
    EXPECT_FALSE(twice.ok);
    EXPECT_TRUE(twice.error.contains("already exists")) << twice.error.toStdString();
}

TEST(SqlServer, RefusesMissingAndMalformedDatabaseNames)
{
    testsupport::TempHome home;
    SqlServer server(home.file("Data"));
    QString error;
    EXPECT_FALSE(server.connect("Nowhere", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(server.connect("../Data/x", &error));
    // A name with a path separator gets an empty path, so it can't lead out of the data folder. A
    // space is allowed: "Clinic 2" becomes "Clinic 2.db" in that folder.
    EXPECT_TRUE(server.databaseFile("../x").isEmpty());
    EXPECT_TRUE(server.databaseFile("a/b").isEmpty());
    EXPECT_EQ(server.databaseFile("Clinic 2"), home.file("Data") + "/Clinic 2.db");
    // Backup statements reach the hook the server hands out.
    int calls = 0;
    // The hook is set before the connection is made and holds a reference to calls, which must
    // outlive its use. No Clinic database exists in this folder; the statement succeeds because
    // the hook answers it with a default result.
    server.setBackupHook([&](SqlConnection &, const SqlTranslation &t) {
        ++calls;
        EXPECT_EQ(t.kind, SqlTranslation::Kind::Backup);
        return SqlResult();
    });
    auto master = server.connect("master", &error);
    ASSERT_TRUE(master);
    EXPECT_TRUE(master->execute("BACKUP DATABASE [Clinic] TO DISK = 'x.bak'").ok);
    EXPECT_EQ(calls, 1);
}

} // namespace
