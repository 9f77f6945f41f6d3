// Where a prepared report goes: a PDF file, a workbook (.xlsx, see
// ReportSheet), a comma-separated values file (one line per line of text on
// the page, in reading order), a rich-text document (.rtf), a printer of the
// system by name, or an image of one page (previews and tests).
//
// A file is written beside its name and renamed over it only when written
// whole: a folder that cannot be written or a full disk leaves no file (and an
// older file of that name as it was), and the error says why.
#pragma once

#include "PreparedReport.h"

#include <QImage>
#include <QString>

class QPrinter;

namespace ReportOutput {

// Each returns false with `error` set when the file or printer cannot be written.
bool writePdf(const PreparedReport &report, const QString &path, QString &error);
bool writeWorkbook(const PreparedReport &report, const QString &path, QString &error);
bool writeSpreadsheet(const PreparedReport &report, const QString &path, QString &error);
bool writeRichText(const PreparedReport &report, const QString &path, QString &error);
// Writes `data` to `path` whole or not at all.
bool saveFile(const QString &path, const QByteArray &data, QString &error);
bool print(const PreparedReport &report, QPrinter &printer, QString &error);
QImage pageImage(const PreparedPage &page, double pixelsPerMm);

} // namespace ReportOutput
