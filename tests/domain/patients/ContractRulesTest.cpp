// The contract rules, as tables of cases: overlapping periods, the stop date
// a contract is saved with, its dates' refusals, the days it is in force and
// may be stopped, and the period of its extension; dates of both calendars
// compare as the days they name, with the contract's adjustment.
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
        {20251231, 20261230, 20250101, 20251231, true}, // starts on the other's last day
        {20260101, 20261231, 20250101, 20251231, false}, // starts the day after
        {20240101, 20241231, 20250101, 20251231, false}, // ends the day before
        {20240101, 20250101, 20250101, 20251231, true}, // ends on the other's first day
        {20250301, 20250401, 20250101, 20251231, true}, // inside the other
        {20240101, 20261231, 20250101, 20251231, true}, // around the other
        // A contract whose stop was never written counts through its start only.
        {20250101, 20251231, 20250601, 0, true},
        {20250101, 20251231, 20240601, 0, false},
        {20250101, 20251231, 20260601, 0, false},
        // Hijri against Gregorian by their days: 1 Rajab 1448 is 10 December 2026.
        {14480701, 14481229, 20260101, 20261209, false},
        {14480701, 14481229, 20260101, 20261210, true},
        {20270101, 20271231, 14480101, 14480722, false}, // 22 Rajab is 31 December
        {20270101, 20271231, 14480101, 14480723, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ContractPeriodsOverlap({c.start, c.stop, 0}, {c.otherStart, c.otherStop, 0}), c.overlap)
            << c.start << "-" << c.stop << " against " << c.otherStart << "-" << c.otherStop;
    // Under adjustment 1 the same Hijri dates name a day earlier.
    EXPECT_TRUE(ContractPeriodsOverlap({14480701, 14481229, 0}, {20260101, 20261210, 0}));
    EXPECT_FALSE(ContractPeriodsOverlap({14480702, 14481229, 1}, {20260101, 20261209, 0}));
    EXPECT_TRUE(ContractPeriodsOverlap({14480701, 14481229, 1}, {20260101, 20261209, 0}));
}

TEST(ContractRules, TheStopDateFollowsAnEndDateThatWasNeverStoppedEarly)
{
    const struct
    {
        bool isNew;
        int oldEnd, newEnd, stop, want;
    } cases[] = {
        {true, 0, 20251231, 0, 20251231}, // a new contract stops at its end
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
    struct Case
    {
        int start, end, contract, stop;
        ContractDatesFault fault;
    };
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

    EXPECT_EQ(CheckContractDates(14480701, 20261210), ContractDatesFault::EndNotAfterStart) << "the same day";
    EXPECT_EQ(CheckContractDates(14480701, 20261211), ContractDatesFault::None);
}

namespace {

long long day(int y, int m, int d)
{
    return QDate(y, m, d).toJulianDay();
}

} // namespace

TEST(ContractRules, TheDaysOfAContractAreItsRealDaysInEitherCalendar)
{
    const ContractDates gregorian{20250101, 20250630, 0};
    EXPECT_FALSE(ContractInForce(day(2024, 12, 31), gregorian));
    EXPECT_TRUE(ContractInForce(day(2025, 1, 1), gregorian));
    EXPECT_TRUE(ContractInForce(day(2025, 6, 30), gregorian));
    EXPECT_FALSE(ContractInForce(day(2025, 7, 1), gregorian));
    EXPECT_FALSE(ContractInForce(0, gregorian));
    EXPECT_FALSE(ContractInForce(day(2025, 3, 1), {20250101, 0, 0})) << "no stop day";

    // Rajab 1448 to Dhu al-Hijja 1448 written under adjustment 1: from 9 December 2026.
    const ContractDates hijri{14480701, 14481229, 1};
    EXPECT_FALSE(ContractInForce(day(2026, 12, 8), hijri));
    EXPECT_TRUE(ContractInForce(day(2026, 12, 9), hijri));
    EXPECT_TRUE(ContractInForce(day(2027, 6, 3), hijri));
    EXPECT_FALSE(ContractInForce(day(2027, 6, 4), hijri));

    const int stop = 20250630;
    EXPECT_TRUE(CanStopContract(day(2025, 6, 29), stop, 0));
    EXPECT_FALSE(CanStopContract(day(2025, 6, 30), stop, 0)); // stopping on the stop day does nothing
    EXPECT_FALSE(CanStopContract(day(2025, 7, 1), stop, 0));
    EXPECT_FALSE(ContractEnded(day(2025, 6, 29), stop, 0));
    EXPECT_TRUE(ContractEnded(day(2025, 6, 30), stop, 0)); // classes are read-only for adding from the stop day
    EXPECT_TRUE(ContractEnded(day(2025, 6, 1), 0, 0));
    EXPECT_TRUE(CanStopContract(day(2027, 6, 2), 14481229, 1));
    EXPECT_FALSE(CanStopContract(day(2027, 6, 3), 14481229, 1));
}

TEST(ContractRules, AContractStoppedTodayKeepsItsOwnCalendar)
{
    // Stopped on 15 December 2026 while the clinic works in Hijri.
    EXPECT_EQ(StopDateOnDay(day(2026, 12, 15), 20271231, 0), 20261215);
    EXPECT_EQ(StopDateOnDay(day(2026, 12, 15), 14481229, 0), 14480706);
    EXPECT_EQ(StopDateOnDay(day(2026, 12, 15), 14481229, 1), 14480707);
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
