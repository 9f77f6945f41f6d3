// Expands a table description (title, groups, columns, totals, page numbers)
// into a band layout. The description carries both languages; the expansion
// takes one, and for a right-to-left language it lays the columns out from
// the right edge, so one description prints in Arabic and in English.
#pragma once

#include "ReportLanguage.h"

#include <QJsonObject>
#include <QString>

namespace TableLayout {

// Writes the band form of `table` to `bands`; false with `error` set when the
// description lacks a dataset or columns.
bool expand(const QJsonObject &table, ReportLanguage language, QJsonObject &bands, QString &error);

} // namespace TableLayout
