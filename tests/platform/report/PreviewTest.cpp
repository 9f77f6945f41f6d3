#include "platform/report/MemoryDataSource.h"
#include "platform/report/Report.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/ReportPreview.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Three pages of one row each, a logo picture and a page footer.
struct ThreePages
{
    testsupport::TempHome home;
    MemoryDataSource db{{{QStringLiteral("N"), ReportDataSource::FieldType::Integer}}};
    Report rep;

    ThreePages()
    {
        for (int i = 1; i <= 3; ++i)
            db.addRow({qint64(i)});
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
        f.close();
        rep.loadFromFile(home.file(QStringLiteral("t.json")), ReportLanguage::English);
        rep.setDataset(QStringLiteral("db"), &db);
        rep.context().taggedPictures.insert(100, home.file(QStringLiteral("logo.png")));
    }
};

TEST(ReportPreview, NavigatesAndZoomsThePages)
{
    ThreePages t;
    ASSERT_TRUE(t.rep.prepare()) << t.rep.errorText().toStdString();
    ReportPreview preview(t.rep.prepared(), QString());
    ASSERT_EQ(preview.pageCount(), 3);
    struct Step { std::function<void()> act; int page; };
    const Step steps[] = {{[&] { preview.nextPage(); }, 1}, {[&] { preview.nextPage(); }, 2}, {[&] { preview.nextPage(); }, 2},
                          {[&] { preview.setCurrentPage(0); }, 0}, {[&] { preview.previousPage(); }, 0}, {[&] { preview.setCurrentPage(9); }, 2}};
    for (const Step &s : steps) {
        s.act();
        EXPECT_EQ(preview.currentPage(), s.page);
        EXPECT_EQ(preview.pageCaption(), QStringLiteral("Page %1 of 3").arg(s.page + 1));
    }
    const QSize before = preview.pageImageSize();
    preview.zoomIn();
    EXPECT_GT(preview.pageImageSize().width(), before.width());
    preview.setZoom(100);
    EXPECT_EQ(preview.zoom(), 4.0);
}

TEST(ReportOutput, PrinterGetsEveryPageWithTheLogo)
{
    ThreePages t;
    ASSERT_TRUE(t.rep.prepare()) << t.rep.errorText().toStdString();
    int logos = 0;
    for (const PreparedPage &p : t.rep.prepared().pages) {
        for (const PageItem &i : p.items)
            logos += i.kind == PageItem::Kind::Image && i.image.pixel(1, 1) == qRgb(255, 0, 0);
    }
    EXPECT_EQ(logos, 3);
    const QImage page = ReportOutput::pageImage(t.rep.prepared().pages.front(), 4);
    EXPECT_EQ(page.pixel(int(10 * 4), int(8 * 4)), qRgb(255, 0, 0)); // inside the logo at 5 mm + 5 mm

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString out = t.home.file(QStringLiteral("printed.pdf"));
    printer.setOutputFileName(out);
    QString error;
    ASSERT_TRUE(ReportOutput::print(t.rep.prepared(), printer, error)) << error.toStdString();
    QProcess p;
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
        ASSERT_TRUE(t.rep.prepare());
        for (const PageItem &i : t.rep.prepared().pages.front().items)
            EXPECT_NE(i.kind, PageItem::Kind::Image);
    }
}

} // namespace
