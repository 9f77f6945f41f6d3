// A database made by the creation batch: its tables, sample columns with their
// types, defaults and keys, the seed rows, the first group and user, the server
// settings rows and file, the stored functions, and the wizard's checks.
#include "server/database/CreateNewDatabase.h"

#include "platform/base/ProgramHome.h"
#include "platform/remote/TlsIdentity.h"
#include "platform/sql/SqlConnection.h"
#include "server/startup/CreateDatabaseCommand.h"
#include "server/security/PasswordHash.h"
#include "tests/support/TestSupport.h"
#include "toolkit/core/IniFile.h"
#include "toolkit/data/TvelAdoConnection.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTextStream>

namespace {

// Builds input that passes every wizard check, so a test can spoil one field and know which check
// answers. The confirmation is copied from the password here, once. A test that changes the
// password later has to set the confirmation again, or it meets the mismatch check instead.
NewDatabaseFields adminFields(const QString &name = QStringLiteral("HalvoranDB"))
{
    NewDatabaseFields f;
    f.databaseName = name;
    f.adminGroup = QStringLiteral("Administrators");
    f.userName = QStringLiteral("Admin");
    f.password = QStringLiteral("s3cret");
    f.confirmation = f.password;
    return f;
}

// One database for the read-only checks, made once for the suite.
class CreatedDatabaseTest : public ::testing::Test
{
protected:
    // Runs once, before the first test of the suite. A failure here is only remembered, in created
    // and createError, and SetUp turns it into a failure of each test with the reason attached.
    // The program home is set before the creation, and its name, HalvoranSvr, is also the name of
    // the ini file that FirstGroupUserAndServerSettings reads back.
    static void SetUpTestSuite()
    {
        home = new testsupport::TempHome;
        ProgramHome::set(home->path(), QStringLiteral("HalvoranSvr"));
        conn = new TvelAdoConnection;
        QString error;
        created = CreateNewDatabase(*conn, adminFields(), home->path(), &error);
        createError = error;
    }
    // The connection goes first because its database file lies in the Data folder under home.
    static void TearDownTestSuite()
    {
        delete conn;
        delete home;
    }
    // A fatal failure in SetUp makes the test framework skip the test body, so no test queries a
    // database that was not made.
    void SetUp() override { ASSERT_TRUE(created) << createError.toStdString(); }

    // Sends the text through execute, the route that takes server-style SQL such as dbo. function
    // calls. Queries on SQLite's own catalogue, sqlite_master, go through executeNative instead.
    static sql::SqlResult run(const QString &tsql) { return conn->Connection()->execute(tsql); }
    // Returns the first cell of the first row. A failed query is recorded as a non-fatal failure
    // and the test goes on. No row gives an invalid QVariant, so a comparison with an expected
    // value fails without reading past the end of the result.
    static QVariant value(const QString &tsql)
    {
        const sql::SqlResult r = run(tsql);
        EXPECT_TRUE(r.ok) << tsql.toStdString() << ": " << r.error.toStdString();
        return r.rows.isEmpty() ? QVariant() : r.rows.first().value(0);
    }

