// The SQL texts and the column table of the comparison and statistical income
// reports.
#include "client/reports/IncomeComparisonRules.h"

#include "client/reports/BillReportQueries.h"
#include "domain/dates/DaySql.h"
#include "platform/report/ReportExpression.h"

#include <QStringList>

namespace {

// Builds the query texts of the income reports and holds the table that spreads one doctor's
// income over clinic columns. Each report turns its inputs into filter texts and sets them into a
// query: the two charts share chartSql, 437 and 448 share one statistics query, and 447 nests its
// own. For 426 the order of calls matters: build gives the clinics to columns, then fillDoctor
// loads a doctor's sums from the cells, and only then can value answer with them. That column
// table alone keeps state between calls.
QString codesText(const std::vector<int> &codes)
{
    // Codes 3 and 7 give "3, 7". An empty vector gives an empty text, so the In (...) lists made
    // from it need at least one code.
    QStringList out;
    for (int code : codes)
        out << QString::number(code);
    return out.join(QStringLiteral(", "));
}

// The income groups of a chart: the rows whose income is above 0.
QString chartGroup(const QString &table, const QString &key)
{
    // Names the three plain columns that chartSql selects, as grouping requires; a column added
    // there has to be added here too.
    return QStringLiteral("GROUP BY %1.%2, %1.Name_a, %1.Name_e ").arg(table, key)
           + QStringLiteral("HAVING Sum([Credits]-[Debits]) > 0");
}

// A chart's rows: each row of `table` left-joined to its vouchers on
// `voucherKey`, with its income, under `filter`.
QString chartSql(const QString &table, const QString &key, const QString &voucherKey, const QString &filter)
{
    // `filter` brings its GROUP BY and HAVING along, which is why only the order follows it. Its
    // conditions on Vouchers drop the null rows of the left join, so a clinic or doctor without
    // matching vouchers gives no row.
    return QStringLiteral(
               "Select %1.%2, %1.Name_a, %1.Name_e, Sum(Vouchers.Credits - Vouchers.Debits) As Income From %1 "
               "Left Join Vouchers On Vouchers.%3 = %1.%2 where ")
               .arg(table, key, voucherKey)
           + filter + QStringLiteral(" Order By %1.%2").arg(table, key);
}

// The year ("2024") and month ("03") of an integer date column.
QString yearOf(const QString &column)
{
    return QStringLiteral("Left(%1, 4)").arg(column);
}

QString monthOf(const QString &column)
{
    // From 20240315, Left takes "202403" and Right its last two characters, "03".
    return QStringLiteral("Right(Left(%1, 6), 2)").arg(column);
}

// " And " + filter, or nothing for a blank filter.
QString andFilter(const QString &filter)
{
    // The leading And fits the markers of IncomeStatistics::Query, which stand after a fixed
    // condition; a blank filter must leave nothing, as a bare And would break the query.
    return filter.trimmed().isEmpty() ? QString() : QStringLiteral(" And ") + filter;
}

QString statisticsSql(const IncomeStatistics::Shape &shape, const QString &vouchers, const QString &bills)
{
    // The voucher filter goes into both voucher sums, so collections and adjustments cover the
    // same period and kind. Bills need their own, as their columns differ.
    QString sql = IncomeStatistics::Query(shape);
    sql.replace(QStringLiteral("@1"), andFilter(vouchers));
    sql.replace(QStringLiteral("@2"), andFilter(vouchers));
    sql.replace(QStringLiteral("@3"), andFilter(bills));
    return sql;
}

} // namespace

namespace Rep417 {

QString Filter(const Inputs &inputs)
{
    ReportFilter filter(QStringLiteral("(Vouchers.Clinic_id In (") + codesText(inputs.clinics) + QStringLiteral("))"));
    filter.add(QStringLiteral("(Vouchers.Trans_type In (0,1))and(Vouchers.Deleted = 0 )"));
    filter.add(BillReportQueries::BoxDateCondition(QStringLiteral("Vouchers.Trans_date"), inputs.period));
    return filter.text() + chartGroup(QStringLiteral("LClinic"), QStringLiteral("Item_id"));
}

QString Sql(const Inputs &inputs)
{
    return chartSql(QStringLiteral("LClinic"), QStringLiteral("Item_id"), QStringLiteral("Clinic_id"), Filter(inputs));
}

QString ListSql()
{
    return QStringLiteral("Select * From LClinic Order By Item_id");
}

} // namespace Rep417

