// The SQL text of report 415, a clinic's daily income in detail, without a
// window: the clinic's collecting and outlay vouchers of a period that are
// not deleted (voucher income rows).
#pragma once

#include "client/reports/ReportTitles.h"

#include <QString>

namespace Rep415 {

struct Inputs
{
    ReportPeriod period;
    QString clinicCode;
};

QString Filter(const Inputs &inputs);
QString Sql(const Inputs &inputs);

} // namespace Rep415
