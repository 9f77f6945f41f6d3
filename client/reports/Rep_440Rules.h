// The checks, filter and SQL text of report 440, the beneficiary statement
// of an insurance company, without a window: the lines of the company bills
// in force of a date-range box in which the company shares, of one company
// and, while the class box is checked, of one of its classes.
#pragma once

#include "client/reports/ReportTitles.h"

#include <QString>

namespace Rep440 {

struct Inputs
{
    bool dateEmpty = false;
    ReportPeriod period;
    QString insuranceCode;
    QString companyCode;
    bool classChecked = false;
    QString classCode; // the class list keeps its choice while its box is unchecked
};

// In order: an empty date box 3, a blank insurance company 4, a blank
// company 1, the class box checked without a class 2; 0 when accepted.
int Refusal(const Inputs &inputs);
// A class left chosen in the list while its box is unchecked adds no
// condition: the statement is then of every class, as the dialog shows.
QString Filter(const Inputs &inputs);
QString Sql(const Inputs &inputs);

} // namespace Rep440
