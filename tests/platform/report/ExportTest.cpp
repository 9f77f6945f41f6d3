// The workbook and rich-text exports of a prepared report, read back: the
// workbook's cells keep their types (money exact under the report's format,
// integer dates and times as dates and times), its captions come once, group
// and total rows are bold, and an Arabic report's sheet reads right to left;
// the rich text holds the same figures and the Arabic texts in order, a table
// row per report row, the pictures and a page break per page. A file that
// cannot be written leaves nothing under its name and says why.
#include "platform/report/MemoryDataSource.h"
#include "platform/report/Report.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/RtfWriter.h"
#include "platform/report/XlsxWriter.h"
#include "support/ExportReaders.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using FT = ReportDataSource::FieldType;
using testsupport::WorkbookSheet;

// Bills of two clinics whose amounts are the classic sum that floating point
// gets wrong: 0.1 + 0.2 - 0.3 in the first clinic, and exact fourth decimals
// in the second.
const char *const BillsTable = R"({
  "kind": "table",
  "name": {"a": "فواتير العيادات", "e": "Clinic bills"},
  "page": {"width": 210, "height": 297, "margins": [10, 10, 10, 10]},
  "font": {"family": "Noto Sans Arabic", "size": 9},
  "dataset": "db",
  "title": {"a": "فواتير العيادات", "e": "Clinic bills"},
  "groups": [{"expression": {"a": "db.ClinicA", "e": "db.ClinicE"}, "caption": {"a": "العيادة: ", "e": "Clinic: "},
              "totalCaption": {"a": "إجمالي العيادة", "e": "Clinic total"}}],
  "columns": [
    {"caption": {"a": "رقم", "e": "Bill"}, "field": "Bill_id", "width": 14},
    {"caption": {"a": "التاريخ", "e": "Date"}, "field": "Bill_date", "format": "dd/mm/yyyy", "width": 22},
    {"caption": {"a": "الوقت", "e": "Time"}, "field": "Bill_time", "format": "hh:nn", "width": 14},
    {"caption": {"a": "المريض", "e": "Patient"}, "field": {"a": "NameA", "e": "NameE"}, "width": 50},
    {"caption": {"a": "المبلغ", "e": "Amount"}, "field": "Amount", "format": "#,##0.00", "align": "end", "total": "sum", "width": 24}
  ],
  "totalCaption": {"a": "الإجمالي", "e": "Grand total"},
  "greyWhen": "db.Deleted"
})";

MemoryDataSource bills(int extraRows = 0)
{
    MemoryDataSource db({{QStringLiteral("ClinicA"), FT::Text},
                         {QStringLiteral("ClinicE"), FT::Text},
                         {QStringLiteral("Bill_id"), FT::Integer},
                         {QStringLiteral("Bill_date"), FT::Integer},
                         {QStringLiteral("Bill_time"), FT::Integer},
                         {QStringLiteral("NameA"), FT::Text},
                         {QStringLiteral("NameE"), FT::Text},
                         {QStringLiteral("Amount"), FT::Money},
                         {QStringLiteral("Deleted"), FT::Boolean}});
    const auto money = [](const char *text) { return *Currency::parse(QString::fromLatin1(text)); };
    db.addRow({QStringLiteral("الأسنان"), QStringLiteral("Dental"), qint64(1), qint64(20240305), qint64(1100),
               QStringLiteral("سالم علي"), QStringLiteral("Salem Ali"), money("0.1"), false});
    db.addRow({QStringLiteral("الأسنان"), QStringLiteral("Dental"), qint64(2), qint64(20240305), qint64(1230),
               QStringLiteral("منى حسن"), QStringLiteral("Mona Hasan"), money("0.2"), true});
    db.addRow({QStringLiteral("الأسنان"), QStringLiteral("Dental"), qint64(3), qint64(20240306), qint64(905),
               QStringLiteral("خالد عمر"), QStringLiteral("Khalid Omar"), money("-0.3"), false});
    db.addRow({QStringLiteral("العيون"), QStringLiteral("Eyes"), qint64(4), qint64(20240306), qint64(1745),
               QStringLiteral("ليلى"), QStringLiteral("Laila"), money("1234567.8901"), false});
    for (int i = 0; i < extraRows; ++i)
        db.addRow({QStringLiteral("العيون"), QStringLiteral("Eyes"), qint64(5 + i), qint64(20240307), qint64(800),
                   QStringLiteral("مريض %1").arg(i), QStringLiteral("Patient %1").arg(i), money("1"), false});
    return db;
}

struct Exported
{
    testsupport::TempHome home;
    MemoryDataSource db;
    Report rep;
    WorkbookSheet sheet;

    explicit Exported(int extraRows = 0) : db(bills(extraRows)) {}

    bool prepare(ReportLanguage language)
    {
        if (!rep.loadFromText(QByteArray(BillsTable), language, QStringLiteral("bills")))
            return false;
        rep.setDataset(QStringLiteral("db"), &db);
        return rep.prepare();
    }

