// The VAT report against the application server on loopback: a day with a
// normal bill A (lines 100 less 10 and 35, VAT 20.25 before deduction, its
// total 155.25 rounded up to 156), a company bill B (135 less a patient
// discount of 10, no VAT) and a voided bill C (85 and VAT 15). All three are
// in the dataset; the rendered report lists C marked voided and leaves it out
// of its totals; the net before VAT is the lines' net of the tax setting,
// without the rounding of A's total;
// the PDF and spreadsheet exports hold the same figures; the workbook and
// rich-text exports of three days read back with exact money, the totals
// row and Arabic read right to left. A failed dataset or
// a missing template previews nothing. Screenshots of the browser with the
// VAT dialog and of the VAT report's preview in both languages.
#include "client/reports/PrintsOnServer.h"

#include "client/reports/Rep_Generic.h"
#include "client/reports/Rep_VAT_TAX.h"
#include "client/reports/ReportEntries.h"
#include "client/reports/ReportsCommands.h"
#include "platform/report/ReportPreview.h"
#include "support/ExportReaders.h"
#include "toolkit/TqalLookupCombo.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelCheckBox.h"
#include "toolkit/TvelPageControl.h"
#include "toolkit/TvelTabSheet.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {

class VatReportOnServer : public PrintsOnServer
{
protected:
    void SetUp() override
    {
        PrintsOnServer::SetUp();
        if (HasFatalFailure())
            return;
        // Bill A is the money check's invoice 1 of 5 March 2024.
        exec({QStringLiteral(
                  "Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Bill_time, Doctor_id, Clinic_id, Cust_id, "
                  "Total_Cost, Co_disc, Pat_disc, Amount, User_id, VAT_B, Deleted) Values "
                  "(2, 1, 20240305, 1100, 43, 42, 5001, 135, 0, 10, 125, @U, 0, 0), "
                  "(1, 2, 20240305, 1200, 43, 7, 5001, 100, 0, 0, 0, @U, 15, 1), "
                  "(1, 3, 20240306, 900, 43, 42, 5001, 80, 0, 0, 80, @U, 10.43, 0)"),
              QStringLiteral("Insert Into Bills_b (Bill_type, Bill_id, Row_id, Proc_id, Qty, Unit_price, Pat_disc, "
                             "VAT_Ratio, VAT_B) Values (2, 1, 1, 912, 1, 135, 10, 0, 0), "
                             "(1, 2, 1, 911, 1, 85, 0, 17.6471, 15), (1, 3, 1, 911, 1, 69.57, 0, 15, 10.43)")});
    }

    // The dialog as the browser shows it, for the day of the three bills.
    std::unique_ptr<TRepVATTAX> openDialog(const QString &dates = QStringLiteral("05/03/2024"))
    {
        auto dialog = std::make_unique<TRepVATTAX>();
        dialog->show();
        dialog->DateRange->setText(dates);
        return dialog;
    }

