// What the SQL texts of the bill, voucher and income reports share, without
// a window: the date condition of a date-range box, the typed patient name
// and the checked voucher types as conditions, the joins to the names of a
// bill's or voucher's type, patient, file type, doctor and clinic, and the
// two row shapes several reports read: the bill income rows (one per bill,
// with what its vouchers brought in by adjustment, in cash and otherwise)
// and the voucher income rows (one per voucher).
#pragma once

#include "client/reports/ReportFilter.h"
#include "client/reports/ReportTitles.h"

#include <QList>
#include <QString>

// Where a layout of a two-layout report (443, 445) reads and prints.
struct ReportLayout
{
    QString provider;
    QString templateName;
    QString reportDataset;

    friend bool operator==(const ReportLayout &, const ReportLayout &) = default;
};

namespace BillReportQueries {

// The condition of a date-range box's period, one day or two dates, by the
// real days they name (StoredDateCondition).
QString BoxDateCondition(const QString &column, const ReportPeriod &period);
// The same over a date column and the adjustment its rows are read with.
QString BoxDateCondition(const days::DateColumn &column, const ReportPeriod &period);

// A typed patient name: "Customers.Cust_name Like '...'" in a right-to-left
// interface, "Customers.Cust_name_e Like '...'" otherwise; the name is a
// quoted pattern in which "*" stands for any text and every other character
// for itself. Empty for a blank name.
QString PatientNameCondition(const QString &typedName, bool rightToLeft);

// "column In (0, 2)" of the checked voucher types; empty when none is checked.
QString VoucherTypesCondition(const QString &column, const QList<int> &types);

// " Left Join BillTypes On <table>.Bill_type = BillTypes.Item_id" and the
// like, each with a leading blank.
QString BillTypesJoin(const QString &table);
QString PatientJoin(const QString &table);
QString FileTypesJoin();
QString DoctorsJoin(const QString &table);
QString ClinicJoin(const QString &table);
// The names the joins above give: "BillTypes.Name_a As BillTypeA,
// BillTypes.Name_e As BillTypeE" and the like.
QString BillTypeNames();
QString FileTypeNames();
QString DoctorNames();

// Bill income rows of the bills of `filter`, ordered by `orderBy`; with the
// clinic's number and names when `withClinic`. adjust, Cash and span are
// credits minus debits of the bill's vouchers that are not deleted: of its
// adjustments, of its collections and refunds in cash, and of those paid
// otherwise.
QString BillIncomeRowsSql(const QString &filter, bool withClinic, const QString &orderBy);

// Voucher income rows of the vouchers of `filter`, by date and time.
QString VoucherIncomeRowsSql(const QString &filter);

// A contract's list of classes: `prefix` (a query ending in "Contract_id="),
// then the code of the chosen contract, or 0 when none is chosen.
QString ContractClassesSql(const QString &prefix, const QString &contractCode);

} // namespace BillReportQueries