    bool workbook(ReportLanguage language, QString &error)
    {
        const QString path = home.file(QStringLiteral("bills.xlsx"));
        if (!prepare(language) || !rep.exportWorkbook(path)) {
            error = rep.errorText();
            return false;
        }
        return testsupport::readWorkbook(path, sheet, error);
    }

    QString richText(ReportLanguage language, int *pictures = nullptr)
    {
        const QString path = home.file(QStringLiteral("bills.rtf"));
        if (!prepare(language) || !rep.exportRichText(path))
            return QStringLiteral("failed: ") + rep.errorText();
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? testsupport::rtfText(f.readAll(), pictures) : QString();
    }
};

TEST(ReportExport, WorkbookKeepsMoneyAsShownDatesAsDatesAndTotalsInBold)
{
    Exported run;
    QString error;
    ASSERT_TRUE(run.workbook(ReportLanguage::English, error)) << error.toStdString();
    const WorkbookSheet &s = run.sheet;
    EXPECT_EQ(s.name, QStringLiteral("Clinic bills"));
    EXPECT_FALSE(s.rightToLeft);

    // Title, captions, then each clinic with its rows and total, then the grand total.
    EXPECT_EQ(s.rowValues(1), QStringList{QStringLiteral("Clinic bills")});
    EXPECT_TRUE(s.merges.contains(QStringLiteral("A1:E1"))) << s.merges.join(u' ').toStdString();
    EXPECT_EQ(s.rowValues(2), (QStringList{"Bill", "Date", "Time", "Patient", "Amount"}));
    EXPECT_EQ(s.rowValues(3), QStringList{QStringLiteral("Clinic: Dental")});
    EXPECT_TRUE(s.cell(3, 0)->bold);

    // Bill 1: a number, a date and a time under the report's formats, money exact.
    struct Expect
    {
        int column;
        const char *value;
        const char *format;
    };
    const Expect first[] = {{0, "1", "General"}, {1, "45356", "dd/mm/yyyy"}, {4, "0.1", "#,##0.00"}};
    for (const Expect &e : first) {
        SCOPED_TRACE(e.column);
        const testsupport::SheetCell *c = s.cell(4, e.column);
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->number);
        EXPECT_EQ(c->value, QLatin1String(e.value));
        EXPECT_EQ(c->numberFormat, QLatin1String(e.format));
        EXPECT_FALSE(c->bold);
    }
    // Times of day: 11:00 and 09:05, as fractions of a day.
    const struct
    {
        int row;
        int seconds;
    } times[] = {{4, 11 * 3600}, {6, 9 * 3600 + 5 * 60}};
    for (const auto &t : times) {
        const testsupport::SheetCell *c = s.cell(t.row, 2);
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->number);
        EXPECT_EQ(c->numberFormat, QStringLiteral("hh:mm"));
        EXPECT_LT(c->value.toDouble(), 1.0);
        EXPECT_EQ(c->secondsOfDay(), t.seconds) << c->value.toStdString();
    }
    EXPECT_EQ(s.cell(4, 3)->value, QStringLiteral("Salem Ali"));
    EXPECT_FALSE(s.cell(4, 3)->number);
    // The voided bill is grey, as printed.
    EXPECT_EQ(s.cell(5, 4)->fontColor, QStringLiteral("FF8C8C8C"));

    // 0.1 + 0.2 - 0.3 adds up to exactly 0, in the rows and in the clinic's total.
    Currency sum;
    for (int row = 4; row <= 6; ++row)
        sum += s.cell(row, 4)->money().value_or(Currency::fromUnits(1000));
    EXPECT_EQ(sum, Currency());
    const int dentalTotal = s.findRow(QStringLiteral("Clinic total"));
    ASSERT_EQ(dentalTotal, 7);
    EXPECT_EQ(s.cell(dentalTotal, 4)->value, QStringLiteral("0"));
    EXPECT_TRUE(s.cell(dentalTotal, 4)->number);
    EXPECT_TRUE(s.cell(dentalTotal, 4)->bold);
    EXPECT_TRUE(s.cell(dentalTotal, 0)->bold);

    // An amount holds the figure the report shows under its format (two
    // places of 1234567.8901), never another; the grand total is a bold
    // number row.
    EXPECT_EQ(s.cell(9, 4)->value, QStringLiteral("1234567.89"));
    const int grand = s.findRow(QStringLiteral("Grand total"));
    ASSERT_GT(grand, 9);
    EXPECT_EQ(s.cell(grand, 4)->value, QStringLiteral("1234567.89"));
    EXPECT_TRUE(s.cell(grand, 4)->bold);
    EXPECT_EQ(grand, int(s.rows.rbegin()->first)); // the page number of the footer is not a row
}

