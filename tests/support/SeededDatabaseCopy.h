// A fixture base for tests that change the seeded database: the suite makes
// the database once (as the setup wizard does), and each test works on a
// copy of its own in a fresh home folder, so no test sees another's rows.
// `Suite` is the fixture itself, so that each suite has a database of its own.
// The test's own connection to its copy sets rows up and reads them back, and
// can make the database refuse a statement from then on (failOn), to show
// that an operation failing halfway leaves every table as it was.
#pragma once

#include "SeededAppServer.h"
#include "TestSupport.h"

#include "platform/base/ProgramHome.h"
#include "platform/sql/SqlConnection.h"

#include <QFile>
#include <gtest/gtest.h>

namespace testsupport {

template <class Suite>
class SeededDatabaseCopy : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        suiteHome = new TempHome;
        ProgramHome::set(suiteHome->path(), QStringLiteral("HalvoranSvr"));
        created = CreateSeededDatabase(suiteHome->path(), &createError);
    }
    static void TearDownTestSuite()
    {
        delete suiteHome;
        suiteHome = nullptr;
    }

    // Makes `program` the program of the test's home and copies the suite's
    // database there as `file`.
    void CopyDatabase(const QString &program)
    {
        ASSERT_TRUE(created) << createError.toStdString();
        ProgramHome::set(home.path(), program);
        file = home.file(QStringLiteral("Clinic.db"));
        ASSERT_TRUE(QFile::copy(suiteHome->file(QStringLiteral("Data/HalvoranDB.db")), file));
        QString error;
        db = sql::SqlConnection::open(file, &error);
        ASSERT_TRUE(db) << error.toStdString();
    }

    // One value of the copy, read directly.
    QVariant value(const QString &sql, const QVariantList &params = {})
    {
        const sql::SqlResult r = db->execute(sql, params);
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        return r.rows.value(0).value(0);
    }
    int count(const QString &table, const QString &where = QStringLiteral("1=1"))
    {
        return value(QStringLiteral("Select Count(*) From %1 Where %2").arg(table, where)).toInt();
    }
    // Runs statements separated by ";".
    void run(const QString &sql)
    {
        const sql::SqlResult r = db->executeBatch(sql);
        ASSERT_TRUE(r.ok) << r.error.toStdString() << " in " << sql.toStdString();
    }
    // The copy refuses the action ("Insert", "Update", "Delete") on the table
    // from now on, for the rows the condition (on New or Old) picks.
    void failOn(const QString &table, const QString &action, const QString &when = QStringLiteral("1"))
    {
        const sql::SqlResult r = db->executeNative(QStringLiteral("Create Trigger fail_%1_%2 Before %2 On %1 When %3 "
                                                                  "Begin Select Raise(Abort, 'injected failure'); End")
                                                       .arg(table, action, when));
        ASSERT_TRUE(r.ok) << r.error.toStdString();
    }

    TempHome home;
    QString file;
    std::shared_ptr<sql::SqlConnection> db;

    static inline TempHome *suiteHome = nullptr;
    static inline bool created = false;
    static inline QString createError;
};

} // namespace testsupport
