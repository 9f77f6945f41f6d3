// The company contracts nearing their end (screen key Rep_504, template
// "504"), run by the start-up's contracts notice: every contract whose agreed
// end (Date_End) lies after today and on or before the last day of the
// warning period of WarnDayInc days, with its company's names; one ending
// today is not listed. The Open right is checked silently.
#pragma once

#include <QString>

void PrintRep504();

namespace Rep504 {
// The contracts' SQL text for today (a real day, domain/dates/RealDays.h),
// each contract's end read as the day it names in either calendar.
QString Sql(long long today, int warnDays);
} // namespace Rep504
