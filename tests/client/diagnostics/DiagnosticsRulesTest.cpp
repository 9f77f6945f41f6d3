// The laboratory and radiology screens' rules without a display: the age
// text of the prints in both languages, a Hijri birth date among them, and
// the order in which each report form asks the Edit right and the voided
// state.
#include "client/diagnostics/AgeText.h"
#include "client/diagnostics/AnalysisRules.h"
#include "client/diagnostics/CatalogueRules.h"
#include "client/diagnostics/DiagnosticsPrint.h"
#include "client/diagnostics/RadiologyRules.h"
#include "common/ClientDates.h"

#include <gtest/gtest.h>

namespace {

// Packs a date into one number as year, month and day: 20 May 2026 gives 2026 * 10000 + 5 * 100 +
// 20 = 20260520.
int intDate(QDate d)
{
    return d.year() * 10000 + d.month() * 100 + d.day();
}

TEST(AgeText, WholeMonthsInWordsOfEitherLanguage)
{
    struct Case
    {
        int months;
        const char *english;
        const char *arabic;
    };
    // The cases sit on the borders between the wordings. One and two months have words of their
    // own, 3 to 12 are counted in months, and beyond that the text is years, a comma and the
    // months left over: 14 gives 1,2 and 30 gives 2,6. Zero takes the year form as well. Arabic
    // also changes its plural between 3 and 11.
    const Case cases[] = {
        {0, "0,0Year", "0,0 عام"},  {1, "One month", "شهر واحد"}, {2, "Two Months", "شهران"},
        {3, "3Months", "3 شهور"},   {11, "11Months", "11 شهراً"},  {12, "12Months", "12 شهراً"},
        {14, "1,2Year", "1,2 عام"}, {30, "2,6Year", "2,6 عام"},
    };
    // A fixed day keeps the expected ages the same whenever the test runs.
    const QDate today(2026, 5, 20);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.months);
        EXPECT_EQ(AgeWords(c.months, false), QString::fromUtf8(c.english));
        EXPECT_EQ(AgeWords(c.months, true), QString::fromUtf8(c.arabic));
        // A birth date that many months of 30.4375 days and a day ago.
        const QDate birth = today.addDays(-qint64(c.months * 30.4375) - 1);
        // The extra day makes up for the fraction cut off by qint64. For 14 months, 14 * 30.4375 =
        // 426.125 becomes 426 days, which is just short of 14 months; 427 days is just over.
        EXPECT_EQ(AgeText(intDate(birth), today, false), QString::fromUtf8(c.english));
    }
    EXPECT_EQ(AgeText(intDate(today.addDays(-20)), today, false), QStringLiteral("0,0Year")) << "under a month";
    // The same birth day written in the Hijri calendar must give the same age: 430 / 30.4375 is a
    // little over 14 months, so 1,2. The assertion first makes sure that the conversion gave a
    // usable year.
    const int hijri = SwapIntDateCalendar(intDate(today.addDays(-430)));
    ASSERT_GE(hijri / 10000, 1300);
    EXPECT_EQ(AgeText(hijri, today, false), QStringLiteral("1,2Year")) << hijri;
    // A zero date and one with month 13 and day 99 both give an empty text instead of an age.
    EXPECT_EQ(AgeText(0, today, true), QString());
    EXPECT_EQ(AgeText(20261399, today, true), QString()) << "no real day";
}

