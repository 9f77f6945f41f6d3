/*
 * Runs the clinics-income report from its JSON template to finished files and reads those files
 * back as text. Generated bills of two clinics feed a report that is loaded, given its dataset and
 * title, prepared and exported; pdftotext then turns the PDF into lines that the tests search. The
 * English run checks rows, totals and page numbers, the Arabic run checks letter shaping and
 * right-to-left order, and a last test reads the spreadsheet export.
 */
#include "platform/report/MemoryDataSource.h"
#include "platform/report/Report.h"
#include "platform/report/ReportOutput.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using FT = ReportDataSource::FieldType;

// Bill income rows of two clinics, as the clinics-income report reads them.
MemoryDataSource clinicBills(int perClinic)
{
    // The values in each addRow call below follow this column order.
    MemoryDataSource db({{QStringLiteral("ClinicNameA"), FT::Text},
                         {QStringLiteral("ClinicNameE"), FT::Text},
                         {QStringLiteral("Bill_id"), FT::Integer},
                         {QStringLiteral("Bill_date"), FT::Integer},
                         {QStringLiteral("Cust_name"), FT::Text},
                         {QStringLiteral("Cust_name_e"), FT::Text},
                         {QStringLiteral("BillTypeA"), FT::Text},
                         {QStringLiteral("BillTypeE"), FT::Text},
                         {QStringLiteral("Income"), FT::Money},
                         {QStringLiteral("Amount"), FT::Money}});
    // The number runs on from one clinic to the next: with 30 bills each, the first has 100 to 129
    // and the second 130 to 159.
    int id = 100;
    const char *const clinics[][2] = {{"الأسنان", "Dental"}, {"العيون", "Eyes"}};
    for (const auto &clinic : clinics) {
        for (int i = 0; i < perClinic; ++i, ++id) {
            // Dates are yyyymmdd integers, and the remainder keeps the day between 1 and 28. Raw
            // money counts ten-thousandths: bill 100 gets 1000000 + 250000 = 1250000, which prints
            // as 125.00.
            db.addRow({QString::fromUtf8(clinic[0]), QString::fromUtf8(clinic[1]), qint64(id),
                       qint64(20240301 + i % 28), QStringLiteral("مريض %1").arg(id),
                       QStringLiteral("Patient%1").arg(id), QStringLiteral("نقدي"), QStringLiteral("Cash"),
                       Currency::fromRaw(1000000 + id * 2500), Currency(50)});
        }
    }
    return db;
}

// The extra options go before the file name, and the final dash sends the text to standard output,
// where it is read as UTF-8.
QString pdfText(const QString &pdf, const QStringList &extra = {})
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            extra + QStringList{QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The report is given the address of db, so db is declared before rep and outlives it: members are
// destroyed in reverse order.
struct PreparedPdf
{
    testsupport::TempHome home;
    MemoryDataSource db = clinicBills(30);
    Report rep;
    QString pdf;

    // Stops at the first step that fails and returns false; the callers then print the report's
    // errorText().
    bool make(ReportLanguage language)
    {
        if (!rep.loadFromFile(testsupport::sourcePath(QStringLiteral("tests/platform/report/ClinicsIncomeTable.json")),
                              language))
            return false;
        rep.setDataset(QStringLiteral("db"), &db);
        rep.setTextVariable(QStringLiteral("_Title"), QStringLiteral("(01/03/2024 -- 28/03/2024)"));
        pdf = home.file(QStringLiteral("436.pdf"));
        return rep.prepare() && rep.exportPdf(pdf);
    }
};

TEST(ReportPdf, TableReportShowsTitleEveryRowGroupTotalsAndPageNumbers)
{
    PreparedPdf run;
    ASSERT_TRUE(run.make(ReportLanguage::English)) << run.rep.errorText().toStdString();
    const int pages = int(run.rep.prepared().pages.size());
    ASSERT_GE(pages, 2);
    // With -layout, cells printed side by side stay on one text line, which the row and total
    // patterns below rely on.
    const QString text = pdfText(run.pdf, {QStringLiteral("-layout")});
    EXPECT_TRUE(text.contains(QLatin1String("Clinics total income")));
    EXPECT_TRUE(text.contains(QLatin1String("(01/03/2024 -- 28/03/2024)")));
    // The dot does not match a line break, so the bill number and its patient must stand on the
    // same line.
    for (int id = 100; id < 160; ++id)
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\b%1\\s.*Patient%1\\b").arg(id)))) << id;
    // Dental holds bills 100..129 at 100 + id / 4 each, Eyes bills 130..159.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Clinic total\\s+3,858.75\\s+1,500.00\\s+30\\n"))));
    // Bills 130 to 159 add up to 4335, so the income is 30 * 100 + 4335 / 4 = 4083.75, and the
    // paid amount is 30 * 50 = 1500.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Clinic total\\s+4,083.75\\s+1,500.00\\s+30\\n"))));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Grand total\\s+7,942.50\\s+3,000.00\\s+60\\n"))));
    // The first clinic's total must be printed before the second clinic's caption.
    EXPECT_LT(text.indexOf(QLatin1String("3,858.75")), text.indexOf(QLatin1String("Clinic: Eyes")));
    for (int p = 1; p <= pages; ++p)
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of %2").arg(p).arg(pages))) << p;
    // pdftotext ends each page with a form feed, so their count is the page count.
    EXPECT_EQ(text.count(u'\f'), pages);
}

// Text without the direction marks pdftotext puts around right-to-left runs.
QString withoutMarks(QString text)
{
    static const QRegularExpression marks(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}]"));
    return text.remove(marks);
}

