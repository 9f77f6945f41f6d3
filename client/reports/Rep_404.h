// The vouchers of one day (screen key Rep_404, template "404"): every type,
// deleted ones included, newest first, with `Db` and `Cr` empty for deleted
// vouchers so totals over them leave those out. The Open right is checked
// silently; the printer is the template's own.
#pragma once

#include <QString>

void PrintRep404(int date);

namespace Rep404 {
// The vouchers dated on the real day `date` names (read with `adjust`), in
// either calendar, each read with its own iAdjust.
QString Sql(int date, int adjust);
} // namespace Rep404
