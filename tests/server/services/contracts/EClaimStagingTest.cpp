// E-claims staged over the wire by the real server, run under a locale with
// a comma decimal separator: the server builds the claim of an invoice from
// its stored rows (a symptom with "(" and ";", a first name "Null", a male
// patient's empty last period), whatever amounts a client sends, and the
// stand-in of the outside service takes it; staging it again writes
// nothing, a later line of a staged invoice is added alone; voided, cash,
// unborne and unknown invoices are refused; a failure injected after any
// step leaves nothing of the claim; the navigator's right guards sending
// and a request of the wrong kind fails.
#include "support/EClaimStandIn.h"
#include "support/RightsBoundServer.h"
#include "support/SeededDatabaseCopy.h"
#include "support/TestSupport.h"

#include "domain/billing/EClaim.h"
#include "platform/remote/RemoteConnection.h"
#include "server/core/ServerCalendar.h"
#include "server/core/WriteTransaction.h"

#include <QJsonDocument>
#include <QLocale>
#include <gtest/gtest.h>

using namespace billing;

namespace {

// Starts a server on a copied database and stages invoices through a client connection: stage
// builds the request, call sends it as JSON text, and the answer carries an outcome and a message.
// What was written is then read from the wsl_ tables, either by query or through EClaimStandIn,
// which counts the rows and reports claims that do not add up. The default locale, the clock and
// the fault hook belong to the whole process, so they are set before the calls they affect and put
// back in TearDown. Amounts here are parsed from text and dereferenced unchecked, so the text must
// be a valid amount.
Currency money(const char *text)
{
    return *Currency::parse(QString::fromLatin1(text));
}

// The one day the tests run on, so that a claim date can be compared exactly: the clock says
// 10:00, and the stored CLAIMDATE is expected at midnight of this day.
const QDate today(2026, 12, 14);

// Each test has its own database copy, server and Admin connection, while the locale, clock and
// hook are shared with other tests in the process.
class EClaimStaging : public testsupport::SeededDatabaseCopy<EClaimStaging>
{
protected:
    void SetUp() override
    {
        // Set before the server starts, so its work runs under it too. An amount written with this
        // default locale would read 123,5, which is not a number in SQL.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        servercalendar::SetClock([] { return QDateTime(today, QTime(10, 0)); });
        CopyDatabase(QStringLiteral("HalvoranSvr"));
        // A fatal assertion inside CopyDatabase leaves only that function, so the failure has to
        // be looked at here. Without this the inserts would go on without a usable copy.
        if (HasFatalFailure())
            return;
        // Company invoices 71 (services 911 and 912) and 72 of contract 7,
        // 73 voided, cash invoice 74, 75 borne by nobody. User 7 ("clerk")
        // may not send.
        run(QStringLiteral(
            "Insert Into InsuranceCompany (IC_id, Name_a, Name_e, TPACompany_id, PAYERID) Values (11, 'ت', 'Gulf', 5, "
            "'PAY-77');"
            "Insert Into company_Contracts (Contract_id, Company_id, IC_id, Policy_id, Contract_Name_a, "
            "Contract_Name_e, Responsible_Name_a, Responsible_Name_e) Values (7, 1, 11, 'POL-7', 'ع', 'C', 'م', 'R');"
            "Insert Into DiagnosisCodes (Item_id, Diagnosis_Description, DxCode) Values (1, 'Pulpitis', 'K04.0');"
            "Insert Into Doctors (Doctor_id, Name_a, Name_e) Values (43, 'د', 'Dr. Mona');"
            "Insert Into Proc_b (Proc_id, Group_id, Name_a, Name_e) Values (911, 2, 'أ', 'Service 911'), "
            "(912, 2, 'ب', 'Service 912'), (914, 2, 'ج', 'X-ray');"
            "Insert Into Customers (Cust_id, File_type, File_id, Cust_name, Cust_name_e, Family_nameE, Female, "
            "Cust_Age, Insurance_id) Values (6001, 7, 120, 'ن', 'Null', 'Saeed', 1, 36, 'M-778'), "
            "(6002, 7, 122, 'م', 'Omar', 'Hara', 0, 40, 'M-779');"
            "Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Doctor_id, Clinic_id, Cust_id, Contract_id, "
            "Total_Cost, Co_disc, Pat_disc, Deleted, DIAGNOSISCODE, MAINSYMPTOM, TEMPERATURE, "
            "LASTMENSTRUATIONPERIOD) Values "
            "(2, 71, 20261103, 43, 42, 6001, 7, 135, 118.5, 5, 0, 'K04.0', 'Pain (night; cold)', 37.5, 20261020), "
            "(2, 72, 20261104, 43, 42, 6002, 7, 50, 40, 0, 0, Null, Null, Null, 20261001), "
            "(2, 73, 20261104, 43, 42, 6002, 7, 50, 40, 0, 1, Null, Null, Null, 0), "
            "(1, 74, 20261104, 43, 42, 6002, 0, 50, 0, 0, 0, Null, Null, Null, 0), "
            "(2, 75, 20261104, 43, 42, 6002, 7, 50, 0, 0, 0, Null, Null, Null, 0);"
            "Insert Into Bills_b (Bill_type, Bill_id, Row_id, Proc_id, Qty, Unit_price, Co_disc, Pat_disc) Values "
            "(2, 71, 1, 911, 1, 100, 90, 0), (2, 71, 2, 912, 1, 35, 28.5, 5), (2, 72, 1, 912, 1, 50, 40, 0), "
            "(2, 73, 1, 912, 1, 50, 40, 0), (1, 74, 1, 912, 1, 50, 0, 0), (2, 75, 1, 912, 1, 50, 0, 0);"
            "Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values (7, 1, 'Waseel_Navigator', 0)"));
        QString error;
        // Stands in for the login's user lookup: "clerk" is user 7 and every other name, Admin
        // included, is user 2.
        ASSERT_TRUE(server.start(
            file, [](const QString &name) { return name == QLatin1String("clerk") ? 7 : 2; }, &error))
            << error.toStdString();
        connection = server.connect(QStringLiteral("Admin"));
    }
    // GoogleTest calls this even after a fatal failure in SetUp, so the process-wide settings are
    // restored then too. A hook left in place could make a later test's writes fail.
    void TearDown() override
    {
        WriteTransaction::SetFaultHook(nullptr);
        servercalendar::SetClock(nullptr);
        server.stop();
        QLocale::setDefault(QLocale::c());
    }

