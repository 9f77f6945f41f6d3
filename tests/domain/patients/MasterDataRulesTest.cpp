// The shared master-data rules, as tables of cases.
#include "domain/patients/MasterDataRules.h"

#include <gtest/gtest.h>

using namespace MasterDataRules;

TEST(MasterDataRules, ANameInOneLanguageStandsForBoth)
{
    // A name of blanks alone counts as missing, so two spaces beside "Clinic" become "Clinic".
    // When both are blank the call refuses and leaves the texts as they were, the space and the
    // tab included.
    const struct
    {
        const char16_t *a, *e;
        bool ok;
        const char16_t *wantA, *wantE;
    } cases[] = {
        {u"عيادة", u"", true, u"عيادة", u"عيادة"},
        {u"", u"Clinic", true, u"Clinic", u"Clinic"},
        {u"  ", u"Clinic", true, u"Clinic", u"Clinic"},
        {u"عيادة", u"Clinic", true, u"عيادة", u"Clinic"},
        {u"", u"", false, u"", u""},
        {u" ", u"\t", false, u" ", u"\t"},
    };
    // CompleteNames fills in the missing name in the strings it is given, so each case works on
    // fresh copies and compares them afterwards.
    for (const auto &c : cases) {
        QString a = QString::fromUtf16(c.a), e = QString::fromUtf16(c.e);
        EXPECT_EQ(CompleteNames(a, e), c.ok) << a.toStdString() << "|" << e.toStdString();
        EXPECT_EQ(a, QString::fromUtf16(c.wantA));
        EXPECT_EQ(e, QString::fromUtf16(c.wantE));
    }
}

TEST(MasterDataRules, ReturnDaysStayWithinAYear)
{
    // Pairs of the days given and the days wanted: below 1 becomes 1, above 365 becomes 365.
    const int cases[][2] = {{0, 1}, {-3, 1}, {1, 1}, {7, 7}, {365, 365}, {366, 365}, {400, 365}};
    for (const auto &c : cases)
        EXPECT_EQ(ClampReturnDays(c[0]), c[1]) << c[0];
    EXPECT_EQ(ChosenOrZero(-1), 0);
    EXPECT_EQ(ChosenOrZero(0), 0);
    EXPECT_EQ(ChosenOrZero(4), 4);
}

// The caller passes the test for a kept number as a function, and the search goes upwards from the
// first argument. From 13 it passes 13 and 14 and stops at 15, without reaching 16.
TEST(MasterDataRules, ANewDoctorNumberSkipsNumbersInvoicesKeep)
{
    const QList<int> kept{13, 14, 16};
    const auto keptByInvoices = [&](int n) { return kept.contains(n); };
    EXPECT_EQ(FirstFreeDoctorNumber(13, keptByInvoices), 15);
    EXPECT_EQ(FirstFreeDoctorNumber(15, keptByInvoices), 15);
    EXPECT_EQ(FirstFreeDoctorNumber(16, keptByInvoices), 17);
    // The function does not report 0 as kept, so the lowest number is a rule of the search itself.
    EXPECT_EQ(FirstFreeDoctorNumber(0, keptByInvoices), 1) << "numbers start at 1";
}

TEST(MasterDataRules, AHolidayRowHasNoClinicShiftOrTimes)
{
    const DutyPeriod p = HolidayPeriod();
    EXPECT_TRUE(p.holiday);
    EXPECT_EQ(p.clinicId, -1);
    EXPECT_EQ(p.shiftId, 0);
    EXPECT_EQ(p.timeStart + p.timeEnd + p.timeSlot, 0);
    EXPECT_FALSE(IsDay(0));
    EXPECT_TRUE(IsDay(1));
    EXPECT_TRUE(IsDay(7));
    EXPECT_FALSE(IsDay(8));
}

