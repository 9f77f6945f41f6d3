// The numbered reports' rules without a window: the six title forms for one
// day and a period in both languages and with the Hijri calendar, a box text
// with an apostrophe kept as one text of the report's expressions, the
// filter shapes, the look-up criteria and class lists of a chosen code, the
// date-range box after calendar picks, dates typed into a
// date pair, the VAT report's SQL text over patient kind, clinic box and
// tax-base settings, and the catalogue's tables against each other.
#include "client/reports/CompanyReportQueries.h"
#include "client/reports/Rep_430Rules.h"
#include "client/reports/Rep_VAT_TAXRules.h"
#include "client/reports/ReportCatalogue.h"
#include "client/reports/ReportDialogRules.h"
#include "client/reports/ReportFilter.h"
#include "client/reports/ReportTitles.h"
#include "domain/billing/InvoiceFigures.h"
#include "platform/report/Report.h"
#include "tests/client/reports/ReportDates.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// The two calendars differ only in their first flag. The day adjustment is not taken from here in
// the title tests: it goes to ReportTitleText as an argument of its own, 0 or 1.
const WorkingCalendar Gregorian{false, 0, false};
const WorkingCalendar Hijri{true, 0, false};

// Every form is run twice with the same box text, once with equal ends and once with different
// ones. Equal ends select the one-day wording, so a period that starts and ends on the same day
// never prints the date twice.
TEST(ReportTitles, TheSixFormsForOneDayAndAPeriod)
{
    const ReportPeriod day{20240305, 20240305};
    const ReportPeriod period{20240305, 20240307};
    const QString d = QStringLiteral("Tue. 5 March, 2024");
    // A period is two full one-day texts around a dash with two blanks on each side. The
    // comparisons are exact, so a change in blanks fails them.
    const QString r = QStringLiteral("Tue. 5 March, 2024  --  Thu. 7 March, 2024");
    const QString box = QStringLiteral("43: Dr. Mona");
    struct Case
    {
        TitleForm form;
        QString oneDay;
        QString range;
    };
    // Only T4 and T5 print the box text. For one day T4 puts it in brackets on the date's own
    // line, "(43: Dr. Mona) Tue. 5 March, 2024"; for a period the brackets move to the dates, on a
    // second line. T1 has its leading blank for one day only, T3 for a period only. Empty ignores
    // both the dates and the box.
    const Case cases[] = {
        {TitleForm::T1, u' ' + d, u'(' + r + u')'},
        {TitleForm::T2, d, u'(' + r + u')'},
        {TitleForm::T3, d, QStringLiteral(" (") + r + u')'},
        {TitleForm::T4, u'(' + box + QStringLiteral(") ") + d, box + QStringLiteral("\r\n(") + r + u')'},
        {TitleForm::T5, box + QStringLiteral("\r\n") + d, box + QStringLiteral("\r\n(") + r + u')'},
        {TitleForm::T6, d, u'(' + r + u')'},
        {TitleForm::Empty, QString(), QString()},
    };
    for (const Case &c : cases) {
        // The form's number goes into the failure message, as all the cases share the same two
        // checks.
        SCOPED_TRACE(int(c.form));
        EXPECT_EQ(ReportTitleText(c.form, day, box, Gregorian, 0, false), c.oneDay);
        EXPECT_EQ(ReportTitleText(c.form, period, box, Gregorian, 0, false), c.range);
    }
    // The expression the title variable gets is the text quoted.
    EXPECT_EQ(ReportTitleExpression(TitleForm::T2, day, box, Gregorian, 0, false), u'\'' + d + u'\'');
}

// The last argument chooses the language and the calendar argument the way a date is written, so
// the two vary independently here: Arabic with Gregorian, then Hijri in English and in Arabic.
TEST(ReportTitles, ArabicAndHijriLongDates)
{
    const ReportPeriod day{20240305, 20240305};
    EXPECT_EQ(ReportTitleText(TitleForm::T1, day, {}, Gregorian, 0, true), QStringLiteral(" الثلاثاء 5 مارس, 2024"));
    // With UseHijri a Hijri period reads its month names; the week day is the
    // Gregorian day's, moved back by the adjustment.
    const ReportPeriod hijri{14450824, 14450826};
    // The Hijri form has no full stop after the week day and no comma before the year, unlike the
    // Gregorian one.
    EXPECT_EQ(ReportTitleText(TitleForm::T1, hijri, {}, Hijri, 0, false),
              QStringLiteral("(Mon 24 Sha'ban 1445  --  Wed 26 Sha'ban 1445)"));
    // The same date, 24 Sha'ban 1445, is a Monday under adjustment 0 above and a Sunday under
    // adjustment 1 here. Only the week day moves; the day, month and year print as stored.
    EXPECT_EQ(ReportTitleText(TitleForm::T6, {14450824, 14450824}, {}, Hijri, 1, true),
              QStringLiteral("الأحد 24 شعبان 1445"));
}

