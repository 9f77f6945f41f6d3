// The report component of a print: a template loaded from its file, the
// datasets bound by name, the report variables, the printer and the callbacks
// of a print unit; it prepares the pages and sends them to the preview, a
// printer, a PDF file, a workbook, a comma-separated values file or a
// rich-text document.
#pragma once

#include "PreparedReport.h"
#include "ReportEngine.h"
#include "ReportLanguage.h"

#include <QByteArray>
#include <QString>

class QWidget;

class Report
{
public:
    Report() = default;

    // Loads the template at `path` in `language`. A missing, unreadable or
    // malformed file answers false, leaves the report without a template and
    // keeps the reason in errorText().
    bool loadFromFile(const QString &path, ReportLanguage language);
    // Loads a template given as its JSON text (a layout a program carries);
    // `name` stands for the file name.
    bool loadFromText(const QByteArray &json, ReportLanguage language, const QString &name);
    bool isLoaded() const { return m_loaded; }
    QString fileName() const { return m_fileName; }
    ReportTemplate &layout() { return m_template; }
    const ReportTemplate &layout() const { return m_template; }

    void setDataset(const QString &name, const ReportDataSource *source);
    void clearDatasets() { m_context.datasets.clear(); }

    // Sets a variable to an expression; a name set before keeps its place in the order.
    void setVariable(const QString &name, const QString &expression);
    // Sets a variable to a text, quoting it as an expression ('it''s').
    void setTextVariable(const QString &name, const QString &text);
    // The expression of a variable, or a null string when it was never set.
    QString variable(const QString &name) const;
    const std::vector<std::pair<QString, QString>> &variables() const { return m_context.variables; }
    void clearVariables() { m_context.variables.clear(); }

    void setPrinterName(const QString &name) { m_printerName = name; }
    QString printerName() const { return m_printerName; }
    // Paper of the first page in millimetres and its orientation.
    void setPaper(bool landscape, double widthMm, double heightMm);

    ReportContext &context() { return m_context; }

    // Prepares the pages; false with errorText() set when the template is
    // missing or the data do not fit it.
    bool prepare();
    const PreparedReport &prepared() const { return m_prepared; }
    QString errorText() const { return m_error; }

    // Each writes the prepared pages to `path` whole or not at all; false
    // with errorText() saying why.
    bool exportPdf(const QString &path);
    bool exportWorkbook(const QString &path); // .xlsx
    bool exportSpreadsheet(const QString &path); // comma-separated values
    bool exportRichText(const QString &path); // .rtf
    // Prints the prepared pages on the report's printer (the system's default
    // when none is set): one copy, not collated, all pages.
    bool print();
    // Shows the preview window of the prepared pages, modally.
    void showPreview(QWidget *parent = nullptr);

private:
    bool fail(const QString &message);

    bool m_loaded = false;
    QString m_fileName;
    // A table whose columns follow the dataset's fields is read again at each
    // preparation, over the datasets bound then.
    QByteArray m_fieldDependentSource;
    ReportLanguage m_language = ReportLanguage::Arabic;
    ReportTemplate m_template;
    ReportContext m_context;
    QString m_printerName;
    PreparedReport m_prepared;
    QString m_error;
};
