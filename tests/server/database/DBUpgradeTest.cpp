// The schema upgrade chain on databases made at older versions: what it adds,
// the version it stores, its daily log, the window's completion message, and
// the databases it must leave alone.
#include "server/database/DB_Upgrade.h"
#include "server/database/SchemaPieces.h"
#include "platform/base/ProgramHome.h"
#include "platform/sql/SqlConnection.h"
#include "tests/support/TestSupport.h"
#include "toolkit/data/TvelAdoConnection.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Taken by value, so the caller's list stays as it was. Names are put in lower case before the
// sort, so two lists of tables compare equal whatever case or order the database reports them in,
// while a name listed twice still shows.
QStringList sorted(QStringList names)
{
    for (QString &n : names)
        n = n.toLower();
    names.sort();
    return names;
}

// Stands in for the upgrade window and writes down what it is told: "shown" when it opens, then
// the completion text word for word. The list belongs to the fixture, because the factory hands
// the window over as a unique_ptr and a test cannot count on it still being there afterwards.
class RecordingWindow : public UpgradeWindow
{
public:
    explicit RecordingWindow(QStringList *events) : m_events(events) {}
    void showWindow() override { *m_events << QStringLiteral("shown"); }
    void showCompleted(const QString &text) override { *m_events << text; }

private:
    QStringList *m_events;
};

// Each test gets a temporary home with one database file in it. makeOldDatabase writes the old
// state through conn, RunDatabaseUpgrade is given the file's path and not the connection, and the
// checks read the result back through conn, which stays open across the upgrade.
class DBUpgradeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before a chain runs, because the daily log is written below this home, in
        // Data/Upgrade, and the first test reads it there.
        ProgramHome::set(home.path(), QStringLiteral("HalvoranSvr"));
        QDir().mkpath(home.file("Data"));
        file = home.file("Data/Old.db");
        TDBUpgradeChain::setWindowFactory([this] { return std::make_unique<RecordingWindow>(&events); });
    }
    // The factory is static and its lambda holds this fixture's address. Left set, it would
    // outlive the test and a later window would write into a destroyed list.
    void TearDown() override { TDBUpgradeChain::setWindowFactory(nullptr); }

    // The tables the chain changes, as a database of `version` held them.
    void makeOldDatabase(const QString &version)
    {
        // A failed ASSERT returns from this helper alone, not from the test that called it, and
        // needs the helper to return void.
        ASSERT_TRUE(conn.Open(file, true)) << conn.ErrorMessage().toStdString();
        const SchemaPieces pieces;
        // The columns a test expects the chain to add are left out here, so finding one later
        // shows that a step added it. A column put into these statements would make its check pass
        // without any upgrade.
        const QStringList tables = {
            pieces.createTable("Settings"),
            "Create Table secUsers (User_id Integer Not Null, User_name VarChar(50) Not Null, Doctor_id Smallint Default 0, Primary Key (User_id))",
            "Create Table Cust_Med_History (Cust_id Money Not Null, Doctor_id Smallint Default 0, User_id Integer Default 0)",
            "Create Table Bills_a (Bill_id Integer Not Null, Primary Key (Bill_id))",
            "Create Table Bills_b (Bill_id Integer Not Null, Row_id Smallint Not Null, Tech_id Smallint Default 0)",
            "Create Table Proc_a (Proc_id Smallint Not Null, Clinic_id Smallint Default 0)",
            "Create Table Proc_b (Proc_id Smallint Not Null, Item_id Smallint)",
            "Create Table Reservations (Doctor_id Smallint Default 0, Trans_date Integer Default 0, Trans_time Smallint Default 0, "
            "Cust_id Money Default 0, Status_id Smallint Default 0, iAdjust Smallint Default 0, Primary Key (Doctor_id, Trans_date, Trans_time))",
            "Create Table Customers (Cust_id Money Not Null, Cust_name VarChar(60), Primary Key (Cust_id))",
            "Create Table InsuranceCompany (Company_id Smallint Not Null, Name_a VarChar(50))",
            "Create Table LClinic (Clinic_id Smallint Not Null, Name_a VarChar(50))",
            "Create Table Company_Claims (Claim_id Integer Not Null)",
            "Create Table Classes_Service_Info (Class_id Smallint Not Null)",
            "Create Table Classes_Group_Info (Class_id Smallint Not Null)",
            "Create Table Classes_cost (Class_id Smallint Not Null)",
            "Create Table Contract_Service_Cost (Contract_id Smallint Not Null)",
            pieces.createTable("technical_b"),
        };
        for (const QString &t : tables)
            ASSERT_TRUE(conn.Exec(t)) << t.toStdString() << conn.ErrorMessage().toStdString();
        // These rows give the later steps something to keep. The values follow the column order
        // above: doctor 3, the date, time 900, customer 77, status 1, adjustment 0, and no clinic
        // yet.
        ASSERT_TRUE(conn.Exec("Insert Into Reservations Values (3, 20261201, 900, 77, 1, 0)"));
        ASSERT_TRUE(conn.Exec("Insert Into Reservations Values (4, 20261202, 930, 78, 1, 0)"));
        ASSERT_TRUE(conn.Exec("Insert Into Proc_b (Proc_id, Item_id) Values (1, 1)"));
        // Setting 1 is where the chain finds the version to start from and where it stores the one
        // it reached; storedVersion reads the same setting.
        ASSERT_TRUE(conn.SaveSetting(1, "Version", version));
    }
    bool has(const char *table, const char *column) { return conn.Connection()->fieldNames(table).contains(column); }
    int count(const char *table) { return conn.DCount(table, ""); }
    QString storedVersion() { return conn.ReadSetting(1, "none").toString(); }

    // Declared before conn, so it is destroyed after it: the connection is gone before the folder
    // that holds its file.
    testsupport::TempHome home;
    TvelAdoConnection conn;
    QString file;
    QStringList events;
};