// Bills dated in a Hijri year: each date cell holds the day as the report
// prints it, never a number of the Gregorian count (which reads as a day of
// the year 1447 or nothing at all), while a Gregorian date stays a date.
TEST(ReportExport, WorkbookHijriDatesReadAsTheReportPrintsThem)
{
    const struct
    {
        qint64 date;
        const char *shown;
        bool number;
    } days[] = {
        {14470315, "15/03/1447", false}, // also a day of the Gregorian year 1447
        {14470930, "30/09/1447", false}, // the 30th of Ramadan
        {14480229, "29/02/1448", false}, // also a day of a Gregorian leap year
        {20240305, "45356", true},
    };
    for (const ReportLanguage language : {ReportLanguage::English, ReportLanguage::Arabic}) {
        Exported run(0);
        run.db.clearRows();
        qint64 bill = 0;
        for (const auto &d : days)
            run.db.addRow({QStringLiteral("الأسنان"), QStringLiteral("Dental"), ++bill, d.date, qint64(1100),
                           QStringLiteral("سالم"), QStringLiteral("Salem"), Currency(10), false});
        QString error;
        ASSERT_TRUE(run.workbook(language, error)) << error.toStdString();
        for (int i = 0; i < int(std::size(days)); ++i) {
            SCOPED_TRACE(days[i].shown);
            const testsupport::SheetCell *c = run.sheet.cell(4 + i, 1);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->value, QLatin1String(days[i].shown));
            EXPECT_EQ(c->number, days[i].number);
        }
    }
}

TEST(ReportExport, ArabicWorkbookReadsRightToLeftWithItsCaptionsOnceOverManyPages)
{
    Exported run(120);
    QString error;
    ASSERT_TRUE(run.workbook(ReportLanguage::Arabic, error)) << error.toStdString();
    ASSERT_GE(run.rep.prepared().pages.size(), 3u);
    const WorkbookSheet &s = run.sheet;
    EXPECT_TRUE(s.rightToLeft);
    EXPECT_EQ(s.name, QStringLiteral("فواتير العيادات"));
    // Column A is the report's first column, at the right of an Arabic page.
    EXPECT_EQ(s.rowValues(2), (QStringList{"رقم", "التاريخ", "الوقت", "المريض", "المبلغ"}));
    int captionRows = 0, pageNumbers = 0;
    for (const auto &[row, cells] : s.rows) {
        captionRows += s.rowValues(row).contains(QStringLiteral("المبلغ")) ? 1 : 0;
        for (const auto &[column, c] : cells)
            pageNumbers += c.value.startsWith(QStringLiteral("صفحة")) ? 1 : 0;
    }
    EXPECT_EQ(captionRows, 1);
    EXPECT_EQ(pageNumbers, 0);
    EXPECT_EQ(s.cell(4, 3)->value, QStringLiteral("سالم علي"));
    EXPECT_EQ(s.cell(3, 0)->value, QStringLiteral("العيادة: الأسنان"));
    // Every bill is one row: 4 + 120 rows of bills.
    int billRows = 0;
    for (const auto &[row, cells] : s.rows)
        billRows += cells.count(4) && cells.count(0) && !cells.at(0).bold && cells.at(0).number ? 1 : 0;
    EXPECT_EQ(billRows, 124);
    const int grand = s.findRow(QStringLiteral("الإجمالي"));
    ASSERT_GT(grand, 0);
    EXPECT_EQ(s.cell(grand, 4)->value, QStringLiteral("1234687.89")) << "as the report shows it";
}

TEST(ReportExport, WorkbookFormatsFollowTheReportFormats)
{
    struct Case
    {
        const char *report;
        const char *workbook;
    };
    const Case numbers[] = {
        {"#,##0.00", "#,##0.00"}, {"0.00", "0.00"}, {"#,##0.##", "#,##0.##"}, {"0", "0"}, {"#,##0.0#", "#,##0.0#"}};
    for (const Case &c : numbers)
        EXPECT_EQ(XlsxWriter::numberFormat(QLatin1String(c.report)), QLatin1String(c.workbook)) << c.report;
    const Case dates[] = {{"dd/mm/yyyy", "dd/mm/yyyy"},
                          {"hh:nn", "hh:mm"},
                          {"h:nn ampm", "h:mm AM/PM"},
                          {"dd-mm-yy 'at' hh:nn:ss", "dd-mm-yy \"at\" hh:mm:ss"},
                          {"d mmm", "d mmm"}};
    for (const Case &c : dates)
        EXPECT_EQ(XlsxWriter::dateFormat(QString::fromUtf8(c.report)), QString::fromUtf8(c.workbook)) << c.report;
    const Case sheets[] = {{"Clinic bills", "Clinic bills"},
                           {"a/b:c*?[d]\\e", "abcde"},
                           {"'quoted'", "quoted"},
                           {"???", "Report"},
                           {"A name that is longer than thirty-one", "A name that is longer than thir"}};
    for (const Case &c : sheets)
        EXPECT_EQ(XlsxWriter::sheetName(QString::fromUtf8(c.report)), QString::fromUtf8(c.workbook)) << c.report;

    // A text around an expression, a value the date format cannot read, an
    // integer that is no date: each as the report shows it.
    ReportSheet::Cell text;
    text.text = QStringLiteral("Total: 5");
    EXPECT_FALSE(XlsxWriter::contentOf(text).number);
    ReportSheet::Cell noDay;
    noDay.value = ReportValue(qint64(20241399));
    noDay.format = QStringLiteral("dd/mm/yyyy");
    EXPECT_FALSE(XlsxWriter::contentOf(noDay).number);
    ReportSheet::Cell minus;
    minus.value = ReportValue(-Currency::fromRaw(5));
    minus.format = QStringLiteral("#,##0.0000");
    EXPECT_EQ(XlsxWriter::contentOf(minus).number, -0.0005);
    minus.format = QStringLiteral("#,##0.00");
    EXPECT_EQ(XlsxWriter::contentOf(minus).number, 0.0) << "the report shows it as 0.00";
}

