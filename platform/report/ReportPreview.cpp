/*
 * Shows the pages of a PreparedReport one at a time as a picture in a scroll area, and hands the
 * report to ReportOutput for printing and export. The page number and the zoom decide the picture:
 * setCurrentPage and setZoom clamp their value and call refresh, which redraws the caption and the
 * image, and the toolbar's steps go through these two. The exports get a path from askFile, take
 * an empty one as a cancel, and show the writer's error in a warning box.
 */
#include "ReportPreview.h"

#include "ReportOutput.h"
#include "ReportWindowTexts.h"

#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

using reportwindow::ScreenPixelsPerMm;
using reportwindow::tr2;

// The report is held by reference, not copied, so it must outlive the window. The order of the
// steps matters: setupToolbar needs the layout and creates the caption, refresh writes to the
// caption and the image label, and fitPageWidth measures the picture that refresh has drawn.
ReportPreview::ReportPreview(const PreparedReport &report, const QString &printerName, QWidget *parent)
    : QDialog(parent), m_report(report), m_printerName(printerName)
{
    setWindowTitle(report.name.isEmpty() ? tr2("Preview", "معاينة") : report.name);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setupToolbar();
    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_image = new QLabel;
    m_scroll->setWidget(m_image);
    layout->addWidget(m_scroll);
    refresh();
    fitPageWidth(parent);
}

