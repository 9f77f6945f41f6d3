/*
 * Drives the report preview and the printing and export paths from small reports that are written
 * to a temporary folder, loaded, given a dataset and prepared. Preparation must come first,
 * because the preview, the printer and the page images all work from the prepared pages. Exports
 * run as a user would start them: trigger() presses a toolbar button while a timer answers the
 * modal boxes it opens, and the resulting files are read back. Tests that switch the application's
 * layout direction, which also selects the interface language, set it back at the end because it
 * is shared by the whole process.
 */
#include "platform/report/MemoryDataSource.h"
#include "platform/report/Report.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/ReportPreview.h"
#include "support/ExportReaders.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

// Three pages of one row each, a logo picture and a page footer.
struct ThreePages
{
    testsupport::TempHome home;
    // Declared before rep, which is given a pointer to it: members are destroyed in reverse order,
    // so the dataset outlives the report.
    MemoryDataSource db{{{QStringLiteral("N"), ReportDataSource::FieldType::Integer}}};
    Report rep;

    // The page is 60 high with margins of 5, leaving 50; the footer takes 6, so the remaining 44
    // hold one band of 40 but not two. That is what puts each of the three rows on its own page. A
    // footer on page 1 that names the total needs the page count before later pages are laid out,
    // hence twoPass.
    ThreePages()
    {
        for (int i = 1; i <= 3; ++i)
            db.addRow({qint64(i)});
        // A solid colour lets the tests recognise the logo from a single pixel.
        QImage logo(40, 20, QImage::Format_RGB32);
        logo.fill(Qt::red);
        logo.save(home.file(QStringLiteral("logo.png")));
        QFile f(home.file(QStringLiteral("t.json")));
        f.open(QIODevice::WriteOnly);
        f.write(R"({"page": {"width": 100, "height": 60, "margins": [5, 5, 5, 5]}, "twoPass": true, "bands": [
            {"type": "masterData", "dataset": "db", "height": 40, "objects": [
              {"type": "picture", "name": "logo", "tag": 100, "w": 20, "h": 20},
              {"name": "row", "x": 30, "w": 60, "h": 8, "text": "Row [db.N]"}]},
            {"type": "pageFooter", "height": 6, "objects": [{"w": 90, "h": 6, "text": "Page [Page] of [TotalPages]"}]}]})");
        // Closing flushes the buffered text to disk before the report opens the same file by name.
        f.close();
        rep.loadFromFile(home.file(QStringLiteral("t.json")), ReportLanguage::English);
        rep.setDataset(QStringLiteral("db"), &db);
        // The key 100 matches the tag of the picture object in the layout, which names no file
        // itself.
        rep.context().taggedPictures.insert(100, home.file(QStringLiteral("logo.png")));
    }
};

// The steps act on one preview and build on each other, so their order matters. Page indexes start
// at 0 and captions at 1. Moving past either end stays on the last valid page: a third nextPage()
// remains on 2, and setCurrentPage(9) lands on 2 as well.
TEST(ReportPreview, NavigatesAndZoomsThePages)
{
    ThreePages t;
    ASSERT_TRUE(t.rep.prepare()) << t.rep.errorText().toStdString();
    ReportPreview preview(t.rep.prepared(), QString());
    ASSERT_EQ(preview.pageCount(), 3);
    struct Step
    {
        std::function<void()> act;
        int page;
    };
    const Step steps[] = {{[&] { preview.nextPage(); }, 1},     {[&] { preview.nextPage(); }, 2},
                          {[&] { preview.nextPage(); }, 2},     {[&] { preview.setCurrentPage(0); }, 0},
                          {[&] { preview.previousPage(); }, 0}, {[&] { preview.setCurrentPage(9); }, 2}};
    for (const Step &s : steps) {
        s.act();
        EXPECT_EQ(preview.currentPage(), s.page);
        EXPECT_EQ(preview.pageCaption(), QStringLiteral("Page %1 of 3").arg(s.page + 1));
    }
    // Taken before zooming in, as the comparison needs the size at the opening zoom.
    const QSize before = preview.pageImageSize();
    preview.zoomIn();
    EXPECT_GT(preview.pageImageSize().width(), before.width());
    // A request far beyond the range is held at the upper limit of 4.0.
    preview.setZoom(100);
    EXPECT_EQ(preview.zoom(), 4.0);
}

