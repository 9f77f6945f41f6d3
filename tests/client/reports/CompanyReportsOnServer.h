// The fixture of the company, insurance and claims reports against the
// application server on loopback: two insurance companies (1 Tawuniya, 2
// Bupa), three companies (9 Gulf, 10 Desert, 11 Old, no longer active) and
// four contracts: 3 of Gulf under Tawuniya with classes 1 "A" and 2 "B",
// 4 of Desert under Tawuniya with class 1 "VIP", 5 of Desert under Bupa with
// class 1 "Std", 6 of Old under Bupa. Patients 6001 and 6002 are members of
// contract 3 (classes 1 and 2), 6003 of contract 4, 6004 of contract 5.
//
// Company bills (lines in service groups 1, 7 and 15), in March 2024:
//   1  6001, 3/1, 5 March: consultation 200 (company 150); two CBC at 80
//      (company 120, patient discount 10)               360, 270, 10
//   2  6001, 3/1, 6 March: medicine 50 (company 40)       50,  40,  0
//   3  6002, 3/2, 5 March: consultation 200 (company 100, discount 20)
//   4  6003, 4/1, 5 March: CBC 80 (company 60)
//   5  6004, 5/1, 5 March: consultation 200 (company 180)
//   6  6002, 3/2, 5 March, voided: consultation 200 (company 150)
//   7  6001, 3/1, 6 March: medicine 50, nothing of the company
//   8  6001, 3/1, 1 April: consultation 200 (company 150)
// The report outputs are recorded instead of shown.
#pragma once

#include "client/reports/PrintsOnServer.h"

#include "client/reports/ReportDialog.h"
#include "platform/dataset/Field.h"
#include "platform/report/ReportPreview.h"
#include "toolkit/TvelBitBtn.h"

class CompanyReportsOnServer : public PrintsOnServer
{
protected:
    void seed() override
    {
        exec(
            {QStringLiteral("Insert Into InsuranceCompany (IC_id, Name_a, Name_e) Values (1, 'التعاونية', 'Tawuniya'), "
                            "(2, 'بوبا', 'Bupa')"),
             QStringLiteral(
                 "Insert Into Company (Company_id, Name_a, Name_e, Is_active) Values (9, 'الخليج', 'Gulf', 1), "
                 "(10, 'الصحراء', 'Desert', 1), (11, 'القديمة', 'Old', 0)"),
             contract(3, 9, 1),
             contract(4, 10, 1),
             contract(5, 10, 2),
             contract(6, 11, 2),
             QStringLiteral(
                 "Insert Into Contract_Classes (Contract_id, Class_id, Name_a, Name_e, Day_Coverage, Year_Coverage, "
                 "Chronic_Year_Coverage, Max_Day_Bear, Must_pay, IsMaxDayBear) Values "
                 "(3, 1, 'أ', 'A', 500, 5000, 2500, 50, 1, 1), (3, 2, 'ب', 'B', 300, 3000, -1, 75, 0, 0), "
                 "(4, 1, 'مميزة', 'VIP', 900, 9000, -1, 20, 0, 1), (5, 1, 'عادية', 'Std', 400, 4000, -1, 60, 1, 1)"),
             QStringLiteral("Insert Into Contract_Service_Cost (Contract_id, Group_id, Proc_id, Cost) Values "
                            "(3, 1, 9101, 180), (3, 7, 9701, 70), (5, 15, 9151, 45)"),
             QStringLiteral("Insert Into FileTypes Values (7, 'عام', 'General')"),
             QStringLiteral(
                 "Insert Into Customers (Cust_id, File_type, File_id, Cust_name, Cust_name_e, National_id, Phone, "
                 "Reg_date, Is_active) Values "
                 "(6001, 7, 201, 'سالم علي', 'Salem Ali', 1, '0551111111', 20240101, 1), "
                 "(6002, 7, 202, 'نورة سعد', 'Nora Saad', 2, '0552222222', 20240102, 1), "
                 "(6003, 7, 203, 'خالد عمر', 'Khaled Omar', 1, '0553333333', 20240103, 1), "
                 "(6004, 7, 204, 'ليلى حسن', 'Layla Hassan', 3, '0554444444', 20240104, 1)"),
             QStringLiteral(
                 "Insert Into Customer_Contracts (Cust_id, Contract_id, Contract_Class_id, Contract_Card_id) Values "
                 "(6001, 3, 1, 'G-6001'), (6002, 3, 2, 'G-6002'), (6003, 4, 1, 'D-6003'), (6004, 5, 1, 'B-6004')"),
             QStringLiteral("Insert Into Proc_b (Proc_id, Group_id, Name_a, Name_e, Cost) Values "
                            "(9101, 1, 'كشف استشاري', 'Consultant visit', 200), (9701, 7, 'صورة دم', 'CBC', 80), "
                            "(9151, 15, 'دواء', 'Medicine', 50)"),
             bill(1, 6001, 3, 1, 20240305, 360, 270, 10),
             line(1, 1, 9101, 1, 200, 150, 0),
             line(1, 2, 9701, 2, 80, 120, 10),
             bill(2, 6001, 3, 1, 20240306, 50, 40, 0),
             line(2, 1, 9151, 1, 50, 40, 0),
             bill(3, 6002, 3, 2, 20240305, 200, 100, 20),
             line(3, 1, 9101, 1, 200, 100, 20),
             bill(4, 6003, 4, 1, 20240305, 80, 60, 0),
             line(4, 1, 9701, 1, 80, 60, 0),
             bill(5, 6004, 5, 1, 20240305, 200, 180, 0),
             line(5, 1, 9101, 1, 200, 180, 0),
             bill(6, 6002, 3, 2, 20240305, 200, 150, 0, true),
             line(6, 1, 9101, 1, 200, 150, 0),
             bill(7, 6001, 3, 1, 20240306, 50, 0, 0),
             line(7, 1, 9151, 1, 50, 0, 0),
             bill(8, 6001, 3, 1, 20240401, 200, 150, 0),
             line(8, 1, 9101, 1, 200, 150, 0)});
    }