namespace Rep416 {

QString Filter(const Inputs &inputs)
{
    ReportFilter filter(QStringLiteral("(Vouchers.Doctor_id In (") + codesText(inputs.doctors) + QStringLiteral("))"));
    // Doctors can be tested here because chartSql selects from that table; an inactive doctor
    // drops out even when its code is in the list.
    filter.add(QStringLiteral("Doctors.Is_active <> 0"));
    filter.add(QStringLiteral("Vouchers.Deleted = 0"));
    filter.add(StoredDateCondition(QStringLiteral("Vouchers.Trans_date"), inputs.period.first, inputs.period.last));
    filter.add(QStringLiteral("(Vouchers.Trans_type In (0,1))"));
    return filter.text() + chartGroup(QStringLiteral("Doctors"), QStringLiteral("Doctor_id"));
}

QString Sql(const Inputs &inputs)
{
    return chartSql(QStringLiteral("Doctors"), QStringLiteral("Doctor_id"), QStringLiteral("Doctor_id"),
                    Filter(inputs));
}

QString ListSql()
{
    return QStringLiteral("Select Doctor_id, Name_a, Name_e From Doctors Order By Doctor_id");
}

} // namespace Rep416

namespace Rep426 {

QString DoctorsSql()
{
    return QStringLiteral("Select Doctor_id, Name_a, Name_e From Doctors Order By Doctor_id;");
}

// Only the exact text "Name_a" is passed on and anything else becomes "Name_e", so the argument
// cannot bring other text into the query.
QString HeadsSql(const QString &nameColumn)
{
    // The name column is the program's own ("Name_a" or "Name_e").
    const QString column = nameColumn == QLatin1String("Name_a") ? nameColumn : QStringLiteral("Name_e");
    return QStringLiteral("Select Item_id, ") + column + QStringLiteral(" From LClinic Order By Item_id");
}

QString CellsSqlText()
{
    return QStringLiteral("Select Doctor_id, Clinic_id, Sum(Credits - Debits) As Income From Vouchers Where @1 "
                          "Group By Doctor_id, Clinic_id");
}

QString CellsFilter(const ReportPeriod &period)
{
    ReportFilter filter;
    filter.add(StoredDateCondition(QStringLiteral("Trans_date"), period.first, period.last));
    filter.add(QStringLiteral("Deleted = 0"));
    filter.add(QStringLiteral("Trans_type In (0,1)"));
    return filter.text();
}

QString CellsSql(const ReportPeriod &period)
{
    return CellsSqlText().replace(QStringLiteral("@1"), CellsFilter(period));
}

std::vector<std::pair<QString, QString>> ClinicColumns::build(const std::vector<Clinic> &clinics)
{
    // Clearing first keeps the codes and sums of an earlier, longer clinic list from staying in
    // the columns past the new one.
    m_columns.fill(Column{});
    std::vector<std::pair<QString, QString>> names;
    // Runs over all 27 columns, not over the clinics, so each header variable gets a value: with 2
    // clinics, Name_1 and Name_2 carry names and Name_3 to Name_27 a quoted empty text.
    for (int column = 1; column <= ColumnCount; ++column) {
        QString name;
        if (size_t(column) <= clinics.size()) {
            m_columns[size_t(column - 1)].code = clinics[size_t(column - 1)].code;
            name = clinics[size_t(column - 1)].name;
        }
        names.emplace_back(QStringLiteral("Name_") + QString::number(column), ReportExpression::quoted(name));
    }
    return names;
}

void ClinicColumns::fillDoctor(int doctor, const CellSums &cells)
{
    for (Column &c : m_columns) {
        // The previous doctor's sum has to go before the lookup, since a missing cell leaves the
        // column untouched.
        c.sum = Currency();
        // Without this test, income stored under clinic 0 would appear in every column that has no
        // clinic.
        if (c.code <= 0)
            continue;
        const auto it = cells.find({doctor, c.code});
        if (it != cells.end())
            c.sum = it->second;
    }
}

std::optional<ReportValue> ClinicColumns::value(const QString &name, bool finalPass) const
{
    const int column = ColumnOfName(name);
    if (column == 0)
        return std::nullopt;
    // Before the final pass the name is still answered, with 0 rather than nullopt, so it is not
    // mistaken for one outside the table.
    return ReportValue(finalPass ? sum(column) : Currency());
}

int ColumnOfName(const QString &name)
{
    if (!name.startsWith(QLatin1String("FF"), Qt::CaseInsensitive) || name.size() < 3 || name.size() > 4)
        return 0;
    int column = 0;
    for (qsizetype i = 2; i < name.size(); ++i) {
        // isDigit also accepts digits of other scripts, such as Arabic-Indic ones, which lie above
        // '9' and would spoil the subtraction below.
        if (!name[i].isDigit() || name[i].unicode() > '9')
            return 0;
        column = column * 10 + (name[i].unicode() - '0');
    }
    // "FF12" gives 12; "FF28" is out of range, and "FF07" is refused for its leading zero.
    return column >= 1 && column <= ColumnCount && name[2] != u'0' ? column : 0;
}

} // namespace Rep426

