// The SQL texts and the column table of the comparison and statistical income
// reports, without a window: the clinics and doctors revenue charts (417,
// 416), the doctors-clinics income table (426) and the statistical income by
// year and month of clinics (437), doctors (448) and all funds (447).
//
// Income is the credits less the debits of the collecting and outlay
// vouchers (types 0 and 1) that are not deleted; bill figures are the sums of
// the bills that are not voided. Only numbers and the program's own column
// names reach these texts: codes come in as whole numbers or through
// ReportFilter::addCode.
#pragma once

#include "client/reports/ReportFilter.h"
#include "client/reports/ReportTitles.h"
#include "platform/base/Currency.h"
#include "platform/report/ReportValue.h"

#include <QString>
#include <array>
#include <map>
#include <optional>
#include <utility>
#include <vector>

// Report 417, clinics revenue chart: the checked clinics' income of the
// period of a date-range box, one row per clinic whose income is above 0.
namespace Rep417 {

struct Inputs
{
    ReportPeriod period;
    std::vector<int> clinics; // the checked clinics' codes
};

QString Filter(const Inputs &inputs);
QString Sql(const Inputs &inputs);
// The check list's source: every clinic by code.
QString ListSql();

} // namespace Rep417

// Report 416, doctors revenue chart: the checked active doctors' income of
// the period of a date pair, one row per doctor whose income is above 0.
namespace Rep416 {

struct Inputs
{
    ReportPeriod period;
    std::vector<int> doctors;
};

QString Filter(const Inputs &inputs);
QString Sql(const Inputs &inputs);
// The check list's source: every doctor by number.
QString ListSql();

} // namespace Rep416

// Report 426, the doctors-clinics income table: one row per doctor, one
// column per clinic (the first 27 clinics by code), each cell the doctor's
// income in that clinic over the period.
namespace Rep426 {

constexpr int ColumnCount = 27;

// Every doctor, by number: the report's rows.
QString DoctorsSql();
// The clinics by code with their names in `nameColumn` ("Name_a" or
// "Name_e"): the column headers.
QString HeadsSql(const QString &nameColumn);
// Every cell of a period at once: each doctor's income per clinic, one row
// per doctor and clinic that has vouchers (Doctor_id, Clinic_id, Income),
// with "@1" for the filter.
QString CellsSqlText();
// The vouchers of the period (the stored-date shape) that count as income.
QString CellsFilter(const ReportPeriod &period);
QString CellsSql(const ReportPeriod &period);

// The cells read by CellsSql: doctor and clinic to income.
using CellSums = std::map<std::pair<int, int>, Currency>;

// The 27 columns of the table: each a clinic code (0 for a column without a
// clinic) and the current doctor's sum in it.
class ClinicColumns
{
public:
    struct Clinic
    {
        int code = 0;
        QString name;
    };

    // Clears every column and gives the clinics, in their order, to columns
    // 1, 2 ...; clinics after the 27th are left out. Answers the header
    // variables "Name_1" to "Name_27", each the quoted clinic name as a
    // report expression ('' for a column without a clinic).
    std::vector<std::pair<QString, QString>> build(const std::vector<Clinic> &clinics);

    // The doctor's sums: every column is cleared first, then a column with a
    // clinic takes the doctor's income in it (0 when there is none).
    void fillDoctor(int doctor, const CellSums &cells);

    int code(int column) const { return m_columns.at(size_t(column - 1)).code; }
    Currency sum(int column) const { return m_columns.at(size_t(column - 1)).sum; }

    // The value of "FF1" to "FF27": the column's sum in the final pass, 0
    // before it. Any other name (another prefix, no number, a number outside
    // 1 to 27) is not the table's: nullopt, left to the report.
    std::optional<ReportValue> value(const QString &name, bool finalPass) const;

private:
    struct Column
    {
        int code = 0;
        Currency sum;
    };
    std::array<Column, ColumnCount> m_columns{};
};

// The column number of "FF1" to "FF27"; 0 for any other name.
int ColumnOfName(const QString &name);

} // namespace Rep426

// The year-and-month statistics' query with the markers of its filters: "@1"
// (collecting and outlay sums), "@2" (adjustment sums) and "@3" (bill sums),
// grouped by `key` ("Clinic_id" or "Doctor_id") and named from `namesTable`.
namespace IncomeStatistics {

// The inputs of 437 (clinic box) and 448 (doctor box).
struct Inputs
{
    ReportPeriod period;
    PatientKind kind = PatientKind::All;
    bool checked = false; // the clinic or doctor box
    QString code; // the chosen clinic or doctor
};

struct Shape
{
    QString key; // the voucher's and bill's column: "Clinic_id"
    QString keyAlias; // as the dataset names it: "Clinic_id", "Doctor_ID"
    QString namesTable; // "LClinic"
    QString namesKey; // "Item_id"
    QString nameAliasA; // "ClinicNameA"
    QString nameAliasE; // "ClinicNameE"
};

QString Query(const Shape &shape);

} // namespace IncomeStatistics

// Reports 437 and 448: collecting and outlay vouchers summed per year, month
// and clinic (437) or doctor (448), with the adjustment vouchers and the bills
// of the same year, month and clinic or doctor beside them; each clinic's or
// doctor's months of both calendars in the order of their first days
// (days::MonthOrderSql), as the ledgers order them.
namespace Rep437 {

using Inputs = IncomeStatistics::Inputs;

// V, the vouchers' filter, and B, the bills'.
QString VoucherFilter(const Inputs &inputs);
QString BillFilter(const Inputs &inputs);
QString Sql(const Inputs &inputs);

} // namespace Rep437

namespace Rep448 {

using Inputs = IncomeStatistics::Inputs;

QString VoucherFilter(const Inputs &inputs);
QString BillFilter(const Inputs &inputs);
// D, the doctor's condition on the summed rows; empty without a doctor.
QString DoctorFilter(const Inputs &inputs);
QString Sql(const Inputs &inputs);

} // namespace Rep448

// Report 447, statistical funds income: all vouchers that are not deleted, of
// a known clinic, per year and month, with the bills they belong to counted
// once per bill and month; months of both calendars in the order of their
// first days.
namespace Rep447 {

struct Inputs
{
    ReportPeriod period;
    PatientKind kind = PatientKind::All;
};

QString Filter(const Inputs &inputs);
QString Sql(const Inputs &inputs);

} // namespace Rep447
