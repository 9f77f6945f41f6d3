// The start-up's decisions: the exact version, the contracts' warning
// period by real days in either calendar, the notice's condition and texts,
// and the first screen by the user's kind.
#include "client/core/StartupRules.h"
#include "domain/patients/ContractRules.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace StartupRules;

TEST(StartupRules, OnlyTheSameVersionTextPasses)
{
    EXPECT_TRUE(VersionMatches(QStringLiteral("5.0.23")));
    for (const char *other : {"5.0.22", "5.0.23 ", " 5.0.23", "5.0.230", "", "5.0"})
        EXPECT_FALSE(VersionMatches(QString::fromLatin1(other))) << other;
}

TEST(StartupRules, TheContractsConditionAndNotice)
{
    // The warning period is ten real days from today: a contract stopping on
    // one of them is counted whichever calendar its stop is written in.
    const long long today = QDate(2026, 12, 15).toJulianDay();
    const QString where = ExpiringContractsWhere(today, 10);
    EXPECT_TRUE(where.startsWith(QStringLiteral("( ShowWarning=1) and ")));
    EXPECT_EQ(where, QStringLiteral("( ShowWarning=1) and ")
                         + patients::ContractDateSql({}, QStringLiteral("Date_Stop"), {today, today + 9}));
    EXPECT_TRUE(where.contains(QStringLiteral("Date_Stop Between 20261215 And 20261224")));
    EXPECT_TRUE(where.contains(QStringLiteral("Date_Stop Between 14480706 And 14480715")));
    EXPECT_TRUE(ExpiringContractsWhere(today, 0).endsWith(QStringLiteral("(1 = 0)"))) << "no period, no contract";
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
