// The SQL text of report 459, doctors income, without a window: the bill
// income rows of the bills between the date pair's dates that are not
// voided, of one doctor or all, for all, company or normal patients, by
// doctor, bill type and date.
#pragma once

#include "client/reports/ReportFilter.h"
#include "client/reports/ReportTitles.h"

#include <QString>

namespace Rep459 {

struct Inputs
{
    ReportPeriod period; // the date pair's dates; 0 for an empty edit
    PatientKind kind = PatientKind::All;
    QString doctorCode; // blank: all doctors
};

QString Filter(const Inputs &inputs);
QString Sql(const Inputs &inputs);

// The doctor list.
QString DoctorsSql();

} // namespace Rep459