    // Shared by all tests of the fixture, so rows that one test inserts stay visible to the
    // others. The tests keep out of each other's way by using high ids such as 900 and 901, and by
    // not inserting into any table whose rows SeedRows counts.
    static testsupport::TempHome *home;
    static TvelAdoConnection *conn;
    static bool created;
    static QString createError;
};

testsupport::TempHome *CreatedDatabaseTest::home = nullptr;
TvelAdoConnection *CreatedDatabaseTest::conn = nullptr;
// Starts as false, so SetUp fails if the creation was never reached.
bool CreatedDatabaseTest::created = false;
QString CreatedDatabaseTest::createError;

// The order has no meaning, and the catalogue comparison ignores letter case. A table added to or
// dropped from the schema needs a change here and in the count of 85 below. If it brings or takes
// indexes, the index count changes too.
const char *const kTables[] = {"secUsers",
                               "secUsersList",
                               "secLog",
                               "Settings",
                               "List_Names",
                               "Lists",
                               "GridSettings",
                               "LDays",
                               "VoucherTypes",
                               "PayMethods",
                               "BillTypes",
                               "DutyTypes",
                               "DoctorTypes",
                               "StatusTypes",
                               "LMonth",
                               "LCreditCard",
                               "LNational",
                               "FileTypes",
                               "Contract_Payment_Type",
                               "Contract_Bear_Type",
                               "Cust_ledger",
                               "Cash_ledger",
                               "Bills_a",
                               "Bills_b",
                               "Bills_C",
                               "Vouchers",
                               "Reservations",
                               "Wait_List",
                               "Wait_Status",
                               "Save_Requests",
                               "Stored_Documents",
                               "Classes",
                               "Classes_cost",
                               "Customers",
                               "Customer_Contracts",
                               "InsuranceCompany",
                               "Company",
                               "TCliamType",
                               "company_Contracts",
                               "Company_Claims",
                               "Contract_Classes",
                               "Classes_Group_Info",
                               "Classes_Service_Info",
                               "Contract_Service_Cost",
                               "Relations",
                               "Cust_Med_History",
                               "DHSDepartmentCodes",
                               "LClinic",
                               "Doctors",
                               "DoctorDuty",
                               "Proc_a",
                               "Proc_b",
                               "technical_b",
                               "Test_Item_Type",
                               "Labs",
                               "Lab_Tests",
                               "Test_Items",
                               "Analysis_a",
                               "Analysis_Test_Items",
                               "UltraSoundTrans",
                               "XRays",
                               "Teeth",
                               "DentalTeeth",
                               "Technicians",
                               "DentalLab",
                               "DentalLabTrans",
                               "VisitTypes",
                               "IllnessTypes",
                               "TreatmentTypes",
                               "DiagnosisCodeTypes",
                               "DiagnosisCodes",
                               "ResponseResultCodes",
                               "LensSpecifications",
                               "LensTypes",
                               "FormTypes",
                               "Forms_A",
                               "MessagesCenter",
                               "DHSActivator",
                               "wsl_service_details",
                               "wsl_invoices",
                               "wsl_geninfo",
                               "wsl_claim_diagnosis",
                               "wsl_claim_illness",
                               "wsl_lab_result",
                               "wsl_lab_component"};

TEST_F(CreatedDatabaseTest, HoldsEveryTableAndIndexOfTheSchema)
{
    // Both sides are lower-cased before they are compared, so a table created as bills_c would
    // still match Bills_C.
    QSet<QString> expected;
    for (const char *t : kTables)
        expected.insert(QString::fromLatin1(t).toLower());
    // Guards the list itself. A name entered twice collapses in the set and would leave 84.
    EXPECT_EQ(expected.size(), 85);
    // SQLite keeps internal tables whose names start with sqlite_, and these are filtered out
    // because they are no part of the schema.
    const sql::SqlResult r = conn->Connection()->executeNative(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    QSet<QString> actual;
    for (const auto &row : r.rows)
        actual.insert(row.value(0).toString().toLower());
    // Set equality works both ways: a missing table fails, and so does one that the list does not
    // know.
    EXPECT_EQ(actual, expected);
    // The same names in their listed spelling must also be found by TableExists, which is asked
    // one name at a time.
    for (const char *t : kTables)
        EXPECT_TRUE(conn->TableExists(QString::fromLatin1(t))) << t;
    // SQLite makes sqlite_autoindex entries by itself for primary key and unique constraints.
    // Leaving them out means that 125 counts only the indexes the schema creates by name.
    const sql::SqlResult indexes = conn->Connection()->executeNative(QStringLiteral(
        "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_autoindex%'"));
    ASSERT_TRUE(indexes.ok) << indexes.error.toStdString();
    EXPECT_EQ(indexes.rows.value(0).value(0).toInt(), 125);
}

// The expected description of one column as the query result reports it. The size is the declared
// length of a VARCHAR, such as 50 for User_name, and 0 for the types listed without one. The key
// flag is set for each column of a composite key, so both Setting_id and User_ID of Settings carry
// it.
struct ColumnCase
{
    const char *table;
    const char *column;
    const char *type;
    int size;
    bool nullable;
    bool key;
};

// Copied from the schema's column tables.
const ColumnCase kColumns[] = {
    {"secUsers", "User_id", "INTEGER", 0, false, true},
    {"secUsers", "User_name", "VARCHAR", 50, false, false},
    {"secUsers", "User_pass", "VARCHAR", 128, true, false},
    {"secUsers", "Features", "INTEGER", 0, true, false},
    {"secUsers", "IS_Radiology", "TINYINT", 0, true, false},
    {"Settings", "Setting_id", "INTEGER", 0, false, true},
    {"Settings", "Setting_value", "VARCHAR", 128, true, false},
    {"Settings", "User_ID", "INTEGER", 0, false, true},
    {"Bills_a", "Bill_type", "SMALLINT", 0, false, true},
    {"Bills_a", "Cust_id", "MONEY", 0, true, false},
    {"Bills_a", "MAINSYMPTOM", "VARCHAR", 1000, true, false},
    {"Bills_a", "TEMPERATURE", "DECIMAL", 0, true, false},
    {"Bills_b", "Row_id", "TINYINT", 0, false, true},
    {"Bills_b", "Allow_Disc", "BIT", 0, true, false},
    {"Customers", "Cust_id", "MONEY", 0, false, true},
    {"Customers", "Address", "TEXT", 0, true, false},
    {"Customers", "Marital_Status", "VARCHAR", 1, true, false},
    {"Wait_Status", "status_ID", "INTEGER", 0, false, true},
    {"Relations", "Item_id", "VARCHAR", 3, false, true},
    {"Proc_b", "Cost", "SMALLINT", 0, true, false},
    {"Cust_Med_History", "Mental_state", "VARCHAR", 47, false, false},
    {"Contract_Service_Cost", "Proc_id", "SMALLINT", 0, false, false},
    {"wsl_geninfo", "CLAIMDATE", "DATETIME", 0, false, false},
    {"wsl_invoices", "INVOICENO", "VARCHAR", 20, false, true},
    {"MessagesCenter", "IS_Request", "BIT", 0, false, true},
};

TEST_F(CreatedDatabaseTest, SampleColumnsHaveTheirTypesSizesNullsAndKeys)
{
    for (const ColumnCase &c : kColumns) {
        // The condition 1=0 matches no row, but the result still describes its column. The check
        // therefore works on empty and filled tables alike.
        const sql::SqlResult r = run(QStringLiteral("Select %1 From %2 Where 1=0")
                                         .arg(QString::fromLatin1(c.column), QString::fromLatin1(c.table)));
        ASSERT_TRUE(r.ok) << c.table << "." << c.column << ": " << r.error.toStdString();
        // Has to be fatal, since first() on an empty list is undefined. The four comparisons that
        // follow are non-fatal, so one wrong column shows all its differences and the loop
        // continues.
        ASSERT_EQ(r.columns.size(), 1);
        const sql::SqlColumn &col = r.columns.first();
        const std::string where = std::string(c.table) + "." + c.column;
        EXPECT_EQ(col.declaredType, QString::fromLatin1(c.type)) << where;
        EXPECT_EQ(col.size, c.size) << where;
        EXPECT_EQ(col.nullable, c.nullable) << where;
        EXPECT_EQ(col.primaryKey, c.key) << where;
    }
}

// The expected value is written as VariantText gives it, so a bit column reads True or False and a
// number reads as its digits.
struct DefaultCase
{
    const char *column;
    const char *expected;
};

// Each insert names a few columns, mostly the keys, and leaves out the ones under test, so
// whatever these hold afterwards came from the schema's defaults.
TEST_F(CreatedDatabaseTest, NewRowsTakeTheDefaults)
{
    // The select member holds only the tail of a query, from From onwards. The loop puts each
    // column name in front of it, so one inserted row serves several default checks.
    struct RowCase
    {
        const char *insert;
        const char *select;
        std::vector<DefaultCase> defaults;
    };
    const RowCase rows[] = {
        {"Insert Into Bills_a (Bill_type, Bill_id) Values (1, 900)",
         "From Bills_a Where Bill_id = 900",
         {{"Bear_Percent", "100"}, {"Total_Cost", "0"}, {"Deleted", "False"}, {"Claim_Type", "0"}}},
        {"Insert Into Bills_b (Bill_type, Bill_id, Row_id, Proc_id) Values (1, 900, 1, 1)",
         "From Bills_b Where Bill_id = 900",
         {{"Qty", "1"}, {"Allow_Disc", "True"}, {"Proc_Type", "1"}}},
        {"Insert Into Customers (Cust_id, File_type, File_id) Values (900, 1, 1)",
         "From Customers Where Cust_id = 900",
         {{"Is_active", "True"}, {"Female", "False"}, {"Has_Insurance", "False"}, {"CardRevision", "1"}}},
        {"Insert Into MessagesCenter (Trans_id, Trans_Type, Cust_id) Values (900, 601, 1)",
         "From MessagesCenter Where Trans_id = 900",
         {{"IS_Request", "True"}, {"EpisodeCode", "1"}}},
        {"Insert Into secUsers (User_id, User_name) Values (900, 'probe')",
         "From secUsers Where User_id = 900",
         {{"Parent_id", "0"}, {"Features", "4095"}, {"Expires", "0"}, {"Doctor_id", "0"}}},
    };
    for (const RowCase &row : rows) {
        // Fatal, because without the row every default below would read as an invalid value and
        // hide the real error.
        ASSERT_TRUE(conn->ExecStatement(QString::fromLatin1(row.insert), {})) << conn->ErrorMessage().toStdString();
        for (const DefaultCase &d : row.defaults) {
            // For the first entry this builds "Select Bear_Percent From Bills_a Where Bill_id =
            // 900", which must give 100.
            const QVariant v = value(QStringLiteral("Select ") + QString::fromLatin1(d.column) + QLatin1Char(' ')
                                     + QString::fromLatin1(row.select));
            EXPECT_EQ(TvelAdoConnection::VariantText(v), QString::fromLatin1(d.expected))
                << row.insert << " " << d.column;
        }
    }
    // Read from a clinic row that the creation itself put in, so no insert is needed.
    EXPECT_EQ(value(QStringLiteral("Select WaseelDepartmentCode_id From LClinic Where Item_id = 1")).toString(),
              QStringLiteral("0"));
}

TEST_F(CreatedDatabaseTest, KeysRefuseDuplicates)
{
    // In each pair the second row clashes with the first on a unique key or index. The two
    // reservations differ only in Cust_id, so clinic, doctor, date and time alone decide. The two
    // users have different ids, but Someone and SOMEONE count as the same name, so user names are
    // unique without regard to letter case.
    const char *const pairs[][2] = {
        {"Insert Into Reservations (Clinic_id, Doctor_id, Trans_date, Trans_time, Cust_id) Values (1, 1, 20261205, 930, 1)",
         "Insert Into Reservations (Clinic_id, Doctor_id, Trans_date, Trans_time, Cust_id) Values (1, 1, 20261205, 930, 2)"},
        {"Insert Into Contract_Service_Cost (Contract_id, Group_id, Proc_id) Values (1, 1, 1)",
         "Insert Into Contract_Service_Cost (Contract_id, Group_id, Proc_id) Values (1, 1, 1)"},
        {"Insert Into wsl_service_details (INVOICENO, SERVICECODE) Values ('I1', 'S1')",
         "Insert Into wsl_service_details (INVOICENO, SERVICECODE) Values ('I1', 'S1')"},
        {"Insert Into Customer_Contracts (Cust_id, Contract_id) Values (5, 1)",
         "Insert Into Customer_Contracts (Cust_id, Contract_id) Values (5, 1)"},
        {"Insert Into secUsers (User_id, Parent_id, User_name) Values (50, 1, 'Someone')",
         "Insert Into secUsers (User_id, Parent_id, User_name) Values (51, 1, 'SOMEONE')"},
    };
    // The first insert has to succeed for the second to prove anything: a refusal counts as a
    // duplicate only when the row it repeats is already there.
    for (const auto &p : pairs) {
        EXPECT_TRUE(conn->ExecStatement(QString::fromLatin1(p[0]), {})) << p[0] << conn->ErrorMessage().toStdString();
        EXPECT_FALSE(conn->ExecStatement(QString::fromLatin1(p[1]), {})) << p[1];
    }
    // Two bill types may carry the same invoice number.
    EXPECT_TRUE(conn->ExecStatement(QStringLiteral("Insert Into Bills_a (Bill_type, Bill_id) Values (2, 901)"), {}));
    EXPECT_TRUE(conn->ExecStatement(QStringLiteral("Insert Into Bills_a (Bill_type, Bill_id) Values (1, 901)"), {}));
}

// Checks row counts first, then single cells. The counts show that whole lists arrived, and the
// cells show that text, numbers and keys came through unchanged.
TEST_F(CreatedDatabaseTest, SeedRows)
{
    struct CountCase
    {
        const char *table;
        int rows;
    };
    // The tables with 0 are there on purpose: they must exist but start empty. A table that
    // another test inserts into, such as Customers or Bills_a, cannot be listed here, because the
    // outcome would then depend on the order of the tests.
    const CountCase counts[] = {{"Wait_Status", 9},
                                {"LDays", 7},
                                {"VoucherTypes", 5},
                                {"PayMethods", 3},
                                {"BillTypes", 2},
                                {"DutyTypes", 3},
                                {"DoctorTypes", 3},
                                {"StatusTypes", 3},
                                {"Contract_Payment_Type", 2},
                                {"Contract_Bear_Type", 2},
                                {"LCreditCard", 2},
                                {"LNational", 6},
                                {"FileTypes", 5},
                                {"LMonth", 0},
                                {"Relations", 7},
                                {"DHSDepartmentCodes", 49},
                                {"LClinic", 14},
                                {"Proc_a", 15},
                                {"Proc_b", 407},
                                {"Test_Item_Type", 3},
                                {"Labs", 10},
                                {"Lab_Tests", 176},
                                {"Test_Items", 196},
                                {"Teeth", 51},
                                {"DentalTeeth", 32},
                                {"VisitTypes", 4},
                                {"IllnessTypes", 12},
                                {"TreatmentTypes", 5},
                                {"DiagnosisCodeTypes", 5},
                                {"LensTypes", 3},
                                {"LensSpecifications", 15},
                                {"FormTypes", 3},
                                {"ResponseResultCodes", 17},
                                {"TCliamType", 0},
                                {"Cust_ledger", 0},
                                {"secUsersList", 0}};
    // The empty condition makes DCount count the whole table.
    for (const CountCase &c : counts)
        EXPECT_EQ(conn->DCount(QString::fromLatin1(c.table), QString()), c.rows) << c.table;

    struct ValueCase
    {
        const char *select;
        const char *expected;
    };
    // Spelling and spaces are compared exactly: "End Vist " ends with a space and "
    // Orthodontics\Esthetics" begins with one. The double backslash in the source is a single one
    // in the stored text. Keys in quotes, such as '020', are text, so their leading zeros matter.
    const ValueCase values[] = {
        {"Select Name_e From Wait_Status Where status_ID = 8", "End Vist "},
        {"Select Name_a From Wait_Status Where status_ID = 0", "معاملة جديدة"},
        {"Select Name_e From VoucherTypes Where Item_id = 4", "Draw"},
        {"Select Name_e From PayMethods Where Item_id = 2", "Credit card"},
        {"Select Name_e From BillTypes Where Item_id = 2", "Company patient"},
        {"Select name_e From Contract_Bear_Type Where id = 1", "Before discount"},
        {"Select name_e From Contract_Payment_Type Where id = 0", "Credit"},
        {"Select Name_e From FileTypes Where Item_id = 5", "مريض خارجي"},
        {"Select Name_e From Relations Where Item_id = '1'", "Main Member"},
        {"Select Cost From Proc_b Where Proc_id = 1", "30"},
        {"Select Group_id From Proc_b Where Proc_id = -1", "-1"},
        {"Select Dept_Name From DHSDepartmentCodes Where Item_id = '020'", "Dermatology"},
        {"Select DHSDepartmentCode_id From LClinic Where Item_id = 14", "000"},
        {"Select NameE From Lab_Tests Where Test_ID = 107", "C• Peptide"},
        {"Select NameE From Lab_Tests Where Test_ID = 176", "Default Test"},
        {"Select Normal From Test_Items Where Item_ID = 1", "(M 14-18g/dl ) (F 12- 16 g/di)"},
        {"Select Image_Path From DentalTeeth Where Tooth_id = 11", "11.jpg"},
        {"Select Type_Name From IllnessTypes Where Item_id = '11'", " Orthodontics\\Esthetics"},
        {"Select Res_Desc From ResponseResultCodes Where Item_id = '05' And Trans_Type = 603",
         "Approved for Part Payment"},
    };
    // Both texts are read as UTF-8 because some hold Arabic letters or the bullet sign, which
    // fromLatin1 would garble. VariantText lets numbers share the table with names, so a cost of
    // 30 compares equal to "30".
    for (const ValueCase &v : values)
        EXPECT_EQ(TvelAdoConnection::VariantText(value(QString::fromUtf8(v.select))), QString::fromUtf8(v.expected))
            << v.select;
    // "01" is no relation: the key is the text "1".
    EXPECT_EQ(conn->DCount(QStringLiteral("Relations"), QStringLiteral("Item_id = '01'")), 0);
    EXPECT_EQ(conn->DCount(QStringLiteral("Teeth"), QStringLiteral("ThoothNoLetter = 'K'")), 0);
}

TEST_F(CreatedDatabaseTest, FirstGroupUserAndServerSettings)
{
    // Groups and users share secUsers. The group is row 1 with parent 0, and the user is row 2
    // whose parent is that group. All the conditions sit in the Where clause, so a wrong id,
    // parent or Features value gives no row, and the comparison with the name fails.
    EXPECT_EQ(
        value(QStringLiteral("Select User_name From secUsers Where User_id = 1 And Parent_id = 0 And Features = 4095")),
        QVariant(QStringLiteral("Administrators")));
    EXPECT_EQ(
        value(QStringLiteral("Select User_name From secUsers Where User_id = 2 And Parent_id = 1 And Features = 4095")),
        QVariant(QStringLiteral("Admin")));
    // What is stored must not contain the typed password, yet must verify against it. The
    // upper-case attempt shows that password case matters, unlike that of user names. An empty
    // stored value would pass the first check, and the verification catches it.
    const QString stored = value(QStringLiteral("Select User_pass From secUsers Where User_id = 2")).toString();
    EXPECT_FALSE(stored.contains(QLatin1String("s3cret")));
    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("s3cret"), stored));
    EXPECT_FALSE(PasswordHash::verify(QStringLiteral("S3CRET"), stored));

