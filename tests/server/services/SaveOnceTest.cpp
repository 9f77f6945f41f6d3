// The saves that number or copy rows, each sent under a request id by the
// real server's clients on loopback: from two clients at once and then again
// it is made once, every answer the first one's; the id sent with another
// request, by another user, or an id that is no UUID text is refused and
// writes nothing; a user without the right makes no save and no record, and
// under an id another used is refused as the method refuses, not told of it.
// Between two calls a plain SQLite connection of the test sees whether the
// database changed at all (its data version), so "writes nothing" is checked
// whole, not only for the rows the save makes.
#include "domain/diagnostics/AnalysisChecks.h"
#include "domain/diagnostics/CatalogueChecks.h"
#include "domain/diagnostics/DentalLabTransaction.h"
#include "domain/diagnostics/RadiologyReport.h"
#include "domain/patients/MedHistory.h"
#include "platform/base/Currency.h"
#include "support/DatabaseSnapshot.h"
#include "support/ContractRows.h"
#include "support/RightsBoundServer.h"
#include "support/SeededDatabaseCopy.h"

#include <sqlite3.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <gtest/gtest.h>

#include <thread>

using namespace diagnostics;

namespace {

// A random UUID in its 36-character text form without braces. Each call gives a fresh one, so an
// id is shared between sends only where the test passes the same string on.
QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The parse result is dereferenced unchecked, so the text must be a valid amount. The QVariant
// holds a Currency, not a text or a double.
QVariant money(const char *text)
{
    return QVariant::fromValue(*Currency::parse(QString::fromLatin1(text)));
}

// One save: its method, where its id travels, its parameters, another
// request of it, and a count of rows the save raises by one.
struct OnceCase
{
    // Becomes the last part of the gtest name, so it must be unique in the table and made of ASCII
    // letters and digits.
    const char *name;
    const char *method;
    bool idLast; // one parameter more; else inside the JSON request
    // The parameters without any id; send() adds it. Where idLast is false, the first one must be
    // the text of a JSON object, as send() parses it and puts the id inside.
    QVariantList params;
    // Must differ from params in at least one value, since it is sent under the id params already
    // used and has to count as another request. One changed letter is enough: "Dr. Salem" against
    // "Dr. Salim".
    QVariantList other;
    // A query that gives a single number. It may be narrowed by a condition, but it must rise by
    // exactly one when params are saved.
    const char *rows;
};

// The request is filled by position, here and in labTest and item, so the values must follow the
// order in which the struct declares its fields.
LabSaveRequest lab(const char *name)
{
    return {true, 0, 0, QString::fromLatin1(name), QString()};
}

TestSaveRequest labTest(const char *name)
{
    return {true, 0, 1, 0, QString::fromLatin1(name), *Currency::parse(u"30"), false};
}

// The 1 and the 10 are the laboratory and the test that SetUp inserts, so the new item has a
// parent to belong to.
ItemSaveRequest item(const char *name)
{
    return {true, 0, 1, 10, 0, QString::fromLatin1(name), 0, QString(), 0, false};
}

// Everything but the text is fixed: patient 501 and doctors 5 and 6 come from SetUp. Two calls
// with different texts therefore give two requests that differ in the report alone.
RadiologyReport xray(const char *text)
{
    RadiologyReport r;
    r.transDate = 20260301;
    r.transTime = 930;
    r.custId = 501;
    r.refDoctorId = 5;
    r.radDoctorId = 6;
    r.report = QString::fromLatin1(text);
    return r;
}

AnalysisHeader analysis(const char *comment)
{
    AnalysisHeader h;
    h.custId = 501;
    h.refDoctorId = 5;
    h.pathologistId = 6;
    h.labId = 1;
    h.date = 20260301;
    h.time = 930;
    h.comment = QString::fromLatin1(comment);
    return h;
}

// Belongs to analysis 1 and test 10 of SetUp. Items 100 and 101 both exist there, so the case's
// other request also names a real item and differs from the first only in which one.
AnalysisRow analysisRow(int item)
{
    AnalysisRow r;
    r.transId = 1;
    r.testId = 10;
    r.itemId = item;
    r.result = QStringLiteral("95");
    return r;
}

DentalLabTransaction dental(const char *remarks)
{
    DentalLabTransaction t;
    t.transDate = 20260315;
    t.transTime = 1045;
    t.custId = 501;
    t.refDoctorId = 5;
    t.labId = 1;
    t.technId = 1;
    t.toothId = 12;
    t.remarks = QString::fromLatin1(remarks);
    t.cost = *Currency::parse(u"12.50");
    return t;
}

// Builds a history with no box ticked apart from its remarks: each list is a text of '0'
// characters exactly as long as its entry in MedHistoryListSizes, and the mental state is one of
// MentalStateBoxes characters.
patients::MedHistoryRecord history(const char *remarks)
{
    patients::MedHistoryRecord r;
    r.custId = 501;
    r.theDate = 20260310;
    for (int l = 0; l < 4; ++l)
        r.lists[size_t(l)] = QString(patients::MedHistoryListSizes[l], u'0');
    r.mentalState = QString(patients::MentalStateBoxes, u'0');
    r.remarks = QString::fromLatin1(remarks);
    return r;
}

// Gives {"billId":71} for 71. The request id is left out, as send() inserts it.
QString stage(int bill)
{
    return QStringLiteral("{\"billId\":%1}").arg(bill);
}

// Each case leans on the rows of SetUp. CopyContractDetails, for one, copies contract 3 to
// contract 7 and counts the patients of 7: contract 3 has one patient, 501, so the count rises by
// one. A second patient on contract 3 would break that case. StageClaim needs both invoices, 71
// for the request and 72 for the other.
const OnceCase onceCases[] = {
    {"Doctor",
     "TMasterData.SaveDoctor",
     true,
     {0, 0, QStringLiteral("د. سالم"), QStringLiteral("Dr. Salem"), 0, 0, QStringLiteral("L-1"), 0, true, false},
     {0, 0, QStringLiteral("د. سالم"), QStringLiteral("Dr. Salim"), 0, 0, QStringLiteral("L-1"), 0, true, false},
     "Select Count(*) From Doctors"},
    {"ServiceGroup",
     "TMasterData.SaveServiceGroup",
     true,
     {0, 0, QStringLiteral("مجموعة"), QStringLiteral("Group"), 1, money("0")},
     {0, 0, QStringLiteral("مجموعة"), QStringLiteral("Group"), 1, money("5")},
     "Select Count(*) From Proc_a"},
    {"Service",
     "TMasterData.SaveService",
     true,
     {0, 0, 2, QStringLiteral("خدمة"), QStringLiteral("Service"), 100, 90, true, money("0")},
     {0, 0, 2, QStringLiteral("خدمة"), QStringLiteral("Service"), 101, 90, true, money("0")},
     "Select Count(*) From Proc_b"},
    {"NormalClass",
     "TMasterData.SaveNormalClass",
     true,
     {0, QStringLiteral("فئة"), QStringLiteral("Class")},
     {0, QStringLiteral("فئة"), QStringLiteral("Klass")},
     "Select Count(*) From Classes"},
    {"Company",
     "TContractData.SaveCompany",
     true,
     {0, 0, QStringLiteral("شركة"), QStringLiteral("Firm"), true},
     {0, 0, QStringLiteral("شركة"), QStringLiteral("Firm"), false},
     "Select Count(*) From Company"},
    {"Contract",
     "TContractData.SaveContract",
     true,
     {0, 0, 1, 1, QStringLiteral("PL-9"), QStringLiteral("هدى"), QStringLiteral("Huda"), 20280101, 20280101, 20281231,
      0, false, QString(), false},
     {0, 0, 1, 1, QStringLiteral("PL-9"), QStringLiteral("هدى"), QStringLiteral("Huda"), 20290101, 20290101, 20291231,
      0, false, QString(), false},
     "Select Count(*) From Company_Contracts"},
    {"ContractClass",
     "TContractData.SaveContractClass",
     true,
     {7, 0, 0, QStringLiteral("ذهبي"), QStringLiteral("Gold"), money("500"), money("5000"), money("50"), true, true},
     {7, 0, 0, QStringLiteral("ذهبي"), QStringLiteral("Gold"), money("501"), money("5000"), money("50"), true, true},
     "Select Count(*) From Contract_Classes Where Contract_id = 7"},
    {"CopyContractDetails",
     "TContractData.CopyContractDetails",
     true,
     {3, 7, true},
     {3, 7, false},
     "Select Count(*) From Customer_Contracts Where Contract_id = 7"},
    {"ExtendContract",
     "TContractData.ExtendContract",
     true,
     {3, 20251215},
     {3, 20251216},
     "Select Count(*) From Company_Contracts"},
    {"Lab",
     "TDiagnosticsService.SaveLab",
     false,
     {ToJson(lab("Hormones"))},
     {ToJson(lab("Hormone"))},
     "Select Count(*) From Labs"},
    {"Test",
     "TDiagnosticsService.SaveTest",
     false,
     {ToJson(labTest("Iron"))},
     {ToJson(labTest("Zinc"))},
     "Select Count(*) From Lab_Tests"},
    {"Item",
     "TDiagnosticsService.SaveItem",
     false,
     {ToJson(item("Fasting"))},
     {ToJson(item("Random"))},
     "Select Count(*) From Test_Items"},
    {"RadiologyReport",
     "TDiagnosticsService.SaveRadiologyReport",
     false,
     {RadiologyReportToJson(xray("Clear"))},
     {RadiologyReportToJson(xray("Not clear"))},
     "Select Count(*) From XRays"},
    {"Analysis",
     "TDiagnosticsService.SaveAnalysis",
     false,
     {ToJson(analysis("a"))},
     {ToJson(analysis("b"))},
     "Select Count(*) From Analysis_a"},
    {"AnalysisRow",
     "TDiagnosticsService.SaveAnalysisRow",
     false,
     {ToJson(analysisRow(100))},
     {ToJson(analysisRow(101))},
     "Select Count(*) From Analysis_Test_Items"},
    {"DentalTransaction",
     "TDentalLabService.SaveTransaction",
     false,
     {DentalLabTransactionToJson(dental("crown"))},
     {DentalLabTransactionToJson(dental("bridge"))},
     "Select Count(*) From DentalLabTrans"},
    {"MedHistory",
     "TPatientService.SaveMedHistory",
     false,
     {patients::MedHistoryToJson(history("first"))},
     {patients::MedHistoryToJson(history("second"))},
     "Select Count(*) From Cust_Med_History"},
    {"StageClaim", "TEClaimService.StageClaim", false, {stage(71)}, {stage(72)}, "Select Count(*) From wsl_invoices"},
};

// Runs once for each entry of onceCases, with SetUp and TearDown around each run. The server, the
// watcher and the base's own connection all work on the same database file, which is how the test
// can look at the rows behind the server's back.
class SaveOnce : public testsupport::SeededDatabaseCopy<SaveOnce>, public ::testing::WithParamInterface<OnceCase>
{
protected:
    void SetUp() override
    {
        CopyDatabase(QStringLiteral("HalvoranSvr"));
        // A fatal assertion inside CopyDatabase leaves only that function, so SetUp has to stop
        // here itself or it would seed a database that is not there.
        if (HasFatalFailure())
            return;
        // What the saves name: patient 501, doctors 5 and 6, a dental
        // laboratory and technician; laboratory 1 with test 10 (items 100,
        // 101) and analysis 1; company 1's contract 3 (2025, with a class and
        // a patient) and company 2's contract 7; company invoices 71 and 72
        // of contract 3 with a company share. User 7 ("clerk") has no right
        // on the screens of these saves.
        run("Insert Into Customers (Cust_id, File_type, File_id, Cust_name, Cust_name_e, Insurance_id) Values "
            "(501, 1, 501, 'سالم', 'Salem', 'M-1');"
            "Insert Into Doctors (Doctor_id, Name_a, Name_e) Values (5, 'د. منى', 'Dr. Mona'), (6, 'د. عمر', 'Dr. "
            "Omar');"
            "Insert Into DentalLab (Lab_id, Name_a, Name_e) Values (1, 'مختبر', 'Smile Lab');"
            "Insert Into Technicians (Techn_id, Name_a, Name_e) Values (1, 'فني', 'Tech');"
            "Delete From Analysis_Test_Items; Delete From Test_Items; Delete From Lab_Tests; Delete From Labs;"
            "Insert Into Labs (Lab_Id, NameA, NameE) Values (1, 'Chemistry', 'Chemistry');"
            "Insert Into Lab_Tests (Test_ID, Lab_ID, NameE, CultureSenstivityTest) Values (10, 1, 'Glucose', 0);"
            "Insert Into Test_Items (Item_ID, NameE, Lab_ID, Test_ID) Values (100, 'Fasting', 1, 10), "
            "(101, 'Random', 1, 10);"
            "Insert Into Analysis_a (Trans_Id, AnalysisType, Cust_ID, Ref_Doctor_ID, Pathologist_ID, Lab_ID, "
            "Analysis_Date, Deleted) Values (1, 0, 501, 5, 6, 1, 20260301, 0);"
            "Insert Into InsuranceCompany (IC_id, Name_a, Name_e, TPACompany_id, PAYERID) Values (11, 'ت', 'Gulf', 5, "
            "'PAY-77');"
            "Insert Into Proc_b (Proc_id, Group_id, Name_a, Name_e) Values (911, 2, 'أ', 'Service 911');"
            "Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Doctor_id, Clinic_id, Cust_id, Contract_id, "
            "Total_Cost, Co_disc, Pat_disc, Deleted) Values (2, 71, 20251103, 5, 42, 501, 3, 100, 90, 0, 0), "
            "(2, 72, 20251104, 5, 42, 501, 3, 100, 90, 0, 0);"
            "Insert Into Bills_b (Bill_type, Bill_id, Row_id, Proc_id, Qty, Unit_price, Co_disc, Pat_disc) Values "
            "(2, 71, 1, 911, 1, 100, 90, 0), (2, 72, 1, 911, 1, 100, 90, 0)");
        // Numbers the clerk's rows from 1 to 13, one for each screen key. The rows are written out
        // with Features 0, so the missing right is explicit in the data.
        int screen = 0;
        for (const char *key : {"List_Doctors", "List_Proc_a", "List_Proc_b", "List_Normal_Classes", "List_Company",
                                "List_Company_Classes", "Labs_Tests_items_Details", "X_Rays", "Lab_Analysis",
                                "Lab_Analysis_Sen", "Dental_Trans", "Pat_History", "Waseel_Navigator"})
            run(QStringLiteral("Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values (7, %1, '%2', 0)")
                    .arg(++screen)
                    .arg(QLatin1String(key)));
        // The update comes last because it changes only rows that exist: contract 3 must be
        // inserted before it can be tied to insurance company 11, which the first batch added with
        // its payer id.
        run(testsupport::CompanySql(1, QStringLiteral("First")) + u';'
            + testsupport::CompanySql(2, QStringLiteral("Second")) + u';'
            + testsupport::ContractSql(3, 1, 20250101, 20251231) + u';'
            + testsupport::ContractSql(7, 2, 20250101, 20251231) + u';' + testsupport::ContractDetailsSql(3, 1, 501)
            + QStringLiteral(";Update company_Contracts Set IC_id = 11 Where Contract_id = 3"));
        // Opened after the seeding and kept open for the whole test, because SQLite's data version
        // can be compared only between readings of one connection. Read-only, so the watcher
        // itself can never be the one that writes.
        ASSERT_EQ(sqlite3_open_v2(file.toUtf8().constData(), &watcher, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        QString error;
        ASSERT_TRUE(server.start(
            file,
            [](const QString &name) {
                // Any name but these two is user 2, so "Admin" is the same user on every
                // connection. That matters to the test, as an id counts as repeated only for the
                // user who sent it first.
                return name == QLatin1String("clerk") ? 7 : name == QLatin1String("other") ? 8 : 2;
            },
            &error))
            << error.toStdString();
    }
    // gtest calls this even when SetUp stopped at a failed assertion. The watcher may still be
    // null then, which sqlite3_close accepts and ignores.
    void TearDown() override
    {
        server.stop();
        sqlite3_close(watcher);
    }

    // The save with `id` where its method takes it (a QVariant: a text, or
    // a number to try the server's reading).
    static remote::CallResult send(remote::RemoteConnection &c, const OnceCase &k, QVariantList params,
                                   const QVariant &id)
    {
        // The list was passed by value, so adding the id here leaves the case's own parameters as
        // they were for the next send.
        if (k.idLast) {
            params.append(id);
        } else {
            // Takes the JSON apart and writes it again with the id: {"billId":71} becomes
            // {"billId":71,"requestId":"..."}. The same params and id give the same text each
            // time, so a repeat really is the same request.
            QJsonObject request = QJsonDocument::fromJson(params[0].toString().toUtf8()).object();
            // fromVariant keeps the kind of the value: a text stays a JSON string, while 42 is
            // sent as a JSON number.
            request.insert(QStringLiteral("requestId"), QJsonValue::fromVariant(id));
            params[0] = QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact));
        }
        return c.call(QString::fromLatin1(k.method), params);
    }
    // Every row and the schema of the database (the users' activity aside).
    QString snapshot() const
    {
        // Each snapshot is read through a connection of its own, opened for this call. If the file
        // can't be opened, the error text is returned in its place and shows up in the comparison.
        QString error;
        const auto db = sql::SqlConnection::open(file, &error);
        return db ? testsupport::DatabaseSnapshot(*db) : error;
    }
    // Changes whenever another connection commits to the database.
    qint64 dataVersion()
    {
        // Prepared and finalized on each call, so no statement stays open on the file while the
        // server writes. The number means nothing by itself; only a difference between two calls
        // tells of a commit.
        sqlite3_stmt *statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(watcher, "Pragma data_version", -1, &statement, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_step(statement), SQLITE_ROW);
        const qint64 version = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        return version;
    }
    int rows(const OnceCase &k) { return value(QString::fromLatin1(k.rows)).toInt(); }

