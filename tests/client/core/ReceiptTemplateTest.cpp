/*
 * Prints receipt template 503 from the source tree with fixed data and checks the resulting page,
 * down to scanning its QR code. receiptRow() and receiptLines() build the two in-memory datasets,
 * which the test binds as db1 and db2 once the template is loaded. The QR text enters through a
 * hook that must be set before the report is prepared, and decodeQr() reads it back from the page
 * image. Amounts in the rows, the QR request and the expected texts depend on one another, so
 * change them together.
 */
#include "client/core/ReportLoader.h"
#include "domain/finance/InvoiceQr.h"
#include "platform/report/MemoryDataSource.h"
#include "platform/report/ReportOutput.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

using FT = ReportDataSource::FieldType;

MemoryDataSource receiptRow()
{
    MemoryDataSource db1;
    // The C++ type of a value decides its column type below, so a discount of zero is written
    // Currency(0) to give a Money column, not an Integer one.
    const std::pair<const char *, ReportValue> fields[] = {
        {"Trans_id", qint64(55)},     {"StrDate", "05/03/2024"},
        {"TransTimeStr", "2:30 PM"},  {"Cust_name", "سالم علي"},
        {"Cust_name_e", "Salem Ali"}, {"File_id", qint64(1201)},
        {"DoctorNameA", "د. منى"},    {"DoctorNameE", "Dr. Mona"},
        {"ClinicNameA", "الأسنان"},   {"ClinicNameE", "Dental"},
        {"CompanyNameA", ""},         {"CompanyNameE", ""},
        {"Bill_id", qint64(17)},      {"Total_Cost", Currency(115)},
        {"Co_disc", Currency(0)},     {"Pat_disc", Currency(0)},
        {"Amount", Currency(115)},    {"Credits", Currency(115)},
        {"User_name", "admin"},       {"Trans_date", qint64(20240305)},
        {"VAT_B", Currency(15)},      {"PayMethodNameA", "نقدي"},
        {"PayMethodNameE", "Cash"}};
    std::vector<ReportValue> row;
    for (const auto &[name, value] : fields) {
        db1.addField(QString::fromLatin1(name),
                     value.isText() ? FT::Text : (value.type() == ReportValue::Type::Money ? FT::Money : FT::Integer));
        row.push_back(value);
    }
    db1.addRow(row);
    return db1;
}

MemoryDataSource receiptLines()
{
    MemoryDataSource db2({{QStringLiteral("ProcNameA"), FT::Text},
                          {QStringLiteral("ProcNameE"), FT::Text},
                          {QStringLiteral("Qty"), FT::Integer},
                          {QStringLiteral("netCost"), FT::Money},
                          {QStringLiteral("VAT_B"), FT::Money}});
    // Net 80 and 2 x 10 before their VAT of 12 and 2 x 1.5: 92 and 23 with it, 115 in all.
    db2.addRow(
        {QStringLiteral("حشو عصب"), QStringLiteral("Root canal filling"), qint64(1), Currency(80), Currency(12)});
    // netCost is the total of the line but VAT_B is the tax of one unit: 20 + 2 x 1.5 = 23, the
    // figure the test looks for. Adding the tax once would give 21.5.
    db2.addRow(
        {QStringLiteral("تنظيف"), QStringLiteral("Cleaning"), qint64(2), Currency(20), *Currency::parse(u"1.5")});
    return db2;
}

// Needs the zbarimg program on the path. The EXPECT checks record a failure without leaving the
// function, so if the program can't start the result is empty and the caller's comparison fails
// too.
QString decodeQr(const QImage &image, const testsupport::TempHome &home)
{
    const QString png = home.file(QStringLiteral("receipt.png"));
    EXPECT_TRUE(image.save(png));
    QProcess p;
    p.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), png});
    EXPECT_TRUE(p.waitForFinished(20000));
    QString out = QString::fromUtf8(p.readAllStandardOutput());
    if (out.endsWith(u'\n'))
        out.chop(1);
    return out;
}

TEST(ReceiptTemplate, PrintsTheReceiptWithTheInvoiceQrCodeInBothLanguages)
{
    for (bool arabic : {false, true}) {
        testsupport::TempHome home;
        ReportEnvironment env;
        env.reportsPath = testsupport::sourcePath(QStringLiteral("reports")) + u'/';
        env.arabic = [arabic] { return arabic; };
        env.appName = QStringLiteral("HalvoranClient");
        env.now = [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 30)); };
        env.printers = [] { return QStringList(); };
        QStringList shown;
        env.showError = [&](const QString &text) { shown << text; };
        env.firm.FirmName = QStringLiteral("مجمع الشفاء الطبي");
        env.firm.VatNumber = QStringLiteral("300123456700003");

        MemoryDataSource db1 = receiptRow(), db2 = receiptLines();
        Report rep;
        ASSERT_TRUE(LoadReport(rep, QStringLiteral("503"), -1, 0, nullptr, env)) << shown.join(u'\n').toStdString();
        rep.setDataset(QStringLiteral("db1"), &db1);
        rep.setDataset(QStringLiteral("db2"), &db2);
        // Just the variable of the language being printed is set, so each pass shows that its
        // template can do without the other one.
        rep.setTextVariable(arabic ? QStringLiteral("CreditWordsAr") : QStringLiteral("CreditWordsEn"),
                            QStringLiteral("..."));
        TQrReq req;
        req.Seller = env.firm.FirmName;
        req.VatNo = env.firm.VatNumber;
        req.DocDate = 20240305;
        req.Total = Currency(115);
        req.VatAmount = Currency(15);
        req.DocNo = Currency(17);
        const QString qrText = InvoiceQRText(req);
        // Replaces the text of QR objects alone; other objects keep what the template gives them.
        rep.context().beforePrint = [&](const ReportObject &o, QString &text) {
            if (o.type == ReportObject::Type::QrCode)
                text = qrText;
        };
        ASSERT_TRUE(rep.prepare()) << rep.errorText().toStdString();
        ASSERT_EQ(rep.prepared().pages.size(), 1u);
        const PreparedPage &page = rep.prepared().pages.front();
        const QString all = page.texts().join(u'\n');
        EXPECT_TRUE(all.contains(env.firm.FirmName));
        EXPECT_TRUE(all.contains(arabic ? QStringLiteral("حشو عصب") : QStringLiteral("Root canal filling")));
        EXPECT_TRUE(all.contains(arabic ? QStringLiteral("المريض: سالم علي (1201)")
                                        : QStringLiteral("Patient: Salem Ali (1201)")));
        EXPECT_TRUE(all.contains(QStringLiteral("05/03/2024 14:30"))) << "the day in the screens' one form";
        EXPECT_TRUE(all.contains(QStringLiteral("92.00"))) << "each line's net with its VAT";
        EXPECT_TRUE(all.contains(QStringLiteral("23.00")));
        // Both company names in receiptRow() are empty, and the label must vanish along with the
        // name.
        EXPECT_FALSE(all.contains(QStringLiteral("Company")));
        for (const PageItem &i : page.items)
            EXPECT_LE(i.rect.bottom(), 197.0) << i.name.toStdString();
        // Comparing the scanned text with qrText covers the whole way from the hook to the drawn
        // pixels, which page.texts() can't show.
        EXPECT_EQ(decodeQr(ReportOutput::pageImage(page, 12), home), qrText);
    }
}

} // namespace