    static QString contract(int id, int company, int insurance)
    {
        return QStringLiteral(
                   "Insert Into company_Contracts (Contract_id, Company_id, Is_active, IC_id, Contract_Name_a, "
                   "Contract_Name_e, Responsible_Name_a, Responsible_Name_e, Date_Start, Date_End, Date_Stop) "
                   "Values (%1, %2, 1, %3, 'عقد %1', 'Contract %1', 'م', 'R', 20240101, 20241231, 20241231)")
            .arg(id)
            .arg(company)
            .arg(insurance);
    }

    static QString bill(int id, int patient, int contract, int cls, int date, int total, int company, int discount,
                        bool voided = false)
    {
        return QStringLiteral("Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Bill_time, Cust_id, Contract_id, "
                              "Contract_class_id, Total_Cost, Co_disc, Pat_disc, Deleted) Values "
                              "(2, %1, %2, 1000, %3, %4, %5, %6, %7, %8, %9)")
            .arg(id)
            .arg(date)
            .arg(patient)
            .arg(contract)
            .arg(cls)
            .arg(total)
            .arg(company)
            .arg(discount)
            .arg(voided ? 1 : 0);
    }

    static QString line(int billId, int row, int service, int qty, int price, int company, int discount)
    {
        return QStringLiteral(
                   "Insert Into Bills_b (Bill_type, Bill_id, Row_id, Proc_id, Qty, Unit_price, Co_disc, Pat_disc) "
                   "Values (2, %1, %2, %3, %4, %5, %6, %7)")
            .arg(billId)
            .arg(row)
            .arg(service)
            .arg(qty)
            .arg(price)
            .arg(company)
            .arg(discount);
    }

    // Runs the dialog's Ok; the report previewed (an empty one when none was).
    const Output &run(TReportDialog &dialog)
    {
        outputs.clear();
        dialog.btnOk->click();
        EXPECT_EQ(outputs.size(), 1u) << messages.lastText().toStdString();
        static const Output none;
        return outputs.empty() ? none : outputs.front();
    }

    // Runs the dialog's Ok expecting a refusal: nothing is previewed; the
    // message shown.
    QString refusal(TReportDialog &dialog)
    {
        messages.clear();
        outputs.clear();
        dialog.btnOk->click();
        EXPECT_TRUE(outputs.empty());
        return messages.lastText();
    }

    // Shows the pages in the preview window and saves its picture.
    static void savePreview(const Output &out, const QString &file)
    {
        ReportPreview preview(out.pages, out.printer);
        preview.resize(1200, 800);
        preview.show();
        ASSERT_TRUE(preview.grab().toImage().save(file));
    }

    // A dataset column over its rows, in order.
    static QStringList column(ClientDataSet &set, const QString &field)
    {
        QStringList out;
        for (set.First(); !set.Eof(); set.Next())
            out << set.FieldByName(field).AsString();
        return out;
    }
};
