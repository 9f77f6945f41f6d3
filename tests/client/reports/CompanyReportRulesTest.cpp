// The checks, filters and SQL texts of the company, insurance and claims
// reports without a window, one table of inputs per dialog against the
// message they are refused with or the filter they give: a company without a
// class, a blank company or class, the insurance company's condition only
// while 441's company box is unchecked, no class condition from 440's
// unchecked class box, each box of 506, and 458 reading the claim statement's
// query with the claim statement's variables.
#include "client/reports/Rep_410Rules.h"
#include "client/reports/Rep_438Rules.h"
#include "client/reports/Rep_440Rules.h"
#include "client/reports/Rep_441Rules.h"
#include "client/reports/Rep_442Rules.h"
#include "client/reports/Rep_450Rules.h"
#include "client/reports/Rep_458Rules.h"
#include "client/reports/Rep_505Rules.h"
#include "client/reports/Rep_506Rules.h"
#include "domain/dates/RealDays.h"

#include "tests/client/reports/ReportDates.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// Runs the rule functions of the company report dialogs on plain input values, with no dialog and
// no server. Most tests hand a table of cases to check(), which asks for the refusal number first
// and, for accepted inputs, compares the filter and then looks for it in the SQL text. Layouts,
// sort orders and selected columns are checked after the table where a report has them. The claims
// statement has its own loop, since its whole query is compared with the claim statement's. Texts
// are compared character by character, so spacing and letter case in the expected conditions
// matter.
const ReportPeriod Day{20240305, 20240305};
const ReportPeriod Week{20240301, 20240307};

// A case: the inputs, the message they are refused with (0: none) and, when
// accepted, the filter they give.
template <class Inputs>
struct Case
{
    const char *name;
    Inputs inputs;
    // The numbers belong to each dialog: an empty date is 3 in 438, 440, 441 and 442 but 2 in 458.
    int refusal;
    // Left empty in refused cases, where it is not read.
    QString filter;
};

// The callers name Inputs explicitly, because it cannot be deduced from a braced table or from a
// lambda or function passed as std::function.
template <class Inputs>
void check(const std::vector<Case<Inputs>> &cases, std::function<int(const Inputs &)> refusal,
           std::function<QString(const Inputs &)> filter, std::function<QString(const Inputs &)> sql)
{
    // The checks do not stop at a failure, so one run reports all the cases that differ; the trace
    // names the case.
    for (const Case<Inputs> &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusal(c.inputs), c.refusal);
        // Goes by the expected number, not the returned one, so a case wrongly refused still has
        // its filter and text compared.
        if (c.refusal != 0)
            continue;
        // Only this comparison catches a condition too many at the end: the text checks below
        // would still find the shorter filter inside the longer one.
        EXPECT_EQ(filter(c.inputs), c.filter);
        // The filter stands once in the text, after its Where.
        const QString text = sql(c.inputs);
        EXPECT_EQ(text.count(c.filter), 1) << text.toStdString();
        // The filter must follow the Where directly, so a condition put in front of it in the
        // query fails here.
        EXPECT_TRUE(text.contains(QStringLiteral("Where ") + c.filter)) << text.toStdString();
    }
}

// Stands in for Refusal in 410 and 450, whose cases are all accepted; being generic, it takes the
// inputs of either.
const auto none = [](const auto &) { return 0; };

TEST(CompanyReportRules, CompanyPatients410)
{
    // The chosen company is compared with Contract_id, and a blank one becomes the condition above
    // 0. The class narrows only a chosen company: class 2 alone gives the same filter as no choice
    // at all.
    check<Rep410::Inputs>(
        {
            {"no company", {QString(), QString()}, 0, QStringLiteral("(Customer_Contracts.Contract_id > 0)")},
            {"a class without a company is not read",
             {QString(), QStringLiteral("2")},
             0,
             QStringLiteral("(Customer_Contracts.Contract_id > 0)")},
            {"a company", {QStringLiteral("3"), QString()}, 0, QStringLiteral("(Customer_Contracts.Contract_id = 3)")},
            {"a company and class",
             {QStringLiteral("3"), QStringLiteral("2")},
             0,
             QStringLiteral("(Customer_Contracts.Contract_id = 3) And (Customer_Contracts.Contract_Class_id = 2)")},
        },
        none, Rep410::Filter, Rep410::Sql);
    // Checked at the end of the text, so nothing may follow the sort; empty inputs are enough, as
    // the order does not depend on the choice here.
    EXPECT_TRUE(Rep410::Sql({}).endsWith(QStringLiteral(
        "Order By Customer_Contracts.Contract_id, Customer_Contracts.Contract_Class_id, Customers.File_id")));
}

