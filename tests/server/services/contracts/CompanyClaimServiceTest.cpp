// Company claims saved and deleted over the wire by the real server, on two
// contracts with cash and company invoices and a voided one: a save stamps
// exactly its contract's non-voided invoices of the period (those of the
// day another claim ended on taken over), a shortened period releases its dropped days, a delete
// releases every invoice stamped with the claim, a failure inside the save
// leaves neither claim nor stamps, and the rights of the user logged in
// guard each change; the period is judged by the server's today; a save
// sent again under its request id is made once; of two users saving the same
// claim as they read it, the second is refused and the first change stays.
#include "support/ContractRows.h"
#include "support/RightsBoundServer.h"
#include "support/SeededDatabaseCopy.h"
#include "support/TestSupport.h"

#include "domain/billing/ClaimRequests.h"
#include "domain/dates/RealDays.h"
#include "domain/patients/ContractRules.h"
#include "platform/remote/RemoteConnection.h"
#include "server/core/ServerCalendar.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <gtest/gtest.h>

using namespace billing;

namespace {

constexpr int today = 20261214;

class CompanyClaimService : public testsupport::SeededDatabaseCopy<CompanyClaimService>
{
protected:
    void SetUp() override
    {
        setToday(today);
        CopyDatabase(QStringLiteral("HalvoranSvr"));
        if (HasFatalFailure())
            return;
        using namespace testsupport;
        // Contracts 7 and 8 of two companies, both in force this year.
        // Company invoices 1 to 5 of contract 7 (5 voided), 6 of contract 8,
        // cash invoice 1 on a day of the period. User 7 may open and add
        // claims only.
        run(CompanySql(1, QStringLiteral("Gulf")) + QLatin1Char(';') + CompanySql(2, QStringLiteral("Nile"))
            + QLatin1Char(';') + ContractSql(7, 1, 20260101, 20261231) + QLatin1Char(';')
            + ContractSql(8, 2, 20260101, 20261231) + QLatin1Char(';') + invoice(2, 1, 7, 20260301)
            + invoice(2, 2, 7, 20260305) + invoice(2, 3, 7, 20260310) + invoice(2, 4, 7, 20260312)
            + invoice(2, 5, 7, 20260306, true) + invoice(2, 6, 8, 20260305) + invoice(1, 1, 0, 20260305)
            + QStringLiteral("Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) "
                             "Values (7, 1, 'Company_Claim', 3)"));
        QString error;
        ASSERT_TRUE(server.start(
            file, [](const QString &name) { return name == QLatin1String("clerk") ? 7 : 2; }, &error))
            << error.toStdString();
    }
    void TearDown() override
    {
        server.stop();
        servercalendar::SetClock(nullptr);
    }
    // The server's clock on a Gregorian day.
    static void setToday(int date)
    {
        const QDate day(date / 10000, date / 100 % 100, date % 100);
        servercalendar::SetClock([day] { return QDateTime(day, QTime(11, 0)); });
    }

    static QString invoice(int type, int id, int contract, int date, bool voided = false)
    {
        return QStringLiteral("Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Contract_id, Claim_id, Deleted) "
                              "Values (%1, %2, %4, %3, 0, %5);")
            .arg(type)
            .arg(id)
            .arg(contract)
            .arg(date)
            .arg(voided ? 1 : 0);
    }
    std::unique_ptr<remote::RemoteConnection> connect(const char16_t *user)
    {
        return server.connect(QString::fromUtf16(user));
    }
    static ClaimAnswer save(remote::RemoteConnection &c, int claimId, int contract, int from, int to)
    {
        const ClaimSaveRequest request{{claimId, contract, today, from, to}, std::nullopt};
        const remote::CallResult r =
            c.call(QStringLiteral("TCompanyClaimService.SaveClaim"), {ClaimSaveRequestToJson(request)});
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        return ClaimAnswerFromJson(r.result.toString());
    }
    static ClaimAnswer remove(remote::RemoteConnection &c, int claimId)
    {
        const remote::CallResult r = c.call(QStringLiteral("TCompanyClaimService.DeleteClaim"), {claimId});
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        return ClaimAnswerFromJson(r.result.toString());
    }
    // "type/id=claim" of every invoice, in order.
    QString stamps()
    {
        const sql::SqlResult r =
            db->execute(QStringLiteral("Select Bill_type, Bill_id, Claim_id From Bills_a Order By Bill_type, Bill_id"));
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        QStringList out;
        for (const QVariantList &row : r.rows)
            out << QStringLiteral("%1/%2=%3").arg(row[0].toInt()).arg(row[1].toInt()).arg(row[2].toInt());
        return out.join(QLatin1Char(' '));
    }

