// Reads report templates from their JSON form (docs/reports.md) into a
// ReportTemplate, in one language: every text given as {"a": ..., "e": ...}
// takes that language's twin, and a table description is expanded into bands.
// A template that is not valid JSON, names an unknown band or object kind, or
// holds a malformed expression is refused with a message naming the place.
#pragma once

#include "ReportLanguage.h"
#include "ReportTemplate.h"

#include <QByteArray>
#include <QString>

namespace TemplateReader {

// False with `error` set when `json` is not a valid template.
bool read(const QByteArray &json, ReportLanguage language, ReportTemplate &out, QString &error);
// Reads the file at `path`; a missing or unreadable file is an error too.
bool readFile(const QString &path, ReportLanguage language, ReportTemplate &out, QString &error);

} // namespace TemplateReader