    // The preview of `output` shown, its Spreadsheet button clicked and the
    // file named `path` in the save box, as a person exports the report.
    void exportFromPreview(const Output &output, bool arabic, const QString &path)
    {
        ReportPreview preview(output.pages, QString());
        preview.show();
        QToolButton *spreadsheet = nullptr;
        for (QToolButton *b : preview.findChildren<QToolButton *>())
            if (b->text() == (arabic ? QStringLiteral("جدول بيانات") : QStringLiteral("Spreadsheet")))
                spreadsheet = b;
        ASSERT_NE(spreadsheet, nullptr);
        bool named = false;
        QTimer::singleShot(0, [&] {
            testsupport::waitFor([] { return qobject_cast<QFileDialog *>(QApplication::activeModalWidget()); }, 10000);
            auto *files = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!files)
                return;
            auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (!name)
                return files->reject();
            // The platform's save box, answered as the preview's own tests answer it.
            name->setText(path);
            named = true;
            QMetaObject::invokeMethod(files, "accept");
        });
        QTest::mouseClick(spreadsheet, Qt::LeftButton);
        ASSERT_TRUE(named);
    }

    static QString fileText(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

TEST_F(VatReportOnServer, VoidedBillsAreListedMarkedAndLeftOutOfTheTotals)
{
    SetupData.Calculate_the_tax_on_the_price_before_deduction = true;
    SetupData.Calculate_the_tax_on_the_price_after_deduction = true; // 270 wins
    auto dialog = openDialog();
    EXPECT_FALSE(dialog->Clinic_id->isEnabled());
    // The clinics list is filled before the dialog shows.
    EXPECT_GE(dialog->Clinic_id->findText(QStringLiteral("42: Dental")), 0);
    dialog->btnOk->click();
    ASSERT_EQ(outputs.size(), 1u) << messages.lastText().toStdString();
    EXPECT_EQ(outputs[0].file, QStringLiteral("Tax_rep.json"));
    EXPECT_EQ(outputs[0].printer, QStringLiteral("Reports"));

    // All three bills of the day are in the dataset, the voided one with Deleted set.
    ClientDataSet &db = dialog->db;
    ASSERT_EQ(db.RecordCount(), 3);
    Currency vat, net;
    int deleted = 0;
    for (db.First(); !db.Eof(); db.Next()) {
        vat += db.FieldByName(QStringLiteral("VAT_B")).AsCurrency();
        net += db.FieldByName(QStringLiteral("NetTotal_Cost")).AsCurrency();
        deleted += db.FieldByName(QStringLiteral("Deleted")).AsBoolean() ? 1 : 0;
    }
    EXPECT_EQ(vat, *Currency::parse(u"35.25"));
    EXPECT_EQ(net, Currency(355)); // 135 + 135 + 85 before the voided one is left out
    EXPECT_EQ(deleted, 1);

    const QStringList lines = texts(outputs[0].pages).split(u'\n');
    const QString all = lines.join(u'\n');
    EXPECT_TRUE(lines.contains(QStringLiteral("Voided")));
    EXPECT_EQ(lines.count(QStringLiteral("Voided")), 1);
    for (const char *figure : {"20.25", "291.00", "20.00", "271.00", "270.00"})
        EXPECT_TRUE(lines.contains(QString::fromLatin1(figure))) << figure << "\n" << all.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Net before VAT")));
    EXPECT_TRUE(all.contains(QStringLiteral("Tue. 5 March, 2024"))); // the T1 title
    EXPECT_FALSE(lines.contains(QStringLiteral("80.00"))); // the next day's bill

    // The exports hold the same figures.
    const QString pdf = home.file(QStringLiteral("vat.pdf"));
    const QString sheet = home.file(QStringLiteral("vat.csv"));
    ASSERT_TRUE(dialog->report.exportPdf(pdf)) << dialog->report.errorText().toStdString();
    ASSERT_TRUE(dialog->report.exportSpreadsheet(sheet)) << dialog->report.errorText().toStdString();
    const QString pdfText = PrintsOnServer::pdfText(pdf);
    const QString sheetText = fileText(sheet);
    for (const char *figure : {"20.25", "291.00", "271.00", "270.00", "Voided"}) {
        EXPECT_TRUE(pdfText.contains(QString::fromLatin1(figure))) << figure;
        EXPECT_TRUE(sheetText.contains(QString::fromLatin1(figure))) << figure;
    }
}

TEST_F(VatReportOnServer, NetBeforeVatFollowsTheTaxSettings)
{
    struct Case
    {
        bool before, after, bear;
        const char *total; // nullptr: no column
    };
    const Case cases[] = {{false, true, false, "250.00"},
                          {false, true, true, "250.00"},
                          {false, false, true, "270.00"},
                          {false, false, false, nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.total ? c.total : "none");
        SetupData.Calculate_the_tax_on_the_price_before_deduction = c.before;
        SetupData.Calculate_the_tax_on_the_price_after_deduction = c.after;
        SetupData.Calculating_the_tax_on_bear = c.bear;
        outputs.clear();
        auto dialog = openDialog();
        dialog->btnOk->click();
        ASSERT_EQ(outputs.size(), 1u) << messages.lastText().toStdString();
        const QStringList lines = texts(outputs[0].pages).split(u'\n');
        EXPECT_EQ(dialog->db.FindField(QStringLiteral("NetTotal_Cost")) != nullptr, c.total != nullptr);
        EXPECT_EQ(lines.contains(QStringLiteral("Net before VAT")), c.total != nullptr);
        if (c.total) {
            EXPECT_TRUE(lines.contains(QString::fromLatin1(c.total))) << lines.join(u'|').toStdString();
        }
        EXPECT_TRUE(lines.contains(QStringLiteral("291.00")));
    }
}

TEST_F(VatReportOnServer, ClinicKindAndPeriodSelectTheBills)
{
    auto dialog = openDialog(QStringLiteral("05/03/2024 06/03/2024"));
    dialog->btnOk->click();
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_EQ(dialog->db.RecordCount(), 4);
    EXPECT_TRUE(texts(outputs[0].pages).contains(QStringLiteral("(Tue. 5 March, 2024  --  Wed. 6 March, 2024)")));

    // A checked clinic box without a clinic is refused with its message.
    dialog->cbClinic->setChecked(true);
    EXPECT_TRUE(dialog->Clinic_id->isEnabled());
    dialog->btnOk->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Please specify the clinic."));
    EXPECT_EQ(outputs.size(), 1u);

    dialog->Clinic_id->setData(QStringLiteral("7"));
    dialog->btnOk->click();
    ASSERT_EQ(outputs.size(), 2u);
    EXPECT_EQ(dialog->db.RecordCount(), 1); // the voided bill of clinic 7

    // Unchecking the box after choosing a clinic drops the clinic condition.
    dialog->cbClinic->setChecked(false);
    dialog->PatientKindRadios->setKind(PatientKind::Company);
    dialog->btnOk->click();
    ASSERT_EQ(outputs.size(), 3u);
    ASSERT_EQ(dialog->db.RecordCount(), 1);
    EXPECT_EQ(dialog->db.FieldByName(QStringLiteral("Bill_type")).AsInteger(), 2);

    // Running Ok again registers the text anew and prepares a fresh report.
    dialog->PatientKindRadios->setKind(PatientKind::Normal);
    dialog->btnOk->click();
    ASSERT_EQ(outputs.size(), 4u);
    EXPECT_EQ(dialog->db.RecordCount(), 3);

    // An empty box is refused with message 1.
    dialog->DateRange->clear();
    dialog->btnOk->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Please enter date or date range."));
    dialog->DateRange->setText(QStringLiteral("01/03/2024 02/03/2024 03/03/2024"));
    dialog->btnOk->click();
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("Incorrect date range.")));
    EXPECT_EQ(outputs.size(), 4u);
}

