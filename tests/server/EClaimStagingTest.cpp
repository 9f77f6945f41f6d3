// E-claims staged over the wire by the real server, run under a locale with
// a comma decimal separator: a claim is written whole with its values typed
// (a symptom with "(" and ";", a first name "Null", a male patient's empty
// last period) and the stand-in of the outside service takes it; staging it
// again writes nothing, a later line of a staged invoice is added alone;
// voided, cash and unknown invoices are refused; a failure injected after
// any step, or a value the table cannot take, leaves nothing of the claim;
// the Open right of Waseel_Navigator guards sending.
#include "support/EClaimStandIn.h"
#include "support/RightsBoundServer.h"
#include "support/SeededDatabaseCopy.h"
#include "support/TestSupport.h"

#include "domain/billing/EClaimBuilder.h"
#include "platform/remote/RemoteConnection.h"
#include "server/WriteTransaction.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace billing;

namespace {

Currency money(const char *text)
{
    return *Currency::parse(QString::fromLatin1(text));
}

// The builder is given this fixed day, so the claim date in the tables can be compared whatever
// day the test runs.
const QDate today(2026, 12, 14);

// Holds the server, one connection as Admin and the invoices the tests refer to by number. Server
// and test share a process, which is why the locale and the fault hook set here reach the server's
// code.
class EClaimStaging : public testsupport::SeededDatabaseCopy<EClaimStaging>
{
protected:
    void SetUp() override
    {
        // Under this locale 123.5 is written as 123,5, so an amount formatted by the default
        // locale on its way to the tables would come out wrong.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        CopyDatabase(QStringLiteral("HalvoranSvr"));
        // A failed copy returns from CopyDatabase alone, so SetUp has to stop here itself.
        if (HasFatalFailure())
            return;
        // Company invoices 71 and 72, 73 voided, cash invoice 74. User 7
        // ("clerk") may not open the navigator.
        run(QStringLiteral(
            "Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Deleted) Values (2, 71, 20261103, 0);"
            "Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Deleted) Values (2, 72, 20261104, 0);"
            "Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Deleted) Values (2, 73, 20261104, 1);"
            "Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Deleted) Values (1, 74, 20261104, 0);"
            "Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values (7, 1, 'Waseel_Navigator', 0)"));
        QString error;
        // The function turns a login name into a user id: clerk is 7, whose right is set to 0
        // above, and any other name is user 2.
        ASSERT_TRUE(server.start(
            file, [](const QString &name) { return name == QLatin1String("clerk") ? 7 : 2; }, &error))
            << error.toStdString();
        connection = server.connect(QStringLiteral("Admin"));
    }
    void TearDown() override
    {
        // A test that stops at a failed ASSERT may leave its hook set, and the next test's staging
        // would then fail at that point.
        WriteTransaction::SetFaultHook(nullptr);
        server.stop();
        QLocale::setDefault(QLocale::c());
    }

    // The values shared by all lines of one invoice. The totals must agree with the lines that
    // claim adds: company parts 90 + 28.5 = 118.5, patient parts 0 + 5 = 5, prices 100 + 35 = 135.
    // A last period date is set for men too, so leaving it out is up to the code under test.
    static EClaimSourceLine header(int bill, bool female)
    {
        EClaimSourceLine r;
        r.billId = bill;
        r.billDate = QDate(2026, 11, 3);
        r.clinicId = 42;
        r.doctorId = 43;
        r.totalCost = money("135");
        r.coDisc = money("118.5");
        r.patDisc = money("5");
        r.diagnosisCode = QStringLiteral("K04.0");
        r.diagnosisDescription = QStringLiteral("Pulpitis");
        r.mainSymptom = QStringLiteral("Pain (night; cold)");
        r.temperature = money("37.5");
        r.lastMenstruationPeriod = QDate(2026, 10, 20);
        r.fileId = QStringLiteral("120");
        r.firstNameE = QStringLiteral("Null");
        r.fullNameE = QStringLiteral("Null Saeed");
        r.female = female;
        r.age = 36;
        r.doctorName = QStringLiteral("Dr. Mona");
        return r;
    }
    // The header is taken by value, so each line fills in a copy of its own and the caller can use
    // the same header again.
    static EClaimSourceLine line(EClaimSourceLine r, int proc, const char *price, const char *co, const char *pat)
    {
        r.procId = proc;
        r.procName = QStringLiteral("Service %1").arg(proc);
        r.qty = 1;
        r.unitPrice = money(price);
        r.lineCoDisc = money(co);
        r.linePatDisc = money(pat);
        return r;
    }
    // Invoice `bill`: services 911 (100) and 912 (35); 913 too when asked.
    static EClaim claim(int bill, bool female = true, bool withThird = false)
    {
        const EClaimSourceLine h = header(bill, female);
        QList<EClaimSourceLine> lines{line(h, 911, "100", "90", "0"), line(h, 912, "35", "28.5", "5")};
        if (withThird)
            lines.append(line(h, 913, "0", "0", "0"));
        // If the builder yields no claim, value(0) gives an empty one, and the test fails on the
        // outcome instead of reading past the list.
        return EClaimBuilder(QStringLiteral("Al Shifa Medical Centre"), today).build(lines).claims.value(0);
    }
    // Without a connection given, the claim goes out as Admin. A refusal or a failed write is an
    // ordinary answer with an outcome, so the call itself is expected to succeed; a test of a
    // failing call must not use this helper.
    EClaimStageAnswer stage(const EClaim &c, remote::RemoteConnection *on = nullptr)
    {
        const remote::CallResult r =
            (on ? on : connection.get())->call(QStringLiteral("TEClaimService.StageClaim"), {EClaimToJson(c)});
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        return EClaimStageAnswerFromJson(r.result.toString());
    }
    // Five row counts joined by slashes. The second is the service lines: claim(71) gives
    // 1/2/1/1/1, and one more line makes it 1/3/1/1/1.
    QString counts() { return testsupport::EClaimStandIn(*db).counts(); }