// Amounts whose decimals no floating number holds, the smallest fraction and
// the largest a floating number keeps to the fourth decimal: each reads back
// as the figure the report shows under its format (two places, rounded half
// away from zero: 212.225 is 212.23, never the 212.22 a spreadsheet would
// show of the floating number), and the total as the exact sum so shown.
TEST(ReportExport, WorkbookMoneyReadsBackAsTheSameAmounts)
{
    const char *const amounts[] = {"9.2",          "5.55",     "0.3",     "-0.1",     "0.0001",
                                   "1234567.8901", "-47.0399", "212.225", "-208.725", "99999999999.9999",
                                   "-99999999000"};
    MemoryDataSource db({{QStringLiteral("Amount"), FT::Money}});
    Currency sum;
    for (const char *a : amounts) {
        const Currency c = *Currency::parse(QString::fromLatin1(a));
        db.addRow({c});
        sum += c;
    }
    const QByteArray layout = R"({
      "kind": "table", "name": "Amounts", "page": {"width": 210, "height": 297, "margins": [10, 10, 10, 10]},
      "dataset": "db",
      "columns": [{"caption": "Amount", "field": "Amount", "format": "#,##0.00", "align": "end", "total": "sum", "width": 40}],
      "totalCaption": "Total"
    })";
    testsupport::TempHome home;
    Report rep;
    ASSERT_TRUE(rep.loadFromText(layout, ReportLanguage::English, QStringLiteral("amounts")))
        << rep.errorText().toStdString();
    rep.setDataset(QStringLiteral("db"), &db);
    ASSERT_TRUE(rep.prepare()) << rep.errorText().toStdString();
    const QString path = home.file(QStringLiteral("amounts.xlsx"));
    ASSERT_TRUE(rep.exportWorkbook(path)) << rep.errorText().toStdString();
    WorkbookSheet s;
    QString error;
    ASSERT_TRUE(testsupport::readWorkbook(path, s, error)) << error.toStdString();

    std::vector<const testsupport::SheetCell *> cells;
    QStringList shown;
    for (const auto &[row, columns] : s.rows) {
        shown << s.rowValues(row).join(u'|');
        for (const auto &[column, c] : columns) {
            if (c.number)
                cells.push_back(&c);
        }
    }
    ASSERT_EQ(cells.size(), std::size(amounts) + 1) << shown.join(u'\n').toStdString(); // each amount and the total
    for (size_t i = 0; i < std::size(amounts); ++i) {
        SCOPED_TRACE(amounts[i]);
        EXPECT_EQ(cells[i]->money(), Currency::parse(QString::fromLatin1(amounts[i]))->rounded(2))
            << cells[i]->value.toStdString();
        EXPECT_EQ(cells[i]->numberFormat, QStringLiteral("#,##0.00"));
    }
    EXPECT_EQ(cells.back()->money(), sum.rounded(2)) << cells.back()->value.toStdString();
    EXPECT_TRUE(cells.back()->bold);

    // Past fifteen digits a floating number loses the fourth decimal: such an
    // amount stays the text the report shows.
    ReportSheet::Cell huge;
    huge.value = ReportValue(*Currency::parse(QStringLiteral("100000000000.0001")));
    huge.format = QStringLiteral("#,##0.0000");
    EXPECT_FALSE(XlsxWriter::contentOf(huge).number);
    huge.value = ReportValue(*Currency::parse(QStringLiteral("-100000000000.0001")));
    EXPECT_FALSE(XlsxWriter::contentOf(huge).number);
}