    // The explicit order makes the rows comparable as a list. Comparing the whole list also proves
    // that there are no other settings, for instance none with id 2.
    const sql::SqlResult settings = run(QStringLiteral(
        "Select Setting_id, Setting_name, Setting_value, Dept_ID, User_ID From Settings Order By Setting_id"));
    ASSERT_TRUE(settings.ok);
    // The stored backup path is absolute and ends with a slash, so it has to be worked out from
    // the temporary home at run time.
    const QString backupPath = QDir(home->path()).absoluteFilePath(QStringLiteral("BackUp")) + QLatin1Char('/');
    const QStringList expected = {QStringLiteral("1|Version|5.0.23|0|0"), QStringLiteral("3|DoBackup|False|0|0"),
                                  QStringLiteral("4|BackupPath|") + backupPath + QStringLiteral("|0|0"),
                                  QStringLiteral("5|BackupLastDate|0|0|0"), QStringLiteral("6|BackupCount|1|0|0")};
    // Each row becomes one line of text with its cells joined by bars, for example
    // "3|DoBackup|False|0|0". A mismatch then prints the whole row.
    QStringList actual;
    for (const auto &row : settings.rows) {
        QStringList cells;
        for (const QVariant &v : row)
            cells << TvelAdoConnection::VariantText(v);
        actual << cells.join(QLatin1Char('|'));
    }
    EXPECT_EQ(actual, expected);