// The title reaches the report as a quoted expression, so an apostrophe left as it is would end
// the quoted text early. The test prints a page instead of comparing the expression, which leaves
// the way of escaping open and checks what the reader sees.
TEST(ReportTitles, ABoxTextWithAnApostropheStaysOneTextOfTheReport)
{
    // A T4 title names the lookup box's text, which can hold any name.
    const QString box = QStringLiteral("12: D'Souza");
    // The period's ends differ, so T4 takes its two-line form and the expression has to carry a
    // line break as well as the apostrophe.
    const QString expression = ReportTitleExpression(TitleForm::T4, {20240305, 20240306}, box, Gregorian, 0, false);
    Report report;
    const QByteArray layout = R"({"bands": [{"type": "reportTitle", "height": 20,
        "objects": [{"x": 0, "y": 0, "w": 180, "h": 12, "text": "[_Title]", "wrap": true}]}]})";
    ASSERT_TRUE(report.loadFromText(layout, ReportLanguage::English, QStringLiteral("t")));
    // The variable must be set before prepare, which puts its value in place of [_Title] in the
    // layout.
    report.setVariable(QStringLiteral("_Title"), expression);
    ASSERT_TRUE(report.prepare()) << report.errorText().toStdString();
    // Joining the page's texts with a bar keeps them apart: a title broken into two texts would
    // have a bar inside it and would not match the expected string.
    const QString printed = report.prepared().pages.at(0).texts().join(u'|');
    EXPECT_TRUE(printed.contains(QStringLiteral("12: D'Souza\r\n(Tue. 5 March, 2024  --  Wed. 6 March, 2024)")))
        << printed.toStdString();
}

TEST(ReportFilters, StoredDateShapeKindsAndCodes)
{
    const QString col = QStringLiteral("Bills_a.Bill_date");
    // Which rows a date range takes: ReportDatesTest.
    EXPECT_EQ(StoredDateCondition(col, 0, 0), QString());
    // All gives an empty condition, not one that lists both types, and the filter below leaves
    // empty conditions out.
    EXPECT_EQ(PatientKindCondition(QStringLiteral("Bills_a.Bill_type"), PatientKind::All), QString());
    EXPECT_EQ(PatientKindCondition(QStringLiteral("Bills_a.Bill_type"), PatientKind::Company),
              QStringLiteral("Bills_a.Bill_type=2"));
    EXPECT_EQ(PatientKindCondition(QStringLiteral("Bills_a.Bill_type"), PatientKind::Normal),
              QStringLiteral("Bills_a.Bill_type=1"));

    // The starting text ends in a blank and the filter adds its own before "And", hence the two
    // blanks in the expected text. Each added condition gets its own brackets, which keeps an Or
    // inside one from reaching its neighbours.
    ReportFilter filter(QStringLiteral("(Bills_a.Deleted = 0) "));
    filter.add(StoredDateCondition(col, 20240301, 20240331))
        .addCode(QStringLiteral("Bills_a.Clinic_id"), QStringLiteral(" 42 "));
    // An empty condition and an empty code both add nothing, so no stray "And" or "()" is left in
    // the text. The code " 42 " added before them is trimmed and, being a number, stays unquoted.
    filter.add(QString()).addCode(QStringLiteral("Bills_a.Doctor_id"), QString());
    EXPECT_EQ(filter.text(), QStringLiteral("(Bills_a.Deleted = 0)  And (")
                                 + onDays("Bills_a.Bill_date", 20240301, 20240331)
                                 + QStringLiteral(") "
                                                  "And (Bills_a.Clinic_id=42)"));
    // A code that is no number never reaches the text unquoted.
    EXPECT_EQ(ReportFilter().addCode(QStringLiteral("C"), QStringLiteral("1 Or 1=1")).text(),
              QStringLiteral("(C='1 Or 1=1')"));
    // An apostrophe inside a quoted code is doubled, so the SQL text still ends where the code
    // does.
    EXPECT_EQ(ReportFilter().addCode(QStringLiteral("C"), QStringLiteral("x'y")).text(), QStringLiteral("(C='x''y')"));
}

