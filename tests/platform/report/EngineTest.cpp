/*
 * Runs templates written as JSON text through the reader and the engine over rows held in memory,
 * and compares the prepared pages with results worked out by hand. A typical test reads a
 * template, binds its datasets by name in a ReportContext, prepares, then picks page items by name
 * or takes a page's texts in order. The context is given addresses, so a data source must live
 * until prepare has returned. Other tests feed input that has to be refused and look for a part of
 * the error text. The last two check that remembered field slots and cell texts are not reused for
 * the wrong name or value.
 */
#include "platform/report/EngineState.h"
#include "platform/report/ReportFormat.h"
#include "platform/report/MemoryDataSource.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/TemplateReader.h"

#include <gtest/gtest.h>
#include <set>

namespace {

using FT = ReportDataSource::FieldType;

// Bills of two clinics: clinic, bill number, amount.
MemoryDataSource bills(int perClinic)
{
    MemoryDataSource db({{QStringLiteral("Clinic"), FT::Text},
                         {QStringLiteral("Bill_id"), FT::Integer},
                         {QStringLiteral("Amount"), FT::Money}});
    // The number runs on across the clinics, so with 10 bills each Dental has 1 to 10 and Eyes 11
    // to 20. Rows of one clinic stay together, which the group header needs, as it breaks where
    // db.Clinic changes.
    int id = 1;
    for (const char *clinic : {"Dental", "Eyes"}) {
        // Raw money has four decimals: bill 1 is 12500, or 1.25, and bill 20 is 202500, or 20.25.
        // The quarter makes a total that drops the decimals show up.
        for (int i = 0; i < perClinic; ++i, ++id)
            db.addRow({QString::fromLatin1(clinic), qint64(id), Currency::fromRaw(id * 10000 + 2500)});
    }
    return db;
}

// Two passes are asked for because the footer prints TotalPages, which is known only after the
// pages have been laid out once. COUNT() stands in both the group footer and the page footer, and
// each must count over its own span. An object's format applies to each number in its text, so the
// group footer prints its count as 10.00, while the page footer has no format and prints a plain
// integer.
const char *const GroupedBands = R"({
  "name": "Grouped", "twoPass": true,
  "page": {"width": 100, "height": 100, "margins": [5, 5, 5, 5]},
  "bands": [
    {"type": "reportTitle", "height": 10, "objects": [{"name": "title", "w": 90, "h": 10, "text": "Bills [_Title]"}]},
    {"type": "pageHeader", "height": 6, "objects": [{"name": "head", "w": 90, "h": 6, "text": "Bill"}]},
    {"type": "groupHeader", "height": 6, "condition": "db.Clinic", "objects": [{"name": "gh", "w": 90, "h": 6, "text": "Clinic [db.Clinic]"}]},
    {"type": "masterData", "dataset": "db", "height": 6, "objects": [
      {"name": "row", "w": 60, "h": 6, "text": "[db.Bill_id]"},
      {"name": "amount", "x": 60, "w": 30, "h": 6, "text": "[db.Amount]", "format": "0.00"}]},
    {"type": "groupFooter", "height": 6, "objects": [{"name": "gf", "w": 90, "h": 6, "text": "[db.Clinic] total [SUM(db.Amount)] in [COUNT()]", "format": "0.00"}]},
    {"type": "summary", "height": 6, "objects": [{"name": "sum", "w": 90, "h": 6, "text": "Grand [SUM(db.Amount)]", "format": "0.00"}]},
    {"type": "pageFooter", "height": 6, "objects": [{"name": "pf", "w": 90, "h": 6, "text": "Page [Page] of [TotalPages], [COUNT()] rows"}]}
  ]})";

// A failed read is reported with EXPECT, since ASSERT cannot be used in a function that returns a
// value. The test then goes on with whatever the template holds, so after a failure here the later
// ones in the same test may only be its consequences.
ReportTemplate readTemplate(const char *json, ReportLanguage lang = ReportLanguage::English)
{
    ReportTemplate t;
    QString error;
    EXPECT_TRUE(TemplateReader::read(QByteArray(json), lang, t, error)) << error.toStdString();
    return t;
}