TEST(ReportPreview, OpensWideEnoughForALandscapePageWhereTheWindowBelowLeavesRoom)
{
    testsupport::TempHome home;
    MemoryDataSource db{{{QStringLiteral("N"), ReportDataSource::FieldType::Integer}}};
    db.addRow({qint64(1)});
    QFile f(home.file(QStringLiteral("wide.json")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The text object ends at 250 + 27 = 277, exactly the printable width of 297 less two margins
    // of 10, so the content reaches the far edge.
    f.write(R"({"page": {"width": 297, "height": 210, "margins": [10, 10, 10, 10]}, "bands": [
        {"type": "masterData", "dataset": "db", "height": 10, "objects": [
          {"name": "last", "x": 250, "w": 27, "h": 8, "text": "[db.N]"}]}]})");
    f.close();
    Report rep;
    ASSERT_TRUE(rep.loadFromFile(home.file(QStringLiteral("wide.json")), ReportLanguage::English));
    rep.setDataset(QStringLiteral("db"), &db);
    ASSERT_TRUE(rep.prepare()) << rep.errorText().toStdString();
    // The main window's width below the preview, and whether the whole page fits.
    struct Case
    {
        int below;
        bool wholePage;
    };
    for (const Case c : {Case{1280, true}, Case{1000, false}}) {
        // Declared before the dialog, which is its child: the dialog is destroyed first and
        // detaches itself. The other way round, the window would delete a child living on the
        // stack.
        QWidget window;
        window.resize(c.below, 800);
        // Opened over the window itself, and over a small dialog standing over
        // it (the report browser), the window's width is the room.
        QDialog dialog(&window);
        // Much narrower than the page, so a preview that took its room from the dialog instead of
        // the window would fail the checks below.
        dialog.resize(600, 400);
        // The cast gives both list entries the same type, without which the loop's list could not
        // be deduced.
        for (QWidget *over : {&window, static_cast<QWidget *>(&dialog)}) {
            SCOPED_TRACE(over == &window ? "over the window" : "over a dialog");
            ReportPreview preview(rep.prepared(), QString(), over);
            preview.show();
            // Lets the pending show and layout events run, so that the scroll bar's visibility and
            // the widths are settled before they are checked.
            QApplication::processEvents();
            const auto *scroll = preview.findChild<QScrollArea *>();
            ASSERT_NE(scroll, nullptr);
            // Holds for both window widths: with less room the page keeps its size and scrolls
            // instead of shrinking.
            EXPECT_GT(preview.pageImageSize().width(), 900) << "a landscape page is wider than the plain preview";
            EXPECT_EQ(!scroll->horizontalScrollBar()->isVisible(), c.wholePage) << c.below;
            EXPECT_LE(preview.width(), c.below);
            if (!c.wholePage) {
                // Narrower than its page, the preview scrolls to the page's far edge.
                QScrollBar *sideways = scroll->horizontalScrollBar();
                // The scroll range equals the part of the page that does not fit, so the end of
                // the bar shows the page's right edge and no blank space beyond it.
                EXPECT_EQ(sideways->maximum(), preview.pageImageSize().width() - scroll->viewport()->width());
            }
        }
    }
}

