// The day list of invoices (screen key Rep_402, template "402") over the
// caller's own SQL text, which returns the columns of the front desk's list
// (Bill_type ... NetCost). `Cost` is 0 for a deleted invoice. The Open right
// is checked silently.
#pragma once

#include <QString>

void PrintRep402(const QString &sql);
