// The comparison and statistical income reports without a window: per
// dialog a table of inputs against the exact filter or SQL text, and the
// doctors-clinics table's columns (the first 27 clinics, names quoted, empty
// names ''), its sums cleared for every doctor and its value callback, which
// answers "FF1" to "FF27" only.
#include "client/reports/IncomeComparisonRules.h"

#include "tests/client/reports/ReportDates.h"

#include "domain/dates/DaySql.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A period is a first and a last day written as yyyymmdd integers. Both ends are given even for
// one day, because a zero end means that side is open, as the cases with {20240301, 0} and {0,
// 20240331} show.
const ReportPeriod Day{20240305, 20240305};
// The last day belongs to the period, so March ends at 20240331 and not at the first of April.
const ReportPeriod March{20240301, 20240331};

// The text is held as a callable rather than a finished string, so the rule runs inside check(),
// under the trace that names its case.
struct Case
{
    const char *name;
    std::function<QString()> text;
    QString expected;
};

// Compares the whole text, so a changed space, letter case or order of conditions fails a case. A
// mismatch does not stop the loop: the remaining cases still run and report under their own names.
void check(const std::vector<Case> &cases)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text(), c.expected);
    }
}

TEST(IncomeComparisonRules, ChartFiltersGroupTheCheckedItemsIncome)
{
    // The group clause follows the filter's closing bracket without a space, and the expected
    // texts keep it that way. Its HAVING drops a clinic whose outlays use up what it collected:
    // 180 + 100 - 30 = 250 stays, 100 - 100 = 0 goes.
    const QString clinicsGroup = QStringLiteral("GROUP BY LClinic.Item_id, LClinic.Name_a, LClinic.Name_e HAVING "
                                                "Sum([Credits]-[Debits]) > 0");
    // The same rule per doctor. Both names are grouped along with the code because the query
    // selects them beside the sum.
    const QString doctorsGroup = QStringLiteral("GROUP BY Doctors.Doctor_id, Doctors.Name_a, Doctors.Name_e HAVING "
                                                "Sum([Credits]-[Debits]) > 0");
    // The date condition is written by onDays, so these cases fix which column and which two
    // bounds the rule uses as well as where the condition stands. The "whole text" cases take the
    // filter from the rule itself and so check only the Select, the join and the order around it;
    // the filter's own text is pinned by the other cases.
    check({
        {"417 one day",
         [] {
             return Rep417::Filter({Day, {1, 2}});
         },
         QStringLiteral("(Vouchers.Clinic_id In (1, 2)) And ((Vouchers.Trans_type In (0,1))and(Vouchers.Deleted = 0 )) "
                        "And (")
             + onDays("Vouchers.Trans_date", 20240305, 20240305) + QStringLiteral(")") + clinicsGroup},
        {"417 a month of three clinics",
         [] {
             return Rep417::Filter({March, {1, 7, 28}});
         },
         QStringLiteral(
             "(Vouchers.Clinic_id In (1, 7, 28)) And ((Vouchers.Trans_type In (0,1))and(Vouchers.Deleted = 0 )) "
             "And (")
             + onDays("Vouchers.Trans_date", 20240301, 20240331) + QStringLiteral(")") + clinicsGroup},
        {"417 whole text",
         [] {
             return Rep417::Sql({Day, {1, 2}});
         },
         QStringLiteral(
             "Select LClinic.Item_id, LClinic.Name_a, LClinic.Name_e, Sum(Vouchers.Credits - Vouchers.Debits) "
             "As Income From LClinic Left Join Vouchers On Vouchers.Clinic_id = LClinic.Item_id where ")
             + Rep417::Filter({Day, {1, 2}}) + QStringLiteral(" Order By LClinic.Item_id")},
        {"416 a month",
         [] {
             // Unlike 417, this filter also asks for an active doctor and puts the voucher types
             // after the date. The conditions are compared in this exact order.
             return Rep416::Filter({March, {41, 42}});
         },
         QStringLiteral("(Vouchers.Doctor_id In (41, 42)) And (Doctors.Is_active <> 0) And (Vouchers.Deleted = 0) And "
                        "(")
             + onDays("Vouchers.Trans_date", 20240301, 20240331)
             + QStringLiteral(") And ((Vouchers.Trans_type In (0,1)))") + doctorsGroup},
        {"416 from a first date only",
         [] {
             // With zero as the last day the period has no upper end, and the zero is handed to
             // onDays unchanged.
             return Rep416::Filter({{20240301, 0}, {41, 42}});
         },
         QStringLiteral("(Vouchers.Doctor_id In (41, 42)) And (Doctors.Is_active <> 0) And (Vouchers.Deleted = 0) And "
                        "(")
             + onDays("Vouchers.Trans_date", 20240301, 0) + QStringLiteral(") And ((Vouchers.Trans_type In (0,1)))")
             + doctorsGroup},
        {"416 whole text",
         [] {
             return Rep416::Sql({Day, {41, 42}});
         },
         QStringLiteral("Select Doctors.Doctor_id, Doctors.Name_a, Doctors.Name_e, Sum(Vouchers.Credits - "
                        "Vouchers.Debits) As Income From Doctors Left Join Vouchers On Vouchers.Doctor_id = "
                        "Doctors.Doctor_id where ")
             + Rep416::Filter({Day, {41, 42}}) + QStringLiteral(" Order By Doctors.Doctor_id")},
    });
}