// Starts at the oldest version used here and expects a single call to walk the whole chain, then
// checks the columns, seeded lists, indexes, kept rows and log that the steps leave behind.
TEST_F(DBUpgradeTest, DatabaseAt5_0_14RunsEveryLaterStepInOneStart)
{
    makeOldDatabase("5.0.14");
    QString error;
    ASSERT_TRUE(RunDatabaseUpgrade(file, &error)) << error.toStdString();
    EXPECT_EQ(storedVersion(), "5.0.23");
    // The exact list matters: several steps run, yet the window opens once and reports once, with
    // the final version and none of those between.
    EXPECT_EQ(events, (QStringList{"shown", "Program upgrade completed to Version:5.0.23"}));

    struct Column
    {
        const char *table, *column;
    };
    // One entry says Bills_A where the table was made as Bills_a, so the lookup of a table must
    // not depend on case.
    const Column added[] = {
        {"Proc_b", "Offer_cost"},
        {"secUsers", "IS_Analyzes"},
        {"secUsers", "IS_Radiology"},
        {"Reservations", "Clinic_id"},
        {"Reservations", "Booking_Id"},
        {"Customers", "Title"},
        {"Customers", "Relation_id"},
        {"Customers", "Id_No"},
        {"Customers", "CardRevision"},
        {"Customers", "Marital_Status"},
        {"Bills_b", "BToothNoLetter"},
        {"Bills_b", "TOOTHNO"},
        {"Bills_b", "VAT_Ratio"},
        {"Bills_b", "VAT_B"},
        {"Bills_a", "MSVCheck"},
        {"Bills_a", "DIAGNOSISCODE"},
        {"Bills_a", "LASTMENSTRUATIONPERIOD"},
        {"Bills_a", "VAT_B"},
        {"Bills_A", "Claim_Type"},
        {"InsuranceCompany", "TPACompany_id"},
        {"LClinic", "DHSDepartmentCode_id"},
        {"LClinic", "Form_type"},
        {"Classes_cost", "GrVAT"},
        {"Contract_Service_Cost", "VAT"},
        {"Proc_a", "VAT"},
        {"DentalLabTrans", "Cost"},
        {"DiagnosisCodes", "Diagnosis_Description"},
        {"DiagnosisCodeTypes", "Diagnosis_Name"},
    };
    for (const Column &c : added)
        EXPECT_TRUE(has(c.table, c.column)) << c.table << "." << c.column;
    // What must not be there at the end. The old tables above have neither this column nor
    // Need_Approval, so one that shows up was left by the chain itself.
    EXPECT_FALSE(has("DiagnosisCodes", "Name_e"));
    EXPECT_FALSE(has("Bills_b", "Need_Approval"));
    EXPECT_EQ(conn.Connection()->fieldNames("Forms_a").last(), "Left_eye_Distance_PD");
    EXPECT_FALSE(has("Forms_a", "Row_ID"));
    // A column simply added to a table comes last. Clinic_id in first place means Reservations was
    // built anew and its rows carried over, which the row checks below rely on.
    EXPECT_EQ(conn.Connection()->fieldNames("Reservations").first(), "Clinic_id");

    struct Rows
    {
        const char *table;
        int rows;
    };
    // Exact counts, so a list filled twice fails as surely as an empty one. Reservations has the 2
    // rows of makeOldDatabase; the tables with 0 must exist but stay empty.
    const Rows filled[] = {
        {"Wait_Status", 9},    {"Relations", 7},     {"DentalTeeth", 32},        {"FormTypes", 3}, {"TCliamType", 3},
        {"TreatmentTypes", 5}, {"IllnessTypes", 12}, {"LensSpecifications", 14}, {"LensTypes", 2}, {"VisitTypes", 4},
        {"Reservations", 2},   {"MSVRequest", 0},    {"wsl_lab_component", 0}};
    for (const Rows &r : filled)
        EXPECT_EQ(count(r.table), r.rows) << r.table;
    // Checks the values as well as the number of rows: with Clinic_id now in front, a copy by
    // position would have moved doctor 4 into the clinic.
    EXPECT_EQ(conn.DCount("Reservations", "Clinic_id = 0 And Doctor_id = 4 And Cust_id = 78"), 1);
    // The row was there before the column. A Null would not match "= 0", so this also shows that
    // old rows were given a value.
    EXPECT_EQ(conn.DCount("Proc_b", "Offer_cost = 0"), 1);

    struct Index
    {
        const char *table, *index;
    };
    const Index indexes[] = {{"MSVRequest", "MSVRequest_Key_2"},
                             {"ResponseMessages", "ResponseMessages_Key_1"},
                             {"DHSActivator", "DHSActivator_Key_2"},
                             {"TPACompany", "TPACompany_Key_1"},
                             {"DentalLabTrans", "DentalLabTrans_Key_4"},
                             {"Forms_a", "Forms_a_Key_1"},
                             {"TCliamType", "TCliamType_Key_1"},
                             {"Relations", "Relations_1"},
                             {"Wait_List", "Wait_List_Key_1"}};
    for (const Index &i : indexes)
        EXPECT_TRUE(conn.Connection()->indexNames(i.table).contains(i.index)) << i.index;
    EXPECT_FALSE(conn.TableExists("MessagesCenter"));

    // The log is one file a day, named by the date: an upgrade on 1 December 2026 writes
    // 20261201.txt.
    QFile log(home.file("Data/Upgrade/" + QDate::currentDate().toString("yyyyMMdd") + ".txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.startsWith("/*Begin Tr :*/")) << text.left(40).toStdString();
    // One logged statement for each of the 9 rows counted in Wait_Status above.
    EXPECT_EQ(text.count("Insert Into Wait_Status"), 9);
    EXPECT_TRUE(text.contains("/* End Tr :*/"));
}

// Relations already exists here with a row that is not in the seed list. The refill has to empty
// the table first: 7 rows and no item 9, where a plain insert would leave 8.
TEST_F(DBUpgradeTest, DatabaseAt5_0_20GetsItsListsRefilled)
{
    makeOldDatabase("5.0.20");
    ASSERT_TRUE(conn.Exec(SchemaPieces().createTable("Relations")));
    ASSERT_TRUE(conn.Exec("Insert Into Relations Values (9, 'x', 'y')"));
    QString error;
    ASSERT_TRUE(RunDatabaseUpgrade(file, &error)) << error.toStdString();
    EXPECT_EQ(count("Relations"), 7);
    EXPECT_EQ(conn.DCount("Relations", "Item_id = 9"), 0);
    EXPECT_FALSE(has("Proc_b", "Offer_cost")); // an earlier step's change
    EXPECT_EQ(storedVersion(), "5.0.23");
}

// Three starts in which the chain has no step to run. Each must still return true, since a version
// it does not know is no failure.
TEST_F(DBUpgradeTest, CurrentAndUnknownVersionsAreLeftAsTheyAre)
{
    struct Case
    {
        const char *stored;
        const char *after;
        bool window;
    };
    // An empty stored version counts as the current one and stays empty ("none" is the test's default).
    const Case cases[] = {{"5.0.23", "5.0.23", false}, {"", "none", false}, {"4.0", "4.0", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        // Closed before the file is removed, so that makeOldDatabase opens a new database and does
        // not go on with the previous case's tables.
        conn.Close();
        QFile::remove(file);
        events.clear();
        makeOldDatabase(c.stored);
        const QStringList before = conn.Connection()->tableNames();
        QString error;
        ASSERT_TRUE(RunDatabaseUpgrade(file, &error)) << error.toStdString();
        EXPECT_EQ(storedVersion(), c.after);
        // A current database gains only the tables added since its release.
        const QStringList added =
            c.window ? QStringList() : QStringList{QStringLiteral("Save_Requests"), QStringLiteral("Stored_Documents")};
        EXPECT_EQ(sorted(conn.Connection()->tableNames()), sorted(before + added));
        // Version 4.0 gets the window and its closing message, hence 2 events, although neither
        // its tables nor its stored version change. A current or empty version shows no window,
        // even though two tables are added.
        EXPECT_EQ(events.size(), c.window ? 2 : 0);
    }
}

// The stored version is already the last one, so these additions cannot hang on a version step;
// they are made by looking at what the database lacks.
TEST_F(DBUpgradeTest, CurrentDatabaseGetsTheTablesAndIndexesAddedSinceItsRelease)
{
    makeOldDatabase("5.0.23");
    ASSERT_TRUE(conn.Exec(SchemaPieces().createTable("Wait_List")));
    ASSERT_TRUE(conn.Exec("Insert Into Wait_List (WaitingId, Bill_id, Bill_type) Values (1, 7, 1)"));
    ASSERT_TRUE(conn.Exec("Insert Into Company_Claims (Claim_id) Values (4)"));
    // The diagnostic records as released: no adjustment column.
    for (const char *table : {"Analysis_a", "XRays", "UltraSoundTrans"}) {
        ASSERT_TRUE(conn.Exec(QStringLiteral("Create Table %1 (Trans_Id Integer Not Null, Trans_date Integer)")
                                  .arg(QLatin1String(table))));
        // Inserted before the upgrade, so the later count of "iAdjust = 0" is about a row that
        // existed before its column did.
        ASSERT_TRUE(conn.Exec(QStringLiteral("Insert Into %1 Values (1, 14480702)").arg(QLatin1String(table))));
    }
    // If the old database already held these tables, the test would pass without the upgrade
    // adding them.
    ASSERT_FALSE(conn.TableExists("Save_Requests"));
    ASSERT_FALSE(conn.TableExists("Stored_Documents"));
    const QStringList tables =
        sorted(conn.Connection()->tableNames() + QStringList{"Save_Requests", "Stored_Documents"});
    // The second start finds everything in place and must add nothing again: each index still
    // counts 1, the table list is the same and the rows are untouched.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        QString error;
        ASSERT_TRUE(RunDatabaseUpgrade(file, &error)) << error.toStdString();
        EXPECT_EQ(conn.Connection()->indexNames("Wait_List").count("Wait_List_Key_1"), 1);
        EXPECT_EQ(conn.Connection()->indexNames("Save_Requests").count("Save_Requests_Key_1"), 1);
        EXPECT_EQ(conn.Connection()->indexNames("Stored_Documents").count("Stored_Documents_Key_1"), 1);
        EXPECT_EQ(storedVersion(), "5.0.23");
        EXPECT_EQ(sorted(conn.Connection()->tableNames()), tables);
        EXPECT_EQ(count("Wait_List"), 1);
        // The adjustment a claim's dates are read with; its rows read it as 0.
        EXPECT_TRUE(has("Company_Claims", "iAdjust"));
        EXPECT_EQ(conn.DCount("Company_Claims", "iAdjust = 0"), 1);
        // And the one a diagnostic record's date is read with.
        for (const char *table : {"Analysis_a", "XRays", "UltraSoundTrans"}) {
            EXPECT_TRUE(has(table, "iAdjust")) << table;
            EXPECT_EQ(conn.DCount(QLatin1String(table), QStringLiteral("iAdjust = 0")), 1) << table;
        }
        EXPECT_TRUE(events.isEmpty());
    }
}

// Without Classes_cost the step that adds GrVAT to it cannot run. Steps before it keep their
// changes but the stored version does not move, so the next start goes through them again and they
// must accept their own earlier work.
TEST_F(DBUpgradeTest, FailedStepKeepsTheOldVersionAndTheNextStartFinishes)
{
    makeOldDatabase("5.0.14");
    ASSERT_TRUE(conn.Exec("Drop Table Classes_cost"));
    QString error;
    EXPECT_FALSE(RunDatabaseUpgrade(file, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(storedVersion(), "5.0.14");
    // Offer_cost is already added while the version still says 5.0.14. The second run meets this
    // column again and has to pass over it.
    EXPECT_TRUE(has("Proc_b", "Offer_cost"));

    ASSERT_TRUE(conn.Exec("Create Table Classes_cost (Class_id Smallint Not Null)"));
    ASSERT_TRUE(RunDatabaseUpgrade(file, &error)) << error.toStdString();
    EXPECT_EQ(storedVersion(), "5.0.23");
    // The lists hold 9 and 32 rows, not twice that, after a chain that was started twice.
    EXPECT_EQ(count("Wait_Status"), 9);
    EXPECT_EQ(count("DentalTeeth"), 32);
}

// A chain that cannot write its log must not touch the version. The home is moved after the
// database is made; file is a full path, so the database itself is still found.
TEST_F(DBUpgradeTest, MissingLogFolderStopsTheChain)
{
    makeOldDatabase("5.0.18");
    ProgramHome::set(home.file("NoSuchFolder"), QStringLiteral("HalvoranSvr"));
    QString error;
    EXPECT_FALSE(RunDatabaseUpgrade(file, &error));
    EXPECT_TRUE(error.contains("Upgrade")) << error.toStdString();
    EXPECT_EQ(storedVersion(), "5.0.18");
}

} // namespace