// Texts come in page order and, within a page, in the order the items were placed, so comparing
// the list checks the print order as well as the content. A name that is not found gives an empty
// list.
QStringList textsNamed(const PreparedReport &r, const QString &name)
{
    QStringList out;
    for (const PreparedPage &p : r.pages) {
        for (const PageItem &i : p.items) {
            if (i.name == name)
                out << i.text;
        }
    }
    return out;
}

// The template's heights leave 84 mm for bands above the footer. Page 1 gives 16 of them to title
// and header, and 68 / 6 is 11 bands; a later page gives 6 to the header, and 78 / 6 is 13. Two
// pages take 24 of the 25 bands, so the summary alone opens the third. Changing a height or the
// number of bills changes these sums and the expected page count.
TEST(ReportEngine, GroupsTotalsAndPageNumbersOverPages)
{
    const ReportTemplate t = readTemplate(GroupedBands);
    MemoryDataSource db = bills(10);
    ReportContext ctx;
    ctx.datasets[QStringLiteral("db")] = &db;
    // A variable's value is itself an expression, so a literal text needs its own single quotes;
    // they are not printed, and the title reads Bills (March).
    ctx.variables = {{QStringLiteral("_Title"), QStringLiteral("'(March)'")}};
    PreparedReport out;
    QString error;
    ASSERT_TRUE(ReportEngine::prepare(t, ctx, out, error)) << error.toStdString();

    // 100 mm pages, 5 mm margins, 6 mm footer: page 1 holds 11 bands below the
    // title and header, later pages 13; 20 rows, 2 group headers, 2 group
    // footers and the summary (25 bands) need 3 pages.
    ASSERT_EQ(out.pages.size(), 3u);
    EXPECT_EQ(textsNamed(out, QStringLiteral("title")), QStringList{QStringLiteral("Bills (March)")});
    EXPECT_EQ(textsNamed(out, QStringLiteral("head")).size(), 3);
    QStringList ids;
    for (int i = 1; i <= 20; ++i)
        ids << QString::number(i);
    // Each bill appears once and in order, so no row is lost or repeated at a page break, nor
    // printed again by the second pass.
    EXPECT_EQ(textsNamed(out, QStringLiteral("row")), ids);
    EXPECT_EQ(textsNamed(out, QStringLiteral("gh")),
              (QStringList{QStringLiteral("Clinic Dental"), QStringLiteral("Clinic Eyes")}));
    // Dental: bills 1..10 of id + 0.25 each = 55 + 2.5; Eyes: 155 + 2.5.
    EXPECT_EQ(textsNamed(out, QStringLiteral("gf")), (QStringList{QStringLiteral("Dental total 57.50 in 10.00"),
                                                                  QStringLiteral("Eyes total 157.50 in 10.00")}));
    // The grand total runs on over both groups: 57.50 + 157.50 = 215.00. It would be 157.50 if the
    // group's reset also cleared it.
    EXPECT_EQ(textsNamed(out, QStringLiteral("sum")), QStringList{QStringLiteral("Grand 215.00")});
    const QStringList footers = textsNamed(out, QStringLiteral("pf"));
    // The list must have entries before front and back are taken from it, hence ASSERT.
    ASSERT_EQ(footers.size(), 3);
    EXPECT_TRUE(footers.front().startsWith(QLatin1String("Page 1 of 3,")));
    EXPECT_TRUE(footers.back().startsWith(QLatin1String("Page 3 of 3,")));
    // Every page footer counts the rows of its own page; together they are all rows.
    int counted = 0;
    // From "Page 1 of 3, 10 rows" the part after the comma is taken, trimmed, and cut at the first
    // space, which leaves 10. Text that is no number would count as 0 and make the sum fall short
    // of 20.
    for (const QString &f : footers)
        counted += f.section(u',', 1).trimmed().section(u' ', 0, 0).toInt();
    EXPECT_EQ(counted, 20);
    // Items stay inside the page and the footer sits on the bottom margin.
    for (const PreparedPage &p : out.pages) {
        // The bottom margin is 5 mm on a 100 mm page, so nothing may reach below 95; the small
        // allowance is for rounding in the added heights.
        for (const PageItem &i : p.items)
            EXPECT_LE(i.rect.bottom(), 95.0 + 1e-6) << i.name.toStdString();
    }
}