// A column whose cells are empty on every row (a status shown only for voided
// bills, in a period without one) keeps its own heading and cells: one
// heading per column, never two headings in one cell, whatever the columns
// around it and the language.
TEST(ReportExport, WorkbookKeepsAHeadingPerColumnWhenAColumnIsEmptyOnEveryRow)
{
    const QByteArray layout = R"json({
      "kind": "table", "name": {"a": "الفواتير", "e": "Bills"},
      "page": {"width": 210, "height": 297, "margins": [10, 10, 10, 10]},
      "dataset": "db",
      "columns": [
        {"caption": {"a": "رقم", "e": "Bill"}, "field": "Bill_id", "width": 14},
        {"caption": {"a": "ملاحظة", "e": "Note"}, "expression": "''", "width": 20},
        {"caption": {"a": "المبلغ", "e": "Amount"}, "field": "Amount", "format": "#,##0.00", "align": "end",
         "total": "sum", "totalExpression": "IIF(db.Deleted, 0, db.\"Amount\")", "width": 24},
        {"caption": {"a": "الحالة", "e": "Status"}, "expression": {"a": "IIF(db.Deleted, 'ملغاة', '')",
         "e": "IIF(db.Deleted, 'Voided', '')"}, "width": 16}
      ],
      "totalCaption": {"a": "الإجمالي", "e": "Total"}
    })json";
    const struct
    {
        const char *what;
        bool oneVoided;
    } cases[] = {{"no bill voided: the status column is empty on every row", false}, {"one bill voided", true}};
    for (const auto &c : cases) {
        for (const ReportLanguage language : {ReportLanguage::English, ReportLanguage::Arabic}) {
            const bool arabic = language == ReportLanguage::Arabic;
            SCOPED_TRACE(std::string(c.what) + (arabic ? ", Arabic" : ", English"));
            MemoryDataSource db({{QStringLiteral("Bill_id"), FT::Integer},
                                 {QStringLiteral("Amount"), FT::Money},
                                 {QStringLiteral("Deleted"), FT::Boolean}});
            db.addRow({qint64(1), Currency(100), false});
            db.addRow({qint64(2), Currency(15), c.oneVoided});
            db.addRow({qint64(3), Currency(60), false});
            testsupport::TempHome home;
            Report rep;
            ASSERT_TRUE(rep.loadFromText(layout, language, QStringLiteral("bills"))) << rep.errorText().toStdString();
            rep.setDataset(QStringLiteral("db"), &db);
            ASSERT_TRUE(rep.prepare()) << rep.errorText().toStdString();
            const QString path = home.file(QStringLiteral("bills.xlsx"));
            ASSERT_TRUE(rep.exportWorkbook(path)) << rep.errorText().toStdString();
            WorkbookSheet s;
            QString error;
            ASSERT_TRUE(testsupport::readWorkbook(path, s, error)) << error.toStdString();

            const QStringList captions = arabic ? QStringList{"رقم", "ملاحظة", "المبلغ", "الحالة"}
                                                : QStringList{"Bill", "Note", "Amount", "Status"};
            const int heading = s.findRow(captions[0]);
            ASSERT_GT(heading, 0);
            for (int column = 0; column < captions.size(); ++column) {
                const testsupport::SheetCell *cell = s.cell(heading, column);
                ASSERT_NE(cell, nullptr) << column;
                EXPECT_EQ(cell->value, captions[column]);
            }
            for (const QString &merge : s.merges)
                EXPECT_FALSE(merge.endsWith(QString::number(heading))) << "a heading spans " << merge.toStdString();
            // The amounts stand under their heading, the status under its own.
            const Currency amounts[] = {Currency(100), Currency(15), Currency(60)};
            for (int bill = 0; bill < 3; ++bill) {
                const testsupport::SheetCell *amount = s.cell(heading + 1 + bill, 2);
                ASSERT_NE(amount, nullptr) << bill;
                EXPECT_TRUE(amount->number);
                EXPECT_EQ(amount->money(), amounts[bill]);
                const testsupport::SheetCell *status = s.cell(heading + 1 + bill, 3);
                const bool voided = c.oneVoided && bill == 1;
                EXPECT_EQ(status ? status->value : QString(),
                          voided ? (arabic ? QStringLiteral("ملغاة") : QStringLiteral("Voided")) : QString());
            }
            const int total = s.findRow(arabic ? QStringLiteral("الإجمالي") : QStringLiteral("Total"));
            ASSERT_GT(total, heading + 3);
            EXPECT_EQ(s.cell(total, 2)->money(), Currency(c.oneVoided ? 160 : 175));
        }
    }
}

TEST(ReportExport, RichTextHoldsTheFiguresAndArabicInOrderWithAPageBreakPerPage)
{
    for (const ReportLanguage language : {ReportLanguage::English, ReportLanguage::Arabic}) {
        const bool arabic = language == ReportLanguage::Arabic;
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Exported run(120);
        const QString text = run.richText(language);
        const int pages = int(run.rep.prepared().pages.size());
        ASSERT_GE(pages, 3);
        EXPECT_EQ(text.count(u'\f'), pages - 1);
        const QStringList lines = text.split(QRegularExpression(QStringLiteral("[\n\f]")), Qt::SkipEmptyParts);
        // A report row is a table row: its cells in reading order.
        const QString bill1 = arabic ? QStringLiteral("1\t05/03/2024\t11:00\tسالم علي\t0.10\t")
                                     : QStringLiteral("1\t05/03/2024\t11:00\tSalem Ali\t0.10\t");
        EXPECT_TRUE(lines.contains(bill1)) << text.left(600).toStdString();
        const QString total =
            arabic ? QStringLiteral("إجمالي العيادة\t0.00\t") : QStringLiteral("Clinic total\t0.00\t");
        EXPECT_TRUE(lines.contains(total)) << text.left(900).toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("1,234,687.89")));
        EXPECT_TRUE(text.contains(arabic ? QStringLiteral("صفحة 1 من %1").arg(pages)
                                         : QStringLiteral("Page 1 of %1").arg(pages)));
        EXPECT_LT(text.indexOf(arabic ? QStringLiteral("منى حسن") : QStringLiteral("Mona Hasan")),
                  text.indexOf(arabic ? QStringLiteral("خالد عمر") : QStringLiteral("Khalid Omar")));
    }
}

