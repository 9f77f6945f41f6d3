// The checks, filter, layout and SQL text of report 506, the general
// information about companies, without a window: the active contracts of
// active companies, of one insurance company or one contract while their
// boxes are checked, with their classes or with their special service costs.
#pragma once

#include "client/reports/BillReportQueries.h"

#include <QString>

namespace Rep506 {

struct Inputs
{
    bool insuranceChecked = false;
    QString insuranceCode;
    bool companyChecked = false;
    QString companyCode;
    bool classes = true; // "Show company classes"; false: "Show prices "
};

// In order: the insurance box checked without one 4, the company box
// checked without one 1; 0 when the inputs are accepted.
int Refusal(const Inputs &inputs);
QString Filter(const Inputs &inputs);
// Classes: template "506_1"; prices: "506_2"; both "Rep_506" into "db2".
ReportLayout Layout(bool classes);
QString Sql(const Inputs &inputs);

} // namespace Rep506
