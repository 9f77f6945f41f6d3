// The dates of a contract's extension in the calendar the contract is
// written in: a Hijri contract is counted in Hijri days, never read as a
// Gregorian one.
#include "common/ContractDates.h"

#include <gtest/gtest.h>

TEST(ContractDates, AnExtensionKeepsTheCalendarOfTheContract)
{
    const struct
    {
        int start, stop, wantStart, wantEnd;
    } cases[] = {
        {20250101, 20251231, 20260101, 20261231},
        // Muharram has 30 days and Safar 29: a month-long contract is
        // followed by the whole of Safar, up to the first of Rabi' al-Awwal.
        {14460101, 14460130, 14460201, 14460301},
        {14450101, 14451229, 14451230, 14461228},
    };
    for (const auto &c : cases) {
        const ExtendedDates d = ExtendedContractDates(c.start, c.stop);
        EXPECT_TRUE(d.ok());
        EXPECT_EQ(d.start, c.wantStart) << c.start << "-" << c.stop;
        EXPECT_EQ(d.end, c.wantEnd) << c.start << "-" << c.stop;
    }
}

TEST(ContractDates, ADateThatIsNoDayGivesNoExtension)
{
    for (const auto &[start, stop] : {std::pair{20250101, 0}, std::pair{0, 20251231}, std::pair{20250101, 20250231}}) {
        const ExtendedDates d = ExtendedContractDates(start, stop);
        EXPECT_FALSE(d.ok()) << start << "-" << stop;
        EXPECT_EQ(d.start, 0);
    }
}
