// Lays a template out over its datasets into pages. Bands print in this
// order: report title and page header on the first page, then per master row
// the group headers whose condition changed (after the footers of the groups
// that ended), the master band and its detail rows, and at the end the open
// group footers and the summary; every page gets its page header at the top
// and its page footer at the bottom. SUM and COUNT add up the printed data rows
// of the group, of the report (summary) or of the page (page header and footer).
// With two passes the first only counts the pages (TotalPages); the value and
// row callbacks learn whether they run in the final pass, which is the second
// pass of a two-pass report (a one-pass report has no final pass).
#pragma once

#include "PreparedReport.h"
#include "ReportDataSource.h"
#include "ReportTemplate.h"

#include <QDateTime>
#include <QHash>
#include <functional>
#include <map>
#include <optional>

struct ReportContext
{
    // Datasets by their report name ("db", "db1" ...), compared case-insensitively.
    std::map<QString, const ReportDataSource *> datasets;
    // Variables in the order they were set: name and expression text.
    std::vector<std::pair<QString, QString>> variables;
    // Asked for names that are neither variables nor the engine's own values.
    std::function<std::optional<ReportValue>(const QString &name, bool finalPass)> getValue;
    // Told each time a data band moves to a row, before the row prints.
    std::function<void(const QString &dataset, int row, bool finalPass)> onRow;
    // Told the text of each text and QR object about to print; may change it.
    std::function<void(const ReportObject &object, QString &text)> beforePrint;
    // Picture files for objects with a tag (100: the logo); an empty name shows nothing.
    QHash<int, QString> taggedPictures;
    QString baseFolder; // relative picture names start here
    QDateTime now = QDateTime::currentDateTime();
};

namespace ReportEngine {

// False with `error` set when a band names a dataset that is not bound, an
// expression fails (unknown name, type mismatch), or a band is taller than the
// page. Nothing is kept of a failed preparation.
bool prepare(const ReportTemplate &report, const ReportContext &context, PreparedReport &out, QString &error);

} // namespace ReportEngine