// These templates all read without error and fail only in prepare, against the data or the page
// size. The reader's own refusals are in the next test.
TEST(ReportEngine, RefusesWhatCannotPrint)
{
    struct Case
    {
        const char *json;
        // False only for the first case, which needs the dataset name to be without a source; the
        // others must get past that check to reach their own error.
        bool bindDb;
        const char *errorPart;
    };
    const Case cases[] = {
        {R"({"bands": [{"type": "masterData", "dataset": "db", "height": 5}]})", false, "not bound"},
        {R"({"bands": [{"type": "masterData", "dataset": "db", "height": 5, "objects": [{"text": "[db.Nope]"}]}]})",
         true, "Unknown field"},
        {R"({"bands": [{"type": "summary", "height": 5, "objects": [{"text": "[Missing]"}]}]})", true, "Unknown name"},
        {R"({"page": {"width": 50, "height": 50}, "bands": [{"type": "masterData", "dataset": "db", "height": 45}]})",
         true, "does not fit"},
    };
    MemoryDataSource db = bills(2);
    for (const Case &c : cases) {
        const ReportTemplate t = readTemplate(c.json);
        ReportContext ctx;
        if (c.bindDb)
            ctx.datasets[QStringLiteral("db")] = &db;
        PreparedReport out;
        QString error;
        EXPECT_FALSE(ReportEngine::prepare(t, ctx, out, error)) << c.json;
        EXPECT_TRUE(error.contains(QLatin1String(c.errorPart))) << c.json << " gave " << error.toStdString();
        // A refused report leaves no pages behind, so a caller cannot print half of one.
        EXPECT_TRUE(out.pages.empty());
    }
}

// Each case has to fail while reading, before any data are bound. The error for "[1 +]" must also
// say where the expression stands, and it counts bands and objects from 1.
TEST(TemplateReader, RefusesMalformedTemplates)
{
    struct Case
    {
        const char *json;
        const char *errorPart;
    };
    const Case cases[] = {
        {"{not json", "Not a valid template"},
        {R"({"kind": "pdf"})", "Unknown template kind"},
        {R"({"bands": [{"type": "sideBar"}]})", "unknown band type"},
        {R"({"bands": [{"type": "summary", "objects": [{"type": "circle"}]}]})", "unknown object type"},
        {R"({"bands": [{"type": "summary", "objects": [{"text": "[1 +]"}]}]})", "band 1, object 1"},
        {R"({"bands": [{"type": "masterData", "height": 5}]})", "needs a dataset"},
        {R"({"bands": [{"type": "groupHeader", "condition": "db.A"}]})", "master data band"},
        {R"({"bands": [{"type": "summary", "objects": [{"type": "qrcode", "pixelSize": 0}]}]})", "QR margin"},
        {R"({"kind": "table", "columns": []})", "needs a dataset"},
    };
    for (const Case &c : cases) {
        ReportTemplate t;
        QString error;
        EXPECT_FALSE(TemplateReader::read(QByteArray(c.json), ReportLanguage::English, t, error)) << c.json;
        EXPECT_TRUE(error.contains(QLatin1String(c.errorPart))) << c.json << " gave " << error.toStdString();
    }
}