TEST(IncomeComparisonRules, DoctorsClinicsQueries)
{
    // The head query accepts a column name, but the text that comes out names either Name_a or
    // Name_e: a longer string that merely begins with Name_e yields the plain Name_e query. The
    // cells come from a single query grouped by doctor and clinic, which fillDoctor later spreads
    // over the columns, so no query per doctor is needed.
    check({
        {"doctors", [] { return Rep426::DoctorsSql(); },
         QStringLiteral("Select Doctor_id, Name_a, Name_e From Doctors Order By Doctor_id;")},
        {"Arabic heads", [] { return Rep426::HeadsSql(QStringLiteral("Name_a")); },
         QStringLiteral("Select Item_id, Name_a From LClinic Order By Item_id")},
        {"English heads", [] { return Rep426::HeadsSql(QStringLiteral("Name_e")); },
         QStringLiteral("Select Item_id, Name_e From LClinic Order By Item_id")},
        {"heads never take another column", [] { return Rep426::HeadsSql(QStringLiteral("Name_e From Doctors --")); },
         QStringLiteral("Select Item_id, Name_e From LClinic Order By Item_id")},
        {"cells of a month in one grouped query", [] { return Rep426::CellsSql(March); },
         QStringLiteral("Select Doctor_id, Clinic_id, Sum(Credits - Debits) As Income From Vouchers Where (")
             + onDays("Trans_date", 20240301, 20240331)
             + QStringLiteral(") And (Deleted = 0) And (Trans_type In (0,1)) Group By Doctor_id, "
                              "Clinic_id")},
        {"cells up to a last date",
         [] {
             // The open start is the mirror of 416's open end: zero as the first day leaves just
             // the upper bound.
             return Rep426::CellsFilter({0, 20240331});
         },
         QStringLiteral("(") + onDays("Trans_date", 0, 20240331)
             + QStringLiteral(") And (Deleted = 0) And (Trans_type In (0,1))")},
    });
}

