// The fixture of the bill, voucher and income reports against the
// application server on loopback: one day (5 March 2024) made through the
// money saves. Cash invoice A of patient 5001 (156, patient discount 10, net
// 146) paid 146 in cash by its first payment; company invoice D of patient
// 5002 under contract 3, class 4 (194, company share 144, net 50) collected
// 30 in cash, that voucher deleted, then 50 by cheque; cash invoice V (80)
// voided. Doctor 43, clinic 42 and the logged-in administrator on all of
// them; technician 5 on A's first line and on V's. The report outputs are
// recorded instead of shown.
#pragma once

#include "client/reports/PrintsOnServer.h"

#include "client/core/DataModule.h"
#include "client/core/MethodAdminClient.h"
#include "client/patients/Cust_Select.h"
#include "client/reports/Rep_409.h"
#include "client/reports/Rep_412.h"
#include "client/reports/Rep_413.h"
#include "client/reports/Rep_414.h"
#include "client/reports/Rep_415.h"
#include "client/reports/Rep_429.h"
#include "client/reports/Rep_430.h"
#include "client/reports/Rep_435.h"
#include "client/reports/Rep_436.h"
#include "client/reports/Rep_443.h"
#include "client/reports/Rep_445.h"
#include "client/reports/Rep_451.h"
#include "client/reports/Rep_459.h"
#include "client/reports/Rep_509.h"
#include "client/services/MoneyServiceClient.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Field.h"
#include "support/ContractRows.h"
#include "toolkit/TqalLookupCombo.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelCheckBox.h"
#include "toolkit/TvelRadioButton.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>

class BillReportsOnServer : public PrintsOnServer
{
protected:
    static constexpr int Day = 20240305;

    void SetUp() override
    {
        PrintsOnServer::SetUp();
        // The logged-in user, as the login sets it.
        CurrentUser = TzSecUserInfo{};
        CurrentUser.User_id = adminId;
        CurrentUser.User_name = QStringLiteral("Admin");
    }

    void TearDown() override
    {
        CurrentUser = TzSecUserInfo{};
        PrintsOnServer::TearDown();
    }

    void seed() override
    {
        // Each service carries its own VAT ratio, taken before deduction.
        exec(
            {QStringLiteral("Delete From Settings Where Setting_id In (156, 269, 270, 271, 272, 273)"),
             QStringLiteral("Insert Into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) Values "
                            "(156, 'RoundingNormalInvoice', '3', 0, 0), "
                            "(270, 'Calculate_the_tax_on_the_price_before_deduction', 'True', 0, 0), "
                            "(269, 'UseTax', 'True', 0, 0), (273, 'Each_Service_has_its_own_ratio', 'True', 0, 0)"),
             QStringLiteral("Insert Into FileTypes Values (7, 'عام', 'General')"),
             QStringLiteral(
                 "Insert Into Customers (Cust_id, File_type, File_id, Cust_name, Cust_name_e, Is_active) Values "
                 "(5001, 7, 120, 'سالم علي', 'Salem Ali', 1), (5002, 7, 121, 'نورة سعد', 'Nora Saad', 1)"),
             QStringLiteral("Insert Into Doctors (Doctor_id, Name_a, Name_e) Values (43, 'د. منى', 'Dr. Mona')"),
             QStringLiteral("Insert Into LClinic (Item_id, Name_a, Name_e) Values (42, 'الأسنان', 'Dental')"),
             QStringLiteral("Insert Into Proc_a (Item_id, Name_a, Name_e, VAT) Values (90, 'أسنان', 'Dentistry', 15)"),
             QStringLiteral(
                 "Insert Into Proc_b (Proc_id, Group_id, Name_a, Name_e, Cost, VAT) Values "
                 "(911, 90, 'حشو عصب', 'Root canal filling', 100, 15), (912, 90, 'تنظيف', 'Cleaning', 35, 15), "
                 "(913, 90, 'تاج', 'Crown', 200, 0)"),
             QStringLiteral("Insert Into technical_b (Tech_id, Clinic_id, TechName_a, TechName_e) Values "
                            "(5, 42, 'فني المختبر', 'Lab technician')"),
             testsupport::CompanySql(9, QStringLiteral("Gulf Insurance")),
             testsupport::ContractSql(3, 9, 20240101, 20241231), testsupport::ContractDetailsSql(3, 4, 5002),
             // The crown at a bear of 20 %; a visit costs the patient 50.
             QStringLiteral("Insert Into Classes_Group_Info (Contract_id, Class_id, Group_id, Discount, Bear_Percent, "
                            "Bear_Amount, Max_Day_Bear, Coverage, Bear_Type) Values (3, 4, 90, 10, 20, -1, -1, -1, 1)"),
             QStringLiteral("Insert Into Classes_Service_Info (Contract_id, Class_id, Group_id, Proc_id, Is_Excepted, "
                            "Discount, Bear_Percent, Bear_Amount, Coverage) Values (3, 4, 90, 913, 0, -1, -1, -1, -1)"),
             QStringLiteral("Update Contract_Classes Set IsMaxDayBear = 0 Where Contract_id = 3 And Class_id = 4")});

        // A: two services with VAT and the class discount, paid at once.
        billing::InvoiceSaveRequest a = invoice(1, 5001, 1000);
        a.lines = {line(911, 100, 15, 5), line(912, 35, 15)};
        a.lines[0].line.patDisc = 10;
        a.firstPayment = 146;
        a.payDate = Day;
        a.payTime = 1005;
        ASSERT_NO_FATAL_FAILURE(save(a, 156));

        // D: the contract's crown (200 less the group's 10 %: 180, the company
        // 144) and the day's complement 14.
        billing::InvoiceSaveRequest d = invoice(2, 5002, 1100);
        d.header.contractId = 3;
        d.header.contractClassId = 4;
        d.lines = {line(913, 180, 0)};
        ASSERT_NO_FATAL_FAILURE(save(d, 194));
        const int deleted = collect(2, 1, 30, finance::Cash);
        ASSERT_TRUE(dm.MethodAdminClient()->DeleteVoucher(finance::Collecting, deleted));
        collect(2, 1, 50, finance::Cheque);

        // V: voided by the front desk's void; saved while cleaning carried no VAT.
        exec({QStringLiteral("Update Proc_b Set VAT = 0 Where Proc_id = 912")});
        billing::InvoiceSaveRequest v = invoice(1, 5001, 1200);
        v.lines = {line(912, 80, 0, 5)};
        ASSERT_NO_FATAL_FAILURE(save(v, 80));
        exec({QStringLiteral("Update Proc_b Set VAT = 15 Where Proc_id = 912")});
        const billing::InvoiceVoidAnswer voided = VoidInvoice({1, 2});
        ASSERT_TRUE(voided.ok()) << voided.message.toStdString();
    }