// A detail band prints, under each master row, the detail rows whose detailField equals the
// master's masterField.
TEST(ReportEngine, DetailRowsFollowTheirMasterRow)
{
    const ReportTemplate t = readTemplate(R"({
      "bands": [
        {"type": "masterData", "dataset": "db1", "height": 5, "objects": [{"name": "m", "text": "Bill [db1.Bill_id]"}]},
        {"type": "detailData", "dataset": "db2", "masterField": "Bill_id", "detailField": "Bill_id", "height": 5,
         "objects": [{"name": "d", "text": "[db2.Proc]"}]},
        {"type": "summary", "height": 5, "objects": [{"name": "s", "text": "[SUM(db2.Qty)] items in [COUNT()] lines"}]}]})");
    MemoryDataSource db1({{QStringLiteral("Bill_id"), FT::Integer}});
    db1.addRow({qint64(7)});
    db1.addRow({qint64(9)});
    MemoryDataSource db2({{QStringLiteral("Bill_id"), FT::Integer},
                          {QStringLiteral("Proc"), FT::Text},
                          {QStringLiteral("Qty"), FT::Integer}});
    // The detail rows are stored in another order than their masters, with bill 9 first. Filling
    // and Cleaning must still come under bill 7 and X-ray under bill 9, so the rows are matched by
    // value and not by position.
    db2.addRow({qint64(9), QStringLiteral("X-ray"), qint64(1)});
    db2.addRow({qint64(7), QStringLiteral("Filling"), qint64(2)});
    db2.addRow({qint64(7), QStringLiteral("Cleaning"), qint64(3)});
    ReportContext ctx;
    // The template writes db2 and the key here is DB2: dataset names are found whatever their
    // case.
    ctx.datasets = {{QStringLiteral("db1"), &db1}, {QStringLiteral("DB2"), &db2}};
    PreparedReport out;
    QString error;
    ASSERT_TRUE(ReportEngine::prepare(t, ctx, out, error)) << error.toStdString();
    ASSERT_EQ(out.pages.size(), 1u);
    // In the summary SUM adds 2 + 3 + 1 = 6, and COUNT() gives the 3 detail rows, not the 2 master
    // rows.
    EXPECT_EQ(out.pages[0].texts(),
              (QStringList{QStringLiteral("Bill 7"), QStringLiteral("Filling"), QStringLiteral("Cleaning"),
                           QStringLiteral("Bill 9"), QStringLiteral("X-ray"), QStringLiteral("6 items in 3 lines")}));
}

// Callers use the final flag to give values that are known only after a whole pass. A report of
// one pass never gets it as true, so there FF2 stays 0.
TEST(ReportEngine, FinalPassCallbacksOnlyInTheSecondPassOfTwoPassReports)
{
    for (bool twoPass : {false, true}) {
        ReportTemplate t = readTemplate(R"({"bands": [
            {"type": "masterData", "dataset": "db", "height": 5, "objects": [{"name": "c", "text": "[FF2]"}]}]})");
        // Set on the template that was read, so both runs share the same bands and differ only in
        // the number of passes.
        t.twoPass = twoPass;
        MemoryDataSource db = bills(1);
        std::vector<std::pair<int, bool>> rows;
        ReportContext ctx;
        ctx.datasets[QStringLiteral("db")] = &db;
        ctx.onRow = [&](const QString &, int row, bool final) { rows.emplace_back(row, final); };
        // FF2 gives 2 * 100 = 200 in the final pass and 0 before it. Any other name gets nullopt,
        // meaning that this callback has no value for it.
        ctx.getValue = [](const QString &name, bool final) -> std::optional<ReportValue> {
            if (name.startsWith(QLatin1String("FF")))
                return ReportValue(qint64(final ? name.mid(2).toInt() * 100 : 0));
            return std::nullopt;
        };
        PreparedReport out;
        QString error;
        ASSERT_TRUE(ReportEngine::prepare(t, ctx, out, error)) << error.toStdString();
        // One bill for each of two clinics makes two rows, hence the text twice. Only the second
        // pass leaves its texts in the result; the zeros of the first do not appear.
        EXPECT_EQ(out.pages[0].texts(), (QStringList(2, twoPass ? QStringLiteral("200") : QStringLiteral("0"))));
        // The row callback gets rows from 0 and runs in both passes, so a caller that adds up in
        // it must start again when the final pass begins.
        const std::vector<std::pair<int, bool>> expected =
            twoPass ? std::vector<std::pair<int, bool>>{{0, false}, {1, false}, {0, true}, {1, true}}
                    : std::vector<std::pair<int, bool>>{{0, false}, {1, false}};
        EXPECT_EQ(rows, expected);
    }
}