TEST(CompanyReportRules, CompanyBills450)
{
    // Unlike the statements below, this filter has no condition on the bill type, only on deleted
    // bills and the company.
    check<Rep450::Inputs>(
        {
            {"every company", {QString()}, 0, QStringLiteral("Bills_a.Deleted=0 And (Bills_a.Contract_id > 0)")},
            {"one company",
             {QStringLiteral("4")},
             0,
             QStringLiteral("Bills_a.Deleted=0 And (Bills_a.Contract_id = 4)")},
        },
        none, Rep450::Filter, Rep450::Sql);
    // One row per bill: no join that could repeat a bill per member of its company.
    EXPECT_FALSE(Rep450::Sql({}).contains(QStringLiteral("Customer_Contracts")));
}

TEST(CompanyReportRules, CompaniesIncome442)
{
    // The fixed part differs slightly between reports: here a space stands before the last And, in
    // 438 there is none and a condition on co_disc follows.
    const QString start = QStringLiteral("(Bills_a.Bill_type=2)and (Deleted=0) And ");
    // Refused only when both dates are empty. A period with a first date and 0 as its end is
    // accepted and stays open, which the last case shows with 20240301.
    check<Rep442::Inputs>(
        {
            {"both dates empty", {true, {}}, 3, {}},
            {"a day",
             {false, Day},
             0,
             start + QStringLiteral("(") + onDays("Bills_a.Bill_date", 20240305, 20240305)
                 + QStringLiteral(") And ((Bills_a.Contract_id > 0))")},
            {"from a first date on",
             {false, {20240301, 0}},
             0,
             start + QStringLiteral("(") + onDays("Bills_a.Bill_date", 20240301, 0)
                 + QStringLiteral(") And ((Bills_a.Contract_id > 0))")},
        },
        Rep442::Refusal, Rep442::Filter, Rep442::Sql);
}

TEST(CompanyReportRules, CompanyStatement438)
{
    const QString start = QStringLiteral("(Bills_a.Bill_type=2)and (Deleted=0)And (Bills_A.co_disc>0) And ");
    // The period is always the week here, even with the empty flag set, so the refusal in the
    // first case comes from the flag and not from the dates.
    const auto in = [](bool empty, const char *company, const char *cls, bool totals) {
        return Rep438::Inputs{empty, Week, QString::fromLatin1(company), QString::fromLatin1(cls), totals};
    };
    // Shared by the totals and detail cases: the choice between them changes the layout and the
    // query, not which bills are read.
    const QString filter = start + QStringLiteral("(") + onDays("Bills_a.Bill_date", 20240301, 20240307)
                           + QStringLiteral(") And "
                                            "(Bills_a.Contract_id = 3) And (Bills_a.Contract_Class_id = 2)");
    // The order of the checks matters when several inputs are blank: the first case lacks the
    // dates, company and class, and must be refused for the dates with 3. Only then come the
    // company with 1 and the class with 2.
    check<Rep438::Inputs>(
        {
            {"empty date box first", in(true, "", "", true), 3, {}},
            {"blank company", in(false, "", "2", true), 1, {}},
            {"blank class", in(false, "3", "", false), 2, {}},
            {"totals", in(false, "3", "2", true), 0, filter},
            {"detail", in(false, "3", "2", false), 0, filter},
            {"one day",
             {false, Day, QStringLiteral("3"), QStringLiteral("2"), true},
             0,
             start + QStringLiteral("(") + onDays("Bills_a.Bill_date", 20240305, 20240305)
                 + QStringLiteral(") And (Bills_a.Contract_id = 3) And "
                                  "(Bills_a.Contract_Class_id = 2)")},
        },
        Rep438::Refusal, Rep438::Filter, Rep438::Sql);

    // Totals read one row per bill into db, detail one row per line into db2.
    EXPECT_EQ(Rep438::Layout(true),
              (ReportLayout{QStringLiteral("Rep_438"), QStringLiteral("438"), QStringLiteral("db")}));
    // The dataset name has to go with the template: the detail query's rows are laid out by 438_1
    // from db2, not db.
    EXPECT_EQ(Rep438::Layout(false),
              (ReportLayout{QStringLiteral("Rep_4382"), QStringLiteral("438_1"), QStringLiteral("db2")}));
    EXPECT_TRUE(
        Rep438::Sql(in(false, "3", "2", true)).startsWith(QStringLiteral("Select Bills_a.Bill_id, Bills_a.Cust_id")));
    // Sorted by day through ReportDayOrder rather than by the bare Bill_date column, then by bill
    // and patient.
    EXPECT_TRUE(Rep438::Sql(in(false, "3", "2", true))
                    .endsWith(QStringLiteral("Order By ") + ReportDayOrder(QStringLiteral("Bills_a.Bill_date"))
                              + QStringLiteral(", Bills_a.Bill_id, Bills_a.Cust_id")));
    const QString detail = Rep438::Sql(in(false, "3", "2", false));
    // The line's cost is computed in the query as quantity times unit price, before any discount.
    EXPECT_TRUE(detail.contains(QStringLiteral("Bills_b.Qty * Bills_b.Unit_price As Total_Cost")));
    // Fixes ProcCost as the last selected column and Bills_b as the table the joins start from,
    // which gives one row per bill line.
    EXPECT_TRUE(detail.contains(QStringLiteral("Proc_b.Cost As ProcCost From Bills_b Inner Join Bills_a")));
}

