// The SQL text of report 414, a doctor's daily income, without a window:
// the doctor's collecting and outlay vouchers that are not deleted, between
// the date pair's dates, for all, company or normal patients (voucher income
// rows).
#pragma once

#include "client/reports/ReportFilter.h"
#include "client/reports/ReportTitles.h"

#include <QString>

namespace Rep414 {

struct Inputs
{
    ReportPeriod period; // the date pair's dates; 0 for an empty edit
    PatientKind kind = PatientKind::All;
    QString doctorCode;
};

QString Filter(const Inputs &inputs);
QString Sql(const Inputs &inputs);

} // namespace Rep414