// Covers objects that draw something other than plain text or may be left out: a checkbox, a chart
// and a text with a visible condition.
TEST(ReportEngine, CheckBoxesChartsAndHiddenObjects)
{
    const ReportTemplate t = readTemplate(R"({"bands": [
        {"type": "masterData", "dataset": "db", "height": 5, "objects": [
          {"type": "checkbox", "name": "big", "w": 4, "h": 4, "checked": "db.Amount > 5"},
          {"name": "only-eyes", "x": 10, "w": 20, "h": 4, "text": "eyes", "visible": "db.Clinic = 'Eyes'"}]},
        {"type": "summary", "height": 60, "objects": [
          {"type": "barchart", "name": "chart", "w": 100, "h": 50, "dataset": "db", "category": "db.Clinic + db.Bill_id", "value": "db.Amount"}]}]})");
    MemoryDataSource db6({{QStringLiteral("Clinic"), FT::Text},
                          {QStringLiteral("Bill_id"), FT::Integer},
                          {QStringLiteral("Amount"), FT::Money}});
    // The amounts stand on both sides of the limit in "db.Amount > 5", so the first box is clear
    // and the second checked.
    db6.addRow({QStringLiteral("Dental"), qint64(1), Currency(4)});
    db6.addRow({QStringLiteral("Eyes"), qint64(2), Currency(8)});
    ReportContext ctx;
    ctx.datasets[QStringLiteral("db")] = &db6;
    PreparedReport out;
    QString error;
    ASSERT_TRUE(ReportEngine::prepare(t, ctx, out, error)) << error.toStdString();
    std::vector<bool> checks;
    std::vector<double> bars;
    int eyes = 0;
    std::set<int> charts;
    int chartParts = 0;
    // Sorts the page's items by what they are. The chart number is 0 for an item outside a chart,
    // and the parts of one chart share one number, so the set's size is the number of charts.
    for (const PageItem &i : out.pages[0].items) {
        // The axis, bars, labels and values are the parts of one chart; nothing else is.
        EXPECT_EQ(i.chart != 0, i.name.startsWith(QLatin1String("chart"))) << i.name.toStdString();
        if (i.chart != 0) {
            charts.insert(i.chart);
            ++chartParts;
        }
        if (i.kind == PageItem::Kind::CheckBox)
            checks.push_back(i.checked);
        if (i.name == QLatin1String("chart.bar"))
            bars.push_back(i.rect.height());
        // Adds 1 for a match. The hidden object of the Dental row must make no item at all, so the
        // sum over two rows is 1.
        eyes += i.name == QLatin1String("only-eyes");
    }
    EXPECT_EQ(checks, (std::vector<bool>{false, true}));
    EXPECT_EQ(eyes, 1);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_NEAR(bars[0] * 2, bars[1], 1e-9); // 4 against 8: half the height
    EXPECT_EQ(charts.size(), 1u);
    EXPECT_EQ(chartParts, 1 + 3 * 2); // the axis; a bar, a label and a value for each row
    // The category "db.Clinic + db.Bill_id" adds an integer to a text, which joins them: Eyes and
    // 2 give Eyes2.
    EXPECT_TRUE(out.pages[0].texts().contains(QStringLiteral("Eyes2")));

    // A chart over the band's own dataset leaves the band on its row.
    const ReportTemplate inBand = readTemplate(R"({"bands": [
        {"type": "masterData", "dataset": "db", "height": 40, "objects": [
          {"type": "barchart", "name": "chart", "w": 50, "h": 30, "dataset": "db", "category": "db.Clinic", "value": "db.Amount"},
          {"name": "id", "y": 32, "w": 20, "h": 5, "text": "[db.Bill_id]"}]}]})");
    // The same result object is used again. The page read below must belong to this report, since
    // the earlier template had no object named id.
    ASSERT_TRUE(ReportEngine::prepare(inBand, ctx, out, error)) << error.toStdString();
    QStringList ids;
    for (const PageItem &i : out.pages[0].items) {
        if (i.name == QLatin1String("id"))
            ids << i.text;
    }
    // The chart walks over all rows while the band stands on one of them. If the dataset were left
    // where the chart ended, the text after it would not show 1 and then 2.
    EXPECT_EQ(ids, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

} // namespace

