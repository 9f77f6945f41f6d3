// The fixture of the comparison and statistical income reports against the
// application server on loopback: in place of the seeded ones, 28 clinics ("Clinic 1" ... "Clinic 28",
// the third "Kid's"), doctors 41 and 42 (active) and 43 (not active), and
// bills and vouchers of March 2024 written directly:
//
//   bill      date      doctor clinic  total  co   pat  paid   vouchers
//   1/1       05/03     41     1       200    0    20   180    collect 180, outlay 30 (15/03), adjust debit 10 (16/03)
//   1/2       10/03     41     1       100    0    0    100    collect 100
//   1/3       11/03     42     2       100    0    0    100    collect 100   (equal to 1/2)
//   2/1       12/03     42     2       300    240  0    60     collect 60    (company)
//   1/4       12/03     41     1       500    0    0    500    collect 500, deleted; the bill voided
//   1/6       05/03     42     27      45     0    0    45     collect 45
//   1/7       06/03     41     28      70     0    0    70     collect 70
//   1/8       13/03     43     2       40     0    0    40     collect 40
//   1/5       20/04     41     28      80     0    0    0      none
//
// besides a deleted adjustment credit of 999 (clinic 2) and a deposit of 1000
// without a clinic. The report outputs are recorded instead of shown.
#pragma once

#include "client/reports/PrintsOnServer.h"

#include "client/reports/Rep_416.h"
#include "client/reports/Rep_417.h"
#include "client/reports/Rep_426.h"
#include "client/reports/Rep_437.h"
#include "client/reports/Rep_447.h"
#include "client/reports/Rep_448.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Field.h"
#include "toolkit/TvelBitBtn.h"

#include <functional>
#include <map>
#include <memory>

class IncomeComparisonOnServer : public PrintsOnServer
{
protected:
    void seed() override
    {
        QStringList clinics;
        for (int i = 1; i <= 28; ++i) {
            const QString e = i == 3 ? QStringLiteral("Kid''s") : QStringLiteral("Clinic %1").arg(i);
            clinics << QStringLiteral("(%1, 'عيادة %1', '%2')").arg(i).arg(e);
        }
        exec(
            {QStringLiteral("Delete From LClinic"), QStringLiteral("Delete From Doctors"),
             QStringLiteral("Insert Into LClinic (Item_id, Name_a, Name_e) Values ")
                 + clinics.join(QStringLiteral(", ")),
             QStringLiteral(
                 "Insert Into Doctors (Doctor_id, Name_a, Name_e, Is_active) Values "
                 "(41, 'د. علي', 'Dr. Ali', 1), (42, 'د. هدى', 'Dr. Huda', 1), (43, 'د. سامي', 'Dr. Sami', 0)"),
             QStringLiteral(
                 "Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Bill_time, Doctor_id, Clinic_id, Cust_id, "
                 "Total_Cost, Co_disc, Pat_disc, Amount, Deleted) Values "
                 "(1, 1, 20240305, 900, 41, 1, 0, 200, 0, 20, 180, 0), "
                 "(1, 2, 20240310, 900, 41, 1, 0, 100, 0, 0, 100, 0), "
                 "(1, 3, 20240311, 900, 42, 2, 0, 100, 0, 0, 100, 0), "
                 "(2, 1, 20240312, 900, 42, 2, 0, 300, 240, 0, 60, 0), "
                 "(1, 4, 20240312, 900, 41, 1, 0, 500, 0, 0, 500, 1), "
                 "(1, 6, 20240305, 900, 42, 27, 0, 45, 0, 0, 45, 0), "
                 "(1, 7, 20240306, 900, 41, 28, 0, 70, 0, 0, 70, 0), "
                 "(1, 8, 20240313, 900, 43, 2, 0, 40, 0, 0, 40, 0), "
                 "(1, 5, 20240420, 900, 41, 28, 0, 80, 0, 0, 0, 0)"),
             QStringLiteral("Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Trans_time, Doctor_id, Clinic_id, "
                            "Bill_type, Bill_id, Credits, Debits, Deleted) Values "
                            "(0, 1, 20240305, 1000, 41, 1, 1, 1, 180, 0, 0), "
                            "(0, 2, 20240310, 1000, 41, 1, 1, 2, 100, 0, 0), "
                            "(0, 3, 20240311, 1000, 42, 2, 1, 3, 100, 0, 0), "
                            "(0, 4, 20240312, 1000, 42, 2, 2, 1, 60, 0, 0), "
                            "(0, 5, 20240312, 1000, 41, 1, 1, 4, 500, 0, 1), "
                            "(0, 6, 20240305, 1000, 42, 27, 1, 6, 45, 0, 0), "
                            "(0, 7, 20240306, 1000, 41, 28, 1, 7, 70, 0, 0), "
                            "(0, 8, 20240313, 1000, 43, 2, 1, 8, 40, 0, 0), "
                            "(1, 1, 20240315, 1000, 41, 1, 1, 1, 0, 30, 0), "
                            "(2, 1, 20240316, 1000, 41, 1, 1, 1, 0, 10, 0), "
                            "(2, 2, 20240316, 1000, 42, 2, 1, 3, 999, 0, 1), "
                            "(3, 1, 20240317, 1000, 0, 0, 0, 0, 1000, 0, 0)")});
    }

    // Runs the dialog's Ok over March 2024 (or `dates` in a date-range box);
    // the pages previewed.
    const Output &run(TReportDialog &dialog, const QString &dates = QStringLiteral("01/03/2024 31/03/2024"))
    {
        if (!dialog.isVisible())
            dialog.show();
        if (dialog.DateRange)
            dialog.DateRange->setText(dates);
        if (dialog.DatePair)
            dialog.DatePair->setDates(20240301, 20240331);
        outputs.clear();
        messages.clear();
        dialog.btnOk->click();
        EXPECT_EQ(outputs.size(), 1u) << messages.lastText().toStdString();
        static const Output none;
        return outputs.empty() ? none : outputs.front();
    }

    // The dataset's rows: the key columns joined by "/" to the other
    // columns' texts.
    static std::map<QString, QStringList> rows(ClientDataSet &set, const QStringList &keys, const QStringList &columns)
    {
        std::map<QString, QStringList> out;
        for (set.First(); !set.Eof(); set.Next()) {
            QStringList key;
            for (const QString &k : keys)
                key << set.FieldByName(k).AsString();
            QStringList values;
            for (const QString &c : columns)
                values << set.FieldByName(c).AsString();
            out[key.join(u'/')] = values;
        }
        return out;
    }

    // The texts the items named `name` printed, in page order.
    static QStringList named(const PreparedReport &report, const QString &name)
    {
        QStringList out;
        for (const PreparedPage &page : report.pages) {
            for (const PageItem &i : page.items) {
                if (i.name == name)
                    out << i.text;
            }
        }
        return out;
    }
};
