// The SQL text of report 413, a user's daily income, without a window: the
// user's collecting, outlay, deposit and draw vouchers of a period that are
// not deleted, with their pay method, by pay method and date.
#pragma once

#include "client/reports/ReportTitles.h"

#include <QString>

namespace Rep413 {

struct Inputs
{
    ReportPeriod period;
    QString userCode; // the user list's code
};

QString Filter(const Inputs &inputs);
QString Sql(const Inputs &inputs);

// The user list.
QString UsersSql();

} // namespace Rep413