namespace {

// The long text stands between two short ones, so the test sees the band grow for its own row, the
// next row move down, and that row return to the template's height.
TEST(ReportEngine, StretchingTextGrowsItsBandAndPushesTheNextOne)
{
    const ReportTemplate t = readTemplate(R"({"page": {"width": 100, "height": 100, "margins": [5, 5, 5, 5]}, "bands": [
        {"type": "masterData", "dataset": "db", "height": 6, "objects": [
          {"name": "remark", "w": 30, "h": 6, "text": "[db.Clinic]", "wrap": true, "stretch": true},
          {"name": "line", "x": 40, "w": 10, "h": 6, "text": "[Line]"}]}]})");
    MemoryDataSource db({{QStringLiteral("Clinic"), FT::Text}});
    const QString longText =
        QStringLiteral("a remark long enough to wrap over several lines of a narrow column in the report");
    db.addRow({QStringLiteral("short")});
    db.addRow({longText});
    db.addRow({QStringLiteral("short")});
    ReportContext ctx;
    ctx.datasets[QStringLiteral("db")] = &db;
    PreparedReport out;
    QString error;
    ASSERT_TRUE(ReportEngine::prepare(t, ctx, out, error)) << error.toStdString();
    std::vector<QRectF> remarks;
    QStringList lines;
    for (const PageItem &i : out.pages[0].items) {
        if (i.name == QLatin1String("remark"))
            remarks.push_back(i.rect);
        if (i.name == QLatin1String("line"))
            lines << i.text;
    }
    ASSERT_EQ(remarks.size(), 3u);
    EXPECT_DOUBLE_EQ(remarks[0].height(), 6.0);
    // More than twice the template's 6 mm, so the text really took several lines of the 30 mm
    // column.
    EXPECT_GT(remarks[1].height(), 12.0);
    // Starts exactly where the stretched one ends: no overlap, and no gap left over from the grown
    // height.
    EXPECT_DOUBLE_EQ(remarks[2].top(), remarks[1].bottom());
    // Line counts printed rows and not lines of wrapped text, so the row after the long one is 3.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
}

} // namespace

namespace {

// Bills with a voided one in each clinic, as the bill reports read them.
MemoryDataSource billsWithVoided()
{
    // The clinics differ on purpose: Dental has one good and one voided bill, Eyes only a voided
    // one and Skin only a good one. Filtering out voided bills must therefore remove the whole
    // Eyes group, caption included.
    MemoryDataSource db({{QStringLiteral("Clinic"), FT::Text},
                         {QStringLiteral("Bill_id"), FT::Integer},
                         {QStringLiteral("Amount"), FT::Money},
                         {QStringLiteral("Deleted"), FT::Boolean}});
    db.addRow({QStringLiteral("Dental"), qint64(1), Currency(10), false});
    db.addRow({QStringLiteral("Dental"), qint64(2), Currency(20), true});
    db.addRow({QStringLiteral("Eyes"), qint64(3), Currency(40), true});
    db.addRow({QStringLiteral("Skin"), qint64(4), Currency(80), false});
    return db;
}

TEST(ReportEngine, ATableFiltersItsRowsAndGreysThoseItIsAskedTo)
{
    // ShowDeleted has a default here and is set again by the context, whose value wins, as the
    // second case shows. The amount's total uses its own expression, so a voided bill can print
    // its amount and still add 0: 10 + 0 + 0 + 80 = 90.00. The count column has no such expression
    // and counts each printed row.
    const char *const table = R"json({"kind": "table", "dataset": "db", "pageNumbers": false,
        "variables": {"ShowDeleted": "false"},
        "rowFilter": "ShowDeleted or not db.Deleted", "greyWhen": "db.Deleted",
        "groups": [{"expression": "db.Clinic", "caption": "Clinic "}],
        "columns": [{"caption": "Bill", "field": "Bill_id"},
                    {"caption": "Amount", "field": "Amount", "format": "0.00", "total": "sum",
                     "totalExpression": "IIF(db.Deleted, 0, db.Amount)"},
                    {"caption": "Bills", "expression": "1", "total": "count"}],
        "totalCaption": "Total"})json";
    const ReportTemplate t = readTemplate(table);
    MemoryDataSource db = billsWithVoided();
    struct Case
    {
        const char *showDeleted;
        QStringList bills; // printed, in order
        QStringList greyBills; // printed in grey
        QStringList groups;
        QString grandTotal;
    };
    // The grand total is the same in both cases although the second prints 20.00 and 40.00 as
    // well.
    const Case cases[] = {
        {"false", {"1", "4"}, {}, {"Clinic Dental", "Clinic Skin"}, "90.00"},
        {"true", {"1", "2", "3", "4"}, {"2", "3"}, {"Clinic Dental", "Clinic Eyes", "Clinic Skin"}, "90.00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.showDeleted);
        ReportContext ctx;
        ctx.datasets[QStringLiteral("db")] = &db;
        ctx.variables.emplace_back(QStringLiteral("ShowDeleted"), QString::fromLatin1(c.showDeleted));
        PreparedReport out;
        QString error;
        ASSERT_TRUE(ReportEngine::prepare(t, ctx, out, error)) << error.toStdString();
        QStringList bills, grey, groups;
        QStringList texts = out.pages[0].texts();
        for (const PageItem &i : out.pages[0].items) {
            // Bold texts are passed over, as only the cells of the data rows are wanted here.
            if (i.kind != PageItem::Kind::Text || i.style->font.bold)
                continue;
            static const QStringList ids{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                         QStringLiteral("4")};
            // The Bills column prints 1 on every row, which looks like a bill number; only a cell
            // in the left part of the page is taken as one.
            if (ids.contains(i.text) && i.rect.left() < 50) {
                bills << i.text;
                if (i.style->color != QColor(Qt::black))
                    grey << i.text;
            }
        }
        for (const QString &text : texts) {
            if (text.startsWith(QLatin1String("Clinic ")))
                groups << text;
        }
        EXPECT_EQ(bills, c.bills);
        EXPECT_EQ(grey, c.greyBills);
        EXPECT_EQ(groups, c.groups);
        // The grand total and the bill count leave out the voided rows'
        // amounts; the count is that of the printed rows.
        const int summary = int(texts.lastIndexOf(QStringLiteral("Total")));
        // Without the caption the index is -1, and mid would then start at the top of the page and
        // compare all of it.
        ASSERT_GE(summary, 0);
        EXPECT_EQ(texts.mid(summary + 1), (QStringList{c.grandTotal, QString::number(c.bills.size())}));
    }
}

} // namespace