    testsupport::RightsBoundServer server;
    std::unique_ptr<remote::RemoteConnection> connection;
};

TEST_F(EClaimStaging, AClaimIsWrittenWholeWithTypedValuesAndTheServiceTakesIt)
{
    const EClaimStageAnswer a = stage(claim(71));
    ASSERT_EQ(a.outcome, EClaimStaged::Staged) << a.message.toStdString();
    EXPECT_EQ(a.servicesWritten, 2);
    EXPECT_EQ(counts(), QStringLiteral("1/2/1/1/1"));
    // The male claim carries the same last period date in its source line, yet its column must be
    // Null below.
    const EClaimStageAnswer male = stage(claim(72, false));
    ASSERT_EQ(male.outcome, EClaimStaged::Staged) << male.message.toStdString();

    struct Case
    {
        const char *sql;
        QVariant expected;
    };
    // The net is company part plus patient discount: 118.5 + 5 = 123.5, which leaves a patient
    // share of 135 - 123.5 = 11.5. For service 912 it is 28.5 + 5 = 33.5. The name Null must
    // arrive as text, while the absent plan type and birth date must be real Nulls.
    const Case cases[] = {
        {"Select TOTINVNETAMT From wsl_invoices Where INVOICENO = '71'", QVariant::fromValue(money("123.5"))},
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
        // The database may hand an amount back as another type, so it is brought to Currency
        // before comparing. Text that does not parse becomes raw -1, which equals none of the
        // expected amounts and so fails the case.
        if (c.expected.metaType() == QMetaType::fromType<Currency>() && v.metaType() != QMetaType::fromType<Currency>())
            v = QVariant::fromValue(Currency::parse(v.toString()).value_or(Currency::fromRaw(-1)));
        else if (c.expected.metaType() == QMetaType::fromType<int>())
            v = v.toInt();
        else if (c.expected.metaType() == QMetaType::fromType<QDateTime>())
            v = v.toDateTime();
        EXPECT_EQ(v, c.expected) << c.sql;
    }
    const testsupport::EClaimStandIn::Reading read = testsupport::EClaimStandIn(*db).read();
    EXPECT_EQ(read.claims, (QStringList{QStringLiteral("71"), QStringLiteral("72")}));
    EXPECT_TRUE(read.problems.isEmpty()) << read.problems.join(u'\n').toStdString();

    // The stand-in refuses what the service could not take.
    run(QStringLiteral("Update wsl_service_details Set TOTSERVICENETAMT = 0 Where INVOICENO = '72';"
                       "Delete From wsl_claim_illness Where PROVCLAIMNO = '71'"));
    // One problem for each damage done above: the lines of 72 now add up to 0 against a net of
    // 123.5, and 71 has lost its illness row.
    const QStringList problems = testsupport::EClaimStandIn(*db).read().problems;
    EXPECT_EQ(problems.size(), 2) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(problems.join(u'\n').contains(QStringLiteral("72: invoice 72 net 123.5 but its lines 0")))
        << problems.join(u'\n').toStdString();
    EXPECT_TRUE(problems.join(u'\n').contains(QStringLiteral("71: 0 illness rows")))
        << problems.join(u'\n').toStdString();
}

TEST_F(EClaimStaging, StagingAgainWritesNothingAndAStagedInvoiceTakesOnlyItsMissingLines)
{
    ASSERT_EQ(stage(claim(71)).outcome, EClaimStaged::Staged);
    // The very same claim again is neither an error nor a second copy: it has an outcome of its
    // own, and the counts stay as they were.
    const EClaimStageAnswer again = stage(claim(71));
    EXPECT_EQ(again.outcome, EClaimStaged::NothingNew);
    EXPECT_EQ(counts(), QStringLiteral("1/2/1/1/1"));

    // A line checked later: only it is added; the invoice, diagnosis and
    // information rows stay as staged.
    EClaim later = claim(71);
    // Services 911 and 912 are sent along again with the new 914, so servicesWritten is 1 only if
    // the lines already staged are recognised.
    later.services.append({QStringLiteral("914"),
                           QDate(2026, 11, 3),
                           QStringLiteral("X-ray"),
                           money("20"),
                           QStringLiteral("N/A"),
                           1,
                           QStringLiteral("0"),
                           {money("20"), {}, money("0"), money("20")}});
    // The changed name is the probe: had the information row been rewritten, the last check would
    // read Changed instead of Null.
    later.info.firstName = QStringLiteral("Changed");
    const EClaimStageAnswer added = stage(later);
    EXPECT_EQ(added.outcome, EClaimStaged::LinesAdded);
    EXPECT_EQ(added.servicesWritten, 1);
    EXPECT_EQ(counts(), QStringLiteral("1/3/1/1/1"));
    EXPECT_EQ(value(QStringLiteral("Select FIRSTNAME From wsl_geninfo")).toString(), QStringLiteral("Null"));
}

TEST_F(EClaimStaging, InvoicesNotInForceAreRefusedAndNothingIsWritten)
{
    // Both numbers are changed together so that they still agree; what is left to refuse is the
    // number itself, which is no invoice id.
    EClaim unnumbered = claim(71);
    unnumbered.invoice.invoiceNo = unnumbered.invoice.provClaimNo = QStringLiteral("71x");
    EClaim mismatched = claim(71);
    // 71 and 72 are both company invoices in force, so the refusal can come only from the two
    // numbers disagreeing.
    mismatched.invoice.provClaimNo = QStringLiteral("72");
    // 73 is marked deleted, 74 has the cash bill type and 75 was not inserted by SetUp.
    const struct
    {
        const char *what;
        EClaim claim;
    } cases[] = {
        {"voided", claim(73)},
        {"cash", claim(74)},
        {"unknown", claim(75)},
        {"no number", unnumbered},
        {"another claim's number", mismatched},
    };
    for (const auto &c : cases) {
        const EClaimStageAnswer a = stage(c.claim);
        EXPECT_EQ(a.outcome, EClaimStaged::Refused) << c.what;
        EXPECT_FALSE(a.message.isEmpty()) << c.what;
    }
    // One count after the loop is enough, since a row left by any of the cases would show in it.
    EXPECT_EQ(counts(), QStringLiteral("0/0/0/0/0"));
}

TEST_F(EClaimStaging, AFailureAfterAnyStepOrAValueTheTableRefusesLeavesNothingOfTheClaim)
{
    // The points lie further and further into the staging, so each pass has more written rows to
    // undo than the one before.
    for (const char *point : {"e-claim invoice written", "e-claim lines written", "e-claim information written"}) {
        WriteTransaction::SetFaultHook([point](const QString &name) { return name == QLatin1String(point); });
        const EClaimStageAnswer a = stage(claim(71));
        EXPECT_EQ(a.outcome, EClaimStaged::Failed) << point;
        // The message names the point, which proves that the injected fault ended the staging and
        // not some other error.
        EXPECT_TRUE(a.message.contains(QLatin1String(point))) << a.message.toStdString();
        EXPECT_EQ(counts(), QStringLiteral("0/0/0/0/0")) << point;
    }
    // Without this the next claim would stop at the last point, and the table's own refusal would
    // not be tested.
    WriteTransaction::SetFaultHook(nullptr);

    // A member number longer than its column fails the whole claim, named.
    EClaim tooLong = claim(71);
    tooLong.info.memberId = QString(31, u'9');
    const EClaimStageAnswer a = stage(tooLong);
    EXPECT_EQ(a.outcome, EClaimStaged::Failed);
    // The column's name in the message tells the user which value to correct.
    EXPECT_TRUE(a.message.contains(QLatin1String("MEMBERID"))) << a.message.toStdString();
    EXPECT_EQ(counts(), QStringLiteral("0/0/0/0/0"));

    // The same invoice then stages in full. A row left over from the failures would have turned
    // the outcome into NothingNew or LinesAdded.
    ASSERT_EQ(stage(claim(71)).outcome, EClaimStaged::Staged);
    EXPECT_EQ(counts(), QStringLiteral("1/2/1/1/1"));
}

TEST_F(EClaimStaging, SendingNeedsTheNavigatorsOpenRightAndAReadableClaim)
{
    auto clerk = server.connect(QStringLiteral("clerk"));
    // The claim is one that Admin can stage, so the connection's user is the only difference. The
    // missing right comes back as an outcome, not as a failed call.
    const EClaimStageAnswer refused = stage(claim(71), clerk.get());
    EXPECT_EQ(refused.outcome, EClaimStaged::Refused);
    EXPECT_EQ(refused.message, QStringLiteral("You do not have permission to do this task"));
    EXPECT_EQ(counts(), QStringLiteral("0/0/0/0/0"));

    // This is well-formed JSON with most of the claim absent. Here the call itself fails, so the
    // test calls the connection directly instead of using stage, which expects success.
    const remote::CallResult bad = connection->call(QStringLiteral("TEClaimService.StageClaim"),
                                                    {QStringLiteral("{\"invoice\":{\"INVOICENO\":\"71\"}}")});
    EXPECT_FALSE(bad.ok);
    EXPECT_TRUE(bad.error.contains(QLatin1String("StageClaim"))) << bad.error.toStdString();
    EXPECT_EQ(counts(), QStringLiteral("0/0/0/0/0"));
}

} // namespace