TEST(MasterDataRules, DoctorIdTextsAreReadAsWholeNumbersOrRefused)
{
    // A null bad means the whole text is accepted; otherwise it is the item expected in badItem.
    // One bad item empties the list, so "3,x" does not yield 3. Empty items are skipped, and a
    // repeated id keeps its first place: "5,3,5" gives 5, 3.
    const struct
    {
        const char16_t *text;
        QList<int> ids;
        const char16_t *bad;
    } cases[] = {
        {u"3,5", {3, 5}, nullptr},
        {u" 3 , 5 ", {3, 5}, nullptr},
        {u"3,,5", {3, 5}, nullptr},
        {u"5,3,5", {5, 3}, nullptr},
        {u",", {}, nullptr},
        {u"", {}, nullptr},
        {u"3);delete from Doctors", {}, u"3);delete from Doctors"},
        {u"3,x", {}, u"x"},
        {u"-3", {}, u"-3"},
        {u"3 5", {}, u"3 5"},
        {u"123456", {}, u"123456"},
    };
    for (const auto &c : cases) {
        const DoctorIdList list = ParseDoctorIdList(QString::fromUtf16(c.text));
        EXPECT_EQ(list.ids, c.ids) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(list.malformed(), c.bad != nullptr);
        if (c.bad) {
            EXPECT_EQ(list.badItem, QString::fromUtf16(c.bad));
        }
    }
    // The comma is put only between ids, so an empty list gets none in front.
    EXPECT_EQ(AppendDoctorId(QString(), 3), QStringLiteral("3"));
    EXPECT_EQ(AppendDoctorId(QStringLiteral("3"), 12), QStringLiteral("3,12"));
}

TEST(MasterDataRules, DiscountsArePercentagesAndPricesFitASmallInteger)
{
    const struct
    {
        const char *in, *out;
    } cases[] = {{"-5", "0"}, {"0", "0"}, {"12.5", "12.5"}, {"100", "100"}, {"150", "100"}, {"100.0001", "100"}};
    // Both sides are compared as Currency, so 12.5 has to come back exactly and 100.0001 is cut to
    // 100.
    for (const auto &c : cases)
        EXPECT_EQ(ClampDiscountPercent(*Currency::parse(QString::fromLatin1(c.in))),
                  *Currency::parse(QString::fromLatin1(c.out)))
            << c.in;
    EXPECT_TRUE(PriceFits(0));
    // 32767 is the largest signed 16-bit number; one more no longer fits.
    EXPECT_TRUE(PriceFits(32767));
    EXPECT_FALSE(PriceFits(32768));
    EXPECT_FALSE(PriceFits(-1));
}

TEST(MasterDataRules, DutyTimesTypedWithOrWithoutASeparatorOrRefused)
{
    // A time is hours * 100 + minutes, so "8:5" is 805. One or two digits alone are hours: "8"
    // gives 800. Midnight is 0, a valid time, which is why refusal needs its own mark. Digits
    // other than 0 to 9 are refused.
    const struct
    {
        const char16_t *typed;
        int time; // -1: refused
    } cases[] = {
        {u"0800", 800},     {u"800", 800},   {u"8", 800},   {u"08", 800},  {u"8:00", 800},   {u"8.30", 830},
        {u" 13:05 ", 1305}, {u"1330", 1330}, {u"0", 0},     {u"00:00", 0}, {u"23:59", 2359}, {u"8:5", 805},
        {u"2400", -1},      {u"25:00", -1},  {u"8:60", -1}, {u"0860", -1}, {u"08000", -1},   {u"", -1},
        {u"x", -1},         {u"8:", -1},     {u"-800", -1}, {u"8 00", -1}, {u"٠٨٠٠", -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.typed).toStdString());
        const std::optional<int> t = ParseDutyTime(QString::fromUtf16(c.typed));
        // The message reads *t only when the expectation fails, and then t holds a value.
        if (c.time < 0)
            EXPECT_FALSE(t.has_value()) << *t;
        else
            EXPECT_EQ(t.value_or(-1), c.time);
    }
}