    testsupport::RightsBoundServer server;
    sqlite3 *watcher = nullptr;
};

TEST_P(SaveOnce, SentTwiceAtOnceAndAgainIsMadeOnceAndAnIdMisusedIsRefused)
{
    const OnceCase &k = GetParam();
    // The copied database may already hold rows of this kind, so the test compares against this
    // count and not against a fixed number.
    const int before = rows(k);
    const qint64 unsaved = dataVersion();
    const QString id = newId();
    // Each thread fills its own element and both are read only after the joins, so no lock is
    // needed.
    remote::CallResult atOnce[2];
    // Each thread connects for itself, so the two sends travel on separate connections and can
    // meet inside the server. The temporary connection lives until the end of the statement, past
    // the answer.
    std::thread a([&] { atOnce[0] = send(*server.connect(QStringLiteral("Admin")), k, k.params, id); });
    std::thread b([&] { atOnce[1] = send(*server.connect(QStringLiteral("Admin")), k, k.params, id); });
    a.join();
    b.join();
    // Both sends must succeed: the one that comes second is answered with the first one's result,
    // not with an error for a used id.
    ASSERT_TRUE(atOnce[0].ok) << atOnce[0].error.toStdString();
    ASSERT_TRUE(atOnce[1].ok) << atOnce[1].error.toStdString();
    EXPECT_EQ(atOnce[1].result, atOnce[0].result);
    // A count of before + 2 would mean that both threads ran the save.
    ASSERT_EQ(rows(k), before + 1) << "the save was made once: " << atOnce[0].result.toString().toStdString();
    EXPECT_EQ(count(QStringLiteral("Save_Requests")), 1);
    EXPECT_NE(dataVersion(), unsaved) << "the watcher sees a save";

    // All three connect before the snapshot is taken, so nothing that a login writes can appear as
    // a difference later.
    auto admin = server.connect(QStringLiteral("Admin"));
    auto clerk = server.connect(QStringLiteral("clerk"));
    auto other = server.connect(QStringLiteral("other"));
    // Whatever the server writes of the users' activity aside, nothing is written from here on.
    const QString written = snapshot();
    const remote::CallResult again = send(*admin, k, k.params, id);
    ASSERT_TRUE(again.ok) << again.error.toStdString();
    EXPECT_EQ(again.result, atOnce[0].result);
    // QVariant compares numbers across types, so an int 7 equals a 64-bit 7. The type is checked
    // apart, to make sure the repeated answer is read back as the type first sent.
    EXPECT_EQ(again.result.metaType(), atOnce[0].result.metaType());

    const struct
    {
        const char *what;
        remote::RemoteConnection *by;
        QVariantList params;
        // A QVariant so that 42 can go as a number. As a last parameter it is refused with "text
        // expected"; inside the JSON it gets the same refusal as a malformed id.
        QVariant id;
        // Only a part of the expected error, looked for with contains, so the wording around it is
        // free to change.
        QString refusal;
    } refused[] = {
        {"another request", admin.get(), k.other, id, QStringLiteral("already used")},
        {"another user", other.get(), k.params, id, QStringLiteral("already used")},
        {"no UUID", admin.get(), k.params, QStringLiteral("twice"), QStringLiteral("requestId is no UUID")},
        {"an empty id", admin.get(), k.params, QString(""), QStringLiteral("requestId is no UUID")},
        {"a number for an id", admin.get(), k.params, 42,
         k.idLast ? QStringLiteral("text expected") : QStringLiteral("requestId is no UUID")},
    };
    // The checks inside are EXPECTs, so one wrong refusal does not hide the following ones; the
    // trace names the entry that failed.
    for (const auto &r : refused) {
        SCOPED_TRACE(r.what);
        const remote::CallResult answer = send(*r.by, k, r.params, r.id);
        EXPECT_FALSE(answer.ok);
        EXPECT_TRUE(answer.error.contains(r.refusal)) << answer.error.toStdString();
    }
    // A user without the right, under an id of his own and under the id
    // used: refused alike, as the method refuses, with no record.
    const remote::CallResult own = send(*clerk, k, k.params, newId());
    const remote::CallResult used = send(*clerk, k, k.params, id);
    EXPECT_FALSE(used.error.contains(QStringLiteral("already used"))) << used.error.toStdString();
    // The two answers are compared with each other and not with a fixed refusal, since a method
    // may refuse by a failed call or inside its result. Whichever it is, the used id must make no
    // difference.
    EXPECT_EQ(used.ok, own.ok);
    EXPECT_EQ(used.error, own.error);
    EXPECT_EQ(used.result, own.result);
    // Covers all eight sends since the snapshot: the repeat, the five refused ones and the clerk's
    // two. A row written by any of them, a request record included, would show here.
    EXPECT_EQ(snapshot(), written) << "nothing was written since the first save";
    EXPECT_EQ(rows(k), before + 1);
}

// Makes one test of each case, named after it, such as
// EachSave/SaveOnce.SentTwiceAtOnceAndAgainIsMadeOnceAndAnIdMisusedIsRefused/Doctor, so a single
// save can be run by a filter.
INSTANTIATE_TEST_SUITE_P(EachSave, SaveOnce, ::testing::ValuesIn(onceCases),
                         [](const ::testing::TestParamInfo<OnceCase> &info) { return std::string(info.param.name); });

} // namespace