// Wide enough for a whole page where the windows it opens over leave room,
// so that a landscape report's last columns are not hidden behind the scroll
// bar; never narrower than the plain size. A report asked for in a dialog
// (the report browser) has the room of the main window the dialog stands over.
void ReportPreview::fitPageWidth(QWidget *over)
{
    const QSize plain(900, 700);
    const int chrome = 2 * m_scroll->frameWidth() + m_scroll->verticalScrollBar()->sizeHint().width() + 4;
    const int wanted = pageImageSize().width() + chrome;
    int room = over ? 0 : screen() ? screen()->availableGeometry().width() : wanted;
    // Takes the widest window found on the way up through the parents: a dialog 600 wide over a
    // main window of 1400 gives a room of 1400.
    for (QWidget *w = over ? over->window() : nullptr; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        room = std::max(room, w->width());
    // With a room of 1400, a wanted width of 1150 is used as it is, 1600 is cut to 1400 and 820 is
    // raised to 900.
    resize(std::max(plain.width(), std::min(wanted, room)), plain.height());
}

void ReportPreview::setupToolbar()
{
    auto *bar = new QToolBar(this);
    layout()->addWidget(bar);
    bar->addAction(tr2("First", "الأولى"), this, [this] { setCurrentPage(0); });
    bar->addAction(tr2("Previous", "السابقة"), this, [this] { previousPage(); });
    m_caption = new QLabel(bar);
    bar->addWidget(m_caption);
    bar->addAction(tr2("Next", "التالية"), this, [this] { nextPage(); });
    bar->addAction(tr2("Last", "الأخيرة"), this, [this] { setCurrentPage(pageCount() - 1); });
    bar->addSeparator();
    bar->addAction(tr2("Zoom in", "تكبير"), this, [this] { zoomIn(); });
    bar->addAction(tr2("Zoom out", "تصغير"), this, [this] { zoomOut(); });
    bar->addSeparator();
    bar->addAction(tr2("Print", "طباعة"), this, [this] { printReport(); });
    bar->addAction(tr2("PDF", "PDF"), this, [this] { exportPdf(); });
    bar->addAction(tr2("Spreadsheet", "جدول بيانات"), this, [this] { exportSpreadsheet(); });
    bar->addAction(tr2("Rich text", "نص منسق"), this, [this] { exportRichText(); });
    bar->addSeparator();
    bar->addAction(tr2("Close", "إغلاق"), this, [this] { reject(); });
}

QString ReportPreview::pageCaption() const
{
    return tr2("Page %1 of %2", "صفحة %1 من %2").arg(pageCount() ? m_page + 1 : 0).arg(pageCount());
}

void ReportPreview::setCurrentPage(int page)
{
    // The inner max keeps the upper bound at 0 for a report without pages, since std::clamp needs
    // its bounds in order. With 3 pages, Next on the last one asks for page 3 and stays at 2.
    m_page = std::clamp(page, 0, std::max(0, pageCount() - 1));
    refresh();
}

void ReportPreview::setZoom(double zoom)
{
    // Seven steps in from 1.0 would give 4.77 and stop at 4.0; one step out from there gives 3.2,
    // not the 3.81 passed on the way.
    m_zoom = std::clamp(zoom, 0.25, 4.0);
    refresh();
}

QSize ReportPreview::pageImageSize() const
{
    return m_image->pixmap().size();
}

void ReportPreview::refresh()
{
    m_caption->setText(QStringLiteral(" %1 ").arg(pageCaption()));
    if (m_report.pages.empty()) {
        m_image->clear();
        return;
    }
    const QImage image = ReportOutput::pageImage(m_report.pages[size_t(m_page)], ScreenPixelsPerMm * m_zoom);
    m_image->setPixmap(QPixmap::fromImage(image));
    // The scroll area does not resize its widget by default, so the label has to take the
    // picture's size itself.
    m_image->resize(image.size());
}

void ReportPreview::printReport()
{
    QPrinter printer(QPrinter::HighResolution);
    if (!m_printerName.isEmpty())
        printer.setPrinterName(m_printerName);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString error;
    if (!ReportOutput::print(m_report, printer, error))
        QMessageBox::warning(this, windowTitle(), error);
}

namespace {

const QString PdfFilter = QStringLiteral("PDF (*.pdf)");
const QString WorkbookFilter = QStringLiteral("Excel (*.xlsx)");
const QString CsvFilter = QStringLiteral("CSV (*.csv)");
const QString RtfFilter = QStringLiteral("RTF (*.rtf)");

// ".xlsx" of "Excel (*.xlsx)".
QString extensionOf(const QString &filter)
{
    // The star stands at 7, so mid(8) gives ".xlsx)" and the chop drops the bracket. A filter must
    // therefore hold one pattern and end with ")".
    const qsizetype star = filter.indexOf(QLatin1String("*."));
    return star < 0 ? QString() : filter.mid(star + 1).chopped(1);
}

} // namespace

QString ReportPreview::askFile(const QString &caption, const QStringList &filters, QString *chosenFilter)
{
    QString filter = filters.front();
    QString path = QFileDialog::getSaveFileName(this, caption, QString(), filters.join(QStringLiteral(";;")), &filter);
    if (path.isEmpty())
        return {};
    bool known = false;
    // An extension typed by the user wins over the filter picked in the dialog: "bills.csv" under
    // the Excel filter selects CsvFilter, so the format written matches the name.
    for (const QString &f : filters) {
        if (path.endsWith(extensionOf(f), Qt::CaseInsensitive)) {
            known = true;
            filter = f;
        }
    }
    // "bills.old" saved under the CSV filter becomes "bills.old.csv". A filter that is not in the
    // list counts as the first one.
    if (!known)
        path += extensionOf(filters.contains(filter) ? filter : filters.front());
    if (chosenFilter)
        *chosenFilter = filters.contains(filter) ? filter : filters.front();
    return path;
}

void ReportPreview::reportFailure(const QString &error)
{
    QMessageBox::warning(this, windowTitle(), tr2("The file was not saved.", "لم يتم حفظ الملف.") + u'\n' + error);
}

void ReportPreview::exportPdf()
{
    const QString path = askFile(tr2("Export to PDF", "تصدير إلى PDF"), {PdfFilter});
    QString error;
    if (!path.isEmpty() && !ReportOutput::writePdf(m_report, path, error))
        reportFailure(error);
}

void ReportPreview::exportSpreadsheet()
{
    QString filter;
    const QString path =
        askFile(tr2("Export to a spreadsheet", "تصدير إلى جدول بيانات"), {WorkbookFilter, CsvFilter}, &filter);
    if (path.isEmpty())
        return;
    QString error;
    const bool saved = filter == CsvFilter ? ReportOutput::writeSpreadsheet(m_report, path, error)
                                           : ReportOutput::writeWorkbook(m_report, path, error);
    if (!saved)
        reportFailure(error);
}

void ReportPreview::exportRichText()
{
    const QString path = askFile(tr2("Export to rich text", "تصدير إلى نص منسق"), {RtfFilter});
    QString error;
    if (!path.isEmpty() && !ReportOutput::writeRichText(m_report, path, error))
        reportFailure(error);
}
