// The SQL text of report 409, the bills of normal patients in a period,
// without a window: optionally of one normal class. Voided bills are
// selected too; the template shows them only with "ShowDeleted", greyed and
// out of its totals.
#pragma once

#include "client/reports/ReportTitles.h"

#include <QString>

namespace Rep409 {

struct Inputs
{
    ReportPeriod period;
    QString classCode; // the class list's code, blank when none is chosen
};

QString Filter(const Inputs &inputs);
QString Sql(const Inputs &inputs);

} // namespace Rep409
