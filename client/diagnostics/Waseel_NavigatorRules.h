// The e-claims navigator's decisions without a window: the search's SQL
// text from the criteria (the insurance company required, the file number
// read as a whole number, the name as a quoted LIKE pattern, the dates as
// Integer dates), the count and the report's title, and what a send run
// reports. The server builds the claims of the checked invoices itself.
#pragma once

#include "common/ClientDates.h"
#include "domain/billing/EClaimBuilder.h"

#include <QString>
#include <QStringList>

class ClientDataSet;

namespace WaseelNavigatorRules {

// The search box as typed: the insurance company's code (0 none chosen),
// the file number, the name and the two dates as their boxes hold them,
// with the adjustment the dates are read with (that of the day).
struct Search
{
    int insuranceCompany = 0;
    QString fileNumber, name, dateFrom, dateTo;
    int adjust = 0;
};

enum class SearchFault {
    None,
    NoInsuranceCompany, // "You must select Insurance Company."
    BadFileNumber, // the file number is no whole number
    BadDate, // a date box holds no day
};

struct SearchConditions
{
    SearchFault fault = SearchFault::None;
    QString where; // the conditions joined by " And ", each in parentheses
};

// The search's conditions; a patient's name is matched against Cust_name in
// a right-to-left interface, Cust_name_e in a left-to-right one. The dates
// take the invoices of their real days, in either calendar.
SearchConditions SearchWhere(const Search &search, bool rightToLeft);
// The search statement: one row per invoice line of a known service, the
// Checked flag off, ordered by invoice day, invoice and patient name.
QString SearchSql(const QString &where);
QString SearchFaultText(SearchFault fault, bool arabic);

// The count label: "(" the rows ")".
QString CountText(int rows);
// The report's title for the searched days: "(" long from "  --  " long to
// ")" for two different days, a blank and the long day for one, empty
// without days.
QString ReportTitle(int dateFrom, int dateTo, const WorkingCalendar &calendar, bool arabic);

// What a send run did, claim by claim.
struct RunSummary
{
    int staged = 0; // claims written whole
    int completed = 0; // staged invoices that took lines they lacked
    int unchanged = 0; // claims staged before, nothing new
    QStringList faults; // "<invoice>: <reason>" of the claim that stopped the run
    int notSent = 0; // claims after it, not sent
};

// "Record sent successfully" when the run wrote and nothing failed; "Record
// sent failed." with the failed claim's reason and the claims not sent; a
// run that wrote nothing and failed nowhere says that the checked invoices
// were sent before.
QString RunText(const RunSummary &run, bool arabic);
// Whether the run's text is an error.
inline bool RunFailed(const RunSummary &run)
{
    return !run.faults.isEmpty();
}

// The insurance company list.
QString InsuranceListSql();

} // namespace WaseelNavigatorRules