TEST(ReportOutput, PrinterGetsEveryPageWithTheLogo)
{
    ThreePages t;
    ASSERT_TRUE(t.rep.prepare()) << t.rep.errorText().toStdString();
    int logos = 0;
    for (const PreparedPage &p : t.rep.prepared().pages) {
        // The kind is tested first, so pixel() is called just on items that carry an image.
        for (const PageItem &i : p.items)
            logos += i.kind == PageItem::Kind::Image && i.image.pixel(1, 1) == qRgb(255, 0, 0);
    }
    EXPECT_EQ(logos, 3);
    // The scale is 4 pixels per millimetre, so the point 10 mm across and 8 mm down is pixel (40,
    // 32).
    const QImage page = ReportOutput::pageImage(t.rep.prepared().pages.front(), 4);
    EXPECT_EQ(page.pixel(int(10 * 4), int(8 * 4)), qRgb(255, 0, 0)); // inside the logo at 5 mm + 5 mm

    // Writing to a PDF file exercises the printing path without needing a real printer.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString out = t.home.file(QStringLiteral("printed.pdf"));
    printer.setOutputFileName(out);
    QString error;
    ASSERT_TRUE(ReportOutput::print(t.rep.prepared(), printer, error)) << error.toStdString();
    QProcess p;
    // Needs the pdftotext tool on the search path; the "-" sends its text to standard output.
    // Finding the rows there also shows that they were printed as text, not as a picture.
    p.start(QStringLiteral("pdftotext"), {out, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(text.contains(QStringLiteral("Row %1").arg(i)));
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of 3").arg(i)));
    }

    // An empty logo name or an unreadable file leaves the place empty.
    for (const QString &name : {QString(), t.home.file(QStringLiteral("missing.png"))}) {
        t.rep.context().taggedPictures.insert(100, name);
        // Pictures are resolved during preparation, so the report has to be prepared again before
        // a changed path shows in its pages.
        ASSERT_TRUE(t.rep.prepare());
        for (const PageItem &i : t.rep.prepared().pages.front().items)
            EXPECT_NE(i.kind, PageItem::Kind::Image);
    }
}

using Answer = std::function<void(QWidget *)>;

// Triggers the preview's toolbar button `caption` and answers the boxes it
// opens, in order, each through its own interface.
void trigger(ReportPreview &preview, const QString &caption, std::vector<Answer> answers)
{
    size_t next = 0;
    // A QPointer turns null once its box is deleted, so a later box that happens to get the same
    // address is not mistaken for the one already answered.
    QPointer<QWidget> last;
    QTimer poll;
    // Triggering the action blocks in the event loop of the modal box, so the answers have to come
    // from a timer running inside that loop. It is therefore connected and started before the
    // action is triggered.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog || dialog == &preview || dialog == last)
            return;
        // Remembered before answering, so a box that is still closing at the next tick is not
        // answered twice. It also means an answer has to close its box itself, since it gets one
        // chance.
        last = dialog;
        if (next < answers.size()) {
            // The index moves on before the answer runs, so a tick that arrives during an answer
            // would take the following one.
            answers[next++](dialog);
        } else {
            ADD_FAILURE() << "another box: " << dialog->windowTitle().toStdString();
            // Closing the unexpected box lets the blocked action return, so the test fails instead
            // of hanging.
            dialog->close();
        }
    });
    poll.start(25);
    QAction *action = nullptr;
    for (QAction *a : preview.findChild<QToolBar *>()->actions()) {
        if (a->text() == caption)
            action = a;
    }
    ASSERT_NE(action, nullptr) << caption.toStdString();
    action->trigger();
    // Catches the opposite case, where fewer boxes opened than answers were given.
    EXPECT_EQ(next, answers.size()) << caption.toStdString();
}

// Answers the save dialog with `path` typed in its name box and `filter` chosen.
Answer saveAs(const QString &path, const QString &filter = {})
{
    // Captures by value, because the answer runs later, when the arguments passed to saveAs may be
    // gone.
    return [=](QWidget *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        ASSERT_NE(files, nullptr);
        if (!filter.isEmpty()) {
            EXPECT_TRUE(files->nameFilters().contains(filter)) << files->nameFilters().join(u' ').toStdString();
            files->selectNameFilter(filter);
        }
        // Typed into the name box: once that box has the focus the dialog
        // ignores selectFile's text.
        auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(path);
        // QFileDialog declares accept() as protected, so the slot is called by name through the
        // meta-object.
        QMetaObject::invokeMethod(files, "accept");
    };
}