    const QString iniPath = QDir(home->path()).filePath(QStringLiteral("HalvoranSvr.ini"));
    IniFile ini(iniPath);
    EXPECT_EQ(ini.readText(QStringLiteral("Connection"), QStringLiteral("Host")), QStringLiteral("(local)"));
    EXPECT_EQ(ini.readText(QStringLiteral("Connection"), QStringLiteral("Data source")), QStringLiteral("HalvoranDB"));
    // An empty QString equals a null one, so this holds both when the entry is absent and when it
    // is present but blank.
    EXPECT_EQ(ini.readText(QStringLiteral("Connection"), QStringLiteral("User name")), QString());
    // The mask keeps the read and write bits of group and others, and all of them must be off. The
    // owner's bits are not looked at.
    EXPECT_EQ(
        QFileInfo(iniPath).permissions()
            & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
        QFileDevice::Permissions());
    EXPECT_TRUE(QFileInfo::exists(QDir(home->path()).filePath(QStringLiteral("Data/HalvoranDB.db"))));
    // The data folder holds the new database and nothing else of the creation.
    EXPECT_EQ(QDir(QDir(home->path()).filePath(QStringLiteral("Data"))).entryList({QStringLiteral("*.db")}),
              QStringList{QStringLiteral("HalvoranDB.db")});
}