TEST(CompanyReportRules, InsuranceCompanyStatement441)
{
    const QString start = QStringLiteral("(Bills_a.Bill_type=2)and (Deleted=0)And (Bills_A.co_disc>0) And "
                                         "(")
                          + onDays("Bills_a.Bill_date", 20240305, 20240305) + QStringLiteral(") And ");
    const auto in = [](bool empty, const char *insurance, bool checked, const char *company) {
        return Rep441::Inputs{empty, Day, QString::fromLatin1(insurance), checked, QString::fromLatin1(company)};
    };
    // The box swaps one condition for the other and never gives both. Checked with insurance
    // company 1 and company 3, only Contract_id = 3 remains; unchecked, the company left in the
    // list is ignored and insurance company 1 limits the bills. A blank insurance company is
    // refused with 4 even when a company is chosen.
    check<Rep441::Inputs>(
        {
            {"empty date box", in(true, "", false, ""), 3, {}},
            {"blank insurance company", in(false, "", false, "3"), 4, {}},
            {"checked without a company", in(false, "1", true, ""), 1, {}},
            {"unchecked: every company of the insurance company", in(false, "1", false, ""), 0,
             start + QStringLiteral("( InsuranceCompany.IC_id =1) And ((Bills_a.Contract_id > 0))")},
            {"unchecked with a company left chosen", in(false, "1", false, "3"), 0,
             start + QStringLiteral("( InsuranceCompany.IC_id =1) And ((Bills_a.Contract_id > 0))")},
            {"checked: the company alone", in(false, "1", true, "3"), 0,
             start + QStringLiteral("(Bills_a.Contract_id = 3)")},
        },
        Rep441::Refusal, Rep441::Filter, Rep441::Sql);
}

TEST(CompanyReportRules, BeneficiaryStatement440)
{
    // Already a complete filter, with the company in it; the class is the one part that can be
    // added.
    const QString start = QStringLiteral("(Bills_a.Bill_type=2)and (Deleted=0)And (Bills_A.co_disc>0) And "
                                         "(")
                          + onDays("Bills_a.Bill_date", 20240305, 20240305)
                          + QStringLiteral(") And (Bills_a.Contract_id = 3)");
    const auto in = [](bool empty, const char *insurance, const char *company, bool checked, const char *cls) {
        return Rep440::Inputs{empty,
                              Day,
                              QString::fromLatin1(insurance),
                              QString::fromLatin1(company),
                              checked,
                              QString::fromLatin1(cls)};
    };
    // The insurance company has to be chosen, yet it appears in no expected filter: the company's
    // condition alone selects the bills. A class is required only while its box is checked, and
    // one left chosen under an unchecked box must not narrow the statement.
    check<Rep440::Inputs>(
        {
            {"empty date box", in(true, "1", "3", false, ""), 3, {}},
            {"blank insurance company", in(false, "", "3", false, ""), 4, {}},
            {"blank company", in(false, "1", "", false, ""), 1, {}},
            {"class box checked without a class", in(false, "1", "3", true, ""), 2, {}},
            {"class box unchecked with a class left chosen: no class condition", in(false, "1", "3", false, "2"), 0,
             start},
            {"class box checked", in(false, "1", "3", true, "2"), 0,
             start + QStringLiteral(" And (Bills_a.Contract_Class_id = 2)")},
        },
        Rep440::Refusal, Rep440::Filter, Rep440::Sql);
    // The insurance company's names are selected under aliases of their own, in both languages;
    // the check fixes their place between the contract's columns and the bill line's.
    const QString sql = Rep440::Sql(in(false, "1", "3", false, ""));
    EXPECT_TRUE(
        sql.contains(QStringLiteral("company_Contracts.Date_End, company_Contracts.IC_id, InsuranceCompany.Name_a "
                                    "As InsuranceCompNameA, InsuranceCompany.Name_e As InsuranceCompNameE, "
                                    "Bills_b.Proc_id")));
}

