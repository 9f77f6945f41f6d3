// The numbered reports' rows in the order of the real days their dates name,
// run by the database engine on a copy of the seeded database: three cash and
// three company invoices, with a collecting voucher each, written in both
// calendars under different adjustments so that their stored numbers order
// them otherwise than their days (every Hijri date is a smaller number than
// every Gregorian one), and a periodic line whose sessions were planned in
// both calendars. Each report lists exactly these rows, in the order of
// their days.
#include "client/reports/IncomeComparisonRules.h"
#include "client/reports/PrintQueries.h"
#include "client/reports/Rep_411Rules.h"
#include "client/reports/Rep_412Rules.h"
#include "client/reports/Rep_413Rules.h"
#include "client/reports/Rep_414Rules.h"
#include "client/reports/Rep_415Rules.h"
#include "client/reports/Rep_430Rules.h"
#include "client/reports/Rep_435Rules.h"
#include "client/reports/Rep_436Rules.h"
#include "client/reports/Rep_438Rules.h"
#include "client/reports/Rep_440Rules.h"
#include "client/reports/Rep_441Rules.h"
#include "client/reports/Rep_442Rules.h"
#include "client/reports/Rep_443Rules.h"
#include "client/reports/Rep_445Rules.h"
#include "client/reports/Rep_451Rules.h"
#include "client/reports/Rep_456Rules.h"
#include "client/reports/Rep_457Rules.h"
#include "client/reports/Rep_459Rules.h"
#include "client/reports/Rep_509Rules.h"
#include "client/reports/Rep_VAT_TAXRules.h"
#include "common/SetupData.h"
#include "domain/dates/RealDays.h"
#include "server/core/WriteTransaction.h"
#include "support/ContractRows.h"
#include "support/SeededDatabaseCopy.h"

#include <QDate>
#include <QMap>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

const long long Dec1 = QDate(2026, 12, 1).toJulianDay();

// An invoice's number, the real day it is dated and how its date is written.
struct Dated
{
    int id;
    long long day;
    bool hijri;
    int adjust;
};
// Stored: 13 and 12 in Hijri (smaller numbers) before 11; by their days 11, 13, 12.
const Dated Invoices[] = {{11, Dec1 + 4, false, 0}, {12, Dec1 + 9, true, 1}, {13, Dec1 + 6, true, -1}};
// The sessions of invoice 12's periodic line (read with its adjustment 1).
const Dated Sessions[] = {{1, Dec1 + 11, false, 0}, {2, Dec1 + 9, true, 1}, {3, Dec1 + 13, true, 1}};

class ReportDayOrder : public testsupport::SeededDatabaseCopy<ReportDayOrder>
{
protected:
    void SetUp() override
    {
        CopyDatabase(QStringLiteral("HalvoranClient"));
        if (HasFatalFailure())
            return;
        SetupData = TAppSetupDataRec{};
        run(QStringLiteral(
            "Insert Into FileTypes Values (7, 'عام', 'General');"
            "Insert Into Customers (Cust_id, File_type, File_id, Cust_name, Cust_name_e, Is_active) Values "
            "(5001, 7, 120, 'سالم علي', 'Salem Ali', 1);"
            "Insert Into Doctors (Doctor_id, Name_a, Name_e) Values (43, 'د. منى', 'Dr. Mona');"
            "Insert Into LClinic (Item_id, Name_a, Name_e) Values (42, 'عيادة', 'Clinic');"
            "Insert Into technical_b (Tech_id, Clinic_id, TechName_a, TechName_e) Values (5, 42, 'فني', 'Tech');"
            "Insert Into Proc_b (Proc_id, Group_id, Name_a, Name_e, Cost) Values (901, 2, 'خدمة', 'Service', 100)"));
        run(testsupport::CompanySql(1, QStringLiteral("Acme")));
        run(testsupport::ContractSql(3, 1, 20260101, 20271231));
        run(testsupport::ContractDetailsSql(3, 4, 5001));
        for (const int type : {1, 2}) {
            for (const Dated &d : Invoices) {
                const int date = days::DateOf(d.day, d.hijri, d.adjust);
                // A company invoice: contract 3, class 4, 60 of its 100 the company's.
                insert(QStringLiteral(
                           "Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Bill_time, Duty_type, Doctor_id, "
                           "Clinic_id, Cust_id, Contract_id, Contract_class_id, Total_Cost, Co_disc, Pat_disc, Amount, "
                           "User_id, Deleted, iAdjust, IsPeriodic) Values (?, ?, ?, 900, 1, 43, 42, 5001, ?, ?, 100, "
                           "?, 0, 0, 1, 0, ?, ?)"),
                       {type, d.id, date, type == 2 ? 3 : 0, type == 2 ? 4 : 0, type == 2 ? 60 : 0, d.adjust,
                        type == 2 && d.id == 12 ? 1 : 0});
                insert(QStringLiteral("Insert Into Bills_b (Bill_type, Bill_id, Row_id, Proc_id, Qty, Unit_price, "
                                      "Tech_id) Values (?, ?, 1, 901, 1, 100, 5)"),
                       {type, d.id});
                // Its collecting voucher, of the same day.
                insert(QStringLiteral(
                           "Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Trans_time, Cust_id, Bill_type, "
                           "Bill_id, Clinic_id, Doctor_id, Pay_method, Debits, Credits, User_id, Deleted, iAdjust) "
                           "Values (0, ?, ?, 900, 5001, ?, ?, 42, 43, 0, 0, 10, 1, 0, ?)"),
                       {voucherOf(type, d.id), date, type, d.id, d.adjust});
            }
        }
        for (const Dated &s : Sessions)
            insert(QStringLiteral("Insert Into Bills_C (Bill_type, Bill_id, Bill_date, Bill_time, Doctor_id, "
                                  "Proc_Row_id, Proc_id, Row_id, Date_Act, Time_Act, Status) Values (2, 12, ?, 900, "
                                  "43, 1, 901, ?, 0, 0, 0)"),
                   {days::DateOf(s.day, s.hijri, 1), s.id});
    }
    void TearDown() override { SetupData = TAppSetupDataRec{}; }

