// The filter and SQL text of report 450, the company bills, without a
// window: the bills in force of every company or of one, each bill once with
// its patient, company and class.
#pragma once

#include <QString>

namespace Rep450 {

struct Inputs
{
    QString companyCode; // blank: every company
};

QString Filter(const Inputs &inputs);
QString Sql(const Inputs &inputs);

} // namespace Rep450