// The engine finds an expression's field once, by the address of the names
// the expression holds; other names at the same address are still found by
// what they say.
TEST(ReportEngine, EachFieldNameIsReadForWhatItSaysAtAnyAddress)
{
    MemoryDataSource db = bills(2);
    ReportContext ctx;
    ctx.datasets[QStringLiteral("db")] = &db;
    const ReportTemplate t;
    EngineState state(t, ctx, true, 1);
    // Rows count from 0 here: row 1 is Dental's bill 2, and row 2, set further down, is the first
    // bill of Eyes, number 3.
    state.setRow(QStringLiteral("db"), 1, false);
    struct Case
    {
        const char *field;
        const char *text; // nullptr: an unknown field
    };
    // Names return after others have been asked for, with an unknown one between them. A slot kept
    // by address alone would answer with the field of the name before, and the failed lookup must
    // not spoil those that follow.
    const Case cases[] = {
        {"Clinic", "Dental"}, {"Bill_id", "2"}, {"Missing", nullptr}, {"Clinic", "Dental"}, {"Bill_id", "2"}};
    const QString dataset = QStringLiteral("db");
    QString name; // one object, so one address, for every name
    for (const Case &c : cases) {
        // Assigning changes the characters but not the object, so the engine sees a known address
        // with a new name.
        name = QString::fromLatin1(c.field);
        QString error;
        const std::optional<ReportValue> v = state.field(dataset, name, error);
        if (!c.text) {
            EXPECT_FALSE(v) << c.field;
            EXPECT_TRUE(error.contains("Unknown field")) << error.toStdString();
            continue;
        }
        ASSERT_TRUE(v) << c.field << error.toStdString();
        EXPECT_EQ(v->toText(), QString::fromLatin1(c.text)) << c.field;
    }
    // The name still says Bill_id from the last case, so this lookup may use the remembered slot,
    // but it must read the value of the new row.
    state.setRow(QStringLiteral("db"), 2, false);
    QString error;
    EXPECT_EQ(state.field(dataset, name, error).value_or(ReportValue()).toText(), QStringLiteral("3"))
        << "the slot follows the dataset's row";
}

