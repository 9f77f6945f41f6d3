// The checks, filter, layout and SQL text of report 438, the company
// statement, without a window: the company bills in force of a date-range
// box in which the company shares, of one contract and one of its classes,
// in totals (one row per bill) or in detail (one row per bill line).
#pragma once

#include "client/reports/BillReportQueries.h"
#include "client/reports/ReportTitles.h"

#include <QString>

namespace Rep438 {

struct Inputs
{
    bool dateEmpty = false; // the date-range box is empty
    ReportPeriod period;
    QString companyCode;
    QString classCode;
    bool totals = true; // "Totals"; false: "Detail"
};

// In order: an empty date box 3, a blank company 1, a blank class 2; 0 when
// the inputs are accepted.
int Refusal(const Inputs &inputs);
QString Filter(const Inputs &inputs);
// Totals: "Rep_438", template "438", "db"; detail: "Rep_4382", "438_1", "db2".
ReportLayout Layout(bool totals);
QString Sql(const Inputs &inputs);

} // namespace Rep438
