// The SQL texts of report 445, a user's funds income from vouchers, without
// a window, in its two layouts: "Company" ("db2", provider "Rep_445db2",
// template "445") and "Normal" ("db3", "Rep_445db3", "445_1"). The user's
// vouchers of the period that are not deleted and whose clinic is known are
// summed per bill (credits and debits) beside the bill's cost, discounts,
// net and paid amount, read from the bill of the same clinic, type and
// number that is not voided.
#pragma once

#include "client/reports/BillReportQueries.h"

namespace Rep445 {

struct Inputs
{
    ReportPeriod period;
    QString userCode;
    bool company = true;
};

ReportLayout Layout(bool company);
QString Filter(const Inputs &inputs);
QString Sql(const Inputs &inputs);

// The user list.
QString UsersSql();

} // namespace Rep445
