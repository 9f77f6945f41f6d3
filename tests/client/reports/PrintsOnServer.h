// The fixture of the print units against the application server on
// loopback: a fresh database with the money check's invoice (a normal
// invoice of two services, 156 with 20.25 VAT and 10 class discount, its
// first payment of 146 collected by voucher 1), the templates of the source
// tree, four printers, and the print outputs recorded instead of shown. A
// print that goes to the printer is printed into a PDF file.
#pragma once

#include "client/FreshServerClient.h"

#include "client/core/ReportLoader.h"
#include "client/reports/PrintUnit.h"
#include "client/reports/Rep_Generic.h"
#include "client/reports/ReportDialog.h"
#include "common/CurrentAccount.h"
#include "common/SetupData.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/ReportPreview.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelPageControl.h"
#include "toolkit/TvelTabSheet.h"
#include "toolkit/core/VelLanguage.h"

#include <QPrinter>
#include <QProcess>
#include <QTreeWidget>
#include <vector>

class PrintsOnServer : public FreshServerClient
{
protected:
    // One report that reached the preview, the printer or the designer.
    struct Output
    {
        QString kind; // "preview", "print", "design"
        QString file; // the template's file name
        QString printer;
        ReportPageSetup page;
        PreparedReport pages;
        QString pdf; // printed pages
    };

    void SetUp() override
    {
        FreshServerClient::SetUp();
        savedEnv = CurrentReportEnvironment();
        savedOutput = CurrentPrintOutput();
        Vel::SetAppRightToLeft(false);
        SetupData = TAppSetupDataRec();
        SetupData.PreviewReceipt = true;
        SetupData.WarnDayInc = 10;
        SetupData.Printer = {0, 0, 1, 1, 2};
        SetupData.FirmInfo.FirmName = QStringLiteral("Al Shifa Medical Centre");
        SetupData.VatNumber = QStringLiteral("300123456700003");
        UserPrivileges.clear();
        ReportEnvironment &env = CurrentReportEnvironment();
        env.reportsPath = testsupport::sourcePath(QStringLiteral("reports")) + u'/';
        env.arabic = [] { return Vel::AppRightToLeft(); };
        env.printers = [] {
            return QStringList{QStringLiteral("Receipts"), QStringLiteral("Reports"), QStringLiteral("Labels")};
        };
        env.firm.FirmName = SetupData.FirmInfo.FirmName;
        env.firm.VatNumber = SetupData.VatNumber;
        PrintOutput &out = CurrentPrintOutput();
        out.preview = [this](Report &r) { record(QStringLiteral("preview"), r); };
        out.design = [this](Report &r) { record(QStringLiteral("design"), r); };
        out.print = [this](Report &r) {
            Output &o = record(QStringLiteral("print"), r);
            o.pdf = home.file(QStringLiteral("printed%1.pdf").arg(outputs.size()));
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(o.pdf);
            QString error;
            return ReportOutput::print(r.prepared(), printer, error);
        };
        adminId =
            RemoteDLookup(QStringLiteral("secUsers"), QStringLiteral("User_id"), QStringLiteral("User_name='Admin'"))
                .toInt();
        ASSERT_GT(adminId, 0);
        ASSERT_NO_FATAL_FAILURE(seed());
    }

    // The rows the tests start from; a fixture of its own may put others.
    virtual void seed() { seedMoneyCheck(); }

    void TearDown() override
    {
        CurrentReportEnvironment() = savedEnv;
        CurrentPrintOutput() = savedOutput;
        UserPrivileges.clear();
        Vel::SetAppRightToLeft(false);
    }

    Output &record(const QString &kind, Report &r)
    {
        outputs.push_back(
            {kind, QFileInfo(r.fileName()).fileName(), r.printerName(), r.layout().page, r.prepared(), {}});
        return outputs.back();
    }

    // Stores rows with the administrator's number in place of "@U".
    void exec(std::initializer_list<QString> statements)
    {
        for (QString s : statements)
            ASSERT_NO_FATAL_FAILURE(store({s.replace(QStringLiteral("@U"), QString::number(adminId))}));
    }