    static int voucherOf(int type, int bill) { return type * 10 + bill; } // 21-23 cash, 31-33 company

    void insert(const QString &sql, const QVariantList &params)
    {
        const sql::SqlResult r = db->execute(sql, params);
        ASSERT_TRUE(r.ok) << r.error.toStdString() << " in " << sql.toStdString();
    }
};

// The real day of a listed invoice, voucher (its invoice's day) or session.
long long dayOfListed(int id, bool session)
{
    for (const Dated &d : session ? Sessions : Invoices) {
        if (d.id == id || (!session && (d.id == id - 10 || d.id == id - 20)))
            return d.day;
    }
    return 0;
}

struct Case
{
    const char *report;
    std::function<QString()> sql;
    const char *idColumn; // the invoice's, voucher's or session's number in the rows
    QList<int> ids; // the rows it lists, in any order
    bool sessions = false;
};

TEST_F(ReportDayOrder, EachReportListsItsRowsInTheOrderOfTheirRealDays)
{
    const ReportPeriod december{20261201, 20261231};
    const QList<int> bills{11, 12, 13};
    const QList<int> bothKinds{11, 11, 12, 12, 13, 13};
    const QList<int> cashVouchers{21, 22, 23};
    const QList<int> companyVouchers{31, 32, 33};
    ReceiptsInputs receipts;
    receipts.period = december;
    Rep456::Inputs sessions;
    sessions.details = true;
    sessions.showCompleted = true;
    const Case cases[] = {
        {"411 bills", [] { return Rep411::BillsSql(Currency(5001)); }, "Bill_id", bothKinds},
        {"411 vouchers", [] { return Rep411::VouchersSql(Currency(5001)); }, "Trans_id",
         cashVouchers + companyVouchers},
        {"412", [&] { return Rep412::Sql(receipts); }, "Trans_id", cashVouchers},
        {"413",
         [&] {
             return Rep413::Sql({december, {}});
         },
         "Trans_id", cashVouchers + companyVouchers},
        {"414",
         [&] {
             return Rep414::Sql({december, PatientKind::All, {}});
         },
         "Bill_id", bothKinds},
        {"415",
         [&] {
             return Rep415::Sql({december, {}});
         },
         "Bill_id", bothKinds},
        {"419", [] { return Rep419::Sql(); }, "Bill_id", bothKinds},
        {"430", [&] { return Rep430::Sql(receipts); }, "Trans_id", companyVouchers},
        {"435",
         [&] {
             return Rep435::Sql({december, false, {}});
         },
         "Bill_id", bothKinds},
        {"436",
         [&] {
             return Rep436::Sql({december, PatientKind::Normal, false, {}});
         },
         "Bill_id", bills},
        {"438 totals",
         [&] {
             return Rep438::Sql({false, december, {}, {}, true});
         },
         "Bill_id", bills},
        {"438 details",
         [&] {
             return Rep438::Sql({false, december, {}, {}, false});
         },
         "Bill_id", bills},
        {"440",
         [&] {
             return Rep440::Sql({false, december, {}, {}, false, {}});
         },
         "Bill_id", bills},
        {"441",
         [&] {
             return Rep441::Sql({false, december, {}, true, {}});
         },
         "Bill_id", bills},
        {"442",
         [&] {
             return Rep442::Sql({false, december});
         },
         "Bill_id", bills},
        {"443 company",
         [&] {
             return Rep443::Sql({december, {}, true});
         },
         "Bill_id", bills},
        {"443 cash",
         [&] {
             return Rep443::Sql({december, {}, false});
         },
         "Bill_id", bills},
        {"445 company",
         [&] {
             return Rep445::Sql({december, {}, true});
         },
         "Bill_id", bills},
        {"445 cash",
         [&] {
             return Rep445::Sql({december, {}, false});
         },
         "Bill_id", bills},
        {"451",
         [&] {
             return Rep451::Sql({december, PatientKind::Company});
         },
         "Bill_id", bills},
        {"459",
         [&] {
             return Rep459::Sql({december, PatientKind::Normal, {}});
         },
         "Bill_id", bills},
        {"509",
         [&] {
             return Rep509::Sql({december, PatientKind::Company, {}});
         },
         "Bill_id", bills},
        {"VAT",
         [&] {
             return RepVatTax::Sql({december, false, {}, PatientKind::All}, {});
         },
         "Bill_id", bothKinds},
        {"456 sessions", [&] { return Rep456::DetailsSql(sessions); }, "Row_id", {1, 2, 3}, true},
        {"457 sessions", [&] { return Rep457::Sql(december, {}); }, "Row_id", {1, 2, 3}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.report);
        const QString sql = c.sql();
        const sql::SqlResult r = db->execute(sql);
        ASSERT_TRUE(r.ok) << r.error.toStdString() << "\n" << sql.toStdString();
        int column = -1;
        for (int i = 0; i < r.columns.size(); ++i) {
            if (r.columns[i].name.compare(QLatin1String(c.idColumn), Qt::CaseInsensitive) == 0)
                column = i;
        }
        ASSERT_GE(column, 0) << "no column " << c.idColumn;
        QList<int> ids;
        QList<long long> listedDays;
        for (const auto &row : r.rows) {
            ids << row.value(column).toInt();
            listedDays << dayOfListed(ids.last(), c.sessions);
        }
        QList<int> sortedIds = ids, wanted = c.ids;
        std::sort(sortedIds.begin(), sortedIds.end());
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(sortedIds, wanted) << "the rows listed";
        EXPECT_TRUE(std::is_sorted(listedDays.begin(), listedDays.end()))
            << "listed in the order " << testing::PrintToString(std::vector<int>(ids.begin(), ids.end()));
    }
}

