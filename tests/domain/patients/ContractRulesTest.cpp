// The contract rules, as tables of cases: overlapping periods, the stop date
// a contract is saved with, its dates' refusals, the days it is in force and
// may be stopped, and the period of its extension.
#include "domain/patients/ContractRules.h"

#include <gtest/gtest.h>

using namespace patients;

TEST(ContractRules, PeriodsOverlapWhenTheyShareADay)
{
    const struct
    {
        int start, stop, otherStart, otherStop;
        bool overlap;
    } cases[] = {
        {20251231, 20261230, 20250101, 20251231, true},  // starts on the other's last day
        {20260101, 20261231, 20250101, 20251231, false}, // starts the day after
        {20240101, 20241231, 20250101, 20251231, false}, // ends the day before
        {20240101, 20250101, 20250101, 20251231, true},  // ends on the other's first day
        {20250301, 20250401, 20250101, 20251231, true},  // inside the other
        {20240101, 20261231, 20250101, 20251231, true},  // around the other
        // A contract whose stop was never written counts through its start only.
        {20250101, 20251231, 20250601, 0, true},
        {20250101, 20251231, 20240601, 0, false},
        {20250101, 20251231, 20260601, 0, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ContractPeriodsOverlap(c.start, c.stop, c.otherStart, c.otherStop), c.overlap)
            << c.start << "-" << c.stop << " against " << c.otherStart << "-" << c.otherStop;
}

TEST(ContractRules, TheStopDateFollowsAnEndDateThatWasNeverStoppedEarly)
{
    const struct
    {
        bool isNew;
        int oldEnd, newEnd, stop, want;
    } cases[] = {
        {true, 0, 20251231, 0, 20251231},               // a new contract stops at its end
        {true, 0, 20251231, 20250601, 20251231},
        {false, 20251231, 20260630, 20251231, 20260630}, // never stopped: follows
        {false, 20251231, 20260630, 20250601, 20250601}, // stopped early: stays
        {false, 20251231, 20251231, 20250601, 20250601}, // end unchanged: stop as it is
        {false, 20251231, 20251231, 20251231, 20251231},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StopDateAtSave(c.isNew, c.oldEnd, c.newEnd, c.stop), c.want)
            << c.isNew << " " << c.oldEnd << "->" << c.newEnd << " stop " << c.stop;
}

TEST(ContractRules, DatesAreCheckedAndTheDaysOfAContractFollowItsStop)
{
    EXPECT_EQ(CheckContractDates(0, 20251231), ContractDatesFault::Missing);
    EXPECT_EQ(CheckContractDates(20250101, 0), ContractDatesFault::Missing);
    EXPECT_EQ(CheckContractDates(20250101, 20250101), ContractDatesFault::EndNotAfterStart);
    EXPECT_EQ(CheckContractDates(20250102, 20250101), ContractDatesFault::EndNotAfterStart);
    EXPECT_EQ(CheckContractDates(20250101, 20250102), ContractDatesFault::None);
    // Every date is a day of its calendar; the contract's date and stop may be empty.
    struct Case { int start, end, contract, stop; ContractDatesFault fault; };
    const Case cases[] = {
        {20250101, 20250230, 0, 0, ContractDatesFault::NotADay},
        {14480801, 14480830, 0, 0, ContractDatesFault::NotADay},
        {14480801, 14480829, 0, 0, ContractDatesFault::None},
        {20250101, 20251231, 20241331, 0, ContractDatesFault::NotADay},
        {20250101, 20251231, 0, 20250431, ContractDatesFault::NotADay},
        {20250101, 20251231, 20241231, 20251231, ContractDatesFault::None},
        {20250102, 20250101, 0, -1, ContractDatesFault::EndNotAfterStart},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CheckContractDates(c.start, c.end, c.contract, c.stop), c.fault) << c.start << " " << c.end;

    const int start = 20250101, stop = 20250630;
    EXPECT_FALSE(ContractInForce(20241231, start, stop));
    EXPECT_TRUE(ContractInForce(start, start, stop));
    EXPECT_TRUE(ContractInForce(stop, start, stop));
    EXPECT_FALSE(ContractInForce(20250701, start, stop));

    EXPECT_TRUE(CanStopContract(20250629, stop));
    EXPECT_FALSE(CanStopContract(stop, stop)); // stopping on the stop day does nothing
    EXPECT_FALSE(CanStopContract(20250701, stop));
    EXPECT_FALSE(ContractEnded(20250629, stop));
    EXPECT_TRUE(ContractEnded(stop, stop)); // classes are read-only for adding from the stop day
}

TEST(ContractRules, AnExtensionStartsTheDayAfterTheStopAndLastsAsLong)
{
    const struct
    {
        QDate start, stop, wantStart, wantEnd;
    } cases[] = {
        {{2025, 1, 1}, {2025, 12, 31}, {2026, 1, 1}, {2026, 12, 31}},
        {{2024, 1, 1}, {2024, 12, 31}, {2025, 1, 1}, {2026, 1, 1}}, // 365 days beyond its first
        {{2025, 2, 15}, {2025, 3, 14}, {2025, 3, 15}, {2025, 4, 11}},
    };
    for (const auto &c : cases) {
        const ContractPeriod p = ExtensionPeriod(c.start, c.stop);
        EXPECT_EQ(p.start, c.wantStart) << c.start.toString().toStdString();
        EXPECT_EQ(p.end, c.wantEnd) << c.start.toString().toStdString();
    }
    EXPECT_FALSE(ExtensionPeriod(QDate(), QDate(2025, 1, 1)).start.isValid());
}