TEST_F(VatReportOnServer, AFailedDatasetOrAMissingTemplatePreviewsNothing)
{
    auto dialog = openDialog();
    // The template folder lacks Tax_rep: the load error once, no preview.
    CurrentReportEnvironment().reportsPath = home.file(QStringLiteral("empty")) + u'/';
    QDir().mkpath(home.file(QStringLiteral("empty")));
    messages.clear();
    dialog->btnOk->click();
    EXPECT_TRUE(outputs.empty());
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("Can't load report file.")))
        << messages.lastText().toStdString();

    // A dataset the server refuses stops the click after its error.
    CurrentReportEnvironment().reportsPath = testsupport::sourcePath(QStringLiteral("reports")) + u'/';
    exec({QStringLiteral("Drop Table DutyTypes")});
    messages.clear();
    dialog->btnOk->click();
    EXPECT_TRUE(outputs.empty());
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("Error: "))) << messages.lastText().toStdString();
}

TEST_F(VatReportOnServer, WorkbookAndRichTextOfThreeDaysKeepTheMoneyExact)
{
    SetupData.Calculate_the_tax_on_the_price_before_deduction = true;
    // Bill E of 7 March: 0.3 less discounts of 0.2 and 0.1 nets exactly 0.
    exec(
        {QStringLiteral("Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Bill_time, Doctor_id, Clinic_id, Cust_id, "
                        "Total_Cost, Co_disc, Pat_disc, Amount, User_id, VAT_B, Deleted) Values "
                        "(1, 4, 20240307, 1000, 43, 42, 5001, 0.3, 0.2, 0.1, 0, @U, 0, 0)"),
         QStringLiteral("Insert Into Bills_b (Bill_type, Bill_id, Row_id, Proc_id, Qty, Unit_price, Co_disc, "
                        "Pat_disc) Values (1, 4, 1, 912, 1, 0.3, 0.2, 0.1)")});
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Vel::SetAppRightToLeft(arabic);
        outputs.clear();
        auto dialog = openDialog(QStringLiteral("05/03/2024 07/03/2024"));
        dialog->btnOk->click();
        ASSERT_EQ(outputs.size(), 1u) << messages.lastText().toStdString();
        ASSERT_EQ(dialog->db.RecordCount(), 5);

        const QString xlsx = home.file(QStringLiteral("vat.xlsx"));
        ASSERT_TRUE(dialog->report.exportWorkbook(xlsx)) << dialog->report.errorText().toStdString();
        testsupport::WorkbookSheet sheet;
        QString error;
        ASSERT_TRUE(testsupport::readWorkbook(xlsx, sheet, error)) << error.toStdString();
        EXPECT_EQ(sheet.rightToLeft, arabic);
        EXPECT_EQ(sheet.name, arabic ? QStringLiteral("تقرير الضريبة") : QStringLiteral("VAT Report"));
        const QStringList captions = arabic ? QStringList{"التاريخ",
                                                          "الفاتورة",
                                                          "النوع",
                                                          "المريض",
                                                          "الملف",
                                                          "الإجمالي",
                                                          "خصم المريض",
                                                          "خصم الشركة",
                                                          "صافي المريض",
                                                          "الضريبة",
                                                          "الصافي قبل الضريبة",
                                                          "الحالة"}
                                            : QStringList{"Date",          "Bill",  "Type",           "Patient",
                                                          "File",          "Total", "Patient disc.",  "Company disc.",
                                                          "Patient's net", "VAT",   "Net before VAT", "Status"};
        const int captionRow = sheet.findRow(captions[0]);
        ASSERT_GT(captionRow, 0);
        EXPECT_EQ(sheet.rowValues(captionRow), captions);

        // The rows of the bills: dates as dates, bill numbers and money as numbers.
        enum { Date, Bill, Total = 5, PatDisc, CoDisc, NetCost, Vat, NetBeforeVat, Status };
        const QString voided = arabic ? QStringLiteral("ملغاة") : QStringLiteral("Voided");
        std::vector<int> billRows;
        Currency sums[12];
        for (const auto &[row, cells] : sheet.rows) {
            const testsupport::SheetCell *date = sheet.cell(row, Date);
            if (!date || !date->number)
                continue;
            billRows.push_back(row);
            EXPECT_EQ(date->numberFormat, QStringLiteral("dd/mm/yyyy"));
            EXPECT_TRUE(sheet.cell(row, Bill)->number);
            for (int money = Total; money <= NetBeforeVat; ++money) {
                const testsupport::SheetCell *c = sheet.cell(row, money);
                ASSERT_NE(c, nullptr) << row << " " << money;
                EXPECT_TRUE(c->number);
                EXPECT_EQ(c->numberFormat, QStringLiteral("#,##0.00"));
                const auto value = c->money();
                ASSERT_TRUE(value) << c->value.toStdString();
                const testsupport::SheetCell *status = sheet.cell(row, Status);
                if (!status || status->value != voided)
                    sums[money] += *value;
            }
        }
        ASSERT_EQ(billRows.size(), 5u);
        EXPECT_EQ(sheet.cell(billRows[0], Date)->value, QStringLiteral("45356")); // 5 March 2024
        const int e = billRows.back();
        EXPECT_EQ(sheet.cell(e, Bill)->value, QStringLiteral("4"));
        const Currency total = sheet.cell(e, Total)->money().value_or(Currency());
        const Currency pat = sheet.cell(e, PatDisc)->money().value_or(Currency());
        const Currency co = sheet.cell(e, CoDisc)->money().value_or(Currency());
        EXPECT_EQ(total, Currency::parse(QStringLiteral("0.3")));
        EXPECT_EQ(total - pat - co, Currency());
        EXPECT_EQ(sheet.cell(e, NetCost)->money(), Currency());

        // The totals row: bold numbers, the sums of the rows that are not voided.
        const int totals = sheet.findRow(arabic ? QStringLiteral("الإجمالي بدون الملغاة")
                                                : QStringLiteral("Total without voided bills"));
        ASSERT_GT(totals, billRows.back());
        const struct
        {
            int column;
            const char *value;
        } expected[] = {{Total, "371.3"}, {PatDisc, "20.1"}, {CoDisc, "0.2"},
                        {NetCost, "351"}, {Vat, "30.68"},    {NetBeforeVat, "339.87"}};
        for (const auto &x : expected) {
            SCOPED_TRACE(x.column);
            const testsupport::SheetCell *c = sheet.cell(totals, x.column);
            ASSERT_NE(c, nullptr);
            EXPECT_TRUE(c->number && c->bold);
            EXPECT_EQ(c->money(), Currency::parse(QString::fromLatin1(x.value)));
            EXPECT_EQ(c->money(), sums[x.column]);
        }

        // The rich text: the captions in reading order, the figures and the totals.
        const QString rtf = home.file(QStringLiteral("vat.rtf"));
        ASSERT_TRUE(dialog->report.exportRichText(rtf)) << dialog->report.errorText().toStdString();
        QFile file(rtf);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = testsupport::rtfText(file.readAll());
        const QStringList lines = text.split(u'\n');
        EXPECT_TRUE(lines.contains(captions.join(u'\t') + u'\t')) << text.left(1500).toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("\t371.30\t20.10\t0.20\t351.00\t30.68\t339.87\t")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("05/03/2024\t1\t")));
        EXPECT_TRUE(text.contains(voided));
        EXPECT_LT(text.indexOf(QStringLiteral("05/03/2024")), text.indexOf(QStringLiteral("07/03/2024")));

        // A reader of the format finds the same: Debian's unrtf, the captions
        // one after the other in reading order, the figures of the totals.
        QString plain;
        ASSERT_TRUE(testsupport::textByUnrtf(rtf, plain, error)) << error.toStdString();
        QStringList plainLines; // without the empty cells of the gaps between columns
        for (const QString &line : plain.split(u'\n')) {
            if (!line.trimmed().isEmpty())
                plainLines << line.trimmed();
        }
        const qsizetype firstCaption = plainLines.indexOf(captions[0]);
        ASSERT_GE(firstCaption, 0) << plain.left(1500).toStdString();
        EXPECT_EQ(plainLines.mid(firstCaption, captions.size()), captions) << plain.left(1500).toStdString();
        const QStringList totalFigures = {"371.30", "20.10", "0.20", "351.00", "30.68", "339.87"};
        const qsizetype totalsAt = plainLines.indexOf(totalFigures[0]);
        ASSERT_GE(totalsAt, 0) << plain.toStdString();
        EXPECT_EQ(plainLines.mid(totalsAt, totalFigures.size()), totalFigures);
        EXPECT_TRUE(plainLines.contains(voided));
        EXPECT_LT(plain.indexOf(QStringLiteral("05/03/2024")), plain.indexOf(QStringLiteral("07/03/2024")));
    }
    Vel::SetAppRightToLeft(false);
}