// The patient statement merges its bills and vouchers by the real day each
// row's Real_Day gives, the day its date names under its own adjustment: the
// six invoices and their six vouchers of both calendars alternate day by day
// (each day's bills before its vouchers), and the running balance grows by
// each day's nets (100 cash, 40 of the company invoice after the company's
// 60) less its two vouchers of 10.
TEST_F(ReportDayOrder, ThePatientStatementMergesBillsAndVouchersByTheirRealDays)
{
    const auto documents = [&](const QString &sql, const char *numberColumn, const char *debits, const char *credits) {
        const sql::SqlResult r = db->execute(sql);
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        const auto column = [&](const char *name) {
            for (int i = 0; i < r.columns.size(); ++i)
                if (r.columns[i].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                    return i;
            ADD_FAILURE() << "no column " << name;
            return 0;
        };
        std::vector<Rep411::Document> out;
        for (const auto &row : r.rows) {
            Rep411::Document d;
            d.number = row.value(column(numberColumn)).toInt();
            d.day = row.value(column("Real_Day")).toLongLong();
            d.debits = WriteTransaction::MoneyOf(row.value(column(debits)));
            d.credits = credits ? WriteTransaction::MoneyOf(row.value(column(credits))) : Currency();
            out.push_back(d);
        }
        return out;
    };
    const std::vector<Rep411::Document> bills =
        documents(Rep411::BillsSql(Currency(5001)), "Bill_id", "NetCost", nullptr);
    const std::vector<Rep411::Document> vouchers =
        documents(Rep411::VouchersSql(Currency(5001)), "Trans_id", "Debits", "Credits");
    for (const Rep411::Document &d : bills)
        EXPECT_EQ(d.day, dayOfListed(d.number, false)) << "bill " << d.number;
    for (const Rep411::Document &d : vouchers)
        EXPECT_EQ(d.day, dayOfListed(d.number, false)) << "voucher " << d.number;

    QStringList order, balances;
    for (const Rep411::StatementRow &row : Rep411::Statement(bills, vouchers)) {
        order << QString::number(row.document.number);
        balances << row.balance.toPlainString();
    }
    // 11 (4 Dec), 13 (7 Dec), 12 (10 Dec): cash and company bills, then their vouchers.
    EXPECT_EQ(order.join(u' '), QStringLiteral("11 11 21 31 13 13 23 33 12 12 22 32"));
    EXPECT_EQ(balances.join(u' '), QStringLiteral("100 140 130 120 220 260 250 240 340 380 370 360"));
}

// The monthly reports list months of both calendars in the order of their
// first days, as the ledgers order them: with collecting vouchers beside the
// fixture's of December also on 15 January 2027 and 20 June 2027, written in
// Gregorian and in Hijri (Muharram 1449), 437 by clinic, 448 by doctor and
// 447 list Jumada II 1448 (from 11 November 2026), December 2026, Rajab 1448
// (from 10 December), January 2027, Muharram 1449 (from 16 June 2027); by
// their stored numbers every Hijri month came before every Gregorian one.
TEST_F(ReportDayOrder, TheMonthlyReportsListMonthsOfBothCalendarsByTheirFirstDays)
{
    const long long jan15 = QDate(2027, 1, 15).toJulianDay(), jun20 = QDate(2027, 6, 20).toJulianDay();
    ASSERT_EQ(days::DateOf(jun20, true, 0) / 100, 144901) << "20 June 2027 falls in Muharram 1449";
    const struct
    {
        int id;
        int date;
        int adjust;
    } more[] = {{41, days::DateOf(jan15, false, 0), 0}, {42, days::DateOf(jun20, true, 0), 0}};
    for (const auto &v : more)
        insert(QStringLiteral("Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Trans_time, Cust_id, Bill_type, "
                              "Bill_id, Clinic_id, Doctor_id, Pay_method, Debits, Credits, User_id, Deleted, iAdjust) "
                              "Values (0, ?, ?, 900, 5001, 1, 11, 42, 43, 0, 0, 10, 1, 0, ?)"),
               {v.id, v.date, v.adjust});

    const ReportPeriod period{20261101, 20270630};
    const struct
    {
        const char *report;
        QString sql;
        const char *year, *month;
    } cases[] = {
        {"437", Rep437::Sql({period, PatientKind::All, false, {}}), "CYear", "CMonth"},
        {"448", Rep448::Sql({period, PatientKind::All, false, {}}), "CYear", "CMonth"},
        {"447", Rep447::Sql({period, PatientKind::All}), "Year_", "Month_"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.report);
        const sql::SqlResult r = db->execute(c.sql);
        ASSERT_TRUE(r.ok) << r.error.toStdString() << "\n" << c.sql.toStdString();
        int year = -1, month = -1;
        for (int i = 0; i < r.columns.size(); ++i) {
            if (r.columns[i].name.compare(QLatin1String(c.year), Qt::CaseInsensitive) == 0)
                year = i;
            if (r.columns[i].name.compare(QLatin1String(c.month), Qt::CaseInsensitive) == 0)
                month = i;
        }
        ASSERT_GE(year, 0);
        ASSERT_GE(month, 0);
        QStringList months;
        for (const auto &row : r.rows) {
            const QString shown = QStringLiteral("%1/%2").arg(row.value(year).toInt()).arg(row.value(month).toInt());
            if (months.isEmpty() || months.last() != shown)
                months << shown;
        }
        EXPECT_EQ(months.join(u' '), QStringLiteral("1448/6 2026/12 1448/7 2027/1 1449/1"));
    }
}

} // namespace