TEST(DiagnosticsPrintRules, VoidedStateAndSex)
{
    using namespace DiagnosticsPrintRules;
    // The second flag picks Arabic in both functions. The first is the state itself, voided or
    // female, and a record that is not voided gets an empty text.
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
    // The order shows where both reasons to refuse hold at once. Without the right on a voided
    // report, the X-ray answers NoPermission, so it asks the right first, while the ultrasound
    // answers Voided. When only the right is missing, the ultrasound gives NoEditRight, a refusal
    // of its own.
    const Case cases[] = {
        {K::XRay, true, false, EditRefusal::None},         {K::XRay, false, true, EditRefusal::NoPermission},
        {K::XRay, true, true, EditRefusal::Voided},        {K::UltraSound, true, false, EditRefusal::None},
        {K::UltraSound, false, true, EditRefusal::Voided}, {K::UltraSound, false, false, EditRefusal::NoEditRight},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EditRefusalOf(c.kind, c.mayEdit, c.voided), c.refusal) << int(c.kind) << c.mayEdit << c.voided;
}

} // namespace

namespace {

TEST(CatalogueRules, TheItemPickersFilterIsALiteralPrefixFoldedAsTheCollation)
{
    struct Case
    {
        const char *name;
        const char *typed;
        bool kept;
    };
    // The signs %, _ and ' count as plain characters: as SQL wildcards, "100%" and "1_0" would
    // both match "1000 units". Case, accents, Arabic vowel marks and the hamza on the alef are
    // folded, so "ecl" finds "Éclair". An empty filter keeps every name.
    const Case cases[] = {
        {"O'Brien index", "o'b", true}, {"Obrien", "o'b", false},     {"100% pure", "100%", true},
        {"1000 units", "100%", false},  {"1000 units", "1_0", false}, {"Éclair", "ecl", true},
        {"أَلْبُومِين", "البوم", true},     {"ألبومين", "البوم", true},   {"بروتين", "البوم", false},
        {"anything", "", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CatalogueRules::NameBeginsWith(QString::fromUtf8(c.name), QString::fromUtf8(c.typed)), c.kept)
            << c.name << " / " << c.typed;
}

TEST(CatalogueRules, ItemColumnsAndTheLaboratoryNumberBox)
{
    // A width of 0 hides a column. The flag swaps the two sets: true leaves only the sensitivity
    // column of the three, false shows the normal and type columns and hides sensitivity.
    const CatalogueRules::ItemColumnWidths culture = CatalogueRules::ItemColumnsFor(true);
    EXPECT_EQ(culture.normal, 0);
    EXPECT_EQ(culture.type, 0);
    EXPECT_EQ(culture.sensitivity, 49);
    const CatalogueRules::ItemColumnWidths ordinary = CatalogueRules::ItemColumnsFor(false);
    EXPECT_EQ(ordinary.normal, 149);
    EXPECT_EQ(ordinary.type, 150);
    EXPECT_EQ(ordinary.sensitivity, 0);
    // A digit passes and a letter does not; an empty text passes when the second flag is set. The
    // third flag overrules both, as the last two checks repeat the accepted cases with it set and
    // expect a refusal.
    EXPECT_TRUE(CatalogueRules::LabNumberTakesKey(QStringLiteral("7"), false, false));
    EXPECT_TRUE(CatalogueRules::LabNumberTakesKey(QString(), true, false));
    EXPECT_FALSE(CatalogueRules::LabNumberTakesKey(QStringLiteral("a"), false, false));
    EXPECT_FALSE(CatalogueRules::LabNumberTakesKey(QStringLiteral("7"), false, true));
    EXPECT_FALSE(CatalogueRules::LabNumberTakesKey(QString(), true, true));
}

TEST(CatalogueRules, TheCopyLoopStepsOnceAndAfterEachItemAndStopsAtARefusal)
{
    const std::vector<CatalogueRules::CopiedItem> items{{QStringLiteral("a"), QStringLiteral("a"), {}, 0},
                                                        {QStringLiteral("b"), QStringLiteral("b"), {}, 0},
                                                        {QStringLiteral("c"), QStringLiteral("c"), {}, 0}};
    QStringList saved;
    int steps = 0;
    EXPECT_EQ(CatalogueRules::CopyItems(
                  items, [&](const CatalogueRules::CopiedItem &i) { saved << i.nameE; }, [&] { ++steps; }),
              3);
    EXPECT_EQ(saved, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    // One step comes before the first item and one after each of the three, so 1 + 3 = 4.
    EXPECT_EQ(steps, 4);

    saved.clear();
    steps = 0;
    // Throws before it stores the name, so a refused item never reaches saved.
    const auto refuseB = [&](const CatalogueRules::CopiedItem &i) {
        if (i.nameE == QLatin1String("b"))
            throw std::runtime_error("refused");
        saved << i.nameE;
    };
    // The exception passes through CopyItems to the caller. The item saved before it stays saved,
    // c is not tried, and the steps stop at 2: the one at the start and the one after a.
    EXPECT_THROW(CatalogueRules::CopyItems(items, refuseB, [&] { ++steps; }), std::runtime_error);
    EXPECT_EQ(saved, QStringList{QStringLiteral("a")});
    EXPECT_EQ(steps, 2);
}

} // namespace

namespace {

TEST(AnalysisRules, SensitivityLinesThreeToALine)
{
    using AnalysisRules::SensitivityLine;
    // Builds n rows named A1, A2 and so on with results R1, R2 and so on, except that the second
    // result is empty. This shows that a row without a result still takes its place on the line.
    const auto rows = [](int n) {
        std::vector<std::pair<QString, QString>> r;
        for (int k = 1; k <= n; ++k)
            r.emplace_back(QStringLiteral("A%1").arg(k), k == 2 ? QString() : QStringLiteral("R%1").arg(k));
        return r;
    };
    struct Case
    {
        int rows;
        std::vector<int> filledPerLine;
    };
    // Each case gives the number of rows and how many slots each line fills: 7 rows make lines of
    // 3, 3 and 1, and no rows make no line at all.
    const Case cases[] = {{0, {}}, {1, {1}}, {3, {3}}, {4, {3, 1}}, {7, {3, 3, 1}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rows);
        const std::vector<SensitivityLine> lines = AnalysisRules::SensitivityLines(rows(c.rows));
        // A wrong number of lines has to stop the test here, because the loop below indexes
        // filledPerLine by line.
        ASSERT_EQ(lines.size(), c.filledPerLine.size());
        // k counts rows across the lines, not within one: with 4 rows, the first slot of the
        // second line must hold A4.
        int k = 0;
        for (size_t l = 0; l < lines.size(); ++l) {
            EXPECT_EQ(lines[l].counter, int(l) + 1);
            for (int slot = 0; slot < 3; ++slot) {
                if (slot < c.filledPerLine[l]) {
                    ++k;
                    EXPECT_EQ(lines[l].item[slot], QStringLiteral("A%1").arg(k));
                    EXPECT_EQ(lines[l].result[slot], k == 2 ? QString() : QStringLiteral("R%1").arg(k))
                        << "an empty result stays empty";
                } else {
                    // Slots past the last row stay empty: with 4 rows, these are the second and
                    // third slots of the second line.
                    EXPECT_TRUE(lines[l].item[slot].isEmpty());
                }
            }
        }
    }
}

TEST(AnalysisRules, HasNormalAndTheGridsResult)
{
    EXPECT_FALSE(AnalysisRules::HasNormal({}));
    // Blanks do not count as a normal value, while a single filled one among empty ones is enough.
    EXPECT_FALSE(AnalysisRules::HasNormal({QString(), QStringLiteral("  ")}));
    EXPECT_TRUE(AnalysisRules::HasNormal({QString(), QStringLiteral("70-110")}));
    EXPECT_EQ(AnalysisRules::GridResult(true, QStringLiteral("S"), QStringLiteral("memo")), QStringLiteral("S"));
    const QString memo(150, u'm');
    // With the flag off, the result comes from the memo, cut to its first 100 characters, here out
    // of 150. With it on, the short result is taken and the memo ignored.
    EXPECT_EQ(AnalysisRules::GridResult(false, QStringLiteral("S"), memo), memo.left(100));
}

} // namespace
