// The company contracts nearing their end (screen key Rep_504, template
// "504"), run by the start-up's contracts notice: the contracts the notice
// counted (marked for warning, stopping from today up to before the end of
// the warning period of WarnDayInc days), with their company's names. The
// Open right is checked silently.
#pragma once

#include <QString>

void PrintRep504();

namespace Rep504 {
// The contracts' SQL text for the working calendar's `today`.
QString Sql(int today, int warnDays);
}