TEST(CompanyReportRules, ClaimsStatement458)
{
    // A table of its own, as check() also wants a filter function and this report is compared by
    // its whole query instead.
    struct Refused
    {
        const char *name;
        Rep458::Inputs inputs;
        int refusal;
    };
    // The date is checked before the company, so the second case, lacking both, gives 2 and not 1.
    for (const Refused &r : {Refused{"a date missing", {true, Day, QStringLiteral("3")}, 2},
                             Refused{"a date missing before the company", {true, Day, QString()}, 2},
                             Refused{"the company missing", {false, Day, QString()}, 1},
                             Refused{"accepted", {false, Day, QStringLiteral("3")}, 0}}) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(Rep458::Refusal(r.inputs), r.refusal);
    }

    // The claim statement's query over the company and period, whatever claim stamps its bills.
    for (const bool english : {false, true}) {
        const QString sql = Rep458::Sql({false, Week, QStringLiteral("3"), english});
        // The dialog's company goes in as the contract, and std::nullopt stands where the claim
        // number would be. Comparing the whole text keeps the two reports from drifting apart when
        // either query is changed.
        EXPECT_EQ(sql, Rep505::Sql(20240301, 20240307, 0, 3, std::nullopt, english));
        // The period's real days, its Gregorian dates and their Hijri twins.
        EXPECT_TRUE(sql.contains(QStringLiteral("(a.Bill_date Between 20240301 And 20240307 Or ")));
        // Turns a Gregorian date into the Hijri date of the same real day, both as whole numbers,
        // with 0 as the adjustment on each side.
        const auto hijri = [](int date) { return days::DateOf(days::RealDay(date, 0), true, 0); };
        // These bounds are worked out without an adjustment, so they may apply only to bills whose
        // iAdjust is 0 or Null.
        EXPECT_TRUE(
            sql.contains(QStringLiteral("(a.Bill_date Between %1 And %2 And (a.iAdjust = 0 Or a.iAdjust Is Null))")
                             .arg(hijri(20240301))
                             .arg(hijri(20240307))))
            << sql.toStdString();
        // The closing bracket before And matters: And binds tighter than Or in SQL, so without it
        // the company would limit only the last of the date alternatives.
        EXPECT_TRUE(sql.contains(QStringLiteral(") And (a.Contract_id = 3)")));
        // With no claim given the column must be left out altogether; a comparison with 0 or Null
        // would drop the stamped bills.
        EXPECT_FALSE(sql.contains(QStringLiteral("Claim_id")));
        // What is asked of the company is the gross less what the patients bear.
        EXPECT_TRUE(
            sql.contains(QStringLiteral("(Gross1 + Gross2 + Gross3) - ((Gross1 - Co_disc1) + (Gross2 - Co_disc2) + "
                                        "(Gross3 - Co_disc3)) As ReqFrComp")));
    }

    // The English name has an apostrophe to test the quoting, and the three middle audit lines are
    // empty to test that blanks are still passed on.
    Rep458::ClaimNames names{QStringLiteral("شركة الخليج"),
                             QStringLiteral("Gulf's Co"),
                             QStringLiteral("التعاونية"),
                             QStringLiteral("Tawuniya"),
                             {QStringLiteral("Auditor"), QString(), QString(), QString(), QStringLiteral("Manager")}};
    const std::vector<std::pair<QString, QString>> variables = Rep458::Variables(names, Week);
    const std::map<QString, QString> byName(variables.begin(), variables.end());
    // Counted on the list, not on the map, which would hide a name given twice. Eleven of the
    // fourteen are compared below; the rest are covered by this count alone.
    EXPECT_EQ(variables.size(), 14u);
    // Texts are passed as quoted literals: an apostrophe inside is doubled, giving 'Gulf''s Co',
    // and an empty line becomes two quotes rather than nothing. The claim number is a bare 0,
    // since this statement is not tied to one claim. The period turns from 20240301 into
    // '01/03/2024'.
    const std::map<QString, QString> expected{{QStringLiteral("Aud1"), QStringLiteral("'Auditor'")},
                                              {QStringLiteral("Aud2"), QStringLiteral("''")},
                                              {QStringLiteral("Aud5"), QStringLiteral("'Manager'")},
                                              {QStringLiteral("_DateFrom"), QStringLiteral("'01/03/2024'")},
                                              {QStringLiteral("_DateTo"), QStringLiteral("'07/03/2024'")},
                                              {QStringLiteral("_CompanyA"), QStringLiteral("'شركة الخليج'")},
                                              {QStringLiteral("_CompanyE"), QStringLiteral("'Gulf''s Co'")},
                                              {QStringLiteral("_ICNameA"), QStringLiteral("'التعاونية'")},
                                              {QStringLiteral("_ICNameE"), QStringLiteral("'Tawuniya'")},
                                              {QStringLiteral("_Claimid"), QStringLiteral("0")},
                                              {QStringLiteral("_CompanyNameE"), QStringLiteral("'Gulf''s Co'")}};
    for (const auto &[name, value] : expected) {
        SCOPED_TRACE(name.toStdString());
        // Must end the test on an absent name, as at() would throw on the next check.
        ASSERT_TRUE(byName.count(name));
        EXPECT_EQ(byName.at(name), value);
    }
}

