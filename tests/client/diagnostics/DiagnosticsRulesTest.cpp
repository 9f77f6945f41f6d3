// The laboratory and radiology screens' rules without a display: the age
// text of the prints in both languages, a Hijri birth date among them, and
// the order in which each report form asks the Edit right and the voided
// state.
#include "client/diagnostics/AgeText.h"
#include "client/diagnostics/DiagnosticsPrint.h"
#include "client/diagnostics/RadiologyRules.h"
#include "client/shared/ClientDates.h"

#include <gtest/gtest.h>

namespace {

int intDate(QDate d) { return d.year() * 10000 + d.month() * 100 + d.day(); }

TEST(AgeText, WholeMonthsInWordsOfEitherLanguage)
{
    struct Case
    {
        int months;
        const char *english;
        const char *arabic;
    };
    const Case cases[] = {
        {0, "0,0Year", "0,0 عام"},       {1, "One month", "شهر واحد"}, {2, "Two Months", "شهران"},
        {3, "3Months", "3 شهور"},        {11, "11Months", "11 شهراً"}, {12, "12Months", "12 شهراً"},
        {14, "1,2Year", "1,2 عام"},      {30, "2,6Year", "2,6 عام"},
    };
    const QDate today(2026, 5, 20);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.months);
        EXPECT_EQ(AgeWords(c.months, false), QString::fromUtf8(c.english));
        EXPECT_EQ(AgeWords(c.months, true), QString::fromUtf8(c.arabic));
        // A birth date that many months of 30.4375 days and a day ago.
        const QDate birth = today.addDays(-qint64(c.months * 30.4375) - 1);
        EXPECT_EQ(AgeText(intDate(birth), today, false), QString::fromUtf8(c.english));
    }
    EXPECT_EQ(AgeText(intDate(today.addDays(-20)), today, false), QStringLiteral("0,0Year")) << "under a month";
    const int hijri = SwapIntDateCalendar(intDate(today.addDays(-430)));
    ASSERT_GE(hijri / 10000, 1300);
    EXPECT_EQ(AgeText(hijri, today, false), QStringLiteral("1,2Year")) << hijri;
    EXPECT_EQ(AgeText(0, today, true), QString());
    EXPECT_EQ(AgeText(20261399, today, true), QString()) << "no real day";
}

TEST(DiagnosticsPrintRules, VoidedStateAndSex)
{
    using namespace DiagnosticsPrintRules;
    EXPECT_EQ(DeletedStatusText(true, false), QStringLiteral("This record id Deleted"));
    EXPECT_EQ(DeletedStatusText(true, true), QStringLiteral("هذا السند ملغى"));
    EXPECT_EQ(DeletedStatusText(false, true), QString());
    EXPECT_EQ(SexText(true, false), QStringLiteral("Female"));
    EXPECT_EQ(SexText(false, true), QStringLiteral("ذكر"));
}

TEST(RadiologyRules, EachFormItsOwnOrderOfTheEditChecks)
{
    using namespace RadiologyRules;
    using K = diagnostics::DiagnosticKind;
    struct Case
    {
        K kind;
        bool mayEdit, voided;
        EditRefusal refusal;
    };
    const Case cases[] = {
        {K::XRay, true, false, EditRefusal::None},
        {K::XRay, false, true, EditRefusal::NoPermission},
        {K::XRay, true, true, EditRefusal::Voided},
        {K::UltraSound, true, false, EditRefusal::None},
        {K::UltraSound, false, true, EditRefusal::Voided},
        {K::UltraSound, false, false, EditRefusal::NoEditRight},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EditRefusalOf(c.kind, c.mayEdit, c.voided), c.refusal) << int(c.kind) << c.mayEdit << c.voided;
}

} // namespace
