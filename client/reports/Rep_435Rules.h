// The SQL text of report 435, patient visits in clinics, without a window:
// one row per bill of the period that is not voided, of the clinic while
// the clinic box is checked.
#pragma once

#include "client/reports/ReportTitles.h"

#include <QString>

namespace Rep435 {

struct Inputs
{
    ReportPeriod period;
    bool clinicChecked = false;
    QString clinicCode;
};

QString Filter(const Inputs &inputs);
QString Sql(const Inputs &inputs);

} // namespace Rep435