// A day whose bill carries a third place (212.225 with a discount of 3.505,
// its line's 184.535 the net before VAT):
// the workbook made from the preview's Spreadsheet button holds each amount
// as the report shows it (212.23, not 212.225, which a spreadsheet would show
// as 212.22), and the totals row keeps each total in its own column's cell:
// the caption's merged cell ends before the "Total" column. In either
// language.
TEST_F(VatReportOnServer, TheWorkbookHoldsTheFiguresTheReportShows)
{
    SetupData.Calculate_the_tax_on_the_price_before_deduction = true;
    exec(
        {QStringLiteral("Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Bill_time, Doctor_id, Clinic_id, Cust_id, "
                        "Total_Cost, Co_disc, Pat_disc, Amount, User_id, VAT_B, Deleted) Values "
                        "(1, 20, 20240310, 900, 43, 42, 5001, 212.225, 0, 3.505, 0, @U, 27.685, 0)"),
         QStringLiteral("Insert Into Bills_b (Bill_type, Bill_id, Row_id, Proc_id, Qty, Unit_price, Pat_disc, "
                        "VAT_Ratio, VAT_B) Values (1, 20, 1, 911, 1, 184.535, 3.505, 15, 27.685)")});
    int n = 0;
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Vel::SetAppRightToLeft(arabic);
        outputs.clear();
        TRepVATTAX dialog;
        dialog.show();
        dialog.DateRange->setFocus();
        dialog.DateRange->selectAll();
        QTest::keyClick(dialog.DateRange, Qt::Key_Delete);
        QTest::keyClicks(dialog.DateRange, QStringLiteral("10/03/2024"));
        QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
        ASSERT_EQ(outputs.size(), 1u) << messages.lastText().toStdString();
        const QString path = home.file(QStringLiteral("vat-places%1.xlsx").arg(++n));
        ASSERT_NO_FATAL_FAILURE(exportFromPreview(outputs[0], arabic, path));
        testsupport::WorkbookSheet sheet;
        QString error;
        ASSERT_TRUE(testsupport::readWorkbook(path, sheet, error)) << error.toStdString();

        enum { Total = 5, PatDisc, CoDisc, PatientNet, Vat, NetBeforeVat };
        const int bill = sheet.findRow(QStringLiteral("20"));
        ASSERT_GT(bill, 0);
        const int totals = sheet.findRow(arabic ? QStringLiteral("الإجمالي بدون الملغاة")
                                                : QStringLiteral("Total without voided bills"));
        ASSERT_GT(totals, bill);
        const struct
        {
            int column;
            const char *shown;
        } figures[] = {{Total, "212.23"},      {PatDisc, "3.51"}, {CoDisc, "0"},
                       {PatientNet, "208.72"}, {Vat, "27.69"},    {NetBeforeVat, "184.54"}};
        for (const auto &f : figures) {
            SCOPED_TRACE(f.column);
            for (const int row : {bill, totals}) {
                const testsupport::SheetCell *cell = sheet.cell(row, f.column);
                ASSERT_NE(cell, nullptr) << "row " << row;
                EXPECT_TRUE(cell->number);
                EXPECT_EQ(cell->numberFormat, QStringLiteral("#,##0.00"));
                EXPECT_EQ(cell->money(), Currency::parse(QString::fromLatin1(f.shown))) << cell->value.toStdString();
            }
        }
        // The totals' caption covers the columns before "Total" only.
        const testsupport::SheetCell *caption = sheet.cell(totals, 0);
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->value,
                  arabic ? QStringLiteral("الإجمالي بدون الملغاة") : QStringLiteral("Total without voided bills"));
        const QString captionRange = QStringLiteral("A%1:E%1").arg(totals);
        EXPECT_TRUE(sheet.merges.contains(captionRange)) << sheet.merges.join(u' ').toStdString();
        EXPECT_TRUE(sheet.hidden(totals, Total - 1));
        EXPECT_FALSE(sheet.hidden(totals, Total));
        for (const QString &merge : sheet.merges)
            EXPECT_FALSE(merge.startsWith(QStringLiteral("A%1:").arg(totals)) && merge != captionRange)
                << merge.toStdString();
    }
    Vel::SetAppRightToLeft(false);
}