TEST(IncomeComparisonRules, ClinicColumnsTakeTheFirst27ClinicsWithQuotedNames)
{
    using Clinic = Rep426::ClinicColumns::Clinic;
    // Lists just the columns worth checking, by their number from 1 to 27. The loop below checks
    // the names of all 27 in every case.
    struct ColumnsCase
    {
        const char *name;
        std::vector<Clinic> clinics;
        // The expression is an SQL literal with its quotes, so Kid's is expected as 'Kid''s' and a
        // column without a clinic as two quotes with nothing between.
        std::vector<std::pair<int, QString>> expected; // column: name expression
        // Zero is the code of a column that has no clinic. A clinic with an empty name still keeps
        // its code, as code 9 in column 3 shows.
        std::vector<std::pair<int, int>> codes; // column: code
    };
    // Codes are ten times the position, so a mix-up of code and column number shows: column 27
    // must answer 270, not 27. The 28th clinic, code 280, has no column to go to.
    std::vector<Clinic> many;
    for (int i = 1; i <= 28; ++i)
        many.push_back({i * 10, QStringLiteral("Clinic %1").arg(i)});
    const ColumnsCase cases[] = {
        {"three clinics, one with a quote",
         {{3, QStringLiteral("Dental")}, {5, QStringLiteral("Kid's")}, {9, QString()}},
         {{1, QStringLiteral("'Dental'")},
          {2, QStringLiteral("'Kid''s'")},
          {3, QStringLiteral("''")},
          {4, QStringLiteral("''")},
          {27, QStringLiteral("''")}},
         {{1, 3}, {2, 5}, {3, 9}, {4, 0}, {27, 0}}},
        {"28 clinics: the 28th is left out",
         many,
         {{1, QStringLiteral("'Clinic 1'")}, {27, QStringLiteral("'Clinic 27'")}},
         {{1, 10}, {27, 270}}},
        {"no clinic", {}, {{1, QStringLiteral("''")}, {27, QStringLiteral("''")}}, {{1, 0}, {27, 0}}},
    };
    for (const ColumnsCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh object, so codes from the 28 clinics cannot linger into the case
        // without any.
        Rep426::ClinicColumns columns;
        const auto names = columns.build(c.clinics);
        // This must stop the test on failure, because the checks below index the list up to its
        // 27th entry.
        ASSERT_EQ(names.size(), 27u);
        // The list counts from zero and the names from one: entry 0 is Name_1 and entry 26 is
        // Name_27. All of them must exist even when there are fewer clinics.
        for (int i = 0; i < 27; ++i)
            EXPECT_EQ(names[size_t(i)].first, QStringLiteral("Name_%1").arg(i + 1));
        for (const auto &[column, expression] : c.expected)
            EXPECT_EQ(names[size_t(column - 1)].second, expression) << column;
        for (const auto &[column, code] : c.codes)
            EXPECT_EQ(columns.code(column), code) << column;
    }
}

TEST(IncomeComparisonRules, EveryDoctorStartsFromClearedColumns)
{
    // One object serves all the rows below on purpose, since sums left over from the previous
    // doctor can show only when it is reused. build() comes first because it ties clinic codes to
    // columns, and fillDoctor needs that to place the cells.
    Rep426::ClinicColumns columns;
    columns.build({{1, QStringLiteral("A")}, {2, QStringLiteral("B")}, {3, QStringLiteral("C")}});
    // Cells are keyed by doctor and then clinic code. A missing pair means no income: doctor 43
    // has no cell at all and must come out as zeros.
    const Rep426::CellSums cells{{{41, 1}, Currency::fromRaw(2505000)},
                                 {{41, 2}, Currency(20)},
                                 {{42, 2}, Currency(160)},
                                 // A clinic without a column is never summed.
                                 {{42, 28}, Currency(70)}};
    struct Row
    {
        int doctor;
        Currency sums[3];
    };
    // The order matters. If sums were added without clearing, doctor 42 would show 20 + 160 = 180
    // in column 2 and would keep doctor 41's amount in column 1. Doctor 43 then has to read zero
    // throughout, and the return to 41 must give the first row again, not double it.
    const Row rows[] = {{41, {Currency::fromRaw(2505000), Currency(20), Currency()}},
                        {42, {Currency(), Currency(160), Currency()}},
                        {43, {Currency(), Currency(), Currency()}},
                        {41, {Currency::fromRaw(2505000), Currency(20), Currency()}}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.doctor);
        columns.fillDoctor(r.doctor, cells);
        for (int column = 1; column <= 3; ++column)
            EXPECT_EQ(columns.sum(column), r.sums[column - 1]) << column;
        // The columns past the three clinics stay at zero for each doctor, which also shows that
        // the 70 of clinic 28 did not land in one of them.
        for (int column = 4; column <= 27; ++column)
            EXPECT_EQ(columns.sum(column), Currency()) << column;
    }
}