// Calls the functions from plain Select statements, with the dbo. prefix and, in one case, without
// it. Both forms must resolve.
TEST_F(CreatedDatabaseTest, StoredFunctions)
{
    struct Case
    {
        const char *call;
        const char *expected;
    };
    // A time is an hour and minute number: 930 is 09:30, and 1345 with the second argument 1
    // becomes 01:45p. A time of 0 gives empty text, not 00:00. sp_MinIndexToTimeStr counts minutes
    // from midnight, so 570 = 9 * 60 + 30 is 09:30. A date is year, month and day in one number,
    // and 20261205 falls on a Saturday, which is day 1 because the week starts there.
    const Case cases[] = {
        {"dbo.sp_IntToTimeStr(930, 0, 0)", "09:30"},
        {"dbo.sp_IntToTimeStr(1345, 1, 0)", "01:45p"},
        {"sp_IntToTimeStr(0, 0, 0)", ""},
        {"dbo.sp_MinIndexToTimeStr(570, 0, 0)", "09:30"},
        {"dbo.IntToDateStr(20261205, 0)", "05/12/2026"},
        {"dbo.IntToDateStr(20261205, 1)", "2026/12/05"},
        {"dbo.DayName(1, 0)", "Saturday"},
        {"dbo.DateDayName(20261205, 0, 0)", "Saturday"},
        {"dbo.DateDayNo(20261205, 0)", "1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TvelAdoConnection::VariantText(value(QStringLiteral("Select ") + QString::fromLatin1(c.call))),
                  QString::fromUtf8(c.expected))
            << c.call;
}

// Runs each check alone and then through CreateNewDatabase, which must stop at the same check
// before any database file appears.
TEST(CreateNewDatabase, WizardChecksComeFirst)
{
    // The change is a plain function pointer, so the lambdas in the table cannot capture anything.
    // The message is the number that CheckNewDatabaseFields returns, with 0 for acceptable fields.
    struct Case
    {
        void (*change)(NewDatabaseFields &);
        int message;
    };
    // Each case spoils one thing in otherwise valid fields. A database name of spaces alone counts
    // as missing.
    const Case cases[] = {
        {[](NewDatabaseFields &f) { f.databaseName = QStringLiteral("  "); }, 1},
        {[](NewDatabaseFields &f) { f.adminGroup.clear(); }, 3},
        {[](NewDatabaseFields &f) { f.userName.clear(); }, 4},
        {[](NewDatabaseFields &f) {
             // Both fields are cleared, so they still agree with each other. Message 5 is for an
             // absent password and 6 for one that differs from its confirmation.
             f.password.clear();
             f.confirmation.clear();
         },
         5},
        {[](NewDatabaseFields &f) { f.confirmation = QStringLiteral("other"); }, 6},
        {[](NewDatabaseFields &) {}, 0},
    };
    testsupport::TempHome home;
    ProgramHome::set(home.path(), QStringLiteral("HalvoranSvr"));
    for (const Case &c : cases) {
        NewDatabaseFields f = adminFields();
        c.change(f);
        EXPECT_EQ(CheckNewDatabaseFields(f), c.message);
        // Valid fields would really create a database here. The fixture above covers that, so this
        // case stops after the check.
        if (c.message == 0)
            continue;
        TvelAdoConnection conn;
        QString error;
        EXPECT_FALSE(CreateNewDatabase(conn, f, home.path(), &error));
        // The caller gets the same text as the wizard, in English, because the second argument is
        // false. With true the text is Arabic, as the last check of this test shows.
        EXPECT_EQ(error, NewDatabaseMessage(c.message, false));
        EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("Data/HalvoranDB.db"))));
    }
    EXPECT_EQ(NewDatabaseMessage(5, true), QStringLiteral("من فضلك أدخل كلمة المرور مع التأكيد."));
}