TEST(ReportPdf, ArabicTableIsShapedAndRunsFromTheRight)
{
    PreparedPdf run;
    ASSERT_TRUE(run.make(ReportLanguage::Arabic)) << run.rep.errorText().toStdString();
    // The option -l 1 makes page 1 the last one read, so the checks below see the first page only.
    const QString raw =
        withoutMarks(pdfText(run.pdf, {QStringLiteral("-layout"), QStringLiteral("-l"), QStringLiteral("1")}));
    // Shaped: the PDF draws the joining forms of the letters (presentation forms),
    // which fold back to the title's own letters.
    static const QRegularExpression presentationForms(QStringLiteral("[\\x{FB50}-\\x{FDFF}\\x{FE70}-\\x{FEFF}]"));
    // Has to look at the raw text, because the compatibility normalization below replaces the
    // presentation forms with the plain letters.
    EXPECT_TRUE(raw.contains(presentationForms));
    const QString text = raw.normalized(QString::NormalizationForm_KC);
    EXPECT_TRUE(text.contains(QStringLiteral("اجمالى دخل العيادات")));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("العيادة ?: ?الأسنان"))));
    // Right to left: each row reads from the bill number at the right edge to
    // the bill count at the left, and the group caption hugs the right margin.
    const QStringList lines = text.split(u'\n');
    int rows = 0;
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        static const QRegularExpression patient(QStringLiteral("مريض \\d+"));
        if (!trimmed.contains(patient))
            continue;
        ++rows;
        // The last word of the line is the bill number at the right edge. For bill 100 the line
        // starts with the count 1, ends with 100 and names patient 100, since the test data gives
        // patient and bill the same number.
        const QString id = trimmed.section(u' ', -1);
        EXPECT_TRUE(trimmed.startsWith(QLatin1String("1 "))) << trimmed.toStdString();
        EXPECT_TRUE(trimmed.contains(QStringLiteral("مريض ") + id)) << trimmed.toStdString();
    }
    // Without this, a page on which no line matched the patient pattern would pass the loop
    // unchecked.
    EXPECT_GT(rows, 20);
    for (const QString &line : lines) {
        if (line.contains(QStringLiteral("الأسنان"))) {
            EXPECT_GT(line.indexOf(QStringLiteral("العيادة")), lines.first().size() / 2) << line.toStdString();
        }
    }
    // Looks at the prepared items instead of the extracted text, so alignment, direction and
    // position are checked before any PDF is drawn.
    for (const PageItem &i : run.rep.prepared().pages.front().items) {
        if (i.text == QStringLiteral("مريض 100")) {
            EXPECT_EQ(i.style->align, ReportObject::HAlign::Right);
            EXPECT_TRUE(i.style->rightToLeft);
            EXPECT_GT(i.rect.left(), 100.0); // the patient column lies in the right half
        }
    }
}

TEST(ReportPdf, SpreadsheetExportHasOneLinePerRow)
{
    PreparedPdf run;
    ASSERT_TRUE(run.make(ReportLanguage::English)) << run.rep.errorText().toStdString();
    const QString csv = run.home.file(QStringLiteral("436.csv"));
    ASSERT_TRUE(run.rep.exportSpreadsheet(csv)) << run.rep.errorText().toStdString();
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // Bill 100 in full: number, formatted date, patient, type, income 125.00, paid 50.00 and the
    // bill count 1, ended by CR LF.
    EXPECT_TRUE(text.contains(QStringLiteral("100,01/03/2024,Patient100,Cash,125.00,50.00,1\r\n")))
        << text.left(400).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Bill,Date,Patient,Type,Income,Paid,Bills\r\n")));
    // The folder does not exist, so the export must return false and leave a message in
    // errorText().
    EXPECT_FALSE(run.rep.exportSpreadsheet(run.home.file(QStringLiteral("no/such/folder/x.csv"))));
    EXPECT_FALSE(run.rep.errorText().isEmpty());
}

} // namespace
