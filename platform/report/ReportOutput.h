// Where a prepared report goes: a PDF file, a spreadsheet file (comma-separated
// values, one line per line of text on the page, in reading order), a printer
// of the system by name, or an image of one page (previews and tests).
#pragma once

#include "PreparedReport.h"

#include <QImage>
#include <QString>

class QPrinter;

namespace ReportOutput {

// Each returns false with `error` set when the file or printer cannot be written.
bool writePdf(const PreparedReport &report, const QString &path, QString &error);
bool writeSpreadsheet(const PreparedReport &report, const QString &path, QString &error);
bool print(const PreparedReport &report, QPrinter &printer, QString &error);
QImage pageImage(const PreparedPage &page, double pixelsPerMm);

} // namespace ReportOutput
