// The SQL text of report 436, clinics total income, without a window: the
// bill income rows of the period's bills that are not voided, for all,
// company or normal patients, of the clinic while the clinic box is checked
// (a clinic left chosen in the list after the box is unchecked is not
// used), by clinic, bill type and date.
#pragma once

#include "client/reports/ReportFilter.h"
#include "client/reports/ReportTitles.h"

#include <QString>

namespace Rep436 {

struct Inputs
{
    ReportPeriod period;
    PatientKind kind = PatientKind::All;
    bool clinicChecked = false;
    QString clinicCode;
};

QString Filter(const Inputs &inputs);
QString Sql(const Inputs &inputs);

} // namespace Rep436
