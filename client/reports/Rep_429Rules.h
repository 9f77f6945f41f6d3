// The SQL text of report 429, the bills of company patients in a period,
// without a window: optionally of one contract and one of its classes, read
// from the patient's membership in the bill's contract. Voided bills are
// selected too; the template shows them only with "ShowDeleted", greyed and
// out of its totals.
#pragma once

#include "client/reports/ReportTitles.h"

#include <QString>

namespace Rep429 {

struct Inputs
{
    ReportPeriod period;
    QString companyCode; // the contract list's code, blank when none is chosen
    QString classCode; // the contract class list's code
};

QString Filter(const Inputs &inputs);
QString Sql(const Inputs &inputs);

} // namespace Rep429