namespace IncomeStatistics {

// Makes three sums apart, each with at most one row per year, month and key, and only then joins
// them; joining vouchers to bills directly would multiply the amounts. The first sum drives the
// result: a month with adjustments or bills but no voucher of type 0 or 1 gives no row, and one
// without adjustments or bills has nulls in their columns.
QString Query(const Shape &s)
{
    // Sums of one kind of row per year, month and key, over `table`'s date.
    const auto sums = [&](const QString &table, const QString &date, const QString &columns, const QString &where,
                          const QString &marker) {
        const QString key = table + u'.' + s.key;
        // The marker follows the condition directly, so its replacement has to bring its own space
        // and And, or be empty.
        return QStringLiteral("(Select %1 As CYear, %2 As CMonth, %3, %4 From %5 Where %6%7 Group By %1, %2, %3)")
            .arg(yearOf(date), monthOf(date), key, columns, table, where, marker);
    };
    const auto sameRow = [&](const QString &alias) {
        // All three parts have to match: without the year, March 2023 would also join to March
        // 2024.
        return QStringLiteral("%1.CYear = a.CYear And %1.CMonth = a.CMonth And %1.%2 = a.%2").arg(alias, s.key);
    };
    return QStringLiteral(
               "Select a.CYear, a.CMonth, a.%1 As %2, %3.Name_a As %4, %3.Name_e As %5, a.Credits, a.debits, "
               "b.adjCredits, b.adjdebits, c.Amount, c.Co_disc, c.Pat_disc, c.Total_Cost From ")
               .arg(s.key, s.keyAlias, s.namesTable, s.nameAliasA, s.nameAliasE)
           + sums(QStringLiteral("Vouchers"), QStringLiteral("Vouchers.Trans_date"),
                  QStringLiteral("Sum(Vouchers.Credits) As Credits, Sum(Vouchers.Debits) As debits"),
                  QStringLiteral("(Vouchers.Deleted = 0) And (Vouchers.Trans_type In (0,1))"), QStringLiteral("@1"))
           + QStringLiteral(" a Left Join ")
           + sums(QStringLiteral("Vouchers"), QStringLiteral("Vouchers.Trans_date"),
                  QStringLiteral("Sum(Vouchers.Credits) As adjCredits, Sum(Vouchers.Debits) As adjdebits"),
                  QStringLiteral("(Vouchers.Deleted = 0) And (Vouchers.Trans_type = 2)"), QStringLiteral("@2"))
           + QStringLiteral(" b On ") + sameRow(QStringLiteral("b")) + QStringLiteral(" Left Join ")
           + sums(
               QStringLiteral("Bills_a"), QStringLiteral("Bills_a.Bill_date"),
               QStringLiteral("Sum(Bills_a.Amount) As Amount, Sum(Bills_a.Co_disc) As Co_disc, Sum(Bills_a.Pat_disc) "
                              "As Pat_disc, Sum(Bills_a.Total_Cost) As Total_Cost"),
               QStringLiteral("(Bills_a.Deleted = 0)"), QStringLiteral("@3"))
           + QStringLiteral(" c On ") + sameRow(QStringLiteral("c"))
           + QStringLiteral(" Left Join %1 On %1.%2 = a.%3").arg(s.namesTable, s.namesKey, s.key);
}

} // namespace IncomeStatistics

namespace Rep437 {

QString VoucherFilter(const Inputs &inputs)
{
    ReportFilter filter;
    filter.add(StoredDateCondition(QStringLiteral("Vouchers.Trans_date"), inputs.period.first, inputs.period.last));
    if (inputs.checked)
        filter.addCode(QStringLiteral("Vouchers.Clinic_id"), inputs.code);
    filter.add(PatientKindCondition(QStringLiteral("Vouchers.Bill_type"), inputs.kind));
    return filter.text();
}

QString BillFilter(const Inputs &inputs)
{
    ReportFilter filter;
    filter.add(StoredDateCondition(QStringLiteral("Bills_a.Bill_date"), inputs.period.first, inputs.period.last));
    // Bills take the same period, kind and clinic as the vouchers, so both sides of a row cover
    // the same choice.
    if (inputs.checked)
        filter.addCode(QStringLiteral("Bills_A.Clinic_id"), inputs.code);
    filter.add(PatientKindCondition(QStringLiteral("Bills_a.Bill_type"), inputs.kind));
    return filter.text();
}

QString Sql(const Inputs &inputs)
{
    static const IncomeStatistics::Shape clinics{QStringLiteral("Clinic_id"),   QStringLiteral("Clinic_id"),
                                                 QStringLiteral("LClinic"),     QStringLiteral("Item_id"),
                                                 QStringLiteral("ClinicNameA"), QStringLiteral("ClinicNameE")};
    // Ordering by the year text would place all of Hijri 1445 before 2023, though the two overlap
    // in time; MonthOrderSql avoids that.
    return statisticsSql(clinics, VoucherFilter(inputs), BillFilter(inputs))
           + QStringLiteral("  order by a.Clinic_Id, ")
           + days::MonthOrderSql(QStringLiteral("a.CYear"), QStringLiteral("a.CMonth"));
}

} // namespace Rep437

