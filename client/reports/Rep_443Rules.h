// The SQL texts of report 443, a user's income from bills, without a
// window, in its two layouts: "Company" (the user's company bills of a
// contract with a company share, by company, class, date, patient and bill;
// dataset "db2", provider "Rep_443", template "443") and "Normal" (the
// user's normal bills by date, patient and bill; "db3", "Rep_443B",
// "443_1"). Voided bills are left out.
#pragma once

#include "client/reports/BillReportQueries.h"

#include <QString>

namespace Rep443 {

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

} // namespace Rep443
