// The collecting receipt against the application server on loopback: the
// money check's first payment printed to PDF with its QR code decoded and
// each line's net with its VAT, the company's coverage named so, the
// template, paper and output of each way a receipt is asked for, deleted
// vouchers kept off receipts, a receipt without its invoice, the QR's VAT
// over the lines' quantities, and the Open right.
#include "client/reports/PrintsOnServer.h"

#include "client/reports/Rep_503.h"
#include "client/reports/Rep_503Rules.h"
#include "domain/finance/AmountInWords.h"
#include "platform/base/SilentAbort.h"

namespace {

// Seeds rows in the database, asks for a receipt through the PrintRep503 functions or TRep503
// itself, and checks what was recorded in outputs and messages. The base fixture stores invoice 1
// with voucher 1 before each test; a test that needs a contract must call seedCompanyInvoice
// itself. Options are set through the global SetupData, which SetUp resets, so a change lasts for
// one test. With PreviewReceipt on, as SetUp leaves it, a receipt is recorded as a preview and its
// texts are read from the prepared pages; with it off, the receipt becomes a PDF.
class ReceiptOnServer : public PrintsOnServer
{
protected:
    // A company invoice 4 of patient 5001 under contract 6 (insurance
    // company 8) with collecting vouchers 2 and 3, of which 3 is deleted.
    void seedCompanyInvoice()
    {
        // Patient 5001 and procedure 911 come from the base seed, so that must have run first. The
        // invoice is 2 x 100 = 200, of which the company covers 150 and the patient owes 50.
        // Voucher 2 pays exactly that by method 1; the deleted voucher 3 has a different amount,
        // 70.
        exec(
            {QStringLiteral("Insert Into Company (Company_id, Name_a, Name_e) Values (55, 'شركة النور', 'Al Noor Co')"),
             QStringLiteral(
                 "Insert Into InsuranceCompany (IC_id, Name_a, Name_e) Values (8, 'تأمين الخليج', 'Gulf Insurance')"),
             QStringLiteral(
                 "Insert Into company_Contracts (Contract_id, Company_id, IC_id, Contract_Name_a, Contract_Name_e, "
                 "Responsible_Name_a, Responsible_Name_e) Values (6, 55, 8, 'عقد النور', 'Noor contract', 'م', 'R')"),
             QStringLiteral(
                 "Insert Into Customer_Contracts (Cust_id, Contract_id, Contract_Class_id) Values (5001, 6, 1)"),
             QStringLiteral(
                 "Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Bill_time, Doctor_id, Clinic_id, Cust_id, "
                 "Contract_id, Contract_class_id, Total_Cost, Co_disc, Pat_disc, Amount, User_id, VAT_B) Values "
                 "(2, 4, 20240306, 1100, 43, 42, 5001, 6, 1, 200, 150, 0, 50, @U, 0)"),
             QStringLiteral(
                 "Insert Into Bills_b (Bill_type, Bill_id, Row_id, Proc_id, Qty, Unit_price, Co_disc) Values "
                 "(2, 4, 1, 911, 2, 100, 150)"),
             QStringLiteral(
                 "Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Trans_time, Cust_id, Bill_type, Bill_id, "
                 "Credits, Pay_method, User_id, Deleted) Values "
                 "(0, 2, 20240306, 1110, 5001, 2, 4, 50, 1, @U, 0), (0, 3, 20240306, 1120, 5001, 2, 4, 70, 0, @U, 1)")});
    }
};

TEST_F(ReceiptOnServer, FirstPaymentPrintsToPdfWithTheInvoiceQrCode)
{
    // The invoice as the money core leaves it after the first payment.
    EXPECT_EQ(
        RemoteDLookup(QStringLiteral("Bills_a"), QStringLiteral("Amount"), QStringLiteral("Bill_id=1")).toString(),
        QStringLiteral("146"));
    // Without the preview and the design flag the receipt goes to the print hook, which writes the
    // PDF read below.
    SetupData.PreviewReceipt = false;
    // The arguments are the procedure count, the voucher, the contract and the design flag.
    PrintRep503Voucher(1, 1, 0, false);
    ASSERT_EQ(outputs.size(), 1u) << messages.lastText().toStdString();
    const Output &o = outputs.front();
    EXPECT_EQ(o.kind, QStringLiteral("print"));
    EXPECT_EQ(o.file, QStringLiteral("503.json"));
    // That entry is 0 in the fixture, which picks the first name of its printer list.
    EXPECT_EQ(o.printer, QStringLiteral("Receipts")); // Printer[1]

    const QString text = pdfText(o.pdf);
    // The number in brackets is the patient's File_id, 120, not the Cust_id 5001.
    EXPECT_TRUE(text.contains(QStringLiteral("Patient: Salem Ali (120)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("156.00")));
    EXPECT_TRUE(text.contains(QStringLiteral("20.25")));
    EXPECT_TRUE(text.contains(QStringLiteral("146.00")));
    EXPECT_TRUE(text.contains(QStringLiteral("Root canal filling"))) << text.toStdString();
    // Each line's net with its VAT, as the summary's net holds the VAT:
    // 100 - 10 + 15 and 35 + 5.25, not 90.00 and 35.00.
    EXPECT_TRUE(text.contains(QStringLiteral("105.00"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("40.25"))) << text.toStdString();
    // This searches the whole page, so a seed change that prints any amount ending in 90.00, such
    // as 190.00, would fail it too.
    EXPECT_FALSE(text.contains(QStringLiteral("90.00"))) << text.toStdString();
    // The total 155.25 rounded up to 156: the 0.75 its own line, so that the
    // lines (105 and 40.25) and it come to the net of 146.
    const QStringList printed = text.split(u'\n');
    // The first line that starts with the label, its column padding collapsed to single spaces.
    // The space after the label keeps a longer word with the same beginning from matching. An
    // absent label gives an empty text, which then fails the endsWith check.
    const auto lineWith = [&](const QString &label) {
        for (const QString &l : printed)
            if (l.simplified().startsWith(label + u' '))
                return l.simplified();
        return QString();
    };
    EXPECT_TRUE(lineWith(QStringLiteral("Rounding")).endsWith(QStringLiteral("0.75"))) << text.toStdString();
    EXPECT_TRUE(lineWith(QStringLiteral("Net")).endsWith(QStringLiteral("146.00"))) << text.toStdString();
    // Both sides are simplified because the amount in words may wrap over several lines of the
    // page.
    EXPECT_TRUE(text.simplified().contains(AmountToEnglishWords(Currency(146)).simplified())) << text.toStdString();

    // The QR code as printed: rasterise the PDF and read it back.
    QProcess raster;
    // With -singlefile pdftoppm adds no page number to the name, only the extension, so the output
    // "receipt" is read back as receipt.png.
    raster.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                  o.pdf, home.file(QStringLiteral("receipt"))});
    ASSERT_TRUE(raster.waitForFinished(30000));
    // The amount in the code is the invoice's total of 156, not the 146 received. Decoding the
    // printed image also proves that the code is large and sharp enough to be read at 300 dpi.
    EXPECT_EQ(decodeQr(home.file(QStringLiteral("receipt.png"))),
              QStringLiteral("Al Shifa Medical Centre\r\n300123456700003\r\n2024-03-05\r\n156\r\n20.25\r\n1"));
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
}

TEST_F(ReceiptOnServer, TemplatePaperAndOutputFollowTheWayTheReceiptIsAsked)
{
    // A failed insert only returns from the helper; this wrapper is what ends the test.
    ASSERT_NO_FATAL_FAILURE(seedCompanyInvoice());
    struct Case
    {
        const char *name;
        // Left empty where the defaults set in the loop will do; calling an empty std::function
        // would throw, hence the check before the call.
        std::function<void()> settings;
        std::function<void()> print;
        const char *kind; // empty: nothing shown
        const char *file;
        QSizeF paper;
    };
    // The paper of the templates themselves in millimetres, expected wherever no receipt size
    // applies.
    const QSizeF own(80, 200);
    const Case cases[] = {
        {"voucher screen, count 1", {}, [] { PrintRep503Voucher(1, 1, 0, false); }, "preview", "503.json", own},
        {"one of three vouchers", {}, [] { PrintRep503Voucher(3, 1, 0, false); }, "preview", "503_1.json", own},
        {"voucher with a contract", {}, [] { PrintRep503Voucher(1, 2, 6, false); }, "preview", "503_2.json", own},
        {"normal invoice", {}, [] { PrintRep503Normal(1, 1, false); }, "preview", "503.json", own},
        {"company invoice", {}, [] { PrintRep503Company(1, 4, 6, false); }, "preview", "503_2.json", own},
        {"normal receipt paper 8 x 12",
         [] {
             // The settings are in centimetres and the page is in millimetres: 8 x 12 becomes 80 x
             // 120.
             SetupData.Normal_Inv_width = 8;
             SetupData.Normal_Inv_height = 12;
         },
         [] { PrintRep503Voucher(1, 1, 0, false); }, "preview", "503.json", QSizeF(80, 120)},
        {"company paper unset: template's own",
         [] {
             // Voucher 2 is printed under contract 6, so the company size is consulted. It is 0,
             // and the normal size set here must not step in for it.
             SetupData.Normal_Inv_width = 8;
             SetupData.Normal_Inv_height = 12;
         },
         [] { PrintRep503Voucher(1, 2, 6, false); }, "preview", "503_2.json", own},
        {"company receipt paper 9 x 15",
         [] {
             SetupData.Company_Inv_width = 9;
             SetupData.Company_Inv_height = 15;
         },
         [] { PrintRep503Company(1, 4, 6, false); }, "preview", "503_2.json", QSizeF(90, 150)},
        {"design flag", {}, [] { PrintRep503Voucher(1, 1, 0, true); }, "design", "503.json", own},
        {"design flag, PreviewReceipt off", [] { SetupData.PreviewReceipt = false; },
         [] { PrintRep503Voucher(1, 1, 0, true); }, "", "", own},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        outputs.clear();
        // The cases share one SetupData, so each starts from the same values and applies its own
        // settings afterwards. Without this the 8 x 12 of an earlier case would still hold in the
        // design case, which expects the template's paper.
        SetupData.PreviewReceipt = true;
        SetupData.Normal_Inv_width = SetupData.Normal_Inv_height = SetupData.Company_Inv_width =
            SetupData.Company_Inv_height = 0;
        if (c.settings)
            c.settings();
        c.print();
        // Nothing was recorded for such a case, so the loop must go on before outputs[0] is read.
        if (!*c.kind) {
            EXPECT_TRUE(outputs.empty());
            continue;
        }
        ASSERT_EQ(outputs.size(), 1u) << messages.lastText().toStdString();
        EXPECT_EQ(outputs[0].kind, QString::fromLatin1(c.kind));
        EXPECT_EQ(outputs[0].file, QString::fromLatin1(c.file));
        EXPECT_EQ(outputs[0].page.size(), c.paper);
        EXPECT_EQ(outputs[0].printer, QStringLiteral("Receipts"));
    }
    // This covers the case that shows nothing as well: it ends silently, without a message.
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
}

TEST_F(ReceiptOnServer, CompanyReceiptShowsItsContractAndLeavesDeletedVouchersOut)
{
    ASSERT_NO_FATAL_FAILURE(seedCompanyInvoice());
    PrintRep503Company(1, 4, 6, false);
    ASSERT_EQ(outputs.size(), 1u) << messages.lastText().toStdString();
    const QString all = texts(outputs[0].pages);
    EXPECT_TRUE(all.contains(QStringLiteral("Voucher: 2")));
    // Voucher 3 belongs to the same invoice, so only its Deleted mark keeps it off.
    EXPECT_FALSE(all.contains(QStringLiteral("Voucher: 3"))) << all.toStdString(); // returned money stays off
    EXPECT_TRUE(all.contains(QStringLiteral("Company: Al Noor Co")));
    EXPECT_TRUE(all.contains(QStringLiteral("Contract: Noor contract")));
    EXPECT_TRUE(all.contains(QStringLiteral("Insurance: Gulf Insurance")));
    // Pay_method 1 of voucher 2, printed by its name.
    EXPECT_TRUE(all.contains(QStringLiteral("Paid by: Cheque")));
    // What the company covers is its coverage, not a discount to the patient.
    EXPECT_TRUE(all.contains(QStringLiteral("Company coverage"))) << all.toStdString();
    // The search is case-sensitive, so it does not trip over "Patient discount", which has to be
    // there even though this invoice's Pat_disc is 0.
    EXPECT_FALSE(all.contains(QStringLiteral("Discount"))) << all.toStdString();
    // The patient's own discount has a row of its own, so the summary adds up.
    EXPECT_TRUE(all.contains(QStringLiteral("Patient discount"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("150.00")));
    // 200 - 150 = 50 is already whole, unlike the 155.25 of invoice 1.
    EXPECT_FALSE(all.contains(QStringLiteral("Rounding"))) << "nothing rounded, no rounding line";
}

TEST_F(ReceiptOnServer, InvoiceWhoseVouchersAreAllDeletedStillPrintsWithNothingReceived)
{
    // The row stays and is only marked, so the receipt must leave the voucher out without losing
    // the invoice along with it.
    exec({QStringLiteral("Update Vouchers Set Deleted = 1 Where Trans_id = 1")});
    PrintRep503Normal(1, 1, false);
    ASSERT_EQ(outputs.size(), 1u) << messages.lastText().toStdString();
    const QString all = texts(outputs[0].pages);
    EXPECT_TRUE(all.contains(QStringLiteral("Invoice: 1")));
    EXPECT_TRUE(all.contains(QStringLiteral("156.00")));
    EXPECT_FALSE(all.contains(QStringLiteral("Voucher: 1"))) << all.toStdString();
}

TEST_F(ReceiptOnServer, ReceiptWithoutItsInvoicePrintsNothingAndSaysSo)
{
    // Voucher 9 points to invoice 77, which does not exist. The two calls below reach that gap
    // from the voucher and from the invoice number.
    exec(
        {QStringLiteral("Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Cust_id, Bill_type, Bill_id, Credits) "
                        "Values (0, 9, 20240305, 5001, 1, 77, 20)")});
    for (const auto &print : std::vector<std::function<void()>>{[] { PrintRep503Voucher(1, 9, 0, false); },
                                                                [] { PrintRep503Normal(1, 77, false); }}) {
        // The message count keeps growing over both rounds, so each round compares with its own
        // start.
        const int before = messages.count();
        print();
        EXPECT_TRUE(outputs.empty());
        ASSERT_EQ(messages.count(), before + 1);
        EXPECT_TRUE(messages.lastText().contains(QStringLiteral("invoice of this receipt was not found")));
    }
}

TEST_F(ReceiptOnServer, QrTakesTheVatOfEveryUnitAndEscapesNothingItShouldNot)
{
    // A line of 3 x 100 at 15 %: VAT_B holds one unit's VAT.
    exec({QStringLiteral("Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Cust_id, Total_Cost, Amount, VAT_B) "
                         "Values (1, 2, 20240131, 5001, 345, 345, 45)"),
          QStringLiteral("Insert Into Bills_b (Bill_type, Bill_id, Row_id, Proc_id, Qty, Unit_price, VAT_Ratio, VAT_B) "
                         "Values (1, 2, 1, 911, 3, 100, 15, 15)"),
          QStringLiteral("Insert Into Vouchers (Trans_type, Trans_id, Cust_id, Bill_type, Bill_id, Credits) "
                         "Values (0, 5, 5001, 1, 2, 345)")});
    // SetUp copied the name into the report environment by value, so both places have to be
    // changed to agree.
    SetupData.FirmInfo.FirmName = QStringLiteral("Dr. Ali's Clinic");
    CurrentReportEnvironment().firm.FirmName = SetupData.FirmInfo.FirmName;
    // The unit is driven directly to read the QR text before any output is made. The receipt is
    // opened first, since the text comes from its data: 3 units at 15 VAT give the 45 expected
    // below.
    TRep503 unit(0);
    ASSERT_TRUE(unit.openReceipt(Rep503::VoucherSql(5)));
    // No voucher date: the invoice's.
    EXPECT_EQ(unit.qrText(), QStringLiteral("Dr. Ali's Clinic\r\n300123456700003\r\n2024-01-31\r\n345\r\n45\r\n2"));
    // The template is loaded after the receipt is open, and prepare then builds the pages whose
    // texts are read.
    ASSERT_TRUE(unit.loadReceipt(QStringLiteral("503"), 1));
    ASSERT_TRUE(unit.report().prepare()) << unit.report().errorText().toStdString();
    EXPECT_TRUE(texts(unit.report().prepared()).contains(QStringLiteral("Dr. Ali's Clinic")));
}

TEST_F(ReceiptOnServer, WithoutTheOpenRightTheReceiptIsRefused)
{
    // Of the four flags only the first, the Open right, is off. The other tests print with an
    // empty list, so it is this entry that refuses, not the lack of one.
    UserPrivileges = {{QStringLiteral("Rep_503"), {}, {}, false, true, true, true}};
    // The refusal leaves by an exception after its message is given, so the caller does not carry
    // on and nothing reaches the outputs.
    EXPECT_THROW(PrintRep503Voucher(1, 1, 0, false), SilentAbort);
    EXPECT_TRUE(outputs.empty());
    EXPECT_EQ(messages.lastText(), QStringLiteral("You do not have permission to do this task"));
}

} // namespace
