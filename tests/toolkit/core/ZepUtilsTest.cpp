/*
 * Covers the Zep helpers for tokens, dates and small conversions. ZepNextToken skips a whole run
 * of leading separators, and ZepIntDateToDate answers 0.0 for a number that is no valid date.
 */
#include "toolkit/core/ZepUtils.h"

#include <gtest/gtest.h>

using namespace Zep;

// ";;a;b" gives "a" and leaves ";b", with the separator still in front. Text made only of
// separators is used up and gives an empty token, so here an empty token does mean the end.
TEST(ZepUtils, NextTokenDropsAllLeadingSeparators)
{
    struct Case
    {
        const char16_t *text;
        const char16_t *token;
        const char16_t *rest;
    };
    const Case cases[] = {
        {u";;a;b", u"a", u";b"}, {u"a;b", u"a", u";b"}, {u";;;", u"", u""}, {u"", u"", u""}, {u"ab", u"ab", u""},
    };
    for (const Case &c : cases) {
        QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(ZepNextToken(text, u";"), QString::fromUtf16(c.token)) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(text, QString::fromUtf16(c.rest));
    }
}

TEST(ZepUtils, IntDateToDateTakesTheNumberAsAGregorianDay)
{
    // 30 February does not exist, so the answer is 0.0 and the date is not rolled over into March.
    // The leap day below is accepted.
    EXPECT_EQ(ZepIntDateToDate(20240230), 0.0);
    EXPECT_EQ(ZepIntDateToDate(20240229), Vel::IntDateToDate(20240229));
    EXPECT_GT(ZepIntDateToDate(20240229), 0.0);
    EXPECT_EQ(ZepIntDateToDate(0), 0.0);
    // No calendar conversion: a Hijri number gives a day of that Gregorian year.
    EXPECT_EQ(ZepIntDateToDate(14410506), Vel::QDateToDateTime(QDate(1441, 5, 6)));
}

TEST(ZepUtils, SmallHelpers)
{
    EXPECT_TRUE(ZepIsBlank(u"  "));
    EXPECT_FALSE(ZepIsBlank(u" a"));
    EXPECT_TRUE(ZepHasArabicLetters(u"\u0628"));
    EXPECT_EQ(ZepIntToStr(-42), QStringLiteral("-42"));
    EXPECT_EQ(ZepIfThenVar(true, 1, 2), QVariant(1));
    EXPECT_EQ(ZepReplaceText(QStringLiteral("a-a"), QStringLiteral("a"), QStringLiteral("b"), {true, false}),
              QStringLiteral("b-b"));
}