// The printer keeps the text of the last value each object formatted: a cell
// whose value is the one above it shows the same text, and any other value,
// even one equal to it by comparison (2.5 as money and as a floating number,
// 1 and true, -0 and 0, a date and its integer form), shows its own.
TEST(ReportEngine, ACellShowsItsOwnValueWhateverTheCellAboveShowed)
{
    // The order matters, as each value is tested against the one above it. Raw 25000 is 2.5 as
    // money: it stands next to a floating 2.5 and then next to itself, so both a changed type and
    // a true repeat occur. The two empty values in a row do the same for Null.
    const std::vector<ReportValue> values = {Currency::fromRaw(25000),
                                             ReportValue(2.5),
                                             Currency::fromRaw(25000),
                                             Currency::fromRaw(25000),
                                             ReportValue(qint64(1)),
                                             ReportValue(true),
                                             ReportValue(qint64(1)),
                                             ReportValue(QStringLiteral("1")),
                                             ReportValue(-0.0),
                                             ReportValue(0.0),
                                             ReportValue(QDate(2024, 3, 5)),
                                             ReportValue(qint64(20240305)),
                                             ReportValue(QDate(2024, 3, 5)),
                                             ReportValue(),
                                             ReportValue(),
                                             ReportValue(QStringLiteral("x"))};
    // The column is declared as text, yet the rows hold values of many types, and the checks below
    // expect each to keep its own.
    MemoryDataSource db({{QStringLiteral("V"), FT::Text}});
    for (const ReportValue &v : values)
        db.addRow({v});
    // If both texts were equal, a wrongly reused text could not be told from the right one and the
    // test would prove nothing.
    ASSERT_NE(ReportFormat::apply(QString(), ReportValue(qint64(1))), ReportFormat::apply(QString(), ReportValue(true)))
        << "the fixture holds values equal by comparison whose texts differ";

    // The format goes into both objects of the template, as arg replaces each %1. Some formats
    // suit only numbers or only dates, so values also meet formats made for another type.
    for (const char *format : {"", "#,##0", "0.00", "dd/mm/yyyy"}) {
        SCOPED_TRACE(format);
        // One cell is its value alone, the other its value between brackets.
        const QByteArray json = QStringLiteral(R"({"name": "Cells", "page": {"width": 100, "height": 400},
          "bands": [{"type": "masterData", "dataset": "db", "height": 6, "objects": [
            {"name": "alone", "w": 40, "h": 6, "text": "[db.V]", "format": "%1"},
            {"name": "framed", "x": 40, "w": 40, "h": 6, "text": "<[db.V]>", "format": "%1"}]}]})")
                                    .arg(QString::fromLatin1(format))
                                    .toUtf8();
        const ReportTemplate t = readTemplate(json.constData());
        ReportContext ctx;
        ctx.datasets[QStringLiteral("db")] = &db;
        PreparedReport out;
        QString error;
        ASSERT_TRUE(ReportEngine::prepare(t, ctx, out, error)) << error.toStdString();
        const QStringList alone = textsNamed(out, QStringLiteral("alone"));
        const QStringList framed = textsNamed(out, QStringLiteral("framed"));
        // Points into the pages of out, so out must not change while these are in use.
        std::vector<const PageItem *> aloneItems;
        for (const PreparedPage &p : out.pages) {
            for (const PageItem &i : p.items) {
                if (i.name == QLatin1String("alone"))
                    aloneItems.push_back(&i);
            }
        }
        // Checked first, because the loop indexes the items by row.
        ASSERT_EQ(aloneItems.size(), values.size());
        for (size_t row = 0; row < values.size(); ++row) {
            const QString expected = ReportFormat::apply(QString::fromLatin1(format), values[row]);
            SCOPED_TRACE(row);
            EXPECT_EQ(aloneItems[row]->text, expected);
            // value gives an empty string past the end, so a missing framed cell fails the
            // comparison instead of reading outside the list.
            EXPECT_EQ(framed.value(qsizetype(row)), u'<' + expected + u'>');
            // The item's value may be absent, so this stops the test before the next lines look
            // into it.
            ASSERT_TRUE(aloneItems[row]->value);
            EXPECT_EQ(aloneItems[row]->value->type(), values[row].type()) << "the item keeps its own value";
            EXPECT_EQ(aloneItems[row]->value->toText(), values[row].toText());
        }
        EXPECT_EQ(alone.size(), qsizetype(values.size()));
    }
}
