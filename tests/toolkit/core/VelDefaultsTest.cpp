/*
 * Covers the clock text, the fixed keyboard layout names and the exit codes that RunAndWait gives
 * back. The process cases start real programs such as /bin/sh, so they need a Unix-like system.
 */
#include "toolkit/core/VelDefaults.h"
#include "toolkit/core/VelProcess.h"

#include <gtest/gtest.h>

using namespace Vel;

TEST(VelDefaults, TimesReadOnATwelveHourClockWithArabicWords)
{
    struct Case
    {
        int intTime;
        const char16_t *text;
    };
    const Case cases[] = {
        {1305, u"1:5 \u0645"},  {30, u"12:30 \u0635"},   {0, u"12:0 \u0635"},
        {1200, u"12:0 \u0645"}, {1159, u"11:59 \u0635"}, {2359, u"11:59 \u0645"},
    };
    // The whole day number must leave the text unchanged. 1305 gives 1:5 because the minutes are
    // not padded, and hour 0 reads as 12, like noon.
    for (const Case &c : cases)
        EXPECT_EQ(FormatTimeOfDay(43831.0 + IntTimeToTime(c.intTime)), QString::fromUtf16(c.text)) << c.intTime;
    EXPECT_EQ(TimeFormat(), QStringLiteral("h:m ampm"));
    EXPECT_EQ(RightToLeftKeyboardLayout(), QStringLiteral("00000401"));
    EXPECT_EQ(LeftToRightKeyboardLayout(), QStringLiteral("00000409"));
}

TEST(VelProcess, RunAndWaitAnswersTheExitCode)
{
    EXPECT_EQ(RunAndWait(QStringLiteral("/bin/sh"), QStringLiteral("-c \"exit 3\""), true), 3);
    EXPECT_EQ(RunAndWait(QStringLiteral("/bin/sh"), QStringLiteral("-c true"), true), 0);
    EXPECT_EQ(RunAndWait(QStringLiteral("/no/such/program"), QString(), true), -1);
    // A shell ended by a signal has no exit code, so it shares -1 with a program that cannot start
    // and one not waited for.
    EXPECT_EQ(RunAndWait(QStringLiteral("/bin/sh"), QStringLiteral("-c \"kill -9 $$\""), true), -1);
    EXPECT_EQ(RunAndWait(QStringLiteral("/bin/true"), QString(), false), -1);
}
