// The start-up's decisions: the exact version, the end of the contracts'
// warning period in either calendar, the notice's condition and texts, and
// the first screen by the user's kind.
#include "client/core/StartupRules.h"

#include <gtest/gtest.h>

using namespace StartupRules;

TEST(StartupRules, OnlyTheSameVersionTextPasses)
{
    EXPECT_TRUE(VersionMatches(QStringLiteral("5.0.23")));
    for (const char *other : {"5.0.22", "5.0.23 ", " 5.0.23", "5.0.230", "", "5.0"})
        EXPECT_FALSE(VersionMatches(QString::fromLatin1(other))) << other;
}

TEST(StartupRules, TheWarningPeriodEndsInTheCalendarOfToday)
{
    const struct
    {
        int today;
        int days;
        int end;
    } cases[] = {
        {20240225, 10, 20240306}, // across a leap February
        {20231225, 10, 20240104}, // across the year
        {20240101, 0, 20240101},
        {14450525, 10, 14450605}, // Hijri: the fifth month has 30 days
        {14450615, 20, 14450706}, // the sixth has 29
        {14451225, 10, 14460105}, // across the Hijri year (1445 is a leap year)
    };
    for (const auto &c : cases)
        EXPECT_EQ(WarningEnd(c.today, c.days), c.end) << c.today << " + " << c.days;
}

TEST(StartupRules, TheContractsConditionAndNotice)
{
    EXPECT_EQ(ExpiringContractsWhere(20240225, 10),
              QStringLiteral("( ShowWarning=1) and (Date_Stop>=20240225)and(Date_Stop< 20240306)"));
    EXPECT_EQ(ContractsNoticeText(2, false),
              QStringLiteral("There are( 2) contracts of  Companies approach to end Please Take a suitable action."));
    EXPECT_EQ(ContractsNoticeText(12, true), QStringLiteral("يوجد (12) عقود شارفت على الانتهاء برجاء اتخاذ اللازم"));
}

TEST(StartupRules, TheFirstScreenFollowsTheUserKind)
{
    const struct
    {
        int doctor;
        bool lab;
        bool radiology;
        const char *command;
    } cases[] = {
        {0, false, false, "ShowFrontDesk"},
        {3, false, false, "ShowDoctorWaitingList"},
        {-1, false, false, "ShowFrontDesk"},
        {0, true, false, "ShowAnalysisWaitingList"},
        {0, false, true, "ShowAnalysisWaitingList"},
        {3, true, false, "ShowAnalysisWaitingList"}, // a laboratory user linked to a doctor
    };
    for (const auto &c : cases) {
        TzSecUserInfo user;
        user.Doctor_id = c.doctor;
        user.IS_Analyzes = c.lab;
        user.IS_Radiology = c.radiology;
        EXPECT_EQ(FirstScreenCommand(user), QString::fromLatin1(c.command)) << c.command;
    }
}
