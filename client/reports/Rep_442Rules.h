// The check, filter and SQL text of report 442, the companies' income,
// without a window: the company bills in force of a period given by a date
// pair, one row per bill with its company, class and insurance company.
#pragma once

#include "client/reports/ReportTitles.h"

#include <QString>

namespace Rep442 {

struct Inputs
{
    bool bothDatesEmpty = false; // both edits of the date pair are empty
    ReportPeriod period; // the stored dates
};

// The message the inputs are refused with (3 with both dates empty); 0 when
// they are accepted.
int Refusal(const Inputs &inputs);
QString Filter(const Inputs &inputs);
QString Sql(const Inputs &inputs);

} // namespace Rep442
