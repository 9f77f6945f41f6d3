/*
 * Keeps a template's text in an editor beside an image of one prepared page. An edit restarts a
 * single-shot timer; its timeout parses the text, prepares it over the lent report's context and
 * replaces the shown pages when both steps succeed. Refreshes and the page buttons alike go
 * through setCurrentPage(), which bounds the index before showPage() draws it. Saving parses the
 * text again, replaces the file and lets the report load it, and closing asks first when the
 * editor holds unsaved changes.
 */
#include "ReportDesigner.h"

#include "Report.h"
#include "ReportEngine.h"
#include "ReportOutput.h"
#include "ReportWindowTexts.h"
#include "TemplateReader.h"

#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

using reportwindow::ScreenPixelsPerMm;
using reportwindow::tr2;

namespace {

// Each change restarts this wait, so a burst of typing costs one preparation after it pauses.
constexpr int PreviewDelayMs = 400;

} // namespace

ReportDesigner::ReportDesigner(Report &report, const QString &path, ReportLanguage language, QWidget *parent)
    : QDialog(parent), m_report(report), m_path(path), m_language(language)
{
    setWindowTitle(tr2("Report designer", "مصمم التقارير") + QStringLiteral(" - ") + path);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Comes before the splitter so that the toolbar sits on top, and before the first refresh,
    // which writes to the m_caption made here.
    setupButtons();

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    m_editor = new QPlainTextEdit(splitter);
    m_editor->setObjectName(QStringLiteral("TemplateText"));
    m_editor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_editor->setLayoutDirection(Qt::LeftToRight);
    auto *scroll = new QScrollArea(splitter);
    scroll->setAlignment(Qt::AlignCenter);
    scroll->setBackgroundRole(QPalette::Dark);
    // Has no parent at first; the scroll area takes ownership in setWidget().
    m_image = new QLabel;
    m_image->setObjectName(QStringLiteral("PreviewPage"));
    scroll->setWidget(m_image);
    splitter->addWidget(m_editor);
    splitter->addWidget(scroll);
    splitter->setSizes({520, 480});
    layout->addWidget(splitter, 1);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("Status"));
    m_status->setWordWrap(true);
    m_status->setContentsMargins(6, 3, 6, 3);
    layout->addWidget(m_status);

    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(PreviewDelayMs);
    connect(m_timer, &QTimer::timeout, this, [this] { refreshPreview(); });

    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        m_editor->setPlainText(QString::fromUtf8(file.readAll()));
        m_editor->document()->setModified(false);
        refreshPreview();
    } else {
        m_error = file.errorString();
        m_status->setText(m_error);
    }
    // Connected after the file is loaded, so filling the editor does not start the timer for a
    // text already previewed.
    connect(m_editor, &QPlainTextEdit::textChanged, m_timer, qOverload<>(&QTimer::start));
    resize(1100, 760);
}

void ReportDesigner::setupButtons()
{
    auto *bar = new QToolBar(this);
    layout()->addWidget(bar);
    bar->addAction(tr2("Save", "حفظ"), this, [this] {
        if (!save())
            QMessageBox::warning(this, windowTitle(), m_error);
    });
    bar->addAction(tr2("Refresh", "تحديث"), this, [this] { refreshPreview(); });
    bar->addSeparator();
    bar->addAction(tr2("Previous", "السابقة"), this, [this] { setCurrentPage(m_page - 1); });
    m_caption = new QLabel(bar);
    bar->addWidget(m_caption);
    bar->addAction(tr2("Next", "التالية"), this, [this] { setCurrentPage(m_page + 1); });
    bar->addSeparator();
    bar->addAction(tr2("Close", "إغلاق"), this, [this] { reject(); });
}

QString ReportDesigner::text() const
{
    return m_editor->toPlainText();
}

void ReportDesigner::setText(const QString &text)
{
    m_editor->setPlainText(text);
    // Set after setPlainText(), which leaves the document unmodified.
    m_editor->document()->setModified(true);
}

bool ReportDesigner::isModified() const
{
    return m_editor->document()->isModified();
}

bool ReportDesigner::refreshPreview()
{
    // This refresh covers a pending one, which would only prepare the same text again.
    m_timer->stop();
    ReportTemplate layout;
    QString error;
    bool ok = TemplateReader::read(text().toUtf8(), m_language, layout, error);
    if (ok) {
        // Prepared into a local, so a failure leaves the pages in m_prepared as they were.
        PreparedReport prepared;
        ok = ReportEngine::prepare(layout, m_report.context(), prepared, error);
        if (ok)
            m_prepared = std::move(prepared);
    }
    m_error = ok ? QString() : error;
    m_status->setText(ok ? tr2("%1 page(s)", "%1 صفحة").arg(pageCount()) : error);
    m_status->setStyleSheet(ok ? QString() : QStringLiteral("color: #a00000"));
    // The new layout may have fewer pages: with index 4 shown and 2 pages left, the index drops to
    // 1.
    setCurrentPage(m_page);
    return ok;
}

void ReportDesigner::setCurrentPage(int page)
{
    // The inner max keeps the upper bound at 0 when there are no pages, since clamp() needs a
    // range that is not reversed.
    m_page = std::clamp(page, 0, std::max(0, pageCount() - 1));
    showPage();
}

void ReportDesigner::showPage()
{
    m_caption->setText(tr2(" Page %1 of %2 ", " صفحة %1 من %2 ").arg(pageCount() ? m_page + 1 : 0).arg(pageCount()));
    if (m_prepared.pages.empty()) {
        m_image->clear();
        return;
    }
    const QImage image = ReportOutput::pageImage(m_prepared.pages[size_t(m_page)], ScreenPixelsPerMm);
    m_image->setPixmap(QPixmap::fromImage(image));
    // The scroll area does not size its widget by itself here, so the label takes the image's size
    // to give the scroll bars their range.
    m_image->resize(image.size());
}

bool ReportDesigner::save()
{
    // Parsed only as a check and then dropped. The text is not prepared, so a template whose
    // datasets are not bound can still be saved.
    ReportTemplate layout;
    QString error;
    if (!TemplateReader::read(text().toUtf8(), m_language, layout, error)) {
        m_error = error;
        return false;
    }
    // Writes go to a temporary file that replaces the target in commit(); returning earlier keeps
    // the old file.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text().toUtf8()) < 0 || !file.commit()) {
        m_error = file.errorString();
        return false;
    }
    m_editor->document()->setModified(false);
    m_report.loadFromFile(m_path, m_language);
    m_status->setText(tr2("Saved.", "تم الحفظ."));
    return true;
}

// Accepting, rejecting and closing the window all end here, so the question covers each way out.
// Returning without the base call keeps the dialog open.
void ReportDesigner::done(int result)
{
    if (isModified()) {
        const auto answer =
            QMessageBox::question(this, windowTitle(), tr2("Save the changes?", "هل تريد حفظ التغييرات؟"),
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel)
            return;
        if (answer == QMessageBox::Yes && !save()) {
            QMessageBox::warning(this, windowTitle(), m_error);
            return;
        }
    }
    QDialog::done(result);
}

void DesignReport(Report &report, const QString &path, ReportLanguage language, QWidget *parent)
{
    ReportDesigner designer(report, path, language, parent);
    designer.exec();
}