    // The money check's invoice 1 of patient 5001 and its first payment.
    void seedMoneyCheck()
    {
        exec({QStringLiteral("Insert Into FileTypes Values (7, 'عام', 'General')"),
              QStringLiteral("Insert Into Customers (Cust_id, File_type, File_id, Cust_name, Cust_name_e, National_id, "
                             "Birth_date, Phone, Debits, Credits, Is_active) Values "
                             "(5001, 7, 120, 'سالم علي', 'Salem Ali', 2, 19800101, '0551234 0559876', 156, 146, 1)"),
              QStringLiteral("Insert Into Doctors (Doctor_id, Name_a, Name_e) Values (43, 'د. منى', 'Dr. Mona')"),
              QStringLiteral("Insert Into LClinic (Item_id, Name_a, Name_e) Values (42, 'الأسنان', 'Dental')"),
              QStringLiteral("Insert Into Proc_a (Item_id, Name_a, Name_e, VAT) Values (90, 'أسنان', 'Dentistry', 15)"),
              QStringLiteral(
                  "Insert Into Proc_b (Proc_id, Group_id, Name_a, Name_e, Cost, VAT) Values "
                  "(911, 90, 'حشو عصب', 'Root canal filling', 100, 15), (912, 90, 'تنظيف', 'Cleaning', 35, 15)"),
              QStringLiteral(
                  "Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Bill_time, Doctor_id, Clinic_id, Cust_id, "
                  "Total_Cost, Co_disc, Pat_disc, Amount, User_id, VAT_B) Values "
                  "(1, 1, 20240305, 1000, 43, 42, 5001, 156, 0, 10, 146, @U, 20.25)"),
              QStringLiteral(
                  "Insert Into Bills_b (Bill_type, Bill_id, Row_id, Proc_id, Qty, Unit_price, Pat_disc, VAT_Ratio, "
                  "VAT_B, Doctor_id, Clinic_id) Values (1, 1, 1, 911, 1, 100, 10, 15, 15, 43, 42), "
                  "(1, 1, 2, 912, 1, 35, 0, 15, 5.25, 43, 42)"),
              QStringLiteral(
                  "Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Trans_time, Doctor_id, Clinic_id, Cust_id, "
                  "Bill_type, Bill_id, Credits, Pay_method, User_id) Values "
                  "(0, 1, 20240305, 1005, 43, 42, 5001, 1, 1, 146, 0, @U)")});
    }

    // The text of a PDF file, ligatures written out.
    static QString pdfText(const QString &pdf)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(20000));
        return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    }

    // What the QR codes on an image file say, one code per result.
    static QString decodeQr(const QString &image)
    {
        QProcess p;
        p.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), image});
        EXPECT_TRUE(p.waitForFinished(20000));
        QString out = QString::fromUtf8(p.readAllStandardOutput());
        if (out.endsWith(u'\n'))
            out.chop(1);
        return out;
    }

    // The reports' browser shown at the size the dialogs' tests use.
    struct ShownBrowser : TRepGenric
    {
        ShownBrowser()
        {
            resize(1040, 560);
            show();
        }
    };

    // Double-clicks the browser's node of `key` (its group opened first); the
    // dialog of type D on the browser's one page, nullptr when there is none.
    template <class D>
    static D *openFromBrowser(TRepGenric &browser, const QString &key)
    {
        QTreeWidgetItem *node = browser.nodeOf(key);
        if (!node)
            return nullptr;
        node->parent()->setExpanded(true);
        browser.tv1->setCurrentItem(node);
        emit browser.tv1->itemDoubleClicked(node, 0);
        return browser.pgc1->PageCount() == 1 ? browser.pgc1->Pages(0)->findChild<D *>() : nullptr;
    }

    // Shows the output's pages in the preview window of `size` and saves its
    // picture to `path`.
    static bool savePreview(const Output &output, QSize size, const QString &path)
    {
        ReportPreview preview(output.pages, output.printer);
        preview.resize(size);
        preview.show();
        return preview.grab().toImage().save(path);
    }

    // Presses Ok on `dialog`; the one preview it makes is shown at 1200 x 800
    // and saved in the screenshot folder as "<name>-preview-<lang>.png".
    void savePreviewOfOk(TReportDialog &dialog, const QString &name, const QString &lang)
    {
        outputs.clear();
        dialog.btnOk->click();
        ASSERT_EQ(outputs.size(), 1u) << messages.lastText().toStdString();
        ASSERT_TRUE(savePreview(outputs[0], {1200, 800},
                                testsupport::screenshotFolder() + u'/' + name + QStringLiteral("-preview-") + lang
                                    + QStringLiteral(".png")));
    }

    // All texts of the prepared pages.
    static QString texts(const PreparedReport &report)
    {
        QStringList all;
        for (const PreparedPage &page : report.pages)
            all << page.texts();
        return all.join(u'\n');
    }

    ReportEnvironment savedEnv;
    PrintOutput savedOutput;
    std::vector<Output> outputs;
    int adminId = 0;
};
