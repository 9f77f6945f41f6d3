// The fixture of the money saves' tests: a database made by the creation
// batch, copied for each test, with the helpers that read its money rows.
#pragma once

#include "server/money/MoneySaves.h"

#include "common/ClientDates.h"

#include "domain/billing/InvoiceLines.h"
#include "domain/billing/InvoiceTotals.h"
#include "domain/dates/RealDays.h"

#include "platform/base/ProgramHome.h"
#include "platform/sql/SqlConnection.h"
#include "server/money/Ledgers.h"
#include "server/core/ServerCalendar.h"
#include "server/security/UserRights.h"
#include "server/core/WriteTransaction.h"
#include "tests/support/SeededAppServer.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WorkingCalendars.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <thread>

namespace moneysavestest {

using namespace billing;
using finance::MoneyRefusal;

inline Currency m(const char *text)
{
    return *Currency::parse(QString::fromLatin1(text));
}

inline Currency money(const QVariant &v)
{
    return WriteTransaction::MoneyOf(v);
}

constexpr int March10 = 20240310;
constexpr qint64 Patient = 1001;
constexpr int ServiceA = 940;
constexpr int ServiceB = 941;
constexpr int ServiceC = 942;

const QStringList moneyTables = {"Bills_a",     "Bills_b",     "Bills_C",   "Vouchers",
                                 "Cust_ledger", "Cash_ledger", "Customers", "Wait_List"};

class MoneySavesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        suiteHome = new testsupport::TempHome;
        ProgramHome::set(suiteHome->path(), QStringLiteral("HalvoranSvr"));
        created = testsupport::CreateSeededDatabase(suiteHome->path(), &createError);
    }
    static void TearDownTestSuite()
    {
        delete suiteHome;
        suiteHome = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(created) << createError.toStdString();
        ProgramHome::set(home.path(), QStringLiteral("HalvoranSvr"));
        file = home.file(QStringLiteral("Clinic.db"));
        resetDatabase();
        UserRights::BindValues(&user, 0, {});
        user.id = 2;
    }
    void TearDown() override
    {
        WriteTransaction::SetFaultHook(nullptr);
        servercalendar::SetClock(nullptr);
    }
    // The server's clock at 9:30 of a Gregorian day.
    static void setToday(int gregorian)
    {
        const QDate day(gregorian / 10000, gregorian / 100 % 100, gregorian % 100);
        servercalendar::SetClock([day] { return QDateTime(day, QTime(9, 30)); });
    }