TEST(ReportFilters, LookUpCriteriaAndClassListsOfAChosenCode)
{
    // The company reports' class list has no blanks around its equals sign, while the one of
    // Rep430 below has them. The texts are compared whole, so the two cannot share this head.
    const QString classes = QStringLiteral("Select Class_id,Name_a,Name_e From Contract_Classes where Contract_id=");
    const struct
    {
        QString sql, expected;
    } cases[] = {
        {KeyCriteria(QStringLiteral("Cust_id"), 12), QStringLiteral("Cust_id=12")},
        {CodeCriteria(QStringLiteral("Doctor_id"), QStringLiteral("7")), QStringLiteral("Doctor_id=7")},
        // A code that is no number is quoted, never spliced.
        {CodeCriteria(QStringLiteral("Contract_id"), QStringLiteral("1 Or 1=1")),
         QStringLiteral("Contract_id='1 Or 1=1'")},
        // No contract chosen gives the classes of contract 0: none.
        {CompanyReportQueries::ClassListSql(QString()), classes + QStringLiteral("0")},
        {CompanyReportQueries::ClassListSql(QStringLiteral("  ")), classes + QStringLiteral("0")},
        {CompanyReportQueries::ClassListSql(QStringLiteral(" 3 ")), classes + QStringLiteral("3")},
        {Rep430::ClassesSql(QStringLiteral("x'y")),
         QStringLiteral("Select Class_id,Name_a,Name_e From Contract_Classes where Contract_id = 'x''y'")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.sql, c.expected);
}

TEST(ReportDateInputs, TheDateRangeBoxAfterOneAndTwoCalendarPicks)
{
    using ReportDialogRules::DateRangeAfterPick;
    // A pick is a yyyymmdd number and the box shows dd/mm/yyyy: 20240305 becomes 05/03/2024. An
    // empty or blank box takes the pick as its first date.
    EXPECT_EQ(DateRangeAfterPick(QString(), 20240305), QStringLiteral("05/03/2024"));
    EXPECT_EQ(DateRangeAfterPick(QStringLiteral("  "), 20240305), QStringLiteral("05/03/2024"));
    const QString one = DateRangeAfterPick(QStringLiteral("01/03/2024"), 20240305);
    EXPECT_EQ(one, QStringLiteral("01/03/2024 05/03/2024"));
    // A second pick keeps the first date and replaces everything after it.
    EXPECT_EQ(DateRangeAfterPick(one, 20240310), QStringLiteral("01/03/2024 10/03/2024"));
    // The rest after the first date need not be a date: "typed rest" is dropped just as a second
    // date is, and a single blank separates the two dates.
    EXPECT_EQ(DateRangeAfterPick(QStringLiteral("01/03/2024  typed rest"), 20240310),
              QStringLiteral("01/03/2024 10/03/2024"));
    // Hijri dates of the working calendar are written the same way.
    EXPECT_EQ(DateRangeAfterPick(QStringLiteral("01/09/1445"), 14450930), QStringLiteral("01/09/1445 30/09/1445"));
}

TEST(ReportDateInputs, DatesTypedIntoADatePair)
{
    using ReportDialogRules::TypedDate;
    // Zero and no value mean different things. Blank text is accepted and gives 0, an open side of
    // the period, while text that is no date gives nullopt and is refused. Day and month may have
    // one digit and dashes may stand for slashes, so " 5-3-2024 " gives 20240305. The day comes
    // first, which makes 05/13/2024 a thirteenth month.
    const std::pair<const char *, std::optional<int>> cases[] = {
        {"", 0},
        {"   ", 0},
        {"05/03/2024", 20240305},
        {" 5-3-2024 ", 20240305},
        {"29/02/2024", 20240229},
        {"29/02/2023", std::nullopt},
        {"31/04/2024", std::nullopt},
        {"30/09/1445", 14450930}, // odd Hijri months have 30 days
        {"30/08/1445", std::nullopt}, // even ones 29
        {"05/13/2024", std::nullopt},
        {"yesterday", std::nullopt},
        {"5/3", std::nullopt},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(TypedDate(QString::fromLatin1(text)), expected) << text;
}

// The conditions keep a fixed order: dates, then clinic, then patient kind. The clinic counts only
// while its box is checked, so a code left behind in an unchecked box must not narrow the report.
TEST(VatReportQuery, FilterOverPatientKindAndClinicBox)
{
    const ReportPeriod march{20240301, 20240331};
    const QString dates = QStringLiteral("(") + onDays("Bills_a.Bill_date", 20240301, 20240331) + QStringLiteral(")");
    struct Case
    {
        PatientKind kind;
        bool checked;
        const char *clinic;
        QString filter;
    };
    const Case cases[] = {
        {PatientKind::All, false, "", dates},
        {PatientKind::All, false, "42", dates}, // unchecked after choosing: no clinic condition
        {PatientKind::All, true, "42", dates + QStringLiteral(" And (Bills_A.Clinic_id=42)")},
        {PatientKind::Company, false, "42", dates + QStringLiteral(" And (Bills_a.Bill_type=2)")},
        {PatientKind::Normal, true, "7",
         dates + QStringLiteral(" And (Bills_A.Clinic_id=7) And (Bills_a.Bill_type=1)")},
        {PatientKind::Company, true, "42",
         dates + QStringLiteral(" And (Bills_A.Clinic_id=42) And (Bills_a.Bill_type=2)")},
    };
    for (const Case &c : cases) {
        // The expected filter names the case in a failure message, since several cases differ only
        // in the check mark or the kind.
        SCOPED_TRACE(c.filter.toStdString());
        EXPECT_EQ(RepVatTax::Filter({march, c.checked, QString::fromLatin1(c.clinic), c.kind}), c.filter);
    }
    // One date gives the day twice.
    EXPECT_EQ(RepVatTax::Filter({{20240305, 20240305}, false, {}, PatientKind::All}),
              QStringLiteral("(") + onDays("Bills_a.Bill_date", 20240305, 20240305) + QStringLiteral(")"));
}

TEST(VatReportQuery, NetTotalCostFollowsTheFirstTaxSettingThatIsOn)
{
    // The expected item carries its alias, a comma and a blank, so it can be set into the middle
    // of a select list as it stands.
    const auto item = [](billing::VatBase base) {
        return billing::NetBeforeVatSql(base, QStringLiteral("Bills_a")) + QStringLiteral(" As NetTotal_Cost, ");
    };
    const QString before = item(billing::VatBase::BeforeDeduction);
    const QString after = item(billing::VatBase::AfterDeduction);
    const QString bear = item(billing::VatBase::OnBear);
    // These three checks tell the bases apart by what each subtracts from price times quantity:
    // nothing, the patient's discount or the company's. Without them the cases below would still
    // pass if all three bases gave the same SQL, because their expected texts come from the same
    // function.
    EXPECT_TRUE(before.contains(QStringLiteral("Sum(vb.Unit_price * vb.Qty)"))) << before.toStdString();
    EXPECT_TRUE(after.contains(QStringLiteral("Sum(vb.Unit_price * vb.Qty - vb.Pat_disc)"))) << after.toStdString();
    EXPECT_TRUE(bear.contains(QStringLiteral("Sum(vb.Unit_price * vb.Qty - vb.Co_disc)"))) << bear.toStdString();
    struct Case
    {
        TaxBaseSettings settings;
        QString item;
    };
    // The settings are read in the order before deduction, after deduction, on bear, and the first
    // that is on wins: {false, true, true} gives the after-deduction item. With none on the item
    // is empty and the column is left out.
    const Case cases[] = {
        {{false, false, false}, QString()}, {{true, false, false}, before}, {{false, true, false}, after},
        {{false, false, true}, bear},       {{true, true, true}, before},   {{true, true, false}, before},
        {{false, true, true}, after},       {{true, false, true}, before},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RepVatTax::NetTotalCostItem(c.settings), c.item);
}

TEST(VatReportQuery, TheWholeSqlText)
{
    const QString head = QStringLiteral(
        "Select Bills_a.Bill_type, Bills_a.Bill_Id, Bills_a.Cust_id, Bills_a.Bill_date, Bills_a.Bill_time, "
        "BillTypes.Name_a As BillTypeA, BillTypes.Name_e As BillTypeE, Customers.Cust_name, Customers.File_id, "
        "FileTypes.Name_a As FileTypeA, FileTypes.Name_e As FileTypeE, ");
    // The statement is split where the optional NetTotal_Cost column goes. The head ends in a
    // comma and a blank, so head and tail join correctly with the item between them or without it.
    const QString tail =
        QStringLiteral("Bills_a.VAT_B, Bills_a.Total_Cost, Bills_a.Bear_Amount, Bills_a.Pat_disc, Bills_a.Co_disc, "
                       "Bills_a.Total_cost - Bills_a.Co_disc - Bills_a.Pat_disc As NetCost, Bills_a.Deleted "
                       "From Bills_a Left Join BillTypes On Bills_a.Bill_type = BillTypes.Item_id "
                       "Left Join DutyTypes On Bills_a.Duty_type = DutyTypes.Item_id "
                       "Left Join Customers On Bills_a.Cust_id = Customers.Cust_id "
                       "Left Join FileTypes On Customers.File_type = FileTypes.Item_id "
                       "Where (")
        + onDays("Bills_a.Bill_date", 20240305, 20240305)
        + QStringLiteral(") And (Bills_A.Clinic_id=42) And (Bills_a.Bill_type=1) order by ")
        + ReportDayOrder(QStringLiteral("Bills_a.Bill_date")) + QStringLiteral(", Bills_a.Bill_type  ");
    const VatQueryInputs inputs{{20240305, 20240305}, true, QStringLiteral("42"), PatientKind::Normal};
    // Settings left at their defaults add no column, so the head runs straight into the tail.
    EXPECT_EQ(RepVatTax::Sql(inputs, {}), head + tail);
    EXPECT_EQ(RepVatTax::Sql(inputs, {false, true, true}),
              head + billing::NetBeforeVatSql(billing::VatBase::AfterDeduction, QStringLiteral("Bills_a"))
                  + QStringLiteral(" As NetTotal_Cost, ") + tail);
}

TEST(ReportCatalogueTables, TreeMembersAndScreenKeysAgree)
{
    using namespace ReportCatalogue;
    // This must stop the test on failure, because groups 4 and 5 are read by index further down.
    ASSERT_EQ(BrowserGroups().size(), 8u);
    QSet<QString> treeKeys;
    size_t reports = 0;
    for (const BrowserGroup &g : BrowserGroups()) {
        reports += g.reports.size();
        for (const BrowserReport &r : g.reports) {
            EXPECT_FALSE(r.captionE.isEmpty());
            EXPECT_FALSE(r.captionA.isEmpty());
            // Keys are folded to upper case because the tree spells its prefix in more than one
            // way, such as printRep450 and Printrep451. Two keys that differ only in case fall
            // together in the set and make its size smaller than the number of reports.
            treeKeys.insert(r.key.toUpper());
        }
    }
    EXPECT_EQ(reports, 44u);
    EXPECT_EQ(treeKeys.size(), 44); // no two keys alike, case aside
    EXPECT_EQ(BrowserGroups()[4].reports[0].key, QStringLiteral("printRep450"));
    EXPECT_EQ(BrowserGroups()[5].reports[0].key, QStringLiteral("Printrep451"));

    QSet<QString> screenKeys;
    for (const ScreenKey &k : ScreenKeys())
        screenKeys.insert(k.key);
    // The set drops duplicates, so equal sizes mean that no screen key is listed twice. Case
    // counts here, unlike in the tree's keys.
    EXPECT_EQ(screenKeys.size(), int(ScreenKeys().size()));
    for (const char *onlyRegistered : {"Rep_421", "Rep_422", "Rep_428", "Rep_434", "Rep_449", "Rep_VAT_TAX"})
        EXPECT_TRUE(screenKeys.contains(QString::fromLatin1(onlyRegistered))) << onlyRegistered;

    // Every member has its screen key and its node; a dialog's node is
    // "PrintRep" + number, whatever its case.
    ASSERT_EQ(Members().size(), 39u);
    for (const Member &m : Members()) {
        SCOPED_TRACE(m.number.toStdString());
        EXPECT_TRUE(screenKeys.contains(QStringLiteral("Rep_") + m.number));
        EXPECT_TRUE(treeKeys.contains(QStringLiteral("PRINTREP") + m.number.toUpper()));
        // An empty list ends the whole test at this member, while the EXPECT checks around it
        // report and go on to the next one.
        ASSERT_FALSE(m.templates.isEmpty());
        ASSERT_FALSE(m.datasets.empty());
        // A member has a title form exactly when it names a title variable; one without the other
        // fails.
        EXPECT_EQ(m.titleForm == TitleForm::None, m.titleVariable.isEmpty());
    }
    // FindMember returns a pointer, null for an unknown number as the last check shows, so the
    // numbers dereferenced here must stay in the catalogue. A template's name need not follow the
    // member's number: 423B uses 423b and 458 uses 505.
    EXPECT_EQ(FindMember(QStringLiteral("423B"))->templates, QStringList{QStringLiteral("423b")});
    EXPECT_EQ(FindMember(QStringLiteral("458"))->templates, QStringList{QStringLiteral("505")});
    EXPECT_EQ(FindMember(QStringLiteral("442"))->datasets[0].reportName, QStringLiteral("db2"));
    EXPECT_TRUE(FindMember(QStringLiteral("445"))->previewsWithoutTemplate);
    EXPECT_FALSE(FindMember(QStringLiteral("436"))->previewsWithoutTemplate);
    EXPECT_EQ(FindMember(QStringLiteral("413"))->titleForm, TitleForm::T5);
    EXPECT_EQ(FindMember(QStringLiteral("999")), nullptr);
}

} // namespace
