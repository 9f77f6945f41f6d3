// Today in the working calendar of the settings cache: Gregorian, or with
// the Hijri calendar the Hijri day of today moved by the day adjustment.
#include "client/core/SettingsCalendar.h"
#include "common/SetupData.h"
#include "toolkit/core/VelDates.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

TEST(SettingsCalendar, TodayFollowsTheSettings)
{
    const TAppSetupDataRec saved = SetupData;
    SetupData.UseHijri = false;
    SetupData.iHijriAdjust = 1;
    EXPECT_EQ(TodayIntDate(), Vel::QDateToIntDate(QDate::currentDate())) << "the adjustment is for Hijri days only";
    SetupData.UseHijri = true;
    SetupData.TimeAM_PM = true;
    EXPECT_EQ(TodayIntDate(), SwapIntDateCalendar(Vel::QDateToIntDate(QDate::currentDate().addDays(1))));
    EXPECT_TRUE(SettingsCalendar().TimeAM_PM);
    SetupData = saved;
}

} // namespace