public: // the steps of the parameterised cases reach the helpers
    // A fresh copy of the suite's database with two patients (1002 a
    // citizen), four services, one VAT ratio of 15 % for every service but
    // none for citizens, VAT before deduction and rounding up to the next
    // integer.
    void resetDatabase()
    {
        db.reset();
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(suiteHome->file(QStringLiteral("Data/HalvoranDB.db")), file));
        QString error;
        db = sql::SqlConnection::open(file, &error);
        ASSERT_TRUE(db) << error.toStdString();
        for (const char *s : {
                 "Insert Into Customers (Cust_id, File_type, File_id, Cust_name, National_id) Values (1001, 1, 1, "
                 "'A', 0), (1002, 1, 2, 'B', 1)",
                 "Insert Into Proc_b (Proc_id, Group_id, Name_a, Name_e) Values (940, 2, 'أ', 'A'), "
                 "(941, 2, 'ب', 'B'), (942, 2, 'ج', 'C'), (950, 1, 'كشف', 'Consultation')",
                 "Delete From Settings Where Setting_id In (156, 159, 269, 270, 271, 272, 273, 274, 275, 276, 277)",
                 "Insert Into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) Values "
                 "(269, 'UseTax', 'True', 0, 0), (275, 'One_ratio_for_all_services', 'True', 0, 0), "
                 "(276, 'Avoid_Saudian_of_tax', 'True', 0, 0)",
             })
            exec(s);
        setTaxRatio(15);
        setTaxBase(270);
        setRounding(3);
        allowTypedDates(true); // the cases date their rows in March 2024
    }
    // Setting DateTime_allowed: whether a receipt's date and time may be typed.
    void allowTypedDates(bool allowed)
    {
        exec("Delete From Settings Where Setting_id = 144");
        exec("Insert Into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) Values (144, "
             "'DateTime_allowed', ?, 0, 0)",
             {allowed ? QStringLiteral("True") : QStringLiteral("False")});
    }
    // The VAT ratio of every service (0: no VAT).
    void setTaxRatio(int ratio)
    {
        exec("Delete From Settings Where Setting_id = 277");
        exec("Insert Into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) Values (277, "
             "'Tax_Ratio', ?, 0, 0)",
             {QString::number(ratio)});
    }

    sql::SqlResult exec(const QString &tsql, const QVariantList &params = {})
    {
        sql::SqlResult r = db->execute(tsql, params);
        EXPECT_TRUE(r.ok) << tsql.toStdString() << ": " << r.error.toStdString();
        return r;
    }
    sql::SqlResult exec(const char *tsql, const QVariantList &params = {})
    {
        return exec(QString::fromUtf8(tsql), params);
    }
    QVariant value(const char *tsql, const QVariantList &params = {})
    {
        return exec(tsql, params).rows.value(0).value(0);
    }
    // Turns on one of the three tax bases (270, 271, 272).
    void setTaxBase(int setting)
    {
        exec("Delete From Settings Where Setting_id In (270, 271, 272)");
        exec("Insert Into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) Values (?, 'base', "
             "'True', 0, 0)",
             {setting});
    }
    void setRounding(int mode)
    {
        exec("Delete From Settings Where Setting_id = 156");
        exec("Insert Into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) Values (156, "
             "'RoundingNormalInvoice', ?, 0, 0)",
             {QString::number(mode)});
    }

    MoneySaves saves() { return MoneySaves(*db, user); }

    // Contract 3, class 4 of patient 1001: group 2 at a discount of 10 %
    // and a bear of 20 %, the visit's bear 50 (`isMaxDayBear`: a maximum,
    // else what a visit costs), every other limit unset; services 940, 941
    // and 942 listed at 200, 100 and 11 (180, 90 and 10 under the
    // contract), 943 not; insurance rounding up to the next integer.
    void contractTerms(bool isMaxDayBear, Currency dayCoverage = Currency(-1))
    {
        exec("Delete From Settings Where Setting_id = 159");
        exec("Insert Into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) Values (159, "
             "'RoundingInsuranceInvoice', '8', 0, 0)");
        exec("Insert Into company_Contracts (Contract_id, Company_id, Contract_Name_a, Contract_Name_e, "
             "Responsible_Name_a, Responsible_Name_e, Date_Start, Date_End, Date_Stop) Values (3, 1, 'ع', 'C', 'م', "
             "'R', 20240101, 20991231, 20991231)");
        exec("Delete From Contract_Classes Where Contract_id = 3");
        exec("Insert Into Contract_Classes (Class_id, Contract_id, Name_a, Name_e, Day_Coverage, Year_Coverage, "
             "Chronic_Year_Coverage, Max_Day_Bear, IsMaxdayBear) Values (4, 3, 'ف', 'K', ?, -1, -1, 50, ?)",
             {QVariant::fromValue(dayCoverage), isMaxDayBear});
        exec("Insert Into Classes_Group_Info (Class_id, Contract_id, Group_id, Discount, Bear_Percent, Bear_Amount, "
             "Max_Day_Bear, Coverage, Bear_Type) Values (4, 3, 2, 10, 20, -1, -1, -1, 1)");
        for (int proc : {940, 941, 942})
            exec("Insert Into Classes_Service_Info (Class_id, Contract_id, Group_id, Proc_id, Is_Excepted, Discount, "
                 "Bear_Percent, Bear_Amount, Coverage) Values (4, 3, 2, ?, 0, -1, -1, -1, -1)",
                 {proc});
        exec("Insert Into Proc_b (Proc_id, Group_id, Name_a, Name_e) Values (943, 2, 'د', 'D')");
        exec("Update Proc_b Set Cost = Case Proc_id When 940 Then 200 When 941 Then 100 Else 11 End Where Proc_id "
             "In (940, 941, 942)");
        exec("Insert Into Customer_Contracts (Cust_id, Contract_id, Contract_Class_id) Values (1001, 3, 4)");
    }

    static InvoiceSaveRequest newCash(qint64 patient = Patient)
    {
        InvoiceSaveRequest r;
        r.header.billType = CashBill;
        r.header.billDate = March10;
        r.header.billTime = 930;
        r.header.doctorId = 1;
        r.header.clinicId = 1;
        r.header.custId = patient;
        return r;
    }
    static LineChange insert(int proc, Currency price, int qty = 1, Currency discount = {}, Currency ratio = 15)
    {
        LineChange c;
        c.kind = LineChange::Insert;
        c.line.procId = proc;
        c.line.unitPrice = price;
        c.line.qty = qty;
        c.line.patDisc = discount;
        c.line.vatRatio = ratio;
        return c;
    }
    // The line A (100, class discount 10 %) and the line B (35).
    static QVector<LineChange> checkTwoLines(Currency ratio = 15)
    {
        return {insert(ServiceA, 100, 1, 10, ratio), insert(ServiceB, 35, 1, 0, ratio)};
    }
    InvoiceStamp stamp(int type, int id)
    {
        const auto r = exec("Select Cust_id, Doctor_id, Clinic_id, Total_Cost, Co_disc, Pat_disc, Amount, "
                            "Receipt_id, Deleted From Bills_a Where Bill_type = ? And Bill_id = ?",
                            {type, id});
        const auto &v = r.rows.value(0);
        return {
            money(v.value(0)).units(), v.value(1).toInt(), v.value(2).toInt(), money(v.value(3)),   money(v.value(4)),
            money(v.value(5)),         money(v.value(6)),  v.value(7).toInt(), v.value(8).toBool(), {}};
    }
    // A change of a saved line, stamped with what is stored.
    LineChange change(LineChange::Kind kind, int type, int id, int row)
    {
        const auto r = exec("Select Proc_id, Qty, Unit_price, Co_disc, Pat_disc, VAT_B, VAT_Ratio From Bills_b "
                            "Where Bill_type = ? And Bill_id = ? And Row_id = ?",
                            {type, id, row});
        const auto &v = r.rows.value(0);
        LineChange c;
        c.kind = kind;
        c.original = {v.value(0).toInt(), v.value(1).toInt(), money(v.value(2)),
                      money(v.value(3)),  money(v.value(4)),  money(v.value(5))};
        c.line.rowId = row;
        c.line.procId = c.original.procId;
        c.line.qty = c.original.qty;
        c.line.unitPrice = c.original.unitPrice;
        c.line.patDisc = c.original.patDisc;
        c.line.vatRatio = money(v.value(6));
        return c;
    }
    // A save of the stored invoice with these line changes.
    InvoiceSaveRequest saved(int id, QVector<LineChange> lines = {}, int type = CashBill)
    {
        InvoiceSaveRequest r = newCash(stamp(type, id).custId);
        r.header.billType = type;
        r.header.billId = id;
        r.original = stamp(type, id);
        r.header.doctorId = r.original->doctorId;
        r.header.clinicId = r.original->clinicId;
        r.lines = std::move(lines);
        return r;
    }
    InvoiceSaveAnswer save(const InvoiceSaveRequest &r)
    {
        const InvoiceSaveAnswer a = saves().SaveInvoice(r);
        EXPECT_TRUE(a.ok()) << a.message.toStdString();
        return a;
    }
    // The month's movements (debits, credits) of the patient in March 2024.
    std::pair<Currency, Currency> custMonth(qint64 patient)
    {
        const auto r = exec("Select Trans_debits, Trans_credits From Cust_ledger Where Cust_id = ? And Year_id = "
                            "2024 And Month_id = 3",
                            {patient});
        return {money(r.rows.value(0).value(0)), money(r.rows.value(0).value(1))};
    }
    // The patient's totals (the latest month's balance, on one side).
    std::pair<Currency, Currency> totals(qint64 patient)
    {
        const auto r = exec("Select Debits, Credits From Customers Where Cust_id = ?", {patient});
        return {money(r.rows.value(0).value(0)), money(r.rows.value(0).value(1))};
    }
    // Every money table, row by row.
    QVector<QVector<QVariant>> snapshot()
    {
        QVector<QVector<QVariant>> all;
        for (const QString &t : moneyTables)
            all += exec(QStringLiteral("Select * From %1 Order By 1, 2, 3").arg(t)).rows;
        return all;
    }
    // The ledgers as a rebuild gives them, compared with what the saves left
    // (a month whose movements cancel out is the same as no month).
    void expectLedgersAsRebuilt()
    {
        // Row for row, every column, rows of no movement included.
        const auto ledgers = [&] {
            return exec("Select * From Cust_ledger Order By Cust_id, Year_id, Month_id").rows
                   + exec("Select * From Cash_ledger Order By Year_id, Month_id").rows
                   + exec("Select Cust_id, Debits, Credits From Customers Order By 1").rows;
        };
        const auto before = ledgers();
        Ledgers rebuild(*db);
        ASSERT_TRUE(rebuild.RecalcCustLedger(0)) << rebuild.error().toStdString();
        EXPECT_EQ(ledgers(), before);
    }

    // A save run whole, then again failing at each of its checkpoints in
    // turn: every failure leaves the money tables as they were. Answers the
    // checkpoints passed.
    struct FailureScenario
    {
        const char *what;
        std::function<void()> setUp;
        std::function<bool()> run;
    };
    QStringList expectNothingHalfDone(const FailureScenario &s)
    {
        resetDatabase();
        s.setUp();
        QStringList points;
        WriteTransaction::SetFaultHook([&](const QString &p) {
            points << p;
            return false;
        });
        const bool whole = s.run();
        WriteTransaction::SetFaultHook(nullptr);
        EXPECT_TRUE(whole) << s.what;
        EXPECT_FALSE(points.isEmpty()) << s.what;
        for (const QString &point : points) {
            resetDatabase();
            s.setUp();
            const auto before = snapshot();
            WriteTransaction::SetFaultHook([point](const QString &p) { return p == point; });
            EXPECT_FALSE(s.run()) << s.what << ", failing at " << point.toStdString();
            WriteTransaction::SetFaultHook(nullptr);
            EXPECT_EQ(snapshot(), before) << s.what << ", failing at " << point.toStdString();
        }
        return points;
    }

    static inline testsupport::TempHome *suiteHome = nullptr;
    static inline bool created = false;
    static inline QString createError;
    testsupport::TempHome home;
    QString file;
    std::unique_ptr<sql::SqlConnection> db;
    remote::SessionUser user;
};

} // namespace moneysavestest
