// The SQL text of report 509, technician income, without a window: one row
// per line done by a technician on a bill between the date pair's dates
// that is not voided, of one technician or all, for all, company or normal
// patients, by technician, bill type and date.
#pragma once

#include "client/reports/ReportFilter.h"
#include "client/reports/ReportTitles.h"

#include <QString>

namespace Rep509 {

struct Inputs
{
    ReportPeriod period; // the date pair's dates; 0 for an empty edit
    PatientKind kind = PatientKind::All;
    QString techCode; // blank: all technicians
};

QString Filter(const Inputs &inputs);
QString Sql(const Inputs &inputs);

// The technician list.
QString TechniciansSql();

} // namespace Rep509