TEST(IncomeComparisonRules, TheValueCallbackAnswersOnlyFF1ToFF27)
{
    Rep426::ClinicColumns columns;
    std::vector<Rep426::ClinicColumns::Clinic> clinics;
    // All 27 columns are filled, so a refused name below is refused for its form or number and not
    // because its column is empty.
    for (int i = 1; i <= 27; ++i)
        clinics.push_back({i, QString()});
    columns.build(clinics);
    Rep426::CellSums cells;
    // Each amount is a hundred times its column number, so the answer tells which column was read:
    // FF12 must give 1200.
    for (int i = 1; i <= 27; ++i)
        cells[{7, i}] = Currency(i * 100);
    columns.fillDoctor(7, cells);
    struct Name
    {
        const char *name;
        // When this is false, a known name is still answered, but with zero instead of the
        // doctor's sum.
        bool finalPass;
        std::optional<int> value; // nullopt: left to the report
    };
    // A name counts when it is FF in either letter case followed by a number from 1 to 27 without
    // a leading zero. So ff12 is answered, while FF01, FF0, FF28 and FF-1 are left to the report.
    // Zero and no answer are different results: FF3 before the final pass is zero, FF28 is
    // nothing.
    const Name names[] = {
        {"FF1", true, 100},
        {"FF3", true, 300},
        {"FF27", true, 2700},
        {"ff12", true, 1200},
        {"FF3", false, 0},
        {"FF27", false, 0},
        {"FF28", true, std::nullopt},
        {"FF0", true, std::nullopt},
        {"FF01", true, std::nullopt},
        {"FF", true, std::nullopt},
        {"FFx", true, std::nullopt},
        {"FF100", true, std::nullopt},
        {"FF-1", true, std::nullopt},
        {"Name_1", true, std::nullopt},
        {"F1", true, std::nullopt},
    };
    for (const Name &n : names) {
        SCOPED_TRACE(n.name);
        const std::optional<ReportValue> v = columns.value(QString::fromLatin1(n.name), n.finalPass);
        // Stops here on a mismatch, because the comparison below reads the expected value and may
        // do so only when there is one.
        ASSERT_EQ(v.has_value(), n.value.has_value());
        if (v) {
            EXPECT_EQ(v->toMoney(), Currency(*n.value));
        }
    }
}

