// Reads report templates from their JSON form (docs/reports.md) into a
// ReportTemplate, in one language: every text given as {"a": ..., "e": ...}
// takes that language's twin, and a table description is expanded into bands.
// A template that is not valid JSON, names an unknown band or object kind, or
// holds a malformed expression is refused with a message naming the place.
#pragma once

#include "ReportLanguage.h"
#include "ReportTemplate.h"
#include "TableLayout.h"

#include <QByteArray>
#include <QString>

namespace TemplateReader {

// False with `error` set when `json` is not a valid template. `hasField`
// decides the columns of a table description that depend on the dataset
// (all are kept without it).
bool read(const QByteArray &json, ReportLanguage language, ReportTemplate &out, QString &error,
          const TableLayout::FieldCheck &hasField = {});
// True when the template is a table description with columns that depend on
// the dataset's fields, so it is to be read again once the data are bound.
bool dependsOnFields(const QByteArray &json);
// Reads the file at `path`; a missing or unreadable file is an error too.
bool readFile(const QString &path, ReportLanguage language, ReportTemplate &out, QString &error);

} // namespace TemplateReader
