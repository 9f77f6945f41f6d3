// Report 457, the periodic procedures of a doctor, without a window: the
// SQL text of its sessions in the date-range box's period.
#pragma once

#include "client/reports/ReportTitles.h"

#include <QString>

namespace Rep457 {

// The sessions (the session rows of report 456 without the patient) whose
// date lies in the period (one date: that day), of the chosen doctor's
// bills (a blank code: every doctor's), of bills that are not voided; by
// doctor, session date and time.
QString Sql(const ReportPeriod &period, const QString &doctorCode);

} // namespace Rep457
