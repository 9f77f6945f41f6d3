// The template designer: a template's JSON text in an editor beside a live
// preview of it. The preview prepares the edited text over the report's own
// datasets, variables and callbacks a moment after each change, shows the
// first page (or the chosen one) and the reason when the text cannot be read
// or prepared; Save writes the text back to the template file whole (a
// failed save leaves the file as it was). Captions follow the application's
// direction (Arabic when right to left).
#pragma once

#include "PreparedReport.h"
#include "ReportLanguage.h"

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QTimer;
class Report;

class ReportDesigner : public QDialog
{
    Q_OBJECT
public:
    // Edits the template file at `path`, read in `language`; `report` lends
    // its datasets, variables and callbacks to the preview and takes the
    // saved template. A file that cannot be read opens an empty editor with
    // the reason shown.
    ReportDesigner(Report &report, const QString &path, ReportLanguage language, QWidget *parent = nullptr);

    QString text() const;
    // Replaces the text as an edit would (the designer counts it as a change).
    void setText(const QString &text);
    // Reads and prepares the edited text now; false with errorText() set when
    // it is no valid template or does not prepare (the last good pages stay).
    bool refreshPreview();
    QString errorText() const { return m_error; }
    int pageCount() const { return int(m_prepared.pages.size()); }
    int currentPage() const { return m_page; }
    void setCurrentPage(int page);
    bool isModified() const;
    // Writes the text to the file; a text that is no valid template is not
    // saved. False with errorText() set on failure.
    bool save();

private:
    void setupButtons();
    void showPage();
    void done(int result) override;

    Report &m_report;
    QString m_path;
    ReportLanguage m_language;
    QPlainTextEdit *m_editor = nullptr;
    QLabel *m_image = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_caption = nullptr;
    QTimer *m_timer = nullptr;
    PreparedReport m_prepared;
    int m_page = 0;
    QString m_error;
};

// Opens the designer on the template file of `report` modally.
void DesignReport(Report &report, const QString &path, ReportLanguage language, QWidget *parent = nullptr);