TEST(ReportPreview, ExportsAWorkbookCsvAsTheSecondChoiceAndRichText)
{
    ThreePages t;
    ASSERT_TRUE(t.rep.prepare()) << t.rep.errorText().toStdString();
    ReportPreview preview(t.rep.prepared(), QString());
    preview.show();

    // A name without an extension takes the chosen kind's.
    trigger(preview, QStringLiteral("Spreadsheet"), {saveAs(t.home.file(QStringLiteral("rows")))});
    testsupport::WorkbookSheet sheet;
    QString error;
    ASSERT_TRUE(testsupport::readWorkbook(t.home.file(QStringLiteral("rows.xlsx")), sheet, error))
        << error.toStdString();
    EXPECT_GT(sheet.findRow(QStringLiteral("Row 3")), sheet.findRow(QStringLiteral("Row 1")));
    EXPECT_EQ(sheet.findRow(QStringLiteral("Page 1 of 3")), 0);

    // The same typed name with the CSV filter becomes rows.csv. That file does not exist yet, so a
    // single answer is enough and no overwrite question is expected.
    trigger(preview, QStringLiteral("Spreadsheet"),
            {saveAs(t.home.file(QStringLiteral("rows")), QStringLiteral("CSV (*.csv)"))});
    QFile csv(t.home.file(QStringLiteral("rows.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // The file starts with the UTF-8 byte order mark and ends its lines with CR LF; each page's
    // footer follows its row. The escape \xBF stops before "Row" because R is not a hex digit; a
    // first letter from A to F would be swallowed by it.
    EXPECT_EQ(csv.readAll(),
              QByteArray("\xEF\xBB\xBFRow 1\r\nPage 1 of 3\r\nRow 2\r\nPage 2 of 3\r\nRow 3\r\nPage 3 of 3\r\n"));

    trigger(preview, QStringLiteral("Rich text"), {saveAs(t.home.file(QStringLiteral("rows.rtf")))});
    QFile rtf(t.home.file(QStringLiteral("rows.rtf")));
    ASSERT_TRUE(rtf.open(QIODevice::ReadOnly));
    int pictures = 0;
    const QString text = testsupport::rtfText(rtf.readAll(), &pictures);
    EXPECT_EQ(pictures, 3); // the logo of each page
    // A form feed marks the break between pages, so three pages have two and none follows the
    // last.
    EXPECT_EQ(text.count(u'\f'), 2);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(text.contains(QStringLiteral("Row %1").arg(i)));
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of 3").arg(i)));
    }
}

TEST(ReportPreview, AnExportThatCannotBeWrittenSaysWhyInTheInterfaceLanguage)
{
    ThreePages t;
    ASSERT_TRUE(t.rep.prepare()) << t.rep.errorText().toStdString();
    // An ordinary file stands where the export paths expect a folder, so creating plain/out.xlsx
    // fails whatever the user's permissions are.
    QFile plain(t.home.file(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    for (const bool arabic : {false, true}) {
        // Set before the preview is built, so that its button captions, which trigger() searches
        // by text, are in the expected language.
        QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        ReportPreview preview(t.rep.prepared(), QString());
        preview.show();
        const struct
        {
            const char *en, *ar, *file;
        } exports[] = {{"Spreadsheet", "جدول بيانات", "plain/out.xlsx"},
                       {"Rich text", "نص منسق", "plain/out.rtf"},
                       {"PDF", "PDF", "plain/out.pdf"}};
        for (const auto &e : exports) {
            SCOPED_TRACE(e.file);
            QString shown;
            const QString path = t.home.file(QString::fromLatin1(e.file));
            // Two boxes are expected in this order: the save dialog, then the message about the
            // failure. Capturing shown by reference works because trigger() returns after both are
            // answered.
            trigger(preview, QString::fromUtf8(arabic ? e.ar : e.en), {saveAs(path), [&](QWidget *dialog) {
                                                                           auto *box =
                                                                               qobject_cast<QMessageBox *>(dialog);
                                                                           ASSERT_NE(box, nullptr);
                                                                           shown = box->text();
                                                                           box->accept();
                                                                       }});
            EXPECT_TRUE(shown.startsWith(arabic ? QStringLiteral("لم يتم حفظ الملف.\n")
                                                : QStringLiteral("The file was not saved.\n")))
                << shown.toStdString();
            // This part of the message is the same in both languages, and the path appears with
            // the platform's own separators.
            EXPECT_TRUE(shown.contains(QStringLiteral("Cannot write %1: ").arg(QDir::toNativeSeparators(path))))
                << shown.toStdString();
            EXPECT_FALSE(QFileInfo::exists(path));
        }
    }
    // The direction belongs to the whole application, so later tests would otherwise run in
    // Arabic.
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

TEST(ReportPreview, ScreenshotsOfTheExportChoicesInArabicAndEnglish)
{
    ThreePages t;
    ASSERT_TRUE(t.rep.prepare()) << t.rep.errorText().toStdString();
    const QString folder = testsupport::screenshotFolder();
    QImage shots[2];
    for (const bool arabic : {false, true}) {
        QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        ReportPreview preview(t.rep.prepared(), QString());
        // Both previews get the same size, so the final comparison does not succeed merely because
        // the images differ in size.
        preview.resize(900, 400);
        preview.show();
        // The flag doubles as the index: English goes to 0 and Arabic to 1.
        shots[arabic] = preview.grab().toImage();
        ASSERT_TRUE(
            shots[arabic].save(folder + QStringLiteral("/ReportPreviewExports-%1.png").arg(arabic ? "ar" : "en")));
    }
    QApplication::setLayoutDirection(Qt::LeftToRight);
    // Equal images would mean that the language switch had no visible effect.
    EXPECT_NE(shots[0], shots[1]);
}

} // namespace