namespace Rep448 {

QString VoucherFilter(const Inputs &inputs)
{
    // The doctor box is passed as unchecked because 437's filter would read the code as a clinic;
    // DoctorFilter applies it instead.
    return Rep437::VoucherFilter({inputs.period, inputs.kind, false, QString()});
}

QString BillFilter(const Inputs &inputs)
{
    return Rep437::BillFilter({inputs.period, inputs.kind, false, QString()});
}

QString DoctorFilter(const Inputs &inputs)
{
    // Testing the driving sum `a` is enough, as adjustments and bills are joined on its Doctor_id.
    ReportFilter filter;
    if (inputs.checked)
        filter.addCode(QStringLiteral("a.Doctor_id"), inputs.code);
    return filter.text();
}

QString Sql(const Inputs &inputs)
{
    static const IncomeStatistics::Shape doctors{QStringLiteral("Doctor_id"),   QStringLiteral("Doctor_ID"),
                                                 QStringLiteral("Doctors"),     QStringLiteral("Doctor_id"),
                                                 QStringLiteral("DoctorNameA"), QStringLiteral("DoctorNameE")};
    const QString doctor = DoctorFilter(inputs);
    const QString order = QStringLiteral(" order by a.Doctor_Id, ")
                          + days::MonthOrderSql(QStringLiteral("a.CYear"), QStringLiteral("a.CMonth"));
    // The condition stands outside the three sums, after the last join and before the order;
    // without a doctor the Where keyword has to go as well.
    return statisticsSql(doctors, VoucherFilter(inputs), BillFilter(inputs))
           + (doctor.trimmed().isEmpty() ? QStringLiteral(" ") + order : QStringLiteral(" Where ") + doctor + order);
}

} // namespace Rep448

namespace Rep447 {

QString Filter(const Inputs &inputs)
{
    // There is no Trans_type condition, so adjustment vouchers enter Credit and Debit together
    // with the collecting and outlay ones.
    ReportFilter filter(QStringLiteral("(Vouchers.Deleted=0 )"));
    filter.add(BillReportQueries::BoxDateCondition(QStringLiteral("Vouchers.trans_date"), inputs.period));
    filter.add(PatientKindCondition(QStringLiteral("Vouchers.Bill_type"), inputs.kind));
    return filter.text();
}

QString Sql(const Inputs &inputs)
{
    // The inner query sums each bill's vouchers of a month: grouped by the
    // bill's key as well, so that two bills of equal amounts in one month
    // are two rows and both count in the outer sums.
    const QString year = yearOf(QStringLiteral("Vouchers.trans_date"));
    const QString month = monthOf(QStringLiteral("Vouchers.trans_date"));
    // A bill of 100 with vouchers of 40 and 60 in one month gives one inner row with Credit 100
    // and Total_Cost 100, where a plain join would count the cost as 200. A bill with vouchers in
    // two months counts in both. Deleted bills are dropped inside A, not in the outer where, so
    // their vouchers still count, with null bill figures that the sums skip.
    return QStringLiteral(
               "Select B.Year_, B.Month_, Sum(B.Credit) As Credit, Sum(B.Debit) As Debit, Sum(B.Total_Cost) As "
               "TotalCost, Sum(B.Discount) As Discount, Sum(B.NetCost) As NetCost, Sum(B.TotalAmount) As "
               "TotalAmount From (Select %1 As Year_, %2 As Month_, Sum(Vouchers.Credits) As Credit, "
               "Sum(Vouchers.Debits) As Debit, A.Total_Cost, A.Discount, A.NetCost, A.TotalAmount From "
               "Vouchers Inner Join LClinic On LClinic.Item_id = Vouchers.Clinic_id Left Join (Select "
               "Bill_type, Bill_id, Total_Cost, Co_disc + Pat_disc As Discount, Total_Cost - Co_disc - "
               "Pat_disc As NetCost, Amount As TotalAmount From Bills_a Where Deleted = 0) A On "
               "A.Bill_type = Vouchers.Bill_type And A.Bill_id = Vouchers.Bill_id where ")
               .arg(year, month)
           + Filter(inputs) + QStringLiteral(" Group by %1 ,%2, Vouchers.Bill_type, Vouchers.Bill_id,").arg(year, month)
           + QStringLiteral(" A.Total_Cost ,A.Discount,A.NetCost,A.TotalAmount) as B ")
           + QStringLiteral(" group by  Year_, Month_ order by ")
           + days::MonthOrderSql(QStringLiteral("Year_"), QStringLiteral("Month_"));
}

} // namespace Rep447