TEST(IncomeComparisonRules, StatisticsByClinicAndDoctor)
{
    // The chosen clinic arrives as text, yet a numeric code appears in the SQL without quotes, as
    // Clinic_id=2.
    const QString clinic2 = QStringLiteral("2");
    // The options are the period, the patient kind, whether the box is checked, and the chosen
    // code. The code takes part only while the box is checked. Normal patients become bill type 1
    // and company patients type 2, and both kinds together add no condition at all.
    check({
        {"437 clinic box unchecked with a clinic chosen: no clinic condition",
         [&] {
             return Rep437::VoucherFilter({March, PatientKind::All, false, clinic2});
         },
         QStringLiteral("(") + onDays("Vouchers.Trans_date", 20240301, 20240331) + QStringLiteral(")")},
        {"437 unchecked bills",
         [&] {
             return Rep437::BillFilter({March, PatientKind::All, false, clinic2});
         },
         QStringLiteral("(") + onDays("Bills_a.Bill_date", 20240301, 20240331) + QStringLiteral(")")},
        {"437 checked, normal patients",
         [&] {
             return Rep437::VoucherFilter({Day, PatientKind::Normal, true, clinic2});
         },
         QStringLiteral("(") + onDays("Vouchers.Trans_date", 20240305, 20240305)
             + QStringLiteral(") And (Vouchers.Clinic_id=2) And "
                              "(Vouchers.Bill_type=1)")},
        {"437 checked bills, company patients",
         [&] {
             return Rep437::BillFilter({Day, PatientKind::Company, true, clinic2});
         },
         QStringLiteral("(") + onDays("Bills_a.Bill_date", 20240305, 20240305)
             + QStringLiteral(") And (Bills_A.Clinic_id=2) And "
                              "(Bills_a.Bill_type=2)")},
        {"448 the doctor filter",
         [] {
             // 448 keeps the doctor apart from the period and kind: this condition is on the outer
             // alias a, so it narrows the joined result. The voucher filter therefore leaves the
             // doctor out even with the box checked.
             return Rep448::DoctorFilter({March, PatientKind::All, true, QStringLiteral("41")});
         },
         QStringLiteral("(a.Doctor_id=41)")},
        {"448 unchecked: no doctor filter",
         [] {
             // An empty text means no condition, and in the whole query the Where word then
             // disappears with it.
             return Rep448::DoctorFilter({March, PatientKind::All, false, QStringLiteral("41")});
         },
         QString()},
        {"448 vouchers without the doctor",
         [] {
             return Rep448::VoucherFilter({March, PatientKind::Company, true, QStringLiteral("41")});
         },
         QStringLiteral("(") + onDays("Vouchers.Trans_date", 20240301, 20240331)
             + QStringLiteral(") And (Vouchers.Bill_type=2)")},
    });

    // The whole texts: V in the voucher and adjustment sums, B in the bill
    // sums, the order, and 448's doctor as a trailing Where.
    struct Whole
    {
        const char *name;
        QString sql;
        // The first three are the condition parts of the inner sums, and the last is how the whole
        // statement must end.
        QString voucherSums, adjustmentSums, billSums, ending;
    };
    // Vouchers and bills are limited by their own date columns, so the same month is written
    // twice, once for each table.
    const QString marchV =
        QStringLiteral(" And (") + onDays("Vouchers.Trans_date", 20240301, 20240331) + QStringLiteral(")");
    const QString marchB =
        QStringLiteral(" And (") + onDays("Bills_a.Bill_date", 20240301, 20240331) + QStringLiteral(")");
    const QString voucherSums = QStringLiteral("Where (Vouchers.Deleted = 0) And (Vouchers.Trans_type In (0,1))");
    // Adjustments, type 2, are summed apart from collections and outlays, types 0 and 1. Both sums
    // must carry the same period and patient kind, or the columns of one row would cover different
    // vouchers.
    const QString adjustmentSums = QStringLiteral("Where (Vouchers.Deleted = 0) And (Vouchers.Trans_type = 2)");
    const QString billSums = QStringLiteral("Where (Bills_a.Deleted = 0)");
    // Each clinic's or doctor's months by their first days.
    const QString months = days::MonthOrderSql(QStringLiteral("a.CYear"), QStringLiteral("a.CMonth"));
    const Whole wholes[] = {
        {"437 all clinics", Rep437::Sql({March, PatientKind::All, false, QStringLiteral("2")}), voucherSums + marchV,
         adjustmentSums + marchV, billSums + marchB,
         QStringLiteral("Left Join LClinic On LClinic.Item_id = a.Clinic_id  order by a.Clinic_Id, ") + months},
        {"448 a doctor", Rep448::Sql({March, PatientKind::All, true, QStringLiteral("41")}), voucherSums + marchV,
         adjustmentSums + marchV, billSums + marchB,
         QStringLiteral("Left Join Doctors On Doctors.Doctor_id = a.Doctor_id Where (a.Doctor_id=41) order by "
                        "a.Doctor_Id, ")
             + months},
        {"448 every doctor", Rep448::Sql({March, PatientKind::Normal, false, QStringLiteral("41")}),
         voucherSums + marchV + QStringLiteral(" And (Vouchers.Bill_type=1)"),
         adjustmentSums + marchV + QStringLiteral(" And (Vouchers.Bill_type=1)"),
         billSums + marchB + QStringLiteral(" And (Bills_a.Bill_type=1)"),
         QStringLiteral("Left Join Doctors On Doctors.Doctor_id = a.Doctor_id  order by a.Doctor_Id, ") + months},
    };
    for (const Whole &w : wholes) {
        SCOPED_TRACE(w.name);
        // Looking for the part together with the following Group By proves that nothing stands
        // between them, so an extra condition would fail too. A count of exactly one also catches
        // a filter that was put into the wrong sum or repeated.
        for (const QString &part : {w.voucherSums, w.adjustmentSums, w.billSums})
            EXPECT_EQ(w.sql.count(part + QStringLiteral(" Group By")), 1) << part.toStdString() << "\n"
                                                                          << w.sql.toStdString();
        EXPECT_TRUE(w.sql.endsWith(w.ending)) << w.sql.toStdString();
        // A remaining @ would be a placeholder that no filter had replaced.
        EXPECT_FALSE(w.sql.contains(QStringLiteral("@"))) << w.sql.toStdString();
    }
    // A code that is not a number is written as one quoted literal, so its words stay a single
    // value to compare with and do not turn into a further condition.
    EXPECT_EQ(Rep448::DoctorFilter({March, PatientKind::All, true, QStringLiteral("4 or 1=1")}),
              QStringLiteral("(a.Doctor_id='4 or 1=1')"));
}