    static billing::InvoiceSaveRequest invoice(int billType, qint64 patient, int time)
    {
        billing::InvoiceSaveRequest r;
        r.header.billType = billType;
        r.header.billDate = Day;
        r.header.billTime = time;
        r.header.doctorId = 43;
        r.header.clinicId = 42;
        r.header.custId = patient;
        return r;
    }

    static billing::LineChange line(int service, int price, int vat, int technician = 0)
    {
        billing::LineChange change;
        change.line.procId = service;
        change.line.unitPrice = price;
        change.line.vatRatio = vat;
        change.line.techId = technician;
        return change;
    }

    static void save(const billing::InvoiceSaveRequest &request, int total)
    {
        const billing::InvoiceSaveAnswer answer = SaveInvoice(request);
        ASSERT_TRUE(answer.ok()) << answer.message.toStdString();
        ASSERT_EQ(answer.totalCost, Currency(total));
    }

    // A collecting voucher on the invoice; its number.
    static int collect(int billType, int billId, int amount, int payMethod)
    {
        finance::VoucherSaveRequest r;
        r.voucher.transType = finance::Collecting;
        r.voucher.transDate = Day;
        r.voucher.transTime = 1300;
        r.voucher.billType = billType;
        r.voucher.billId = billId;
        r.voucher.credits = amount;
        r.voucher.payMethod = payMethod;
        if (payMethod == finance::Cheque) {
            r.voucher.checkId = QStringLiteral("778812");
            r.voucher.checkDate = 20240401;
            r.voucher.checkBank = QStringLiteral("Riyad Bank");
        }
        const finance::VoucherSaveAnswer answer = SaveVoucher(r);
        EXPECT_TRUE(answer.ok()) << answer.message.toStdString();
        return answer.transId;
    }

    // Runs the dialog's Ok over the day; the pages previewed.
    const Output &run(TReportDialog &dialog, const QString &dates = QStringLiteral("05/03/2024"))
    {
        dialog.show();
        if (dialog.DateRange)
            dialog.DateRange->setText(dates);
        if (dialog.DatePair)
            dialog.DatePair->setDates(Day, Day);
        outputs.clear();
        dialog.btnOk->click();
        EXPECT_EQ(outputs.size(), 1u) << messages.lastText().toStdString();
        static const Output none;
        return outputs.empty() ? none : outputs.front();
    }

    // The texts printed in grey and in black.
    static QStringList printed(const PreparedReport &report, bool grey)
    {
        QStringList out;
        for (const PreparedPage &page : report.pages) {
            for (const PageItem &i : page.items) {
                if (i.kind == PageItem::Kind::Text && !i.text.isEmpty()
                    && (i.style->color != QColor(Qt::black)) == grey)
                    out << i.text;
            }
        }
        return out;
    }

    // The texts after the last `caption` of the pages: the grand totals.
    static QStringList totals(const PreparedReport &report, const QString &caption)
    {
        const QStringList all = texts(report).split(u'\n');
        const qsizetype at = all.lastIndexOf(caption);
        if (at < 0)
            return {};
        QStringList out = all.mid(at + 1);
        // The page footer follows the summary.
        while (!out.isEmpty() && out.last().startsWith(QLatin1String("Page ")))
            out.removeLast();
        return out;
    }

    // A dataset column over its rows, in order.
    static QStringList column(ClientDataSet &set, const QString &field)
    {
        QStringList out;
        for (set.First(); !set.Eof(); set.Next())
            out << set.FieldByName(field).AsString();
        return out;
    }

    // Runs `act` on the next modal window of type T once it shows (polled up
    // to 10 s), e.g. the patient picker a patient box opens.
    template <class T>
    static void onModal(std::function<void(T &)> act)
    {
        auto deadline = std::make_shared<QDeadlineTimer>(10000);
        auto poll = std::make_shared<std::function<void()>>();
        *poll = [act, deadline, poll] {
            if (auto *window = dynamic_cast<T *>(QApplication::activeModalWidget()))
                return act(*window);
            if (!deadline->hasExpired())
                QTimer::singleShot(10, *poll);
        };
        QTimer::singleShot(10, *poll);
    }
};