// First a creation that fails late, then a good one under the same database name, so the second
// also proves that the first left nothing in the way. The names hold an apostrophe and a
// semicolon, which would end a text literal or split a statement if they were not handled as data.
TEST(CreateNewDatabase, NamesKeepApostrophesAndSemicolonsAndAFailureLeavesNoDatabase)
{
    testsupport::TempHome home;
    ProgramHome::set(home.path(), QStringLiteral("HalvoranSvr"));
    TvelAdoConnection conn;
    NewDatabaseFields f = adminFields(QStringLiteral("Quoted"));
    f.adminGroup = QStringLiteral("O'Brien; staff");
    f.userName = f.adminGroup; // the unique user name index refuses the user
    QString error;
    // The group is stored before the clash can occur, so this failure comes with the database
    // already begun, unlike the field checks. The user's parent differs from the group's, which
    // shows that names are unique across the whole table.
    EXPECT_FALSE(CreateNewDatabase(conn, f, home.path(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("Data/Quoted.db"))));

    f.userName = QStringLiteral("d'Arcy;1");
    f.password = QStringLiteral("pa;ss'");
    f.confirmation = f.password;
    // The same connection object is used again after the failure and must still be able to create
    // a database.
    ASSERT_TRUE(CreateNewDatabase(conn, f, home.path(), &error)) << error.toStdString();
    EXPECT_EQ(conn.DLookup(QStringLiteral("secUsers"), QStringLiteral("User_name"), QStringLiteral("User_id = 1")),
              QVariant(QStringLiteral("O'Brien; staff")));
    EXPECT_EQ(conn.DLookup(QStringLiteral("secUsers"), QStringLiteral("User_name"), QStringLiteral("User_id = 2")),
              QVariant(QStringLiteral("d'Arcy;1")));
    EXPECT_TRUE(PasswordHash::verify(
        QStringLiteral("pa;ss'"),
        conn.DLookup(QStringLiteral("secUsers"), QStringLiteral("User_pass"), QStringLiteral("User_id = 2"))
            .toString()));

    // The same name again fails at the creation and keeps the first database.
    TvelAdoConnection again;
    EXPECT_FALSE(CreateNewDatabase(again, f, home.path(), &error));
    EXPECT_TRUE(QFileInfo::exists(home.file(QStringLiteral("Data/Quoted.db"))));
    // A name that would leave the data folder is refused.
    f.databaseName = QStringLiteral("../Outside");
    // Taken from the Data folder, ../Outside would end up as Outside.db directly in the home, so
    // that is where the test looks for a stray file.
    EXPECT_FALSE(CreateNewDatabase(again, f, home.path(), &error));
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("Outside.db"))));
}

