// Mirrored band layouts and the template designer: a template marked
// "mirror" stands mirrored when read right to left and as written otherwise;
// the designer previews the edited text over the report's data, keeps the
// last good pages with the reason when the text breaks, refuses to save a
// broken text and saves a good one whole.
#include "platform/report/MemoryDataSource.h"
#include "platform/report/Report.h"
#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/TemplateReader.h"
#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

const char *const Mirrored = R"({"page": {"width": 100, "height": 60, "margins": [10, 5, 10, 5]}, "mirror": %1,
  "bands": [{"type": "reportTitle", "height": 20, "objects": [
    {"name": "label", "x": 0, "w": 30, "h": 6, "text": "Name"},
    {"name": "value", "x": 50, "w": 30, "h": 6, "text": "[db.Name]"},
    {"type": "line", "name": "rule", "x": 10, "y": 8, "w": 40, "h": 0}]}]})";

TEST(MirroredLayout, ObjectsStandMirroredOnlyInARightToLeftReadingOfAMirroredTemplate)
{
    MemoryDataSource db({{QStringLiteral("Name"), ReportDataSource::FieldType::Text}});
    db.addRow({QStringLiteral("x")});
    ReportContext ctx;
    ctx.datasets[QStringLiteral("db")] = &db;
    struct Case
    {
        bool mirror;
        ReportLanguage language;
        double label, value, lineStart, lineEnd;
    };
    const Case cases[] = {
        {true, ReportLanguage::Arabic, 60, 10, 80, 40}, // printable width 80 from x = 10
        {true, ReportLanguage::English, 10, 60, 20, 60},
        {false, ReportLanguage::Arabic, 10, 60, 20, 60},
    };
    for (const Case &c : cases) {
        ReportTemplate t;
        QString error;
        ASSERT_TRUE(TemplateReader::read(QString::fromLatin1(Mirrored).arg(c.mirror ? "true" : "false").toUtf8(),
                                         c.language, t, error))
            << error.toStdString();
        PreparedReport out;
        ASSERT_TRUE(ReportEngine::prepare(t, ctx, out, error)) << error.toStdString();
        const auto &items = out.pages.front().items;
        ASSERT_EQ(items.size(), 3u);
        EXPECT_DOUBLE_EQ(items[0].rect.left(), c.label);
        EXPECT_DOUBLE_EQ(items[1].rect.left(), c.value);
        EXPECT_DOUBLE_EQ(items[0].rect.width(), 30);
        EXPECT_DOUBLE_EQ(items[2].rect.left(), c.lineStart);
        EXPECT_DOUBLE_EQ(items[2].rect.right(), c.lineEnd);
    }
}

struct DesignedFile
{
    testsupport::TempHome home;
    QString path = home.file(QStringLiteral("t.json"));
    MemoryDataSource db{{{QStringLiteral("N"), ReportDataSource::FieldType::Integer}}};
    Report report;

    DesignedFile()
    {
        db.addRow({qint64(7)});
        write(R"({"page": {"width": 100, "height": 60}, "bands": [
            {"type": "masterData", "dataset": "db", "height": 10, "objects": [{"w": 50, "h": 8, "text": "Row [db.N]"}]}]})");
        report.loadFromFile(path, ReportLanguage::English);
        report.setDataset(QStringLiteral("db"), &db);
    }
    void write(const QByteArray &text)
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text);
    }
    QByteArray stored() const
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
};

TEST(ReportDesigner, PreviewsTheEditedTextAndSavesOnlyAGoodOne)
{
    DesignedFile t;
    const QByteArray original = t.stored();
    ReportDesigner designer(t.report, t.path, ReportLanguage::English);
    EXPECT_EQ(designer.pageCount(), 1);
    EXPECT_TRUE(designer.errorText().isEmpty());
    EXPECT_FALSE(designer.isModified());

    // A text that is no template: the reason, the last pages kept, nothing saved.
    designer.setText(designer.text().replace(QStringLiteral("masterData"), QStringLiteral("masterDatta")));
    EXPECT_TRUE(designer.isModified());
    EXPECT_FALSE(designer.refreshPreview());
    EXPECT_TRUE(designer.errorText().contains(QStringLiteral("masterDatta"))) << designer.errorText().toStdString();
    EXPECT_EQ(designer.pageCount(), 1);
    EXPECT_FALSE(designer.save());
    EXPECT_EQ(t.stored(), original);

    // A field the data do not have: read, but it does not prepare.
    designer.setText(QString::fromUtf8(original).replace(QStringLiteral("db.N"), QStringLiteral("db.M")));
    EXPECT_FALSE(designer.refreshPreview());
    EXPECT_TRUE(designer.errorText().contains(QStringLiteral("M")));

    // A good edit previews over the report's data and is saved whole.
    const QString edited =
        QString::fromUtf8(original).replace(QStringLiteral("Row [db.N]"), QStringLiteral("Line [db.N]"));
    designer.setText(edited);
    ASSERT_TRUE(designer.refreshPreview()) << designer.errorText().toStdString();
    EXPECT_EQ(designer.pageCount(), 1);
    ASSERT_TRUE(designer.save()) << designer.errorText().toStdString();
    EXPECT_FALSE(designer.isModified());
    EXPECT_EQ(QString::fromUtf8(t.stored()), edited);
    ASSERT_TRUE(t.report.prepare()) << t.report.errorText().toStdString();
    EXPECT_EQ(t.report.prepared().pages.front().texts(), QStringList{QStringLiteral("Line 7")});
}

TEST(ReportDesigner, AMissingFileOpensEmptyWithTheReason)
{
    testsupport::TempHome home;
    Report report;
    ReportDesigner designer(report, home.file(QStringLiteral("missing.json")), ReportLanguage::Arabic);
    EXPECT_TRUE(designer.text().isEmpty());
    EXPECT_FALSE(designer.errorText().isEmpty());
    EXPECT_EQ(designer.pageCount(), 0);
}

} // namespace
