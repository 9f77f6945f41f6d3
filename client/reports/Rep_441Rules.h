// The checks, filter and SQL text of report 441, the insurance company
// statement, without a window: the company bills in force of a date-range
// box in which the company shares, of every company of one insurance
// company or, while the company box is checked, of the chosen company alone.
#pragma once

#include "client/reports/ReportTitles.h"

#include <QString>

namespace Rep441 {

struct Inputs
{
    bool dateEmpty = false;
    ReportPeriod period;
    QString insuranceCode;
    bool companyChecked = false;
    QString companyCode;
};

// In order: an empty date box 3, a blank insurance company 4, the company box
// checked without a company 1; 0 when the inputs are accepted.
int Refusal(const Inputs &inputs);
// The insurance company's condition only while the company box is
// unchecked; the company's only while it is checked.
QString Filter(const Inputs &inputs);
QString Sql(const Inputs &inputs);

} // namespace Rep441
