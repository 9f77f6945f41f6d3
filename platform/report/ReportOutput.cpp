#include "ReportOutput.h"

#include "PagePainter.h"

#include <QFile>
#include <QPainter>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <map>

namespace {

QPageLayout layoutFor(const PreparedPage &page)
{
    const bool landscape = page.size.width() > page.size.height();
    const QSizeF portrait = landscape ? page.size.transposed() : page.size;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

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

bool writePdf(const PreparedReport &report, const QString &path, QString &error)
{
    if (report.pages.empty()) {
        error = QStringLiteral("The report has no pages");
        return false;
    }
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setTitle(report.name);
    writer.setCreator(QStringLiteral("Halvoran"));
    writer.setPageLayout(layoutFor(report.pages.front()));
    QPainter painter;
    if (!painter.begin(&writer)) {
        error = QStringLiteral("Cannot write %1").arg(path);
        return false;
    }
    const double k = 600 / 25.4;
    for (size_t i = 0; i < report.pages.size(); ++i) {
        if (i > 0) {
            writer.setPageLayout(layoutFor(report.pages[i]));
            writer.newPage();
        }
        PagePainter::paint(painter, report.pages[i], k);
    }
    painter.end();
    if (!QFile::exists(path)) {
        error = QStringLiteral("Cannot write %1").arg(path);
        return false;
    }
    return true;
}

bool writeSpreadsheet(const PreparedReport &report, const QString &path, QString &error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    QByteArray out("\xEF\xBB\xBF");
    for (const PreparedPage &page : report.pages) {
        // Items whose tops lie within half a millimetre share a line.
        std::map<long, std::vector<const PageItem *>> lines;
        for (const PageItem &item : page.items) {
            if (item.kind == PageItem::Kind::Text && !item.text.isEmpty())
                lines[long(item.rect.top() * 2)].push_back(&item);
        }
        for (auto &[top, items] : lines) {
            const bool rtl = items.front()->rightToLeft;
            std::sort(items.begin(), items.end(), [rtl](const PageItem *a, const PageItem *b) {
                return rtl ? a->rect.left() > b->rect.left() : a->rect.left() < b->rect.left();
            });
            QStringList fields;
            for (const PageItem *i : items)
                fields << csvField(i->text);
            out += fields.join(u',').toUtf8() + "\r\n";
        }
    }
    if (file.write(out) != out.size() || !file.commit()) {
        error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

bool print(const PreparedReport &report, QPrinter &printer, QString &error)
{
    if (report.pages.empty()) {
        error = QStringLiteral("The report has no pages");
        return false;
    }
    printer.setFullPage(true);
    printer.setPageLayout(layoutFor(report.pages.front()));
    QPainter painter;
    if (!painter.begin(&printer)) {
        error = QStringLiteral("Cannot print on %1").arg(printer.printerName());
        return false;
    }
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

QImage pageImage(const PreparedPage &page, double pixelsPerMm)
{
    QImage image((page.size * pixelsPerMm).toSize(), QImage::Format_RGB32);
    image.setDotsPerMeterX(int(pixelsPerMm * 1000));
    image.setDotsPerMeterY(int(pixelsPerMm * 1000));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PagePainter::paint(painter, page, pixelsPerMm);
    return image;
}

} // namespace ReportOutput
