/*
 * Covers the text helpers: cutting tokens, turning text into numbers and Booleans, replacing,
 * shifting colours and choosing text by language. Most conversions answer bad input with a neutral
 * value such as 0 or an empty string, and only the list form of Replace reports an error. The
 * system colour resolver and the layout direction are set for the whole program, so the tests that
 * change them put them back at the end.
 */
#include "toolkit/core/VelLanguage.h"
#include "toolkit/core/VelText.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

using namespace Vel;

// NextToken shortens the caller's string and leaves the separator at the front of the rest. The
// next call drops that one separator first, so "|b" gives "b".
TEST(VelText, NextTokenCutsOneTokenAtATime)
{
    QString text = QStringLiteral("a|b");
    EXPECT_EQ(NextToken(text, u"|"), QStringLiteral("a"));
    EXPECT_EQ(text, QStringLiteral("|b"));
    EXPECT_EQ(NextToken(text, u"|"), QStringLiteral("b"));
    EXPECT_EQ(text, QString());
    EXPECT_EQ(NextToken(text, u"|"), QString());

    // Only one leading separator is dropped for each call. After "a" the rest is ",,b", so the
    // second call gives an empty token and the third gives "b". An empty token therefore does not
    // mean that the text is used up.
    QString twice = QStringLiteral("a,,b");
    EXPECT_EQ(NextToken(twice, u","), QStringLiteral("a"));
    EXPECT_EQ(NextToken(twice, u","), QString());
    EXPECT_EQ(NextToken(twice, u","), QStringLiteral("b"));

    // The typed forms cut the same way and share the same rest. "x" is no number and gives 0, yet
    // it is still consumed, so the Boolean after it is read correctly.
    QString account = QStringLiteral("12|TRUE|x|false");
    EXPECT_EQ(NextTokenInt(account, u"|"), 12);
    EXPECT_TRUE(NextTokenBool(account, u"|"));
    EXPECT_EQ(NextTokenInt(account, u"|"), 0);
    EXPECT_FALSE(NextTokenBool(account, u"|"));
}

// Empty tokens are not counted, so "a,,b" counts 2 although NextToken needs three calls to get
// through it. Each character of the second argument separates on its own, but U+0100 does not
// split the text.
TEST(VelText, TokenCountCountsNonEmptyRuns)
{
    struct Case
    {
        const char16_t *text;
        const char16_t *separators;
        int count;
    };
    const Case cases[] = {
        {u"", u"|", 0},    {u"|", u"|", 0},      {u"a,,b", u",", 2},
        {u",a,", u",", 1}, {u"a b;c", u" ;", 3}, {u"a\u0100b", u"\u0100", 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TokenCount(QString::fromUtf16(c.text), QString::fromUtf16(c.separators)), c.count)
            << QString::fromUtf16(c.text).toStdString();
}

TEST(VelText, NumbersAndBooleansFromText)
{
    EXPECT_EQ(IntToStrPad(2, 7), QStringLiteral("07"));
    EXPECT_EQ(IntToStrPad(2, 2024), QStringLiteral("2024"));
    EXPECT_EQ(IntToStrPad(0, 7), QStringLiteral("7"));
    // 18 modulo 16 is 2, hence one leading zero.
    EXPECT_EQ(IntToStrPad(18, 7), QStringLiteral("07")); // width taken modulo 16
    // The width counts digits only; the minus sign comes on top of it.
    EXPECT_EQ(IntToStrPad(4, -7), QStringLiteral("-0007"));
    // The smallest 64-bit number has no positive counterpart, so plain negation of it would
    // overflow.
    EXPECT_EQ(IntToStrPad(0, INT64_MIN), QStringLiteral("-9223372036854775808"));

    struct IntCase
    {
        const char16_t *text;
        int value;
    };
    // Blanks around a number are allowed, but the rest must be a whole number that fits an int.
    // "12a" gives 0, not 12, and 99999999999 gives 0, not a wrapped value.
    const IntCase ints[] = {{u"42", 42}, {u" -17 ", -17}, {u"", 0},           {u"  ", 0},
                            {u"12a", 0}, {u"4.5", 0},     {u"99999999999", 0}};
    for (const IntCase &c : ints)
        EXPECT_EQ(StrToIntZero(QString::fromUtf16(c.text)), c.value) << QString::fromUtf16(c.text).toStdString();
    EXPECT_DOUBLE_EQ(StrToFloatZero(u"4.25"), 4.25);
    EXPECT_DOUBLE_EQ(StrToFloatZero(u"abc"), 0.0);

    EXPECT_TRUE(TextIsTrue(u"true"));
    EXPECT_TRUE(TextIsTrue(u"TRUE"));
    // The case of the letters is ignored, but blanks are not trimmed.
    EXPECT_FALSE(TextIsTrue(u"True "));
    EXPECT_FALSE(TextIsTrue(u"1"));
    EXPECT_EQ(VarToText(true), QStringLiteral("TRUE"));
    EXPECT_EQ(VarToText(false), QStringLiteral("FALSE"));
    EXPECT_EQ(VarToText(12), QStringLiteral("12"));
    EXPECT_EQ(VarToText(1.5), QStringLiteral("1.5"));
    EXPECT_EQ(IfThenVar(false, 1, QStringLiteral("b")), QVariant(QStringLiteral("b")));
}

TEST(VelText, BlankMeansOnlyBlanksAndControlCharacters)
{
    EXPECT_TRUE(IsBlank(u""));
    EXPECT_TRUE(IsBlank(u" \t\r\n"));
    EXPECT_FALSE(IsBlank(u" a "));
    EXPECT_FALSE(IsBlank(u"\u0628"));
    EXPECT_FALSE(IsBlank(u"\u00a0")); // a no-break space is text
}

TEST(VelText, ReplacesFirstOrEveryOccurrence)
{
    const QString sql = QStringLiteral("select @1 from T where a=@1 and b=@2");
    // Without options only the first match is replaced. The first option replaces all matches and
    // the second ignores case.
    EXPECT_EQ(ReplaceText(sql, QStringLiteral("@1"), QStringLiteral("x")),
              QStringLiteral("select x from T where a=@1 and b=@2"));
    EXPECT_EQ(ReplaceText(sql, QStringLiteral("@1"), QStringLiteral("x"), {true, false}),
              QStringLiteral("select x from T where a=x and b=@2"));
    EXPECT_EQ(ReplaceText(QStringLiteral("Ab ab"), QStringLiteral("AB"), QStringLiteral("c"), {true, true}),
              QStringLiteral("c c"));
    EXPECT_EQ(ReplaceText(QStringLiteral("Ab"), QStringLiteral("AB"), QStringLiteral("c")), QStringLiteral("Ab"));
    // An empty pattern matches nothing and leaves the text as it is.
    EXPECT_EQ(ReplaceText(QStringLiteral("abc"), QString(), QStringLiteral("x"), {true, false}), QStringLiteral("abc"));

    // Patterns and values are paired by position, so lists of different lengths are an error.
    const TextResult r = Replace(sql, {QStringLiteral("@1"), QStringLiteral("@2")},
                                 {QStringLiteral("1"), QStringLiteral("2")}, {true, false});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.text, QStringLiteral("select 1 from T where a=1 and b=2"));
    const TextResult bad = Replace(sql, {QStringLiteral("@1")}, {});
    EXPECT_FALSE(bad.ok());
    EXPECT_EQ(bad.error, QStringLiteral("Replace: number of patterns doesn't match number of data elements."));
}