// Runs the command with text streams in place of the console. The exit status is 1 for a refused
// request and 0 for a database made.
TEST(CreateDatabaseCommand, ReadsThePasswordFromInputAndReportsOnErrors)
{
    struct Case
    {
        QStringList arguments;
        QString input;
        int status;
        QString message;
    };
    // Number 8 is the success text. It arrives on the errors stream too, as the first line.
    const QString created = NewDatabaseMessage(8, false);
    // The first case lacks --admin-group and the second has no input at all, which counts as no
    // password. In the third the second input line is the confirmation, and pw against wp differs.
    // The last gives one line only, ended by a carriage return and a line feed, and is accepted: a
    // confirmation is compared only when one is given.
    const Case cases[] = {
        {{QStringLiteral("--create-database"), QStringLiteral("Db1"), QStringLiteral("--admin-user"),
          QStringLiteral("Admin")},
         QStringLiteral("pw\n"),
         1,
         NewDatabaseMessage(3, false)},
        {{QStringLiteral("--create-database"), QStringLiteral("Db1"), QStringLiteral("--admin-group"),
          QStringLiteral("G"), QStringLiteral("--admin-user"), QStringLiteral("Admin")},
         QString(),
         1,
         NewDatabaseMessage(5, false)},
        {{QStringLiteral("--create-database"), QStringLiteral("Db1"), QStringLiteral("--admin-group"),
          QStringLiteral("G"), QStringLiteral("--admin-user"), QStringLiteral("Admin")},
         QStringLiteral("pw\nwp\n"),
         1,
         NewDatabaseMessage(6, false)},
        {{QStringLiteral("--create-database"), QStringLiteral("Db1"), QStringLiteral("--admin-group"),
          QStringLiteral("G"), QStringLiteral("--admin-user"), QStringLiteral("Admin")},
         QStringLiteral("pw\r\n"),
         0,
         created},
    };
    // All cases share one home, so the successful one has to stay last. It leaves server.crt
    // behind, and a refused case after it would find the certificate it expects to be absent.
    testsupport::TempHome home;
    ProgramHome::set(home.path(), QStringLiteral("HalvoranSvr"));
    for (const Case &c : cases) {
        EXPECT_TRUE(IsCreateDatabaseCommand(c.arguments));
        // The stream works on the QString through a pointer, which needs a string that can be
        // changed and that outlives the stream. Hence the local copy of the const case.
        QString in = c.input;
        QString err;
        QTextStream input(&in);
        QTextStream errors(&err);
        EXPECT_EQ(RunCreateDatabaseCommand(c.arguments, home.path(), input, errors), c.status) << err.toStdString();
        // Trimming removes the final line end, which would otherwise split off an empty last entry
        // and upset the count of one line for a refused request.
        const QStringList lines = err.trimmed().split(QLatin1Char('\n'));
        EXPECT_EQ(lines.first(), c.message);
        // A database made comes with the server's certificate, its key kept
        // from other users, and the fingerprint to compare.
        const QString certificate = home.file(QStringLiteral("server.crt"));
        EXPECT_EQ(QFileInfo::exists(certificate), c.status == 0);
        if (c.status == 0) {
            QFile made(certificate);
            ASSERT_TRUE(made.open(QIODevice::ReadOnly));
            const QString fingerprint = remote::certificateFingerprint(made.readAll());
            // An empty fingerprint could match a report line that has nothing after the colon, so
            // it is ruled out before the comparison.
            ASSERT_FALSE(fingerprint.isEmpty());
            EXPECT_EQ(lines.value(1), QStringLiteral("Server certificate fingerprint (SHA-256): ") + fingerprint);
            EXPECT_EQ(QFile::permissions(home.file(QStringLiteral("server.key")))
                          & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                             | QFileDevice::WriteOther),
                      QFileDevice::Permissions());
        } else {
            EXPECT_EQ(lines.size(), 1);
        }
    }
    // Arguments without --create-database are left to the ordinary start of the program.
    EXPECT_FALSE(IsCreateDatabaseCommand({QStringLiteral("--home"), QStringLiteral("x")}));
}

} // namespace