// The receptionist's export, by keys and clicks: the period typed, Ok
// clicked, the preview's Spreadsheet button clicked and the file named in the
// save box. Whatever the tax settings and whether the period has a voided
// bill (a Status column empty on every row), each heading has its own cell
// over its own column; each bill's "Patient's net" is its total less both
// discounts and its "Net before VAT" its lines' gross (less their discount
// of the setting), the net its VAT was taken on; each total is the sum of its column's bills that are not
// voided, seen in a cell of its own that no merged caption covers, and the bills are those the database
// holds for the period.
TEST_F(VatReportOnServer, TheSpreadsheetHasAHeadingPerColumnAndItsTotalsAddUp)
{
    enum class Base { Before, After, Bear, None };
    const struct
    {
        const char *period;
        Base base;
        int from, to; // the period as stored dates
    } cases[] = {
        {"06/03/2024", Base::Before, 20240306, 20240306}, // no voided bill
        {"05/03/2024 06/03/2024", Base::After, 20240305, 20240306},
        {"06/03/2024", Base::Bear, 20240306, 20240306},
        {"05/03/2024", Base::None, 20240305, 20240305},
    };
    QString error;
    const std::unique_ptr<sql::SqlConnection> stored = sql::SqlConnection::open(databaseFile, &error);
    ASSERT_TRUE(stored) << error.toStdString();
    int n = 0;
    for (const auto &c : cases) {
        for (const bool arabic : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1, setting %2, %3")
                             .arg(QLatin1String(c.period))
                             .arg(int(c.base))
                             .arg(arabic ? "Arabic" : "English")
                             .toStdString());
            Vel::SetAppRightToLeft(arabic);
            SetupData.Calculate_the_tax_on_the_price_before_deduction = c.base == Base::Before;
            SetupData.Calculate_the_tax_on_the_price_after_deduction = c.base == Base::After;
            SetupData.Calculating_the_tax_on_bear = c.base == Base::Bear;
            outputs.clear();
            TRepVATTAX dialog;
            dialog.show();
            dialog.DateRange->setFocus();
            dialog.DateRange->selectAll();
            QTest::keyClick(dialog.DateRange, Qt::Key_Delete);
            QTest::keyClicks(dialog.DateRange, QString::fromLatin1(c.period));
            QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
            ASSERT_EQ(outputs.size(), 1u) << messages.lastText().toStdString();

            const QString path = home.file(QStringLiteral("vat%1.xlsx").arg(++n));
            ASSERT_NO_FATAL_FAILURE(exportFromPreview(outputs[0], arabic, path));
            testsupport::WorkbookSheet sheet;
            ASSERT_TRUE(testsupport::readWorkbook(path, sheet, error)) << error.toStdString();

            QStringList captions = arabic
                                       ? QStringList{"التاريخ",  "الفاتورة",   "النوع",      "المريض",      "الملف",
                                                     "الإجمالي", "خصم المريض", "خصم الشركة", "صافي المريض", "الضريبة"}
                                       : QStringList{"Date",  "Bill",          "Type",          "Patient",       "File",
                                                     "Total", "Patient disc.", "Company disc.", "Patient's net", "VAT"};
            if (c.base != Base::None)
                captions << (arabic ? QStringLiteral("الصافي قبل الضريبة") : QStringLiteral("Net before VAT"));
            captions << (arabic ? QStringLiteral("الحالة") : QStringLiteral("Status"));
            const int heading = sheet.findRow(captions[0]);
            ASSERT_GT(heading, 0);
            for (int column = 0; column < captions.size(); ++column) {
                const testsupport::SheetCell *cell = sheet.cell(heading, column);
                ASSERT_NE(cell, nullptr) << column;
                EXPECT_EQ(cell->value, captions[column]) << column;
            }
            EXPECT_EQ(sheet.rowValues(heading), captions);

            enum { Bill = 1, Total = 5, PatDisc, CoDisc, PatientNet, Vat };
            const int netBeforeVat = c.base == Base::None ? -1 : Vat + 1;
            const int status = int(captions.size()) - 1;
            const QString voided = arabic ? QStringLiteral("ملغاة") : QStringLiteral("Voided");
            const auto money = [&](int row, int column) {
                const testsupport::SheetCell *cell = sheet.cell(row, column);
                EXPECT_TRUE(cell && cell->number) << row << " " << column;
                return cell ? cell->money().value_or(Currency::fromUnits(-999999)) : Currency::fromUnits(-999999);
            };
            std::map<int, Currency> sums;
            QList<qint64> bills;
            QList<Currency> nets;
            for (const auto &[row, cells] : sheet.rows) {
                const testsupport::SheetCell *date = sheet.cell(row, 0);
                if (row <= heading || !date || !date->number)
                    continue;
                bills << sheet.cell(row, Bill)->value.toLongLong();
                const Currency total = money(row, Total), pat = money(row, PatDisc), co = money(row, CoDisc);
                EXPECT_EQ(money(row, PatientNet), total - pat - co) << "bill " << bills.back();
                if (netBeforeVat > 0)
                    nets << money(row, netBeforeVat);
                const testsupport::SheetCell *mark = sheet.cell(row, status);
                if (mark && mark->value == voided)
                    continue;
                for (int column = Total; column <= (netBeforeVat > 0 ? netBeforeVat : Vat); ++column)
                    sums[column] += money(row, column);
            }
            // The bills the database holds for the period, voided ones included.
            const QString less = c.base == Base::After  ? QStringLiteral(" - b.Pat_disc")
                                 : c.base == Base::Bear ? QStringLiteral(" - b.Co_disc")
                                                        : QString();
            const sql::SqlResult held = stored->execute(
                QStringLiteral("Select a.Bill_id, a.Total_Cost, a.Deleted, (Select Sum(b.Unit_price * b.Qty%1) From "
                               "Bills_b b Where b.Bill_type = a.Bill_type And b.Bill_id = a.Bill_id) From Bills_a a "
                               "Where a.Bill_date Between ? And ? Order By a.Bill_date, a.Bill_type")
                    .arg(less),
                {c.from, c.to});
            ASSERT_TRUE(held.ok) << held.error.toStdString();
            QList<qint64> heldBills;
            QList<Currency> heldNets;
            Currency heldTotal;
            const auto moneyOf = [](const QVariant &v) {
                return v.metaType() == QMetaType::fromType<Currency>()
                           ? v.value<Currency>()
                           : Currency::parse(v.toString()).value_or(Currency::fromUnits(-999999));
            };
            for (const auto &r : held.rows) {
                heldBills << r[0].toLongLong();
                heldNets << moneyOf(r[3]);
                if (!r[2].toBool())
                    heldTotal += moneyOf(r[1]);
            }
            EXPECT_EQ(bills, heldBills);
            EXPECT_EQ(sums[Total], heldTotal);
            if (netBeforeVat > 0) {
                EXPECT_EQ(nets, heldNets);
            }

            const int totals = sheet.findRow(arabic ? QStringLiteral("الإجمالي بدون الملغاة")
                                                    : QStringLiteral("Total without voided bills"));
            ASSERT_GT(totals, heading);
            ASSERT_TRUE(sums.count(Total));
            for (const auto &[column, sum] : sums) {
                SCOPED_TRACE(captions[column].toStdString());
                const testsupport::SheetCell *cell = sheet.cell(totals, column);
                ASSERT_NE(cell, nullptr);
                EXPECT_TRUE(cell->number && cell->bold);
                EXPECT_EQ(cell->money(), sum);
                // Seen in its own cell: no merged caption lies over it.
                EXPECT_FALSE(sheet.hidden(totals, column)) << sheet.merges.join(u' ').toStdString();
            }
            const testsupport::SheetCell *caption = sheet.cell(totals, 0);
            ASSERT_NE(caption, nullptr);
            EXPECT_FALSE(caption->number);
        }
    }
    Vel::SetAppRightToLeft(false);
}