TEST(ReportExport, RichTextWritesRightToLeftParagraphsUnicodeEscapesAndPictures)
{
    const QByteArray layout = R"({
      "name": "Receipt", "page": {"width": 100, "height": 120, "margins": [5, 5, 5, 5]},
      "bands": [{"type": "reportTitle", "height": 60, "objects": [
        {"type": "text", "x": 0, "y": 0, "w": 90, "h": 8, "text": "إيصال {رقم} \\ 7", "align": "start", "font": {"size": 12, "bold": true}},
        {"type": "qrcode", "x": 0, "y": 12, "w": 30, "h": 30, "text": "QR-Text"},
        {"type": "text", "x": 0, "y": 50, "w": 90, "h": 6, "text": "Total [5.5]", "rightToLeft": false, "align": "left"}
      ]}]})";
    Report rep;
    ASSERT_TRUE(rep.loadFromText(layout, ReportLanguage::Arabic, QStringLiteral("receipt")))
        << rep.errorText().toStdString();
    ASSERT_TRUE(rep.prepare()) << rep.errorText().toStdString();
    const QByteArray rtf = RtfWriter::document(rep.prepared());
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    EXPECT_EQ(rtf.count('{') - rtf.count("\\{"), rtf.count('}') - rtf.count("\\}"));
    EXPECT_TRUE(rtf.contains("\\rtlsect"));
    EXPECT_TRUE(rtf.contains("\\rtlpar\\qr"));
    EXPECT_TRUE(rtf.contains("\\rtlch"));
    EXPECT_TRUE(rtf.contains("\\ltrpar\\ql"));
    EXPECT_TRUE(rtf.contains("\\b\\ab"));
    EXPECT_TRUE(rtf.contains("\\fs24"));
    // "إيصال" as its UTF-16 numbers, the braces and backslash escaped.
    EXPECT_TRUE(rtf.contains("\\u1573?\\u1610?\\u1589?\\u1575?\\u1604? \\{\\u1585?\\u1602?\\u1605?\\} \\\\ 7"));
    for (char c : rtf)
        EXPECT_LT(uchar(c), 0x80) << "only ASCII in the file";
    int pictures = 0;
    const QString text = testsupport::rtfText(rtf, &pictures);
    EXPECT_EQ(pictures, 1);
    EXPECT_EQ(text, QStringLiteral("إيصال {رقم} \\ 7\n\nTotal 5.5\n")) << text.toStdString();
    EXPECT_EQ(RtfWriter::escaped(QString::fromUtf8("\xF0\x9F\x98\x80")),
              QByteArray("\\u-10179?\\u-8704?")); // a character beyond 16 bits
}

// A page with a rule under its title, a filled frame around a text, a
// vertical and a rising line and a bar chart: the lines and frames become
// drawing objects where they stood, the chart one picture.
const char *const ShapesLayout = R"({
  "name": "Shapes", "mirror": true, "page": {"width": 210, "height": 297, "margins": [10, 10, 10, 10]},
  "bands": [{"type": "reportTitle", "height": 130, "objects": [
    {"type": "text", "x": 0, "y": 0, "w": 190, "h": 8, "text": "Title"},
    {"type": "line", "name": "rule", "x": 0, "y": 10, "w": 190, "h": 0, "lineWidth": 0.5, "lineColor": "#ff0000"},
    {"type": "frame", "name": "box", "x": 20, "y": 20, "w": 50, "h": 30, "fill": "#ffff00", "lineColor": "#0000ff", "lineWidth": 0.3},
    {"type": "text", "x": 25, "y": 30, "w": 40, "h": 6, "text": "Inside"},
    {"type": "line", "name": "upright", "x": 100, "y": 20, "w": 0, "h": 30},
    {"type": "line", "name": "rising", "x": 120, "y": 50, "w": 30, "h": -20},
    {"type": "barchart", "name": "chart", "x": 0, "y": 60, "w": 100, "h": 50, "dataset": "db",
     "category": "db.Name", "value": "db.Count", "barColor": "#00aa00"},
    {"type": "text", "x": 0, "y": 120, "w": 190, "h": 6, "text": "After"}
  ]}]})";