    // The raw call with a request's JSON text.
    remote::CallResult call(const QString &request, remote::RemoteConnection *on = nullptr)
    {
        // Without a connection given, the request goes as Admin. It is passed as raw text so that
        // a test can also send JSON that toJson would never produce.
        return (on ? on : connection.get())->call(QStringLiteral("TEClaimService.StageClaim"), {request});
    }
    // A refusal or an injected failure still comes back as a successful call with its outcome in
    // the answer, hence the check of r.ok here. Requests that should fail the call itself must go
    // through call.
    EClaimStageAnswer stage(int bill, remote::RemoteConnection *on = nullptr)
    {
        const remote::CallResult r =
            call(QString::fromUtf8(QJsonDocument(toJson(EClaimRequest{bill})).toJson(QJsonDocument::Compact)), on);
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        return EClaimStageAnswerFromJson(r.result.toString());
    }
    // Gives the rows of the staged claim tables as figures joined by slashes. The second is the
    // service lines: invoice 71 gives "1/2/1/1/1" and, with a third line, "1/3/1/1/1".
    QString counts() { return testsupport::EClaimStandIn(*db).counts(); }

    testsupport::RightsBoundServer server;
    std::unique_ptr<remote::RemoteConnection> connection;
};

TEST_F(EClaimStaging, AClaimIsBuiltFromTheStoredRowsWhateverTheClientSendsAndTheServiceTakesIt)
{
    // A client that sends a claim of its own, net 999999999, with the
    // invoice's number: the server stages the invoice's own figures.
    EClaim forged;
    forged.invoice.invoiceNo = forged.invoice.provClaimNo = QStringLiteral("71");
    forged.invoice.totals = {money("999999999"), {}, {}, money("999999999")};
    forged.info.memberId = QStringLiteral("FORGED");
    QJsonObject request = QJsonDocument::fromJson(EClaimToJson(forged).toUtf8()).object();
    // The claim object has no place for the number the server goes by, so it is added to the JSON.
    // The request is then valid, and the forged fields travel beside it.
    request.insert(QStringLiteral("billId"), 71);
    const remote::CallResult r = call(QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const EClaimStageAnswer a = EClaimStageAnswerFromJson(r.result.toString());
    ASSERT_EQ(a.outcome, EClaimStaged::Staged) << a.message.toStdString();
    // Invoice 71 has two stored lines, and the forged claim was given none, so the 2 can only come
    // from the database.
    EXPECT_EQ(a.servicesWritten, 2);
    EXPECT_EQ(counts(), QStringLiteral("1/2/1/1/1"));
    // Invoice 72 belongs to a patient with Female 0 although its row holds 20261001 as last
    // period. That date must be dropped, not sent.
    const EClaimStageAnswer male = stage(72);
    ASSERT_EQ(male.outcome, EClaimStaged::Staged) << male.message.toStdString();

    // The type held in expected also chooses how the value read is converted before the
    // comparison.
    struct Case
    {
        const char *sql;
        QVariant expected;
    };
    const Case cases[] = {
        {"Select TOTINVNETAMT From wsl_invoices Where INVOICENO = '71'", QVariant::fromValue(money("123.5"))},
        {"Select TOTCLAIMNETAMT From wsl_geninfo Where PROVCLAIMNO = '71'", QVariant::fromValue(money("123.5"))},
        {"Select MEMBERID From wsl_geninfo Where PROVCLAIMNO = '71'", QStringLiteral("M-778")},
        {"Select PAYERID From wsl_geninfo Where PROVCLAIMNO = '71'", QStringLiteral("PAY-77")},
        {"Select POLICYNO From wsl_geninfo Where PROVCLAIMNO = '71'", QStringLiteral("POL-7")},
        {"Select PHYNAME From wsl_geninfo Where PROVCLAIMNO = '71'", QStringLiteral("Dr. Mona")},
        {"Select TOTINVPATSHARE From wsl_invoices Where INVOICENO = '71'", QVariant::fromValue(money("11.5"))},
        {"Select INVOICEDATE From wsl_invoices Where INVOICENO = '71'", QDateTime(QDate(2026, 11, 3), QTime(0, 0))},
        {"Select TOTSERVICENETAMT From wsl_service_details Where INVOICENO = '71' And SERVICECODE = '912'",
         QVariant::fromValue(money("33.5"))},
        {"Select FIRSTNAME From wsl_geninfo Where PROVCLAIMNO = '71'", QStringLiteral("Null")},
        {"Select MAINSYMPTOM From wsl_geninfo Where PROVCLAIMNO = '71'", QStringLiteral("Pain (night; cold)")},
        {"Select TEMPERATURE From wsl_geninfo Where PROVCLAIMNO = '71'", QVariant::fromValue(money("37.5"))},
        {"Select LASTMENSTRUATIONPERIOD From wsl_geninfo Where PROVCLAIMNO = '71'",
         QDateTime(QDate(2026, 10, 20), QTime(0, 0))},
        {"Select Count(*) From wsl_geninfo Where PROVCLAIMNO = '72' And LASTMENSTRUATIONPERIOD Is Null", 1},
        {"Select Count(*) From wsl_geninfo Where PLANTYPE Is Null And MEMBERDOB Is Null", 2},
        {"Select CLAIMDATE From wsl_geninfo Where PROVCLAIMNO = '72'", QDateTime(today, QTime(0, 0))},
        {"Select ILLNESSTYPE From wsl_claim_illness Where PROVCLAIMNO = '72'", QStringLiteral("N/A")},
    };
    for (const Case &c : cases) {
        QVariant v = value(QString::fromLatin1(c.sql));
        // A driver may return a money column as another type, which is then parsed from its text.
        // Text that is no amount becomes raw -1, equal to none of the expected amounts, so the
        // case fails with its query named instead of dereferencing nothing.
        if (c.expected.metaType() == QMetaType::fromType<Currency>() && v.metaType() != QMetaType::fromType<Currency>())
            v = QVariant::fromValue(Currency::parse(v.toString()).value_or(Currency::fromRaw(-1)));
        else if (c.expected.metaType() == QMetaType::fromType<int>())
            v = v.toInt();
        else if (c.expected.metaType() == QMetaType::fromType<QDateTime>())
            v = v.toDateTime();
        EXPECT_EQ(v, c.expected) << c.sql;
    }
    // The same rows are now read as the outside service would take them, which checks that the
    // tables agree with each other and not just column by column.
    const testsupport::EClaimStandIn::Reading read = testsupport::EClaimStandIn(*db).read();
    EXPECT_EQ(read.claims, (QStringList{QStringLiteral("71"), QStringLiteral("72")}));
    EXPECT_TRUE(read.problems.isEmpty()) << read.problems.join(u'\n').toStdString();

    // The stand-in refuses what the service could not take.
    run(QStringLiteral("Update wsl_service_details Set TOTSERVICENETAMT = 0 Where INVOICENO = '72';"
                       "Delete From wsl_claim_illness Where PROVCLAIMNO = '71'"));
    // One fault was put into each claim: the lines of 72 now sum to 0 against an invoice net of
    // 40, and 71 has lost its illness rows. Two problems in all means neither fault sets off a
    // second report.
    const QStringList problems = testsupport::EClaimStandIn(*db).read().problems;
    EXPECT_EQ(problems.size(), 2) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(problems.join(u'\n').contains(QStringLiteral("72: invoice 72 net 40 but its lines 0")))
        << problems.join(u'\n').toStdString();
    EXPECT_TRUE(problems.join(u'\n').contains(QStringLiteral("71: 0 illness rows")))
        << problems.join(u'\n').toStdString();
}

// Hijri dates go to the service as the real days they name, each read with
// the adjustment of its row: 20 Rajab 1448 written with the adjustment 1 is
// 28 December 2026, 1 Rajab 9 December, and 1 Rajab written with 0 is
// 10 December.
TEST_F(EClaimStaging, HijriDatesGoAsTheRealDaysTheyName)
{
    run(QStringLiteral("Update Bills_a Set Bill_date = 14480720, LASTMENSTRUATIONPERIOD = 14480701, iAdjust = 1 "
                       "Where Bill_id = 71; Update Customers Set Birth_date = 14480701, iAdjust = 0 Where Cust_id = "
                       "6001"));
    // The invoice date now falls on 28 December, after the fixed today of 14 December, and the
    // claim is still taken.
    const EClaimStageAnswer a = stage(71);
    ASSERT_EQ(a.outcome, EClaimStaged::Staged) << a.message.toStdString();
    const struct
    {
        const char *sql;
        QDate day;
    } cases[] = {
        {"Select INVOICEDATE From wsl_invoices Where INVOICENO = '71'", QDate(2026, 12, 28)},
        {"Select LASTMENSTRUATIONPERIOD From wsl_geninfo Where PROVCLAIMNO = '71'", QDate(2026, 12, 9)},
        {"Select MEMBERDOB From wsl_geninfo Where PROVCLAIMNO = '71'", QDate(2026, 12, 10)},
    };
    // Invoice and customer rows both hold 14480701, and only their adjustments differ, so the two
    // results one day apart show that each row's own iAdjust was used.
    for (const auto &c : cases)
        EXPECT_EQ(value(QString::fromLatin1(c.sql)).toDateTime(), QDateTime(c.day, QTime(0, 0))) << c.sql;
}

TEST_F(EClaimStaging, StagingAgainWritesNothingAndAStagedInvoiceTakesOnlyItsMissingLines)
{
    ASSERT_EQ(stage(71).outcome, EClaimStaged::Staged);
    // A repeat is not a refusal: it has an outcome of its own, and the counts stay as they were.
    const EClaimStageAnswer again = stage(71);
    EXPECT_EQ(again.outcome, EClaimStaged::NothingNew);
    EXPECT_EQ(counts(), QStringLiteral("1/2/1/1/1"));

    // A line added to the invoice later: only it is added; the invoice,
    // diagnosis and information rows stay as staged.
    run(QStringLiteral("Insert Into Bills_b (Bill_type, Bill_id, Row_id, Proc_id, Qty, Unit_price, Co_disc, Pat_disc) "
                       "Values (2, 71, 3, 914, 1, 20, 20, 0);"
                       "Update Customers Set Cust_name_e = 'Changed' Where Cust_id = 6001"));
    // The patient's name was changed along with the new line. If the information row were written
    // again it would say "Changed", so the old name read below proves it was left alone.
    const EClaimStageAnswer added = stage(71);
    EXPECT_EQ(added.outcome, EClaimStaged::LinesAdded);
    // Counts the lines written by this call, not those the claim now has, which are three.
    EXPECT_EQ(added.servicesWritten, 1);
    EXPECT_EQ(counts(), QStringLiteral("1/3/1/1/1"));
    EXPECT_EQ(value(QStringLiteral("Select FIRSTNAME From wsl_geninfo")).toString(), QStringLiteral("Null"));
}

TEST_F(EClaimStaging, InvoicesNotInForceAreRefusedAndNothingIsWritten)
{
    // All are sent as Admin, who may send, so the refusals come from the invoices: 73 is marked
    // deleted, 74 has type 1 and no contract, and 75 has neither Co_disc nor Pat_disc. The -71
    // makes sure the sign is not dropped to reach the real invoice 71.
    const struct
    {
        const char *what;
        int bill;
    } cases[] = {
        {"voided", 73}, {"cash", 74}, {"borne by nobody", 75}, {"unknown", 99}, {"no number", 0}, {"negative", -71},
    };
    for (const auto &c : cases) {
        const EClaimStageAnswer a = stage(c.bill);
        EXPECT_EQ(a.outcome, EClaimStaged::Refused) << c.what;
        EXPECT_FALSE(a.message.isEmpty()) << c.what;
    }
    EXPECT_EQ(counts(), QStringLiteral("0/0/0/0/0"));
}

TEST_F(EClaimStaging, AFailureAfterAnyStepLeavesNothingOfTheClaim)
{
    // These are the names WriteTransaction passes to the hook as the claim is written. Failing at
    // a later one leaves earlier rows to undo, so zero counts there show that the steps share one
    // transaction.
    for (const char *point : {"e-claim invoice written", "e-claim lines written", "e-claim information written"}) {
        // Returning true makes the step fail. The pointer is captured by value and refers to a
        // string literal, so it stays valid while the hook is installed.
        WriteTransaction::SetFaultHook([point](const QString &name) { return name == QLatin1String(point); });
        const EClaimStageAnswer a = stage(71);
        EXPECT_EQ(a.outcome, EClaimStaged::Failed) << point;
        EXPECT_TRUE(a.message.contains(QLatin1String(point))) << a.message.toStdString();
        EXPECT_EQ(counts(), QStringLiteral("0/0/0/0/0")) << point;
    }
    WriteTransaction::SetFaultHook(nullptr);

    // With the hook gone the same invoice is staged in full. An outcome of LinesAdded or
    // NothingNew here would mean that a failed attempt had left rows behind.
    ASSERT_EQ(stage(71).outcome, EClaimStaged::Staged);
    EXPECT_EQ(counts(), QStringLiteral("1/2/1/1/1"));
}

TEST_F(EClaimStaging, SendingNeedsTheNavigatorsRightAndARequestOfTheRightKind)
{
    // User 7 has the Waseel_Navigator row with Features 0, so the screen is known for him but the
    // right to send is missing.
    auto clerk = server.connect(QStringLiteral("clerk"));
    const EClaimStageAnswer refused = stage(71, clerk.get());
    EXPECT_EQ(refused.outcome, EClaimStaged::Refused);
    EXPECT_EQ(refused.message, QStringLiteral("You do not have permission to do this task"));
    EXPECT_EQ(counts(), QStringLiteral("0/0/0/0/0"));

    // Sent as Admin, so that rights play no part. Each is valid JSON of the wrong kind: a
    // fraction, a number in quotes, a number too large for an invoice number, and an array. None
    // may be rounded, converted or cut to 71.
    const struct
    {
        const char *request, *named;
    } bad[] = {
        {"{\"billId\": 71.5}", "\"billId\" is not a whole number"},
        {"{\"billId\": \"71\"}", "\"billId\" is not a whole number"},
        {"{\"billId\": 1e300}", "\"billId\" is beyond"},
        {"[71]", "no JSON object"},
    };
    for (const auto &b : bad) {
        const remote::CallResult r = call(QString::fromLatin1(b.request));
        // Unlike a refused invoice, a malformed request fails the call, and its error names the
        // method and then what was wrong.
        EXPECT_FALSE(r.ok) << b.request;
        EXPECT_TRUE(r.error.startsWith(QLatin1String("StageClaim"))) << r.error.toStdString();
        EXPECT_TRUE(r.error.contains(QLatin1String(b.named))) << r.error.toStdString();
    }
    EXPECT_EQ(counts(), QStringLiteral("0/0/0/0/0"));
}

} // namespace