TEST_F(VatReportOnServer, ScreenshotsOfTheBrowserTheDialogAndThePreview)
{
    ReportEntryScope entries;
    RegisterReportsEntries();
    SetupData.Calculate_the_tax_on_the_price_before_deduction = true;
    const QString folder = testsupport::screenshotFolder();
    QImage shots[2];
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic);
        Vel::SetAppRightToLeft(arabic);
        const QString lang = arabic ? QStringLiteral("ar") : QStringLiteral("en");
        TRepGenric browser;
        browser.resize(1000, 520);
        browser.show();
        auto *dialog = openFromBrowser<TRepVATTAX>(browser, QStringLiteral("VAT_Report"));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(browser.pgc1->tabText(0), arabic ? QStringLiteral("تقرير الضريبة ") : QStringLiteral("VAT Report"));
        dialog->DateRange->setText(QStringLiteral("05/03/2024"));
        shots[arabic] = browser.grab().toImage();
        ASSERT_TRUE(shots[arabic].save(folder + QStringLiteral("/Rep_Generic-VAT-") + lang + QStringLiteral(".png")));
        ASSERT_TRUE(
            dialog->grab().toImage().save(folder + QStringLiteral("/Rep_VAT_TAX-") + lang + QStringLiteral(".png")));

        ASSERT_NO_FATAL_FAILURE(savePreviewOfOk(*dialog, QStringLiteral("Tax_rep"), lang));
        const QStringList lines = texts(outputs[0].pages).split(u'\n');
        EXPECT_TRUE(lines.contains(arabic ? QStringLiteral("ملغاة") : QStringLiteral("Voided")));
        EXPECT_TRUE(lines.contains(QStringLiteral("270.00")));
    }
    EXPECT_NE(shots[0], shots[1]);
}

} // namespace
