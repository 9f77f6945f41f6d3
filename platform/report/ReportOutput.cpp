/*
 * Turns a prepared report into a PDF, workbook, CSV, rich text file, print job or page image. Each
 * file format is first built whole in memory and then handed to saveFile, so a failure while
 * building leaves whatever is already at the path untouched. PDF, printer and image output share
 * PagePainter and differ in the device and in the scale passed to it, in dots per millimetre. The
 * functions that can fail return false and put the reason in `error`, which success leaves as it
 * was.
 */
#include "ReportOutput.h"

#include "PageLines.h"
#include "PagePainter.h"
#include "ReportSheet.h"
#include "RtfWriter.h"
#include "XlsxWriter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

namespace {

// QPageLayout wants the portrait size plus an orientation and swaps the sides itself. A 297 x 210
// mm page is therefore passed as 210 x 297 with Landscape; passing it unturned would swap it
// twice. A square page counts as portrait.
QPageLayout layoutFor(const PreparedPage &page)
{
    const bool landscape = page.size.width() > page.size.height();
    const QSizeF portrait = landscape ? page.size.transposed() : page.size;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

// Inner quotes are doubled before the outer pair is added, so the outer pair stays single: a"b,c
// becomes "a""b,c".
QString csvField(const QString &text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n'))
        return text;
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace

namespace ReportOutput {

// QSaveFile writes to a temporary file and puts it in place of `path` only on commit, so an
// earlier file survives each failure return here.
bool saveFile(const QString &path, const QByteArray &data, QString &error)
{
    const QString shown = QDir::toNativeSeparators(path);
    if (QFileInfo(path).isDir()) {
        error = QStringLiteral("Cannot write %1: it is a folder").arg(shown);
        return false;
    }
    QSaveFile file(path);
    // Unbuffered: a write the disk cuts short shows in write()'s count; a
    // buffered one could be flushed in part at commit and still renamed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        error = QStringLiteral("Cannot write %1: %2").arg(shown, file.errorString());
        return false;
    }
    const qint64 written = file.write(data);
    if (written != data.size()) {
        // The reason is read before cancelWriting(), which sets an error of its own. write() gives
        // -1 on failure, hence the floor of zero in the count.
        const QString reason = file.error() != QFileDevice::NoError
                                   ? file.errorString()
                                   : QStringLiteral("only %1 of %2 bytes could be written (is the disk full?)")
                                         .arg(std::max<qint64>(0, written))
                                         .arg(data.size());
        file.cancelWriting();
        error = QStringLiteral("Cannot write %1: %2").arg(shown, reason);
        return false;
    }
    if (!file.commit()) {
        error = QStringLiteral("Cannot write %1: %2").arg(shown, file.errorString());
        return false;
    }
    return true;
}

bool writePdf(const PreparedReport &report, const QString &path, QString &error)
{
    if (report.pages.empty()) {
        error = QStringLiteral("The report has no pages");
        return false;
    }
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(600);
    writer.setTitle(report.name);
    writer.setCreator(QStringLiteral("Halvoran"));
    // The first page's layout must be set before begin(), which opens that page.
    writer.setPageLayout(layoutFor(report.pages.front()));
    QPainter painter;
    if (!painter.begin(&writer)) {
        error = QStringLiteral("Cannot write %1").arg(path);
        return false;
    }
    // Must match the resolution set above: 600 dots per inch is about 23.6 dots per millimetre.
    const double k = 600 / 25.4;
    for (size_t i = 0; i < report.pages.size(); ++i) {
        if (i > 0) {
            // A new layout holds from the next page on, so it is set before newPage().
            writer.setPageLayout(layoutFor(report.pages[i]));
            writer.newPage();
        }
        PagePainter::paint(painter, report.pages[i], k);
    }
    // end() finishes the PDF; until then `pdf` is incomplete and must not be saved.
    painter.end();
    buffer.close();
    return saveFile(path, pdf, error);
}

bool writeWorkbook(const PreparedReport &report, const QString &path, QString &error)
{
    QByteArray xlsx;
    QString reason;
    if (!XlsxWriter::workbook(ReportSheet::build(report), xlsx, reason)) {
        error = QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), reason);
        return false;
    }
    return saveFile(path, xlsx, error);
}

bool writeSpreadsheet(const PreparedReport &report, const QString &path, QString &error)
{
    // The UTF-8 byte order mark lets spreadsheet programs recognise the encoding. A report without
    // pages gives a file holding just this mark, not an error.
    QByteArray out("\xEF\xBB\xBF");
    const auto text = [](const PageItem &i) { return i.kind == PageItem::Kind::Text && !i.text.isEmpty(); };
    for (const PreparedPage &page : report.pages) {
        for (const PageLines::Line &line : PageLines::lines(page, report.rightToLeft, text)) {
            // Fields are the line's text items in order; a gap on the page leaves no empty field.
            QStringList fields;
            for (const PageItem *i : line.items)
                fields << csvField(i->text);
            out += fields.join(u',').toUtf8() + "\r\n";
        }
    }
    return saveFile(path, out, error);
}

bool writeRichText(const PreparedReport &report, const QString &path, QString &error)
{
    if (report.pages.empty()) {
        error = QStringLiteral("The report has no pages");
        return false;
    }
    return saveFile(path, RtfWriter::document(report), error);
}

bool print(const PreparedReport &report, QPrinter &printer, QString &error)
{
    if (report.pages.empty()) {
        error = QStringLiteral("The report has no pages");
        return false;
    }
    // Puts the origin at the paper's corner instead of the printable area's, matching the zero
    // margins of layoutFor.
    printer.setFullPage(true);
    printer.setPageLayout(layoutFor(report.pages.front()));
    QPainter painter;
    if (!painter.begin(&printer)) {
        error = QStringLiteral("Cannot print on %1").arg(printer.printerName());
        return false;
    }
    // Uses the printer's own resolution: 300 dots per inch gives about 11.8 per millimetre.
    const double k = printer.resolution() / 25.4;
    for (size_t i = 0; i < report.pages.size(); ++i) {
        if (i > 0) {
            printer.setPageLayout(layoutFor(report.pages[i]));
            printer.newPage();
        }
        PagePainter::paint(painter, report.pages[i], k);
    }
    painter.end();
    return true;
}

// At 4 pixels per millimetre a 210 x 297 page becomes 840 x 1188 pixels, marked as 4000 dots per
// metre.
QImage pageImage(const PreparedPage &page, double pixelsPerMm)
{
    QImage image((page.size * pixelsPerMm).toSize(), QImage::Format_RGB32);
    image.setDotsPerMeterX(int(pixelsPerMm * 1000));
    image.setDotsPerMeterY(int(pixelsPerMm * 1000));
    // A new QImage holds uninitialised pixels, so the paper must be filled before painting.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PagePainter::paint(painter, page, pixelsPerMm);
    return image;
}

} // namespace ReportOutput
