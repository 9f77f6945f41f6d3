// The claim period check as a table of periods against two contracts and a
// stored claim, with the message each refusal shows; the claim service's
// request and answer read back from their JSON.
#include "domain/billing/ClaimPeriodCheck.h"
#include "domain/billing/ClaimRequests.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace billing;

namespace {

using F = ClaimPeriodFault;

// The day is fixed, so the rows ending yesterday, today and tomorrow (13, 14 and 15 December 2026)
// keep their meaning whatever day the tests run. It is a Julian day number, while the dates in the
// table are written as digits.
const long long today = QDate(2026, 12, 14).toJulianDay();
// The same day as today in the digit form year, month, day, so the two must be changed together.
// The rows about periods use it to keep the claim date from being the cause of a refusal.
constexpr int claimDate = 20261214;

// Contract 7 runs through this year, contract 8 ran through 2025 and
// stopped on 30 November (its last day, still inside it); claim 1 of contract 7
// covers 1 to 10 March, claims 2 and 4 of contract 8 1 to 10 October and
// 20 October.
const QList<ClaimPeriod> stored = {
    {1, 7, 20260311, 20260301, 20260310},
    {2, 8, 20251015, 20251001, 20251010},
    {4, 8, 20251021, 20251020, 20251020},
};

// One row of the table. The rows are filled by position, so a member that is added or moved shifts
// the values of the rows below.
struct Case
{
    // Printed when an expectation fails, because all rows run inside one test and the line number
    // alone would not tell them apart.
    const char *what;
    // The contract's first and last day, handed to the check apart from the claim. The contract id
    // inside the claim does not select them, so a row has to pair the two itself.
    int contractStart, contractStop;
    // In order: claim id (0 in a new claim), contract id, claim date, first day, last day and,
    // where given, the Hijri adjustment. An adjustment of 1 puts a Hijri date one real day
    // earlier: 13 Ramadan 1447 is 1 March 2026 under 0 and 28 February under 1, which decides
    // whether it touches claim 1.
    ClaimPeriod claim;
    F fault;
    // The exact text expected, empty for a period that is accepted. Several faults share one text,
    // so the row names the fault as well.
    const char *english;
};

// Also used by the row for contract 9, whose days equal those of claim 1: it passes because stored
// claims count only against their own contract.
constexpr int start7 = 20260101, stop7 = 20261231;
constexpr int start8 = 20250101, stop8 = 20251130;

// The edges are not symmetric. Against claim 1 (1 to 10 March), a period from 10 to 20 March
// passes, but one from 20 February to 1 March overlaps, and so does 5 to 10 March. The one-day
// claim of 20 October still blocks a period starting that day. A stored claim is not compared with
// itself, so claim 1 can be shortened, while claim 3 is refused over the same days. When both ends
// lie outside the contract, as with 1 to 5 December 2025, the fault named is the one of the first
// day.
const Case cases[] = {
    {"inside the contract", start7, stop7, {0, 7, claimDate, 20260401, 20260430}, F::None, ""},
    {"ending the day before Date_Stop", start8, stop8, {0, 8, claimDate, 20251101, 20251129}, F::None, ""},
    {"ending on Date_Stop", start8, stop8, {0, 8, claimDate, 20251101, 20251130}, F::None, ""},
    {"only Date_Stop", start8, stop8, {0, 8, claimDate, 20251130, 20251130}, F::None, ""},
    {"ending the day after Date_Stop",
     start8,
     stop8,
     {0, 8, claimDate, 20251101, 20251201},
     F::ToOutsideContract,
     "claim is out of contract period."},
    {"starting on Date_Start", start7, stop7, {0, 7, claimDate, 20260101, 20260131}, F::None, ""},
    {"ending yesterday", start7, stop7, {0, 7, claimDate, 20261201, 20261213}, F::None, ""},
    {"ending today",
     start7,
     stop7,
     {0, 7, claimDate, 20261201, 20261214},
     F::EndsToday,
     "Incorrect period date of claim."},
    {"ending tomorrow",
     start7,
     stop7,
     {0, 7, claimDate, 20261201, 20261215},
     F::FutureDates,
     "Claim Period must be for old dates."},
    {"starting before Date_Start",
     start7,
     stop7,
     {0, 7, claimDate, 20251231, 20260110},
     F::FromOutsideContract,
     "claim is out of contract period."},
    {"starting after Date_Stop",
     start8,
     stop8,
     {0, 8, claimDate, 20251201, 20251205},
     F::FromOutsideContract,
     "claim is out of contract period."},
    {"ending after Date_Stop",
     start8,
     stop8,
     {0, 8, claimDate, 20251120, 20251201},
     F::ToOutsideContract,
     "claim is out of contract period."},
    {"its last day shared with another claim",
     start7,
     stop7,
     {0, 7, claimDate, 20260220, 20260301},
     F::Overlap,
     "there is overlap with other claim period."},
    {"starting on another claim's last day", start7, stop7, {0, 7, claimDate, 20260310, 20260320}, F::None, ""},
    {"only another claim's last day", start7, stop7, {0, 7, claimDate, 20260310, 20260310}, F::None, ""},
    {"ending on another claim's last day",
     start7,
     stop7,
     {0, 7, claimDate, 20260305, 20260310},
     F::Overlap,
     "there is overlap with other claim period."},
    {"starting on a one-day claim's day",
     start8,
     stop8,
     {0, 8, claimDate, 20251020, 20251025},
     F::Overlap,
     "there is overlap with other claim period."},
    {"covering another claim",
     start7,
     stop7,
     {0, 7, claimDate, 20260201, 20260331},
     F::Overlap,
     "there is overlap with other claim period."},
    {"the day after another claim", start7, stop7, {0, 7, claimDate, 20260311, 20260320}, F::None, ""},
    {"claim 2's days again",
     start8,
     stop8,
     {0, 8, claimDate, 20251001, 20251010},
     F::Overlap,
     "there is overlap with other claim period."},
    {"the same days, another contract", start7, stop7, {0, 9, claimDate, 20260301, 20260310}, F::None, ""},
    {"claim 1 saved again, shortened", start7, stop7, {1, 7, claimDate, 20260301, 20260305}, F::None, ""},
    {"claim 3 stretched over claim 1's days",
     start7,
     stop7,
     {3, 7, claimDate, 20260305, 20260320},
     F::Overlap,
     "there is overlap with other claim period."},
    {"no contract", start7, stop7, {0, 0, claimDate, 20260401, 20260430}, F::ContractMissing, "Incorrect contract id."},
    {"no claim date", start7, stop7, {0, 7, 0, 20260401, 20260430}, F::ClaimDateMissing, "Incorrect claim date."},
    {"no from date",
     start7,
     stop7,
     {0, 7, claimDate, 0, 20260430},
     F::PeriodMissing,
     "Incorrect period date of claim."},
    {"no to date", start7, stop7, {0, 7, claimDate, 20260401, 0}, F::PeriodMissing, "Incorrect period date of claim."},
    {"a claim date that is no day",
     start7,
     stop7,
     {0, 7, 20260230, 20260401, 20260430},
     F::ClaimDateMissing,
     "Incorrect claim date."},
    {"31 April",
     start7,
     stop7,
     {0, 7, claimDate, 20260401, 20260431},
     F::PeriodMissing,
     "Incorrect period date of claim."},
    {"30 Sha'ban 1448",
     start7,
     stop7,
     {0, 7, claimDate, 14480830, 20260430},
     F::PeriodMissing,
     "Incorrect period date of claim."},
    {"ending before it starts",
     start7,
     stop7,
     {0, 7, claimDate, 20260430, 20260401},
     F::StartAfterEnd,
     "Claim date start greater than date end."},
    // Days of either calendar, each read with its adjustment: 1 Ramadan 1447
    // is 17 February 2026 in the tabular calendar, 13 Ramadan 1 March.
    {"a Hijri period in a Gregorian contract", start7, stop7, {0, 7, 14480707, 14480601, 14480629, 0}, F::None, ""},
    {"Hijri days up to the day before claim 1", start7, stop7, {0, 7, claimDate, 14470901, 14470913, 1}, F::None, ""},
    {"Hijri days up to claim 1's first day",
     start7,
     stop7,
     {0, 7, claimDate, 14470901, 14470913, 0},
     F::Overlap,
     "there is overlap with other claim period."},
    {"a Hijri period ending today",
     start7,
     stop7,
     {0, 7, claimDate, 14480701, 14480705, 0},
     F::EndsToday,
     "Incorrect period date of claim."},
    {"a Hijri period before the contract",
     start7,
     stop7,
     {0, 7, claimDate, 14470701, 14470710, 0},
     F::FromOutsideContract,
     "claim is out of contract period."},
};

TEST(ClaimPeriodCheck, Periods)
{
    for (const Case &c : cases) {
        // Built anew for each row because the contract's bounds belong to the check, while the
        // stored claims of both contracts are passed every time, leaving the check to pick out
        // those that matter.
        const ClaimPeriodCheck check(today, c.contractStart, c.contractStop, 0, stored);
        const F fault = check.check(c.claim);
        EXPECT_EQ(fault, c.fault) << c.what;
        // An accepted row compares with an empty string; Qt treats a null and an empty QString as
        // equal, so either passes.
        EXPECT_EQ(ClaimPeriodCheck::message(fault, false), QString::fromUtf8(c.english)) << c.what;
    }
}

TEST(ClaimPeriodCheck, EveryRefusalHasBothTexts)
{
    // The list is written by hand, so a new fault has to be added here before its texts are
    // tested.
    for (F fault : {F::ContractMissing, F::ClaimDateMissing, F::PeriodMissing, F::StartAfterEnd, F::FromOutsideContract,
                    F::ToOutsideContract, F::FutureDates, F::EndsToday, F::Overlap}) {
        const QString english = ClaimPeriodCheck::message(fault, false);
        const QString arabic = ClaimPeriodCheck::message(fault, true);
        EXPECT_FALSE(english.isEmpty());
        EXPECT_FALSE(arabic.isEmpty());
        // Catches an Arabic text that merely falls back on the English one.
        EXPECT_NE(english, arabic);
        // This one letter has to occur in each Arabic text, so a new message that lacks it would
        // fail here even if it is good Arabic.
        EXPECT_TRUE(arabic.contains(QChar(0x0645))) << english.toStdString(); // an Arabic letter
    }
    EXPECT_TRUE(ClaimPeriodCheck::message(F::None, true).isEmpty());
}

TEST(ClaimRequests, TravelAsJsonAndRefuseWhatTheyCannotRead)
{
    const ClaimSaveRequest request{{3, 7, 20261201, 20261101, 20261130}, std::nullopt};
    const std::optional<ClaimSaveRequest> back = ClaimSaveRequestFromJson(ClaimSaveRequestToJson(request));
    ASSERT_TRUE(back);
    // Comparing the two JSON texts covers the fields that are written, but a field the writer
    // leaves out would be absent from both, hence the direct checks of values below.
    EXPECT_EQ(ClaimSaveRequestToJson(*back), ClaimSaveRequestToJson(request));
    EXPECT_EQ(back->claim.dateTo, 20261130);
    EXPECT_EQ(back->claim.claimDate, 20261201);
    // A missing original must come back as missing, not as a period full of zeros.
    EXPECT_FALSE(back->original);
    // A saved claim's dates as read travel with it.
    const ClaimSaveRequest edit{{3, 7, 20261201, 20261101, 20261120}, ClaimPeriod{3, 7, 20261130, 20261102, 20261130}};
    const std::optional<ClaimSaveRequest> editBack = ClaimSaveRequestFromJson(ClaimSaveRequestToJson(edit));
    // Stops the test here, since the lines below dereference both optionals.
    ASSERT_TRUE(editBack && editBack->original);
    EXPECT_EQ(editBack->claim.dateTo, 20261120);
    // The original differs from the claim in all three dates, so a reader that mixed up the two
    // periods would be caught.
    EXPECT_EQ(editBack->original->claimDate, 20261130);
    EXPECT_EQ(editBack->original->dateFrom, 20261102);
    EXPECT_EQ(editBack->original->dateTo, 20261130);
    // In turn: an array, a cut-off text, missing fields, an id as text, a fractional id, an
    // original that is no object, and an original with a text for a date. The last two literals
    // have no comma between them and form one input.
    for (const char *bad :
         {"[]", "{", R"({"Claim_id": 0})",
          R"({"Claim_id":"1","Contract_id":7,"Claim_Date":1,"Date_From":1,"Date_To":1,"Today":1})",
          R"({"Claim_id":1.5,"Contract_id":7,"Claim_Date":1,"Date_From":1,"Date_To":1,"Today":1})",
          R"({"Claim_id":1,"Contract_id":7,"Claim_Date":1,"Date_From":1,"Date_To":1,"Original":5})",
          R"({"Claim_id":1,"Contract_id":7,"Claim_Date":1,"Date_From":1,"Date_To":1,)"
          R"("Original":{"Claim_id":1,"Contract_id":7,"Claim_Date":1,"Date_From":"x","Date_To":1}})"}) {
        // Declared inside the loop so that it starts empty; otherwise the reason left by an
        // earlier input would satisfy the check for this one.
        QString why;
        EXPECT_FALSE(ClaimSaveRequestFromJson(QString::fromUtf8(bad), &why)) << bad;
        EXPECT_FALSE(why.isEmpty()) << bad;
    }

    ClaimAnswer refused;
    refused.refusal = ClaimRefusal::Period;
    refused.fault = F::Overlap;
    const ClaimAnswer read = ClaimAnswerFromJson(ClaimAnswerToJson(refused));
    EXPECT_EQ(read.fault, F::Overlap);
    // A refusal for the period shows the text of its fault, so the fault must survive the JSON
    // along with the refusal.
    EXPECT_EQ(ClaimAnswerText(read, false), QStringLiteral("there is overlap with other claim period."));
    ClaimAnswer done;
    done.claimId = 4;
    done.invoiceCount = 12;
    const ClaimAnswer doneRead = ClaimAnswerFromJson(ClaimAnswerToJson(done));
    // No refusal was set on this answer, so the default has to be read back as success.
    EXPECT_TRUE(doneRead.ok());
    EXPECT_EQ(doneRead.invoiceCount, 12);
    for (const char *bad : {"nonsense", R"({"Refusal": 9, "Fault": 0})", R"({"Refusal": 0, "Fault": 40})"}) {
        const ClaimAnswer a = ClaimAnswerFromJson(QString::fromUtf8(bad));
        // An answer that cannot be read, or that holds a number out of range, becomes a failure,
        // so the caller does not take it for a saved claim. The fault 40 is rejected even beside a
        // refusal of 0.
        EXPECT_EQ(a.refusal, ClaimRefusal::Failure) << bad;
        EXPECT_TRUE(ClaimAnswerText(a, false).startsWith(QStringLiteral("Error: "))) << bad;
    }
}

} // namespace
