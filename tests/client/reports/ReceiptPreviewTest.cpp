// The receipt's preview window offscreen, against the application server on
// loopback: its pages, printing through the print dialog and the PDF export
// through the file dialog, and screenshots of it in Arabic and English. The
// receipt designer (DesignRep503, DesignCompanyRep503) over its sample
// receipt in both languages.
#include "client/reports/PrintsOnServer.h"

#include "client/reports/Rep_503.h"
#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportPreview.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QTimer>
#include <QToolBar>

namespace {

// Each test stores a lambda in CurrentPrintOutput() and then calls the program's own print or
// design function, which passes it the report. The lambda builds the preview or designer on its
// stack, works it there, and leaves page counts, images or flags in the test's locals. Those
// locals are captured by reference, so the lambda has to run before the print or design call
// returns. The checks after the call also catch a lambda that never ran. Modal dialogs opened from
// the preview go through click, which answers them from a timer.
class ReceiptPreview : public PrintsOnServer
{
protected:
    // Clicks the preview's toolbar button `caption`; `answer` handles the
    // modal dialog it opens.
    static void click(ReportPreview &preview, const QString &caption, const std::function<void(QWidget *)> &answer)
    {
        bool answered = false;
        QPointer<QWidget> answeredDialog;
        QTimer poll;
        int tries = 0;
        // A modal dialog holds trigger() below in its own event loop, so the answer has to come
        // from a timer that fires inside that loop. The lambda refers to this function's locals,
        // and poll is destroyed with them.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (dialog && dialog != &preview && !answered) {
                // Set before answer runs, so a tick arriving while the answer processes events
                // cannot answer the same dialog twice.
                answered = true;
                answeredDialog = dialog;
                answer(dialog);
            } else if (dialog && dialog == answeredDialog) {
                if (++tries > 400) { // still open 10 s after its answer
                    ADD_FAILURE() << "the dialog stayed open: " << dialog->windowTitle().toStdString();
                    dialog->close();
                }
            } else if (dialog && dialog != &preview) {
                // A second modal box, such as a question or an error raised by the answer, would
                // block trigger() for good; it is reported and closed.
                ADD_FAILURE() << "another box: " << dialog->windowTitle().toStdString();
                dialog->close();
            } else if (++tries > 200) {
                // After more than 200 ticks of 25 ms without a dialog to answer, about 5 s,
                // polling ends; a preview that is itself modal is closed.
                poll.stop();
                if (dialog)
                    dialog->close();
            }
        });
        poll.start(25);
        for (QAction *action : preview.findChild<QToolBar *>()->actions()) {
            if (action->text() == caption)
                action->trigger();
        }
        // Read right after trigger(), so the button must open its dialog synchronously; a caption
        // matching no action also fails here.
        EXPECT_TRUE(answered) << caption.toStdString();
    }
};

TEST_F(ReceiptPreview, PagesPrintAndPdfExportOfTheReceiptPreview)
{
    QString pdf = home.file(QStringLiteral("exported.pdf"));
    QString printed = home.file(QStringLiteral("printed.pdf"));
    bool shown = false;
    CurrentPrintOutput().preview = [&](Report &report) {
        shown = true;
        ReportPreview preview(report.prepared(), report.printerName());
        preview.show();
        EXPECT_EQ(preview.pageCount(), 1);
        EXPECT_EQ(preview.pageCaption(), QStringLiteral("Page 1 of 1"));
        EXPECT_GT(preview.pageImageSize().height(), preview.pageImageSize().width()); // a receipt roll

        click(preview, QStringLiteral("PDF"), [&](QWidget *dialog) {
            auto *files = qobject_cast<QFileDialog *>(dialog);
            // A failed ASSERT leaves only this lambda, with the dialog still open; the timer in
            // click then closes it after its 400 ticks.
            ASSERT_NE(files, nullptr);
            // Typed into the name box: once that box has the focus the dialog
            // ignores selectFile's text.
            auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(pdf);
            // accept is protected in QFileDialog, so it is invoked by name as a slot.
            QMetaObject::invokeMethod(files, "accept");
        });
        click(preview, QStringLiteral("Print"), [&](QWidget *dialog) {
            auto *print = qobject_cast<QPrintDialog *>(dialog);
            ASSERT_NE(print, nullptr);
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(printed);
            // No printer here: the dialog prints to the file its file box names.
            auto *file = print->findChild<QLineEdit *>(QStringLiteral("filename"));
            ASSERT_NE(file, nullptr);
            file->setText(printed);
            print->accept();
        });
    };
    PrintRep503Voucher(1, 1, 0, false);
    ASSERT_TRUE(shown) << messages.lastText().toStdString();
    for (const QString &file : {pdf, printed}) {
        SCOPED_TRACE(file.toStdString());
        const QString text = pdfText(file);
        EXPECT_TRUE(text.contains(QStringLiteral("Patient: Salem Ali (120)"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("146.00")));
    }
}

TEST_F(ReceiptPreview, ScreenshotsInArabicAndEnglish)
{
    const QString folder = testsupport::screenshotFolder();
    QImage shots[2];
    for (const bool arabic : {false, true}) {
        Vel::SetAppRightToLeft(arabic);
        // Stored anew on each turn, because the lambda refers to that turn's `arabic`, which also
        // picks the slot: shots[0] is English, shots[1] Arabic.
        CurrentPrintOutput().preview = [&](Report &report) {
            ReportPreview preview(report.prepared(), report.printerName());
            // The same size in both languages, so the images differ by what is drawn and not by
            // their dimensions.
            preview.resize(520, 900);
            preview.show();
            shots[arabic] = preview.grab().toImage();
        };
        PrintRep503Voucher(1, 1, 0, false);
        ASSERT_FALSE(shots[arabic].isNull()) << messages.lastText().toStdString();
        ASSERT_TRUE(shots[arabic].save(folder + QStringLiteral("/ReceiptPreview-%1.png").arg(arabic ? "ar" : "en")));
    }
    EXPECT_NE(shots[0], shots[1]);
}

TEST_F(ReceiptPreview, DesignersOpenOnTheReceiptTemplatesWithASampleReceipt)
{
    for (const bool arabic : {false, true}) {
        Vel::SetAppRightToLeft(arabic);
        for (const auto &[design, file] :
             {std::pair{&DesignRep503, "503.json"}, std::pair{&DesignCompanyRep503, "503_2.json"}}) {
            SCOPED_TRACE(file);
            // Stays -1 if the design function never runs the lambda, so the page check below
            // fails.
            int pages = -1;
            QString error;
            CurrentPrintOutput().design = [&](Report &report) {
                EXPECT_EQ(QFileInfo(report.fileName()).fileName(), QString::fromLatin1(file));
                ReportDesigner designer(report, report.fileName(),
                                        arabic ? ReportLanguage::Arabic : ReportLanguage::English);
                // Copied out here because the designer is gone once the lambda returns.
                pages = designer.pageCount();
                error = designer.errorText();
                // Of the four combinations of language and template, one is saved as a picture.
                if (arabic && QLatin1String(file) == QLatin1String("503.json")) {
                    designer.resize(1100, 760);
                    designer.show();
                    designer.grab().save(testsupport::screenshotFolder() + QStringLiteral("/ReceiptDesigner-ar.png"));
                }
            };
            design();
            EXPECT_EQ(pages, 1) << error.toStdString();
        }
    }
}

} // namespace