TEST(CompanyReportRules, GeneralInformation506)
{
    // Both the company and its contract have to be active, whichever boxes are checked.
    const QString start = QStringLiteral("([Company].[Is_active] <>0) and ([company_Contracts].[Is_active]<>0)");
    const auto in = [](bool insurance, const char *ic, bool company, const char *contract, bool classes) {
        return Rep506::Inputs{insurance, QString::fromLatin1(ic), company, QString::fromLatin1(contract), classes};
    };
    // Each box decides both whether its choice is required and whether it is used. With both
    // checked and blank, the insurance company is reported first, with 4. With neither checked,
    // the ids 2 and 3 left in the lists add nothing, and with both filled the two conditions are
    // joined by And.
    check<Rep506::Inputs>(
        {
            {"insurance box checked without one", in(true, "", true, "", true), 4, {}},
            {"company box checked without one", in(false, "2", true, "", true), 1, {}},
            {"neither box: every active company", in(false, "2", false, "3", true), 0, start},
            {"insurance box", in(true, "2", false, "3", true), 0,
             start + QStringLiteral(" And (([company_Contracts].[IC_id]=2))")},
            {"company box", in(false, "", true, "3", false), 0,
             start + QStringLiteral(" And (([company_Contracts].[Contract_id]=3))")},
            {"both boxes", in(true, "2", true, "3", false), 0,
             start
                 + QStringLiteral(
                     " And (([company_Contracts].[IC_id]=2)) And (([company_Contracts].[Contract_id]=3))")},
        },
        Rep506::Refusal, Rep506::Filter, Rep506::Sql);
    // True picks the classes and false the prices; the same flag selects the query, so the
    // template and its rows have to change together.
    EXPECT_EQ(Rep506::Layout(true).templateName, QStringLiteral("506_1"));
    EXPECT_EQ(Rep506::Layout(false).templateName, QStringLiteral("506_2"));
    EXPECT_EQ(Rep506::Layout(false).reportDataset, QStringLiteral("db2"));
    // Both queries sort by insurance company and contract first, which keeps a contract's rows
    // together; then the classes go by class and the prices by group and service.
    EXPECT_TRUE(Rep506::Sql(in(false, "", false, "", true))
                    .endsWith(QStringLiteral("  order by [company_Contracts].[IC_id],[company_Contracts].[Contract_id],"
                                             "[Contract_Classes].[Class_id]")));
    EXPECT_TRUE(Rep506::Sql(in(false, "", false, "", false))
                    .endsWith(QStringLiteral("  order by [company_Contracts].[IC_id],[company_Contracts].[Contract_id],"
                                             "[Contract_Service_Cost].[Group_id],[Contract_Service_Cost].[Proc_id]")));
}

} // namespace