    testsupport::RightsBoundServer server;
};

TEST_F(CompanyClaimService, ASaveStampsItsPeriodAndAShorterPeriodReleasesTheDroppedDays)
{
    auto c = connect(u"Admin");
    const ClaimAnswer first = save(*c, 0, 7, 20260301, 20260310);
    ASSERT_TRUE(first.ok()) << first.message.toStdString();
    EXPECT_EQ(first.claimId, 1);
    EXPECT_EQ(first.invoiceCount, 3);
    EXPECT_EQ(stamps(), QStringLiteral("1/1=0 2/1=1 2/2=1 2/3=1 2/4=0 2/5=0 2/6=0"));
    EXPECT_EQ(value("Select Date_From * 100000000 + Date_To From Company_Claims Where Claim_id = 1").toLongLong(),
              2026030120260310LL);

    const ClaimAnswer shorter = save(*c, 1, 7, 20260301, 20260305);
    ASSERT_TRUE(shorter.ok()) << shorter.message.toStdString();
    EXPECT_EQ(shorter.invoiceCount, 2);
    EXPECT_EQ(stamps(), QStringLiteral("1/1=0 2/1=1 2/2=1 2/3=0 2/4=0 2/5=0 2/6=0"));

    // A second claim may start on claim 1's last day and takes that day's
    // invoices over; one ending on claim 1's first day shares it and is
    // refused; another contract's claim may cover the same days.
    const ClaimAnswer next = save(*c, 0, 7, 20260305, 20260312);
    ASSERT_TRUE(next.ok()) << next.message.toStdString();
    EXPECT_EQ(next.claimId, 2);
    EXPECT_EQ(next.invoiceCount, 3);
    EXPECT_EQ(value("Select Count(*) From Bills_a Where Claim_id = 1").toInt(), 1);
    const ClaimAnswer shared = save(*c, 0, 7, 20260220, 20260301);
    EXPECT_EQ(shared.refusal, ClaimRefusal::Period);
    EXPECT_EQ(ClaimAnswerText(shared, false), QStringLiteral("there is overlap with other claim period."));
    const ClaimAnswer other = save(*c, 0, 8, 20260301, 20260310);
    ASSERT_TRUE(other.ok()) << other.message.toStdString();
    EXPECT_EQ(stamps(), QStringLiteral("1/1=0 2/1=1 2/2=2 2/3=2 2/4=2 2/5=0 2/6=3"));
    EXPECT_EQ(count("Company_Claims"), 3);
}

// A contract of 1 to 30 November accepts invoices through its last day
// (ContractInForce), so a claim may end on that day: a claim of the whole
// month stamps every invoice of the contract, the 30th's included, and none
// after it; a claim of the 30th alone, after it, takes that day over and the
// day stays claimed once. A contract stopped early ("Stop contract" sets
// Date_Stop to the day) is claimed through that day too.
TEST_F(CompanyClaimService, EveryInvoiceTheContractAcceptsIsClaimedOnceItsLastDayIncluded)
{
    run(testsupport::ContractSql(9, 1, 20261101, 20261130) + QLatin1Char(';') + invoice(2, 11, 9, 20261101)
        + invoice(2, 12, 9, 20261115) + invoice(2, 13, 9, 20261129) + invoice(2, 14, 9, 20261130)
        + invoice(2, 15, 9, 20261201));
    for (const int day : {20261101, 20261115, 20261129, 20261130})
        EXPECT_TRUE(patients::ContractInForce(days::RealDay(day, 0), {20261101, 20261130, 0})) << day;
    EXPECT_FALSE(patients::ContractInForce(days::RealDay(20261201, 0), {20261101, 20261130, 0}));

    auto c = connect(u"Admin");
    const ClaimAnswer month = save(*c, 0, 9, 20261101, 20261130);
    ASSERT_TRUE(month.ok()) << month.message.toStdString();
    EXPECT_EQ(month.invoiceCount, 4);
    // The claims of the contract's invoices and of the one after it.
    const auto claimsOf = [&] { return stamps().section(QLatin1Char(' '), 7); };
    EXPECT_EQ(claimsOf(), QStringLiteral("2/11=1 2/12=1 2/13=1 2/14=1 2/15=0"));
    EXPECT_EQ(save(*c, 0, 9, 20261201, 20261201).fault, ClaimPeriodFault::FromOutsideContract);
    const ClaimAnswer lastDay = save(*c, 0, 9, 20261130, 20261130);
    ASSERT_TRUE(lastDay.ok()) << lastDay.message.toStdString();
    EXPECT_EQ(claimsOf(), QStringLiteral("2/11=1 2/12=1 2/13=1 2/14=2 2/15=0")) << "one claim an invoice";

    // Contract 8 stopped on 10 March: its invoice of the 5th and that day are claimed.
    run(QStringLiteral("Update company_Contracts Set Date_Stop = 20260310 Where Contract_id = 8"));
    const ClaimAnswer stopped = save(*c, 0, 8, 20260301, 20260310);
    ASSERT_TRUE(stopped.ok()) << stopped.message.toStdString();
    EXPECT_EQ(stopped.invoiceCount, 1);
}

TEST_F(CompanyClaimService, RefusedPeriodsStoreNothing)
{
    auto c = connect(u"Admin");
    // Contract 8 stops on 10 March: its last day, and no day after it, is claimed.
    run(QStringLiteral("Update company_Contracts Set Date_Stop = 20260310 Where Contract_id = 8"));
    const struct
    {
        int contract, from, to;
        ClaimPeriodFault fault;
    } cases[] = {
        {9, 20260301, 20260310, ClaimPeriodFault::ContractMissing},
        {8, 20260301, 20260311, ClaimPeriodFault::ToOutsideContract},
        {8, 20260311, 20260311, ClaimPeriodFault::FromOutsideContract},
        {7, 20251231, 20260310, ClaimPeriodFault::FromOutsideContract},
        {7, 20261201, 20261214, ClaimPeriodFault::EndsToday},
        {7, 20261201, 20261215, ClaimPeriodFault::FutureDates},
        {7, 20260310, 20260301, ClaimPeriodFault::StartAfterEnd},
    };
    for (const auto &k : cases) {
        const ClaimAnswer a = save(*c, 0, k.contract, k.from, k.to);
        EXPECT_EQ(a.refusal, ClaimRefusal::Period) << k.from;
        EXPECT_EQ(a.fault, k.fault) << k.from;
        EXPECT_EQ(ClaimAnswerText(a, false), ClaimPeriodCheck::message(k.fault, false));
    }
    EXPECT_EQ(save(*c, 4, 7, 20260301, 20260310).refusal, ClaimRefusal::RecordMissing) << "an edit of no claim";
    EXPECT_EQ(count("Company_Claims"), 0);
    EXPECT_EQ(count("Bills_a", "Claim_id <> 0"), 0);
}

// A claim save sent again under its request id (its answer was lost) is
// answered as the first time and makes nothing more; the id reused with
// another period or by another user, or one that is no UUID, is refused
// and changes nothing.
TEST_F(CompanyClaimService, ARequestSentAgainUnderItsIdIsSavedOnce)
{
    auto admin = connect(u"Admin");
    auto again = connect(u"Admin");
    auto clerk = connect(u"clerk");
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const auto request = [&](int to, const QString &requestId) {
        QJsonObject body =
            QJsonDocument::fromJson(
                ClaimSaveRequestToJson(ClaimSaveRequest{{0, 7, today, 20260301, to}, std::nullopt}).toUtf8())
                .object();
        body.insert(QStringLiteral("requestId"), requestId);
        return QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
    };
    const auto send = [](remote::RemoteConnection &c, const QString &text) {
        return c.call(QStringLiteral("TCompanyClaimService.SaveClaim"), {text});
    };
    const remote::CallResult first = send(*admin, request(20260310, id));
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    ASSERT_TRUE(ClaimAnswerFromJson(first.result.toString()).ok());
    const remote::CallResult repeat = send(*again, request(20260310, id));
    ASSERT_TRUE(repeat.ok) << repeat.error.toStdString();
    EXPECT_EQ(repeat.result.toString(), first.result.toString());
    const QString saved = stamps();
    EXPECT_EQ(saved, QStringLiteral("1/1=0 2/1=1 2/2=1 2/3=1 2/4=0 2/5=0 2/6=0"));

    const struct
    {
        const char *what;
        remote::RemoteConnection *by;
        QString text;
    } refused[] = {
        {"another period", admin.get(), request(20260305, id)},
        {"another user", clerk.get(), request(20260310, id)},
    };
    for (const auto &r : refused) {
        const remote::CallResult a = send(*r.by, r.text);
        ASSERT_TRUE(a.ok) << r.what << ": " << a.error.toStdString();
        const ClaimAnswer answer = ClaimAnswerFromJson(a.result.toString());
        EXPECT_EQ(answer.refusal, ClaimRefusal::Failure) << r.what;
        EXPECT_TRUE(answer.message.contains(QLatin1String("already used")))
            << r.what << ": " << answer.message.toStdString();
    }
    const remote::CallResult notAnId = send(*admin, request(20260305, QStringLiteral("12")));
    EXPECT_FALSE(notAnId.ok);
    EXPECT_TRUE(notAnId.error.contains(QLatin1String("requestId"))) << notAnId.error.toStdString();

    EXPECT_EQ(count("Company_Claims"), 1);
    EXPECT_EQ(value("Select Date_To From Company_Claims Where Claim_id = 1").toInt(), 20260310);
    EXPECT_EQ(stamps(), saved);
    EXPECT_EQ(count("Save_Requests"), 1);
}

// The period ends before the server's today, whatever today a client says.
TEST_F(CompanyClaimService, TheServersTodayJudgesThePeriodNotTheClients)
{
    auto c = connect(u"Admin");
    const remote::CallResult told =
        c->call(QStringLiteral("TCompanyClaimService.SaveClaim"),
                {QStringLiteral(R"({"Claim_id":0,"Contract_id":7,"Claim_Date":20261214,"Date_From":20261201,)"
                                R"("Date_To":20261214,"Today":20270101})")});
    ASSERT_TRUE(told.ok) << told.error.toStdString();
    const ClaimAnswer refused = ClaimAnswerFromJson(told.result.toString());
    EXPECT_EQ(refused.refusal, ClaimRefusal::Period);
    EXPECT_EQ(refused.fault, ClaimPeriodFault::EndsToday);
    EXPECT_EQ(count("Company_Claims"), 0);

    setToday(20261215);
    const ClaimAnswer next = save(*c, 0, 7, 20261201, 20261214);
    EXPECT_TRUE(next.ok()) << next.message.toStdString();
    EXPECT_EQ(count("Company_Claims"), 1);
}

TEST_F(CompanyClaimService, ADeleteReleasesEveryInvoiceOfTheClaimVoidedOnesIncluded)
{
    auto c = connect(u"Admin");
    ASSERT_TRUE(save(*c, 0, 7, 20260301, 20260306).ok());
    ASSERT_TRUE(save(*c, 0, 7, 20260307, 20260312).ok());
    // Invoice 5 was voided after it was claimed.
    run("Update Bills_a Set Claim_id = 1 Where Bill_type = 2 And Bill_id = 5");
    EXPECT_EQ(stamps(), QStringLiteral("1/1=0 2/1=1 2/2=1 2/3=2 2/4=2 2/5=1 2/6=0"));

    const ClaimAnswer removed = remove(*c, 1);
    ASSERT_TRUE(removed.ok()) << removed.message.toStdString();
    EXPECT_EQ(stamps(), QStringLiteral("1/1=0 2/1=0 2/2=0 2/3=2 2/4=2 2/5=0 2/6=0"));
    EXPECT_EQ(count("Company_Claims"), 1);
    EXPECT_EQ(remove(*c, 1).refusal, ClaimRefusal::RecordMissing);
}

TEST_F(CompanyClaimService, AFailureBetweenTheClaimAndItsStampsLeavesNothing)
{
    auto c = connect(u"Admin");
    ASSERT_TRUE(save(*c, 0, 7, 20260301, 20260305).ok());
    const QString before = stamps();
    failOn(QStringLiteral("Bills_a"), QStringLiteral("Update"));

    const ClaimAnswer added = save(*c, 0, 7, 20260306, 20260312);
    EXPECT_EQ(added.refusal, ClaimRefusal::Failure);
    EXPECT_TRUE(added.message.contains(QStringLiteral("injected failure"))) << added.message.toStdString();
    EXPECT_TRUE(ClaimAnswerText(added, false).startsWith(QStringLiteral("Error: ")));
    const ClaimAnswer moved = save(*c, 1, 7, 20260302, 20260310);
    EXPECT_EQ(moved.refusal, ClaimRefusal::Failure);
    EXPECT_EQ(remove(*c, 1).refusal, ClaimRefusal::Failure);

    EXPECT_EQ(count("Company_Claims"), 1);
    EXPECT_EQ(value("Select Date_From * 100000000 + Date_To From Company_Claims Where Claim_id = 1").toLongLong(),
              2026030120260305LL);
    EXPECT_EQ(stamps(), before);
}

TEST_F(CompanyClaimService, TheRightsOfTheUserLoggedInGuardEachChange)
{
    auto clerk = connect(u"clerk");
    const ClaimAnswer added = save(*clerk, 0, 7, 20260301, 20260305);
    ASSERT_TRUE(added.ok()) << added.message.toStdString();
    EXPECT_EQ(save(*clerk, added.claimId, 7, 20260301, 20260310).refusal, ClaimRefusal::NoPermission);
    EXPECT_EQ(remove(*clerk, added.claimId).refusal, ClaimRefusal::NoPermission);
    EXPECT_EQ(ClaimAnswerText(remove(*clerk, added.claimId), false),
              QStringLiteral("You do not have permission to do this task"));
    EXPECT_EQ(stamps(), QStringLiteral("1/1=0 2/1=1 2/2=1 2/3=0 2/4=0 2/5=0 2/6=0"));
    EXPECT_EQ(count("Company_Claims"), 1);

    const remote::CallResult malformed =
        clerk->call(QStringLiteral("TCompanyClaimService.SaveClaim"), {QStringLiteral("{\"Claim_id\": \"x\"}")});
    EXPECT_FALSE(malformed.ok);
}

// Two users read claim 1 and each changes it. The first save is taken; the
// second, made on dates the first changed, is refused with "Record changed
// or deleted by another user" and writes nothing, whichever date the first
// changed; saved again on what is stored now, it is taken.
TEST_F(CompanyClaimService, OfTwoUsersSavingOneClaimTheSecondIsRefusedAndTheFirstChangeStays)
{
    auto first = connect(u"Admin");
    auto second = connect(u"Admin");
    const auto send = [](remote::RemoteConnection &c, const ClaimPeriod &claim, const ClaimPeriod &read) {
        const remote::CallResult r = c.call(QStringLiteral("TCompanyClaimService.SaveClaim"),
                                            {ClaimSaveRequestToJson(ClaimSaveRequest{claim, read})});
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        return ClaimAnswerFromJson(r.result.toString());
    };
    const ClaimPeriod stored{1, 7, 20261201, 20260301, 20260310};
    const struct
    {
        const char *what;
        ClaimPeriod firstSaves;
        const char *stampsKept;
    } cases[] = {
        {"the first shortens the period",
         {1, 7, 20261201, 20260301, 20260305},
         "1/1=0 2/1=1 2/2=1 2/3=0 2/4=0 2/5=0 2/6=0"},
        {"the first moves its start",
         {1, 7, 20261201, 20260302, 20260310},
         "1/1=0 2/1=0 2/2=1 2/3=1 2/4=0 2/5=0 2/6=0"},
        {"the first changes the claim's date",
         {1, 7, 20261202, 20260301, 20260310},
         "1/1=0 2/1=1 2/2=1 2/3=1 2/4=0 2/5=0 2/6=0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        run(QStringLiteral("Delete From Company_Claims; Update Bills_a Set Claim_id = 0"));
        ASSERT_TRUE(save(*first, 0, 7, 20260301, 20260310).ok());
        run(QStringLiteral("Update Company_Claims Set Claim_Date = 20261201"));

        const ClaimAnswer taken = send(*first, c.firstSaves, stored);
        ASSERT_TRUE(taken.ok()) << taken.message.toStdString();
        const ClaimAnswer late = send(*second, {1, 7, 20261201, 20260301, 20260312}, stored);
        EXPECT_EQ(late.refusal, ClaimRefusal::RecordMissing);
        EXPECT_EQ(ClaimAnswerText(late, false), QStringLiteral("Record changed or deleted by another user"));
        EXPECT_EQ(ClaimAnswerText(late, true), QStringLiteral("تم تغيير السجل أو حذفه من قبل مستخدم آخر"));
        EXPECT_EQ(value("Select Claim_Date * 100000000 + Date_From From Company_Claims").toLongLong(),
                  qint64(c.firstSaves.claimDate) * 100000000 + c.firstSaves.dateFrom);
        EXPECT_EQ(value("Select Date_To From Company_Claims").toInt(), c.firstSaves.dateTo);
        EXPECT_EQ(stamps(), QString::fromLatin1(c.stampsKept));

        const ClaimAnswer reread = send(*second, {1, 7, 20261201, 20260301, 20260312}, c.firstSaves);
        ASSERT_TRUE(reread.ok()) << reread.message.toStdString();
        EXPECT_EQ(value("Select Date_To From Company_Claims").toInt(), 20260312);
    }
    EXPECT_EQ(count("Company_Claims"), 1);
}

} // namespace