// Each channel is shifted and held between 00 and FF on its own, without carrying into its
// neighbour. With +32, F0 stops at FF while 10 becomes 30 and 20 becomes 40.
TEST(VelText, ShiftColorClampsEachChannel)
{
    EXPECT_EQ(ShiftColor(0xFFFFFF, 40), 0xFFFFFFu);
    EXPECT_EQ(ShiftColor(0x000000, -40), 0x000000u);
    EXPECT_EQ(ShiftColor(0x10F020, 32), 0x30FF40u);
    EXPECT_EQ(ShiftColor(0x10F020, -32), 0x00D000u);
}

TEST(VelText, ShiftColorResolvesSystemColoursFirst)
{
    // Without the widget layer: the standard Windows colours.
    SetSystemColorResolver({});
    // The high byte marks a system colour and the low byte is its index. Index 0F stands for
    // F0F0F0 here, and 16 less in each channel gives E0E0E0.
    EXPECT_EQ(ShiftColor(0xFF00000F, -16), 0xE0E0E0u); // button face F0F0F0
    EXPECT_EQ(ShiftColor(0x80000005, -1), 0xFEFEFEu); // window, the older form
    EXPECT_EQ(ShiftColor(0xFF00000D, 0), 0xD77800u); // highlight, as a Windows number
    // With it: the colour the resolver gives for the index.
    SetSystemColorResolver([](int index) { return index == 0x0F ? 0x102030u : 0u; });
    EXPECT_EQ(ShiftColor(0xFF00000F, 16), 0x203040u);
    // The resolver answers 0 for other indexes, so a colour resolved by mistake would come out as
    // 101010.
    EXPECT_EQ(ShiftColor(0x00102030, 16), 0x203040u) << "an ordinary colour is not resolved";
    // The resolver would otherwise stay in force for later tests.
    SetSystemColorResolver({});
}

TEST(VelText, LangTextFollowsTheApplicationDirection)
{
    SetAppRightToLeft(true);
    EXPECT_EQ(LangText(QStringLiteral("ع"), QStringLiteral("e")), QStringLiteral("ع"));
    // The switch is the application's own layout direction, which the widgets follow.
    EXPECT_EQ(qApp->property("layoutDirection").toInt(), int(Qt::RightToLeft));
    SetAppRightToLeft(false);
    EXPECT_EQ(LangText(QStringLiteral("ع"), QStringLiteral("e")), QStringLiteral("e"));
}