TEST(ReportExport, RichTextDrawsLinesAndFramesWhereTheyStandAndChartsAsPictures)
{
    for (const ReportLanguage language : {ReportLanguage::English, ReportLanguage::Arabic}) {
        const bool arabic = language == ReportLanguage::Arabic;
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        MemoryDataSource db({{QStringLiteral("Name"), FT::Text}, {QStringLiteral("Count"), FT::Integer}});
        db.addRow({QStringLiteral("Mon"), qint64(4)});
        db.addRow({QStringLiteral("Tue"), qint64(8)});
        db.addRow({QStringLiteral("Wed"), qint64(2)});
        Report rep;
        ASSERT_TRUE(rep.loadFromText(QByteArray(ShapesLayout), language, QStringLiteral("shapes")))
            << rep.errorText().toStdString();
        rep.setDataset(QStringLiteral("db"), &db);
        ASSERT_TRUE(rep.prepare()) << rep.errorText().toStdString();
        const QByteArray rtf = RtfWriter::document(rep.prepared());
        EXPECT_EQ(rtf.count('{') - rtf.count("\\{"), rtf.count('}') - rtf.count("\\}"));

        // Where the engine put each line and frame on the page (mirrored in Arabic).
        std::map<QString, QRectF> placed;
        for (const PageItem &i : rep.prepared().pages[0].items)
            placed[i.name] = i.rect;
        const auto twips = [](double mm) { return int(std::lround(mm * 1440 / 25.4)); };
        const double x0 = arabic ? 210 - 10 - 190 : 10; // the rule spans the printable width either way
        EXPECT_DOUBLE_EQ(placed[QStringLiteral("rule")].normalized().left(), x0);

        const std::vector<testsupport::RtfShape> shapes = testsupport::rtfShapes(rtf);
        ASSERT_EQ(shapes.size(), 4u) << rtf.toStdString();
        struct Expect
        {
            const char *name;
            const char *type;
            const char *lineColor;
            const char *lineWidth;
            const char *fill;
            bool flip;
        };
        const Expect expected[] = {
            {"rule", "20", "255", "18000", nullptr, false}, // red, 0.5 mm
            {"box", "1", "16711680", "10800", "65535", false}, // blue line, yellow fill
            {"upright", "20", "0", "7200", nullptr, false},
            {"rising", "20", "0", "7200", nullptr, !arabic}}; // mirrored, it falls to the left instead
        for (size_t n = 0; n < 4; ++n) {
            const Expect &e = expected[n];
            const testsupport::RtfShape &shape = shapes[n];
            SCOPED_TRACE(e.name);
            const QRectF r = placed[QLatin1String(e.name)].normalized();
            EXPECT_EQ(shape.horizontalTo, QStringLiteral("page"));
            EXPECT_EQ(shape.verticalTo, QStringLiteral("para"));
            EXPECT_EQ(shape.left, twips(r.left()));
            EXPECT_EQ(shape.right, twips(r.right()));
            EXPECT_EQ(shape.bottom - shape.top, twips(r.height()));
            EXPECT_GE(shape.top, 0); // at or below its paragraph
            EXPECT_EQ(shape.property(QStringLiteral("shapeType")), QLatin1String(e.type));
            EXPECT_EQ(shape.property(QStringLiteral("lineColor")), QLatin1String(e.lineColor));
            EXPECT_EQ(shape.property(QStringLiteral("lineWidth")), QLatin1String(e.lineWidth));
            EXPECT_EQ(shape.property(QStringLiteral("fFilled")), QLatin1String(e.fill ? "1" : "0"));
            if (e.fill) {
                EXPECT_EQ(shape.property(QStringLiteral("fillColor")), QLatin1String(e.fill));
            }
            EXPECT_EQ(shape.property(QStringLiteral("fFlipH")) == QLatin1String("1"), e.flip);
        }
        // The frame, the upright and the rising line start on the same line
        // of the page: one paragraph holds them, so they keep their distances.
        EXPECT_EQ(shapes[1].top, shapes[2].top);
        EXPECT_EQ(shapes[3].top - shapes[1].top, twips(10)); // the rising line's top is 10 mm lower

        // In the text: the rule after the title, the frame's objects before
        // the text inside the frame; the chart's labels only in its picture.
        const QString text = testsupport::rtfText(rtf);
        const QChar object(0xFFFC);
        EXPECT_EQ(text.count(object), 4);
        EXPECT_LT(text.indexOf(QStringLiteral("Title")), text.indexOf(object));
        EXPECT_LT(text.lastIndexOf(object), text.indexOf(QStringLiteral("Inside")));
        EXPECT_LT(text.indexOf(QStringLiteral("Inside")), text.indexOf(QStringLiteral("After")));
        EXPECT_FALSE(text.contains(QStringLiteral("Tue"))) << text.toStdString();
        // The text inside the frame stands 25 mm in from the margin on its
        // side, one line as high as its 6 mm box.
        const qsizetype inside = rtf.indexOf("Inside");
        const QByteArray paragraph =
            rtf.mid(rtf.lastIndexOf("\\pard", inside), inside - rtf.lastIndexOf("\\pard", inside));
        EXPECT_TRUE(
            paragraph.contains(arabic ? "\\qr\\ri1417\\sl-340\\slmult0\\sb" : "\\ql\\li1417\\sl-340\\slmult0\\sb"))
            << paragraph.toStdString();

        const std::vector<testsupport::RtfPicture> pictures = testsupport::rtfPictures(rtf);
        ASSERT_EQ(pictures.size(), 1u);
        const QImage chart = pictures[0].image.convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(chart.isNull());
        EXPECT_NEAR(pictures[0].widthGoal, twips(100), twips(1));
        EXPECT_NEAR(pictures[0].heightGoal, twips(50), twips(1));
        // The tallest bar (Tue, the middle one) in the bar colour, from the axis up.
        int green = 0;
        for (int y = 0; y < chart.height(); ++y)
            green += chart.pixel(chart.width() / 2, y) == qRgb(0x00, 0xaa, 0x00) ? 1 : 0;
        EXPECT_GT(green, chart.height() / 2);
        // Left of the first bar stays white.
        EXPECT_EQ(chart.pixel(1, chart.height() / 2), qRgb(255, 255, 255));
    }
}

