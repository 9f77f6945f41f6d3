// The fixture of the patient and periodic-procedure reports against the
// application server on loopback: the money check's patient 5001 (Salem
// Ali) with cash bill 1 (net 146, paid), a voided bill 2 of 80 and its
// deleted voucher, and periodic bill 3 (300 for three sessions of 911 and
// 35 for one of 912, 35 collected): the 912 line completed, the 911 line
// with one session completed, one planned yesterday and one tomorrow; a
// voided periodic bill 4 with a planned session; company periodic bill 1
// of patient 5002 (Nora Saad, born two months ago in the Hijri calendar)
// by doctor 44 with two planned sessions, today and tomorrow; patient 5003
// without a birth date. Doctor 43 has duty in clinics 42 and 4 on several
// days. Three reservations: 5001 with doctor 43 on 5 March 2024 at 9:00,
// 5002 with 43 on the 6th at 10:30 (missed), 5003 with 44 on the 5th at
// 11:00.
#pragma once

#include "client/reports/BillReportsOnServer.h"

#include "client/reports/PatientReportTexts.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/core/VelDates.h"

class PatientReportsOnServer : public BillReportsOnServer
{
protected:
    void seed() override
    {
        seedMoneyCheck();
        const QDate now = QDate::currentDate();
        const QString today = QString::number(Vel::QDateToIntDate(now));
        const QString yesterday = QString::number(Vel::QDateToIntDate(now.addDays(-1)));
        const QString tomorrow = QString::number(Vel::QDateToIntDate(now.addDays(1)));
        const QString hijriBirth = QString::number(SwapIntDateCalendar(Vel::QDateToIntDate(now.addDays(-61))));
        QStringList rows = {
            QStringLiteral("Insert Into Doctors (Doctor_id, Name_a, Name_e) Values (44, 'د. سامي', 'Dr. Sami')"),
            QStringLiteral("Insert Into Classes (Class_id, Name_a, Name_e) Values (1, 'ذهبية', 'Gold')"),
            QStringLiteral("Update Customers Set Class_id = 1, Card_id = 'C-77', Reg_date = 20200115, Debits = 481, "
                           "Credits = 181 Where Cust_id = 5001"),
            QStringLiteral("Insert Into Customers (Cust_id, File_type, File_id, Cust_name, Cust_name_e, National_id, "
                           "Birth_date, Phone, Female, Reg_date, Is_active) Values "
                           "(5002, 7, 121, 'نورة سعد', 'Nora Saad', 1, @H, '-0500111/0500222', 1, 14450301, 1), "
                           "(5003, 7, 122, 'بلا تاريخ', 'No Date', 1, 0, '0500333 0500444', 0, 20240101, 1)"),
            QStringLiteral(
                "Insert Into DoctorDuty (Doctor_id, Day_id, Clinic_id, Shift_id, Time_start, Time_end) Values "
                "(43, 1, 42, 1, 480, 720), (43, 2, 42, 1, 480, 720), (43, 2, 4, 2, 780, 960), "
                "(44, 3, 1, 1, 480, 720)"),
            // The voided bill and the deleted voucher stay off the statement.
            QStringLiteral(
                "Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Bill_time, Doctor_id, Clinic_id, Cust_id, "
                "Total_Cost, Amount, User_id, Deleted) Values (1, 2, 20240306, 1100, 43, 42, 5001, 80, 80, @U, 1)"),
            QStringLiteral(
                "Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Trans_time, Cust_id, Bill_type, Bill_id, "
                "Credits, Pay_method, User_id, Deleted) Values (0, 2, 20240306, 1105, 5001, 1, 2, 80, 0, @U, 1)"),
            // Periodic bill 3 and its voucher of 35.
            QStringLiteral(
                "Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Bill_time, Doctor_id, Clinic_id, Cust_id, "
                "Total_Cost, Amount, User_id, IsPeriodic) Values (1, 3, 20240310, 930, 43, 42, 5001, 335, 35, @U, 1), "
                "(1, 4, 20240311, 930, 43, 42, 5001, 35, 0, @U, 1)"),
            QStringLiteral("Update Bills_a Set Deleted = 1 Where Bill_type = 1 And Bill_id = 4"),
            QStringLiteral(
                "Insert Into Bills_b (Bill_type, Bill_id, Row_id, Proc_id, Qty, Unit_price, Doctor_id, Clinic_id, "
                "Completed_Num, IsCompleted) Values (1, 3, 1, 911, 3, 100, 43, 42, 1, 0), "
                "(1, 3, 2, 912, 1, 35, 43, 42, 1, 1), (1, 4, 1, 912, 1, 35, 43, 42, 0, 0)"),
            QStringLiteral(
                "Insert Into Bills_c (Bill_type, Bill_id, Bill_date, Bill_time, Doctor_id, Proc_Row_id, Proc_id, "
                "Row_id, Date_Act, Time_Act, Status) Values "
                "(1, 3, 20240310, 930, 43, 1, 911, 1, 20240310, 1015, 2), "
                "(1, 3, @Y, 930, 43, 1, 911, 2, 0, 0, 0), (1, 3, @T, 930, 43, 1, 911, 3, 0, 0, 0), "
                "(1, 3, 20240310, 930, 43, 2, 912, 1, 20240310, 945, 2), (1, 4, @T, 930, 43, 1, 912, 1, 0, 0, 0)"),
            QStringLiteral(
                "Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Trans_time, Cust_id, Bill_type, Bill_id, "
                "Credits, Pay_method, User_id, Remarks) Values (0, 3, 20240310, 935, 5001, 1, 3, 35, 0, @U, 'First session')"),
            // Company periodic bill 1 of 5002 by doctor 44.
            QStringLiteral(
                "Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Bill_time, Doctor_id, Clinic_id, Cust_id, "
                "Total_Cost, Co_disc, Amount, User_id, IsPeriodic) Values (2, 1, 20240312, 1000, 44, 42, 5002, 70, 50, 0, @U, 1)"),
            QStringLiteral(
                "Insert Into Bills_b (Bill_type, Bill_id, Row_id, Proc_id, Qty, Unit_price, Doctor_id, Clinic_id, "
                "Completed_Num, IsCompleted) Values (2, 1, 1, 912, 2, 35, 44, 42, 0, 0)"),
            QStringLiteral(
                "Insert Into Bills_c (Bill_type, Bill_id, Bill_date, Bill_time, Doctor_id, Proc_Row_id, Proc_id, "
                "Row_id, Status) Values (2, 1, @D, 1000, 44, 1, 912, 1, 0), (2, 1, @T, 1000, 44, 1, 912, 2, 0)"),
            QStringLiteral(
                "Insert Into Reservations (Booking_Id, Clinic_id, Doctor_id, Trans_date, Trans_time, Cust_id, Status_id) "
                "Values (1, 42, 43, 20240305, 900, 5001, 1), (2, 42, 43, 20240306, 1030, 5002, 3), "
                "(3, 42, 44, 20240305, 1100, 5003, 1)"),
        };
        for (QString &row : rows)
            row.replace(QStringLiteral("@H"), hijriBirth)
                .replace(QStringLiteral("@Y"), yesterday)
                .replace(QStringLiteral("@T"), tomorrow)
                .replace(QStringLiteral("@D"), today);
        for (const QString &row : rows)
            ASSERT_NO_FATAL_FAILURE(exec({row}));
    }

    // Picks `patient` in the next patient picker (0: closes it).
    void pickNext(int patient)
    {
        onModal<TCustSelectForm>([patient](TCustSelectForm &picker) {
            if (patient == 0) {
                picker.btnClose->click();
                return;
            }
            ASSERT_TRUE(picker.db().Locate(QStringLiteral("Cust_id"), patient));
            picker.btnSelect->click();
        });
    }

    // Ok: the lines of the previewed pages; empty when nothing was previewed.
    QStringList okLines(TReportDialog &dialog)
    {
        outputs.clear();
        dialog.btnOk->click();
        return outputs.empty() ? QStringList() : texts(outputs.front().pages).split(u'\n');
    }

    // Whether any line of `lines` contains `text`.
    static bool anyContains(const QStringList &lines, const QString &text)
    {
        for (const QString &l : lines) {
            if (l.contains(text))
                return true;
        }
        return false;
    }
};
