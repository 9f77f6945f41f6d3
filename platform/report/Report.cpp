/*
 * Carries a report from template to output: loading fills the template, prepare() runs the engine
 * over it with the context's datasets and variables, and the exports, printing and preview work on
 * the prepared pages. Loading and preparing both drop the earlier pages first, so prepare() has to
 * run after each load. A change of dataset, variable or paper likewise shows only after the next
 * prepare(). Methods that can fail return false and leave their message through fail().
 */
#include "Report.h"

#include "ReportOutput.h"
#include "ReportPreview.h"
#include "TemplateReader.h"

#include <QFile>
#include <QFileInfo>
#include <QPrinter>

bool Report::fail(const QString &message)
{
    m_error = message;
    return false;
}

bool Report::loadFromFile(const QString &path, ReportLanguage language)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // The same reset as in loadFromText(), so a file that cannot be opened does not leave the
        // previous report in use.
        m_loaded = false;
        m_template = ReportTemplate();
        m_prepared = PreparedReport();
        m_fileName = path;
        m_fieldDependentSource.clear();
        return fail(QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
    }
    if (!loadFromText(file.readAll(), language, path))
        return false;
    // Set only after a successful load; loadFromText() by itself leaves the folder as it was.
    m_context.baseFolder = QFileInfo(path).absolutePath();
    return true;
}

bool Report::loadFromText(const QByteArray &json, ReportLanguage language, const QString &name)
{
    m_loaded = false;
    m_template = ReportTemplate();
    m_prepared = PreparedReport();
    m_fileName = name;
    m_language = language;
    m_fieldDependentSource.clear();
    QString error;
    if (!TemplateReader::read(json, language, m_template, error)) {
        // The reader fills m_template directly, so whatever a failed read put there is thrown
        // away.
        m_template = ReportTemplate();
        return fail(error);
    }
    // Kept so that prepare() can read the template again once the datasets are known.
    if (TemplateReader::dependsOnFields(json))
        m_fieldDependentSource = json;
    m_loaded = true;
    m_error.clear();
    return true;
}

// An entry whose name differs only in case is removed first, so the two cannot stand side by side.
// A null source just removes the entry. Only the pointer is stored, so the source must live as
// long as the report uses it.
void Report::setDataset(const QString &name, const ReportDataSource *source)
{
    for (auto it = m_context.datasets.begin(); it != m_context.datasets.end(); ++it) {
        if (it->first.compare(name, Qt::CaseInsensitive) == 0) {
            m_context.datasets.erase(it);
            break;
        }
    }
    if (source)
        m_context.datasets[name] = source;
}

void Report::setVariable(const QString &name, const QString &expression)
{
    for (auto &[n, e] : m_context.variables) {
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            // Replaced in place: the variable keeps its position and its first spelling.
            e = expression;
            return;
        }
    }
    m_context.variables.emplace_back(name, expression);
}

void Report::setTextVariable(const QString &name, const QString &text)
{
    // Variables hold expressions that the engine parses, so plain text has to be quoted first.
    setVariable(name, ReportExpression::quoted(text));
}

// Gives the expression, not its value, so a text variable comes back in its quoted form.
QString Report::variable(const QString &name) const
{
    for (const auto &[n, e] : m_context.variables) {
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return e;
    }
    return {};
}

void Report::setPaper(bool landscape, double widthMm, double heightMm)
{
    m_template.page.landscape = landscape;
    m_template.page.paper = QSizeF(widthMm, heightMm);
}

bool Report::prepare()
{
    m_prepared = PreparedReport();
    if (!m_loaded)
        return fail(QStringLiteral("No report template is loaded"));
    QString error;
    if (!m_fieldDependentSource.isEmpty()) {
        // A dataset that has not been set counts as lacking the field.
        const auto hasField = [this](const QString &dataset, const QString &field) {
            for (const auto &[name, source] : m_context.datasets) {
                if (name.compare(dataset, Qt::CaseInsensitive) == 0)
                    return source->fieldIndex(field) >= 0;
            }
            return false;
        };
        // Read into a separate template, so a failure leaves m_template as it was.
        ReportTemplate layout;
        if (!TemplateReader::read(m_fieldDependentSource, m_language, layout, error, hasField))
            return fail(error);
        layout.page = m_template.page; // a paper set by the program stays
        m_template = std::move(layout);
    }
    if (!ReportEngine::prepare(m_template, m_context, m_prepared, error))
        return fail(error);
    m_error.clear();
    return true;
}

bool Report::exportPdf(const QString &path)
{
    QString error;
    // fail() runs only when writing failed, and its false becomes the result.
    return ReportOutput::writePdf(m_prepared, path, error) || fail(error);
}

bool Report::exportWorkbook(const QString &path)
{
    QString error;
    return ReportOutput::writeWorkbook(m_prepared, path, error) || fail(error);
}

bool Report::exportSpreadsheet(const QString &path)
{
    QString error;
    return ReportOutput::writeSpreadsheet(m_prepared, path, error) || fail(error);
}

bool Report::exportRichText(const QString &path)
{
    QString error;
    return ReportOutput::writeRichText(m_prepared, path, error) || fail(error);
}

bool Report::print()
{
    QPrinter printer(QPrinter::HighResolution);
    // With no name set, Qt's default printer is used.
    if (!m_printerName.isEmpty())
        printer.setPrinterName(m_printerName);
    printer.setCopyCount(1);
    printer.setCollateCopies(false);
    printer.setPrintRange(QPrinter::AllPages);
    QString error;
    return ReportOutput::print(m_prepared, printer, error) || fail(error);
}

void Report::showPreview(QWidget *parent)
{
    // exec() returns only when the preview is closed, so m_prepared stays in place while it is
    // shown.
    ReportPreview preview(m_prepared, m_printerName, parent);
    preview.exec();
}
