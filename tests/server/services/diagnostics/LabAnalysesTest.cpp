// The laboratory analyses on a created database: both kinds numbered in one
// sequence inside the insert (also by clients saving at once over the
// wire), the row checks, the laboratory locked by rows, a voided analysis
// refusing every change and keeping its rows, and the close rule that asks
// the database at the moment it runs.
#include "support/SeededDatabaseCopy.h"
#include "support/TestSupport.h"

#include "domain/diagnostics/AnalysisChecks.h"
#include "platform/remote/RemoteConnection.h"
#include "platform/remote/RemoteServer.h"
#include "server/startup/AppServer.h"
#include "server/services/diagnostics/LabAnalyses.h"
#include "server/security/UserRights.h"
#include "server/security/UserSecurity.h"
#include "toolkit/core/UrlLetters.h"
#include "support/TestTls.h"

#include <gtest/gtest.h>
#include <set>
#include <thread>

using namespace diagnostics;

namespace {

// Each test works on its own database copy, seeded by SetUp and addressed through the operation
// that op() builds. Results are checked twice: by the answer's id or refusal, and by reading the
// tables back with value() and count(), so a refusal that still wrote something would show. The
// last test opens a server on the same database file and goes through that instead.
class Analyses : public testsupport::SeededDatabaseCopy<Analyses>
{
protected:
    void SetUp() override
    {
        CopyDatabase(QStringLiteral("HalvoranSvr"));
        // A fatal failure inside CopyDatabase returns only from that call, so it has to be asked
        // for here; otherwise the statements below would run without a database.
        if (HasFatalFailure())
            return;
        // Laboratory 1: ordinary test 10 (items 100, 101), culture test 11
        // (items 110, 111); laboratory 2: ordinary test 20 (item 200).
        run("Delete From Analysis_Test_Items; Delete From Test_Items; Delete From Lab_Tests; Delete From Labs;"
            "Insert Into Labs (Lab_Id, NameA, NameE) Values (1, 'Chemistry', 'Chemistry');"
            "Insert Into Labs (Lab_Id, NameA, NameE) Values (2, 'Hormones', 'Hormones');"
            "Insert Into Lab_Tests (Test_ID, Lab_ID, NameE, CultureSenstivityTest) Values (10, 1, 'Glucose', 0);"
            "Insert Into Lab_Tests (Test_ID, Lab_ID, NameE, CultureSenstivityTest) Values (11, 1, 'Urine culture', 1);"
            "Insert Into Lab_Tests (Test_ID, Lab_ID, NameE, CultureSenstivityTest) Values (20, 2, 'TSH', 0);"
            "Insert Into Test_Items (Item_ID, NameE, Lab_ID, Test_ID) Values (100, 'Fasting', 1, 10);"
            "Insert Into Test_Items (Item_ID, NameE, Lab_ID, Test_ID) Values (101, 'Random', 1, 10);"
            "Insert Into Test_Items (Item_ID, NameE, Lab_ID, Test_ID, SenstivityItem) Values (110, 'Organism', 1, 11, "
            "0);"
            "Insert Into Test_Items (Item_ID, NameE, Lab_ID, Test_ID, SenstivityItem) Values (111, 'Amoxicillin', 1, "
            "11, 1);"
            "Insert Into Test_Items (Item_ID, NameE, Lab_ID, Test_ID) Values (200, 'TSH level', 2, 20)");
    }

