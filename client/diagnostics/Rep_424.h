// The day's diagnostics print (screen key Rep_424, template "424"): the
// records of the four kinds of one day, or of one patient on that day,
// newest first, with their time and kind texts, titled with the day asked
// (also when it holds nothing). Silent without the Open right.
#pragma once

#include <QtGlobal>
#include <optional>

void PrintRep424(int day, std::optional<qint64> patient);