TEST(IncomeComparisonRules, FundsIncomeByPatientKindGroupsEachBill)
{
    // The period and the kind both apply to the voucher, through its own date and bill type. With
    // both kinds the filter ends after the date.
    check({
        {"447 both kinds, one day",
         [] {
             return Rep447::Filter({Day, PatientKind::All});
         },
         QStringLiteral("(Vouchers.Deleted=0 ) And (") + onDays("Vouchers.trans_date", 20240305, 20240305)
             + QStringLiteral(")")},
        {"447 company patients",
         [] {
             return Rep447::Filter({March, PatientKind::Company});
         },
         QStringLiteral("(Vouchers.Deleted=0 ) And (") + onDays("Vouchers.trans_date", 20240301, 20240331)
             + QStringLiteral(") And "
                              "(Vouchers.Bill_type=2)")},
        {"447 normal patients",
         [] {
             return Rep447::Filter({March, PatientKind::Normal});
         },
         QStringLiteral("(Vouchers.Deleted=0 ) And (") + onDays("Vouchers.trans_date", 20240301, 20240331)
             + QStringLiteral(") And "
                              "(Vouchers.Bill_type=1)")},
    });
    // The filter and the inner grouping, by the bill's key too, close the
    // inner query; the outer one sums per year and month.
    const QString sql = Rep447::Sql({Day, PatientKind::All});
    // The bill's type and number are both needed in the grouping, since 1/1 and 2/1 are different
    // bills. Without them, two bills of 100 with equal figures in one month would fold into one
    // row and count 100 instead of 200. Grouping also makes a bill with several vouchers give its
    // cost once: 200 with three vouchers stays 200, not 600.
    EXPECT_TRUE(sql.endsWith(
        QStringLiteral("where (Vouchers.Deleted=0 ) And (") + onDays("Vouchers.trans_date", 20240305, 20240305)
        + QStringLiteral(") Group by "
                         "Left(Vouchers.trans_date, 4) ,Right(Left(Vouchers.trans_date, 6), 2), "
                         "Vouchers.Bill_type, Vouchers.Bill_id, A.Total_Cost ,A.Discount,A.NetCost,"
                         "A.TotalAmount) as B  group by  Year_, Month_ order by ")
        + days::MonthOrderSql(QStringLiteral("Year_"), QStringLiteral("Month_"))))
        << sql.toStdString();
    // The inner join to the clinics drops vouchers without a clinic, such as deposits. The bills
    // are joined from the left after their deleted rows are removed, so a voucher whose bill is
    // not found keeps its own amounts and has empty bill figures. Net cost is the total less both
    // discounts: 300 - 240 - 0 = 60.
    EXPECT_TRUE(
        sql.contains(QStringLiteral("From Vouchers Inner Join LClinic On LClinic.Item_id = Vouchers.Clinic_id "
                                    "Left Join (Select Bill_type, Bill_id, Total_Cost, Co_disc + Pat_disc As "
                                    "Discount, Total_Cost - Co_disc - Pat_disc As NetCost, Amount As TotalAmount "
                                    "From Bills_a Where Deleted = 0) A On A.Bill_type = Vouchers.Bill_type And "
                                    "A.Bill_id = Vouchers.Bill_id")))
        << sql.toStdString();
}

} // namespace
