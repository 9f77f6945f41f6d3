// The numbered reports without dialog (400, 419, 420, 432, 508): the entry
// procedure checks the Open right of "Rep_" + number without a message,
// opens the dataset "db" from the report's SQL text under provider "Rep_" +
// number, loads template number with the report printer (Printer[3]),
// prepares and previews. A dataset that does not open or a template that
// does not load previews nothing (the reason was shown).
#pragma once

#include <QString>

void PrintReportAtOnce(const QString &number, const QString &sql);