TEST(ReportExport, AFileThatCannotBeWrittenSaysWhyAndLeavesNothing)
{
    Exported run;
    ASSERT_TRUE(run.prepare(ReportLanguage::English)) << run.rep.errorText().toStdString();
    testsupport::TempHome &home = run.home;
    QFile plain(home.file(QStringLiteral("plain.txt")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("taken.xlsx")));
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("locked")));
    ASSERT_TRUE(
        QFile::setPermissions(home.file(QStringLiteral("locked")), QFileDevice::ReadOwner | QFileDevice::ExeOwner));

    struct Target
    {
        QString path;
        const char *reason;
    };
    std::vector<Target> targets = {
        {home.file(QStringLiteral("plain.txt/out")), ""}, // under a file
        {home.file(QStringLiteral("missing/out")), ""}, // in a folder that is not there
        {home.file(QStringLiteral("taken.xlsx")), "it is a folder"},
    };
    if (geteuid() != 0) // the super-user writes into read-only folders
        targets.push_back({home.file(QStringLiteral("locked/out")), "Permission denied"});
    using Export = bool (Report::*)(const QString &);
    const std::pair<Export, const char *> exports[] = {{&Report::exportWorkbook, ".xlsx"},
                                                       {&Report::exportRichText, ".rtf"},
                                                       {&Report::exportPdf, ".pdf"},
                                                       {&Report::exportSpreadsheet, ".csv"}};
    for (const Target &t : targets) {
        for (const auto &[exporter, suffix] : exports) {
            const QString path = t.path.endsWith(QLatin1String(".xlsx")) ? t.path : t.path + QLatin1String(suffix);
            SCOPED_TRACE(path.toStdString());
            EXPECT_FALSE((run.rep.*exporter)(path));
            EXPECT_TRUE(
                run.rep.errorText().startsWith(QStringLiteral("Cannot write %1: ").arg(QDir::toNativeSeparators(path))))
                << run.rep.errorText().toStdString();
            EXPECT_TRUE(run.rep.errorText().contains(QLatin1String(t.reason)));
            EXPECT_FALSE(QFileInfo(path).isFile());
        }
    }
    // Nothing half-written is left beside the names either.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files), QStringList{QStringLiteral("plain.txt")});
    EXPECT_TRUE(QDir(home.file(QStringLiteral("locked"))).entryList(QDir::Files).isEmpty());
    QFile::setPermissions(home.file(QStringLiteral("locked")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Files of this process may not grow past `bytes` while it lives, as on a
// full disk: a write past it fails (with "File too large") instead of
// stopping the program.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
};

// Small exports too: a write that stops short is refused even when the
// system reports no error for it.
TEST(ReportExport, AWriteCutShortLeavesTheOlderFileAsItWas)
{
    Exported run(200);
    ASSERT_TRUE(run.prepare(ReportLanguage::Arabic)) << run.rep.errorText().toStdString();
    using Export = bool (Report::*)(const QString &);
    const std::pair<Export, const char *> exports[] = {{&Report::exportWorkbook, "old.xlsx"},
                                                       {&Report::exportRichText, "old.rtf"},
                                                       {&Report::exportPdf, "old.pdf"},
                                                       {&Report::exportSpreadsheet, "old.csv"}};
    for (const auto &[exporter, name] : exports) {
        SCOPED_TRACE(name);
        const QString path = run.home.file(QLatin1String(name));
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the older export");
        old.close();
        bool written = true;
        {
            FileSizeLimit full(2048);
            written = (run.rep.*exporter)(path);
        }
        EXPECT_FALSE(written);
        EXPECT_TRUE(run.rep.errorText().startsWith(QStringLiteral("Cannot write %1: ").arg(path)))
            << run.rep.errorText().toStdString();
        EXPECT_TRUE(run.rep.errorText().contains(QLatin1String("File too large"))
                    || run.rep.errorText().contains(QLatin1String(" bytes could be written (is the disk full?)")))
            << run.rep.errorText().toStdString();
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("the older export"));
        old.close();
        // The same export with room writes the whole file.
        EXPECT_TRUE((run.rep.*exporter)(path)) << run.rep.errorText().toStdString();
        EXPECT_GT(QFileInfo(path).size(), 2048);
    }
    QStringList files = QDir(run.home.path()).entryList(QDir::Files);
    files.sort();
    EXPECT_EQ(files, (QStringList{"old.csv", "old.pdf", "old.rtf", "old.xlsx"})); // no half-written file beside them
}

} // namespace
