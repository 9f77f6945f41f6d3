// How money and percentages are written: the places the setting gives,
// rounded half away from zero, grouping, and percentages with their fraction.
#include "platform/base/MoneyDisplay.h"

#include <gtest/gtest.h>

namespace {

Currency money(const char16_t *text)
{
    // Reads the optional without a check, so the text must be one that Currency::parse accepts.
    return *Currency::parse(text);
}

TEST(MoneyDisplay, AmountsTakeThePlacesOfTheSetting)
{
    struct Case
    {
        const char16_t *amount;
        bool roundedToTwo, grouped;
        const char *text;
    };
    // With two places, 999.995 rounds up to 1000.00 and the grouping follows the rounded value.
    // Without rounding, two places are the least shown and more appear as needed: 12 gives 12.00,
    // while 208.725 keeps all three.
    const Case cases[] = {
        {u"208.725", true, true, "208.73"},    {u"212.225", true, true, "212.23"},
        {u"-208.725", true, true, "-208.73"},  {u"1234567.5", true, true, "1,234,567.50"},
        {u"-1234.5", true, false, "-1234.50"}, {u"0.004", true, true, "0.00"},
        {u"999.995", true, true, "1,000.00"},  {u"208.725", false, true, "208.725"},
        {u"1234.5", false, true, "1,234.50"},  {u"0.0001", false, false, "0.0001"},
        {u"12", false, true, "12.00"},
    };
    for (const Case &c : cases) {
        // The setting is static and shared by the whole process, so it is set anew for each case.
        MoneyDisplay::setRoundedToTwo(c.roundedToTwo);
        EXPECT_EQ(MoneyDisplay::text(money(c.amount), c.grouped), QString::fromLatin1(c.text))
            << QString::fromUtf16(c.amount).toStdString() << (c.roundedToTwo ? " two places" : " every place");
    }
    // Put back to two places, so that tests run later in this process do not inherit the last
    // case's setting.
    MoneyDisplay::setRoundedToTwo(true);
}

TEST(MoneyDisplay, TheShownValueAndThePictureFollowTheSetting)
{
    MoneyDisplay::setRoundedToTwo(true);
    EXPECT_EQ(MoneyDisplay::shown(money(u"212.225")), money(u"212.23"));
    EXPECT_EQ(MoneyDisplay::picture(), QStringLiteral("#,0.00"));
    EXPECT_EQ(MoneyDisplay::maxPlaces(), 2);
    MoneyDisplay::setRoundedToTwo(false);
    EXPECT_EQ(MoneyDisplay::shown(money(u"212.225")), money(u"212.225"));
    // Two places are fixed and two are optional, which agrees with the four of maxPlaces().
    EXPECT_EQ(MoneyDisplay::picture(), QStringLiteral("#,0.00##"));
    EXPECT_EQ(MoneyDisplay::maxPlaces(), 4);
    MoneyDisplay::setRoundedToTwo(true);
}

TEST(MoneyDisplay, PercentagesKeepTheirFraction)
{
    struct Case
    {
        const char16_t *percent;
        const char *text;
    };
    // Percentages are rounded to two places and then lose their trailing zeros: 1.6492 gives 1.65,
    // and 99.995 becomes 100.00 and is shown as 100.
    for (const Case &c : {Case{u"1.6492", "1.65"}, Case{u"10", "10"}, Case{u"12.5", "12.5"}, Case{u"0", "0"},
                          Case{u"0.004", "0"}, Case{u"99.995", "100"}, Case{u"-2.25", "-2.25"}})
        EXPECT_EQ(MoneyDisplay::percentText(money(c.percent)), QString::fromLatin1(c.text))
            << QString::fromUtf16(c.percent).toStdString();
}

} // namespace
