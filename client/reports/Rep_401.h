// The patients who owe money (screen key Rep_401, template "401"): name,
// file type and number and their due as `Debits`. A missing Open right is
// refused with the shared message.
#pragma once

#include <QString>

// Ordered by patient name.
void PrintRep401();
// Ordered by the caller's order text (column names of the list).
void PrintRep401Ordered(const QString &order);
