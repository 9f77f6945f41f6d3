// The preview window of a prepared report: page navigation, zoom, printing
// on a chosen printer and export to PDF, to a spreadsheet (a workbook, or
// comma-separated values as the second choice of the save dialog) and to rich
// text. Captions follow the application's direction (Arabic when right to
// left); a file that cannot be written is reported with the reason.
#pragma once

#include "PreparedReport.h"

#include <QDialog>

class QLabel;
class QScrollArea;
class QAction;

class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    ReportPreview(const PreparedReport &report, const QString &printerName, QWidget *parent = nullptr);

    const PreparedReport &report() const { return m_report; }
    int pageCount() const { return int(m_report.pages.size()); }
    int currentPage() const { return m_page; } // 0-based
    double zoom() const { return m_zoom; }
    QString pageCaption() const;

    void setCurrentPage(int page);
    void setZoom(double zoom); // 1.0 shows millimetres at the screen's size
    void nextPage() { setCurrentPage(m_page + 1); }
    void previousPage() { setCurrentPage(m_page - 1); }
    void zoomIn() { setZoom(m_zoom * 1.25); }
    void zoomOut() { setZoom(m_zoom / 1.25); }
    // Size of the shown page image in pixels.
    QSize pageImageSize() const;

private:
    void setupToolbar();
    void refresh();
    void fitPageWidth(QWidget *over);
    void printReport();
    void exportPdf();
    void exportSpreadsheet();
    void exportRichText();
    // Asks for a file name; the chosen filter's extension is added when the
    // name has none of the filters' extensions. Empty when cancelled.
    QString askFile(const QString &caption, const QStringList &filters, QString *chosenFilter = nullptr);
    void reportFailure(const QString &error);

    const PreparedReport &m_report;
    QString m_printerName;
    int m_page = 0;
    double m_zoom = 1.0;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_image = nullptr;
    QLabel *m_caption = nullptr;
};