    // An id of 0 asks SaveHeader for a new analysis; the number of a saved one makes the same call
    // an update.
    static AnalysisHeader header(AnalysisType type, int lab = 1, int id = 0)
    {
        AnalysisHeader h;
        h.transId = id;
        h.type = type;
        h.custId = 77;
        h.refDoctorId = 5;
        h.pathologistId = 6;
        h.labId = lab;
        h.date = 20260301;
        h.time = 930;
        return h;
    }
    // The old test and item numbers are left unset, so SaveRow takes the row as a new one. A test
    // that wants an edit fills in oldTestId and oldItemId itself.
    static AnalysisRow row(int trans, int test, int item, AnalysisType type = AnalysisType::Ordinary)
    {
        AnalysisRow r;
        r.transId = trans;
        r.type = type;
        r.testId = test;
        r.itemId = item;
        r.result = QStringLiteral("95");
        return r;
    }
    // Acts as user 3 with both kinds allowed, so no refusal in these tests comes from missing
    // rights. The 3 is what the numbering test reads back from User_Id.
    LabAnalyses op() { return LabAnalyses(*db, 3, AnalysisKindRights{true, true}); }
};

TEST_F(Analyses, BothKindsShareOneNumberingTakenInTheInsert)
{
    LabAnalyses a = op();
    const DiagnosticsAnswer first = a.SaveHeader(header(AnalysisType::Ordinary));
    const DiagnosticsAnswer second = a.SaveHeader(header(AnalysisType::Sensitivity));
    const DiagnosticsAnswer third = a.SaveHeader(header(AnalysisType::Ordinary));
    ASSERT_TRUE(first.ok() && second.ok() && third.ok()) << first.message.toStdString();
    EXPECT_EQ(first.id, 1);
    EXPECT_EQ(second.id, 2);
    EXPECT_EQ(third.id, 3);
    // Number 2 went to the culture analysis, so its stored type is 1, and the user comes from the
    // operation, as the header carries none.
    EXPECT_EQ(value("Select AnalysisType From Analysis_a Where Trans_ID = 2").toInt(), 1);
    EXPECT_EQ(value("Select User_Id From Analysis_a Where Trans_ID = 2").toInt(), 3);
    // Laboratory 0 is refused before anything is stored: the count stays at the three saved above.
    EXPECT_EQ(a.SaveHeader(header(AnalysisType::Ordinary, 0)).refusal, DiagnosticsRefusal::LaboratoryMissing);
    EXPECT_EQ(count("Analysis_a"), 3);
}

TEST_F(Analyses, RowChecks)
{
    LabAnalyses a = op();
    const int ordinary = a.SaveHeader(header(AnalysisType::Ordinary)).id;
    const int culture = a.SaveHeader(header(AnalysisType::Sensitivity)).id;
    // This row is the one that the duplicate case below collides with, and the only one that may
    // exist after all the refusals.
    ASSERT_TRUE(a.SaveRow(row(ordinary, 10, 100)).ok());
    struct Case
    {
        const char *what;
        AnalysisRow row;
        DiagnosticsRefusal refusal;
    };
    // Each row breaks one rule. Item 110 with test 10 reaches the item check because test 10
    // itself fits the analysis, while test 20 already fails as a test since it belongs to
    // laboratory 2.
    const Case cases[] = {
        {"no test", row(ordinary, 0, 100), DiagnosticsRefusal::RowTestMissing},
        {"no item", row(ordinary, 10, 0), DiagnosticsRefusal::RowItemMissing},
        {"a culture item in an ordinary analysis", row(ordinary, 11, 110), DiagnosticsRefusal::RowTestInvalid},
        {"an ordinary item in a culture analysis", row(culture, 10, 100, AnalysisType::Sensitivity),
         DiagnosticsRefusal::RowTestInvalid},
        {"a test of another laboratory", row(ordinary, 20, 200), DiagnosticsRefusal::RowTestInvalid},
        {"an item of another test", row(ordinary, 10, 110), DiagnosticsRefusal::RowItemInvalid},
        {"a duplicate item", row(ordinary, 10, 100), DiagnosticsRefusal::RowItemExists},
        {"an analysis that was never saved", row(0, 10, 101), DiagnosticsRefusal::AnalysisNotSaved},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Names are compared rather than enum values so that a failure prints which refusal came
        // back.
        EXPECT_EQ(DiagnosticsRefusalName(a.SaveRow(c.row).refusal), DiagnosticsRefusalName(c.refusal));
    }
    EXPECT_EQ(count("Analysis_Test_Items"), 1);
    EXPECT_EQ(count("Analysis_Test_Items", "Trans_Id = 0"), 0);

    ASSERT_TRUE(a.SaveRow(row(culture, 11, 111, AnalysisType::Sensitivity)).ok());
    // The old key 10/100 finds the stored row and the new key 10/101 replaces it. The read-back
    // gives 101|110|1: new item, new result, and laboratory 1, which row() never sets.
    AnalysisRow edited = row(ordinary, 10, 101);
    edited.oldTestId = 10;
    edited.oldItemId = 100;
    edited.result = QStringLiteral("110");
    ASSERT_TRUE(a.SaveRow(edited).ok());
    EXPECT_EQ(value("Select Item_ID || '|' || Test_Result || '|' || Lab_ID From Analysis_Test_Items Where Trans_Id = ?",
                    {ordinary})
                  .toString(),
              QStringLiteral("101|110|1"));
}

TEST_F(Analyses, TheLaboratoryIsLockedByRowsAndAVoidedAnalysisRefusesEveryChange)
{
    LabAnalyses a = op();
    const int id = a.SaveHeader(header(AnalysisType::Ordinary)).id;
    EXPECT_TRUE(a.SaveHeader(header(AnalysisType::Ordinary, 2, id)).ok()) << "no rows yet";
    EXPECT_EQ(value("Select Lab_ID From Analysis_a Where Trans_ID = ?", {id}).toInt(), 2);
    // From this row on the laboratory is fixed: the same change of laboratory that passed above is
    // now refused.
    ASSERT_TRUE(a.SaveRow(row(id, 20, 200)).ok());
    EXPECT_EQ(a.SaveHeader(header(AnalysisType::Ordinary, 1, id)).refusal, DiagnosticsRefusal::LaboratoryLocked);

    // Voiding is an ordinary header save with the deleted flag. It has to name laboratory 2, the
    // current one, or the lock just tested would refuse it.
    AnalysisHeader voided = header(AnalysisType::Ordinary, 2, id);
    voided.deleted = true;
    ASSERT_TRUE(a.SaveHeader(voided).ok());
    voided.comment = QStringLiteral("changed");
    EXPECT_EQ(a.SaveHeader(voided).refusal, DiagnosticsRefusal::RecordDeleted);
    AnalysisRow edited = row(id, 20, 200);
    edited.oldTestId = 20;
    edited.oldItemId = 200;
    EXPECT_EQ(a.SaveRow(edited).refusal, DiagnosticsRefusal::RecordDeleted);
    EXPECT_EQ(a.DeleteRow(AnalysisType::Ordinary, id, 20, 200).refusal, DiagnosticsRefusal::RecordDeleted);
    EXPECT_EQ(a.DeleteAllRows(AnalysisType::Ordinary, id).refusal, DiagnosticsRefusal::RecordDeleted);
    // The row outlives the voiding and the refused deletes, and the refused comment was not
    // stored.
    EXPECT_EQ(count("Analysis_Test_Items"), 1);
    EXPECT_EQ(value("Select IsNull(Rep_Comment, '') From Analysis_a Where Trans_ID = ?", {id}).toString(), QString());
}

TEST_F(Analyses, TheCloseRuleAsksTheDatabaseAtTheMomentItRuns)
{
    LabAnalyses a = op();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(a.SaveHeader(header(AnalysisType::Ordinary)).ok());
    ASSERT_TRUE(a.SaveRow(row(2, 10, 100)).ok());
    struct Case
    {
        const char *what;
        int id;
        int removed;
    };
    // The cases run in order on one database: the last repeats number 3 after the case before it
    // removed that analysis.
    const Case cases[] = {
        {"not the last one", 1, 0},
        {"the last one, with rows saved meanwhile", 2, 0},
        {"the last one and empty", 3, 1},
        {"no longer there", 3, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const DiagnosticsAnswer answer = a.CloseEmpty(AnalysisType::Ordinary, c.id);
        // Removing nothing is still a successful answer. The id here tells whether a row went, 1
        // or 0, and is not the analysis number.
        ASSERT_TRUE(answer.ok()) << answer.message.toStdString();
        EXPECT_EQ(answer.id, c.removed);
    }
    EXPECT_EQ(count("Analysis_a"), 2);
    // With 3 gone the highest number is 2, so the next insert takes 3, even for the other kind.
    EXPECT_EQ(a.SaveHeader(header(AnalysisType::Sensitivity)).id, 3)
        << "the number of the removed analysis comes again";
}

TEST_F(Analyses, ClientsSavingNewAnalysesAtOnceEachKeepTheirs)
{
    // The check is static and so shared by the whole process; it is put back to null after the
    // server is gone. It accepts any name and password as user 2 and binds his rights.
    TUserSecurity::SetAccountCheck(
        [](TvelAdoConnection &conn, const QString &name, const QString &, remote::SessionUser *user) {
            user->id = 2;
            user->name = name;
            QString error;
            return UserRights::Bind(*conn.Connection(), user, &error);
        });
    auto server = MakeAppServer(file);
    QString error;
    ASSERT_TRUE(server->start(testsupport::TlsOptions(), &error)) << error.toStdString();
    constexpr int perClient = 10;
    // One list per thread, so neither thread touches the other's and no lock is needed.
    std::vector<int> ids[2];
    const auto work = [&](int side) {
        remote::ConnectionSettings s;
        s.kind = remote::ConnectionKind::Network;
        s.host = QStringLiteral("127.0.0.1");
        s.tcpPort = server->tcpPort();
        s.timeoutMs = 20000;
        remote::RemoteConnection c(s);
        QString why;
        // A client that can't connect or log in just returns; its empty list then fails the size
        // check after the join.
        if (!c.open(&why)
            || !c.call(QStringLiteral("TUserSecurity.Login_User"),
                       {Vel::EncodeUrlLetters(u"Admin"), Vel::EncodeUrlLetters(u"pw")})
                    .result.toBool())
            return;
        for (int i = 0; i < perClient; ++i) {
            AnalysisHeader h = header(side == 0 ? AnalysisType::Ordinary : AnalysisType::Sensitivity);
            h.comment = QStringLiteral("client %1 analysis %2").arg(side).arg(i);
            const remote::CallResult r = c.call(QStringLiteral("TDiagnosticsService.SaveAnalysis"), {ToJson(h)});
            // A failed call is kept as 0, so the list still has ten entries and the check for
            // numbers above 0 reports it.
            ids[side].push_back(r.ok ? DiagnosticsAnswerFromJson(r.result.toString()).id : 0);
        }
    };
    std::thread a(work, 0);
    std::thread b(work, 1);
    // Both threads use the server by reference, so they must end before it is destroyed.
    a.join();
    b.join();
    server.reset();
    TUserSecurity::SetAccountCheck(nullptr);
    std::set<int> distinct;
    for (int side = 0; side < 2; ++side) {
        ASSERT_EQ(ids[side].size(), size_t(perClient));
        for (int id : ids[side])
            EXPECT_GT(id, 0);
        distinct.insert(ids[side].begin(), ids[side].end());
    }
    // Twenty distinct numbers from two lists of ten mean that no number was handed out twice,
    // within a client or between them.
    EXPECT_EQ(distinct.size(), size_t(2 * perClient));
    EXPECT_EQ(count("Analysis_a", "Rep_Comment Like 'client %'"), 2 * perClient);
}

} // namespace
