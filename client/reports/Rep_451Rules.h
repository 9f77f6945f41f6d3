// The SQL text of report 451, bills release, without a window: the bills of
// the period that are not voided, for all, company or normal patients, with
// their doctor, patient, file type and bill type (bills lacking one of them
// are left out), by contract, class, date and time.
#pragma once

#include "client/reports/ReportFilter.h"
#include "client/reports/ReportTitles.h"

#include <QString>

namespace Rep451 {

struct Inputs
{
    ReportPeriod period;
    PatientKind kind = PatientKind::All;
};

QString Filter(const Inputs &inputs);
QString Sql(const Inputs &inputs);

} // namespace Rep451
