// Expands a table description (title, groups, columns, totals, page numbers)
// into a band layout. The description carries both languages; the expansion
// takes one, and for a right-to-left language it lays the columns out from
// the right edge, so one description prints in Arabic and in English.
#pragma once

#include "ReportLanguage.h"

#include <QJsonObject>
#include <QString>
#include <functional>

namespace TableLayout {

// Whether a bound dataset (by its report name) has a field.
using FieldCheck = std::function<bool(const QString &dataset, const QString &field)>;

// Writes the band form of `table` to `bands`; false with `error` set when the
// description lacks a dataset or columns. A column with "ifField" is kept
// only when `hasField` says its dataset has that field; without `hasField`
// every column is kept.
bool expand(const QJsonObject &table, ReportLanguage language, QJsonObject &bands, QString &error,
            const FieldCheck &hasField = {});
// True when some column of the description depends on the dataset's fields.
bool dependsOnFields(const QJsonObject &table);

} // namespace TableLayout
