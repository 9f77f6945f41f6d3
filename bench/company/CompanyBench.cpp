// A company invoice's save against the size of its day. Two copies of one
// database hold the same contract (a class with a group's terms and two
// services), the same patients and the same settings; one of them also holds
// a busy day: 5,000 company invoices of the day and contract, of other
// patients. In turns on the two copies, one thread saves company invoices
// in-process through MoneySaves (each a transaction of its own, a request id
// each, one service priced by the contract, a few invoices per patient so
// that each save rebuilds a visit of a few invoices), each round for
// patients of their own.
//
// Prints the microseconds of a save on each copy (the median of the rounds'
// averages, and the thread's processor time) and their ratios. Target: the
// busy day's save within 20 % of the fresh one's in processor time (ratio
// <= 1.2), which a loaded machine moves less than the wall-clock time
// printed beside it (the saves wait on no one and on little disk). Every save
// must succeed and every company invoice number be taken once (exit 1
// otherwise). The first argument sets the saves of a round (default 200),
// the second the rounds (default 5), the third the day's invoices (default
// 5000).
#include "bench/BenchServer.h"
#include "bench/InProcessSaves.h"
#include "domain/billing/InvoiceTotals.h"
#include "platform/sql/SqlConnection.h"
#include "server/money/MoneyBinding.h"
#include "server/money/MoneySaves.h"

#include <QCoreApplication>
#include <QDate>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <time.h>
#include <vector>

namespace {

constexpr int Contract = 3;
constexpr int ContractClass = 4;
constexpr int PatientsPerRound = 40;
constexpr qint64 DayPatientsFrom = 100000; // the busy day's patients, apart from the saves'
constexpr double Target = 1.2;

int today()
{
    const QDate d = QDate::currentDate();
    return d.year() * 10000 + d.month() * 100 + d.day();
}

bool run(sql::SqlConnection &db, const QString &tsql, const QVariantList &params = {})
{
    const sql::SqlResult r = db.execute(tsql, params);
    if (!r.ok)
        std::fprintf(stderr, "%s: %s\n", qPrintable(tsql), qPrintable(r.error));
    return r.ok;
}

bool addPatient(sql::SqlConnection &db, qint64 patient)
{
    return run(db, QStringLiteral("Insert Into Customers (Cust_id, File_type, File_id) Values (?, 1, ?)"),
               {moneybinding::key(patient), patient})
           && run(db,
                  QStringLiteral("Insert Into Customer_Contracts (Cust_id, Contract_id, Contract_Class_id) Values "
                                 "(?, ?, ?)"),
                  {moneybinding::key(patient), Contract, ContractClass});
}

// The contract, its class and terms, insurance rounding, typed dates
// allowed, and the saves' patients.
bool prepareContract(sql::SqlConnection &db, int patients)
{
    if (!bench::PrepareServicesAndTax(db))
        return false;
    const QStringList statements{
        QStringLiteral("Delete From Settings Where Setting_id In (144, 159)"),
        QStringLiteral("Insert Into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) Values "
                       "(159, 'RoundingInsuranceInvoice', '8', 0, 0), (144, 'DateTime_allowed', 'True', 0, 0)"),
        QStringLiteral("Insert Into company_Contracts (Contract_id, Company_id, Contract_Name_a, Contract_Name_e, "
                       "Responsible_Name_a, Responsible_Name_e, Date_Start, Date_End, Date_Stop) Values (3, 1, 'ع', "
                       "'C', 'م', 'R', 20240101, 20991231, 20991231)"),
        QStringLiteral("Insert Into Contract_Classes (Class_id, Contract_id, Name_a, Name_e, Day_Coverage, "
                       "Year_Coverage, Chronic_Year_Coverage, Max_Day_Bear, IsMaxdayBear) Values (4, 3, 'ف', 'K', "
                       "-1, -1, -1, 50, 1)"),
        QStringLiteral("Insert Into Classes_Group_Info (Class_id, Contract_id, Group_id, Discount, Bear_Percent, "
                       "Bear_Amount, Max_Day_Bear, Coverage, Bear_Type) Values (4, 3, 2, 10, 20, -1, -1, -1, 1)"),
        QStringLiteral("Insert Into Classes_Service_Info (Class_id, Contract_id, Group_id, Proc_id, Is_Excepted, "
                       "Discount, Bear_Percent, Bear_Amount, Coverage) Values (4, 3, 2, 940, 0, -1, -1, -1, -1), "
                       "(4, 3, 2, 941, 0, -1, -1, -1, -1)"),
        QStringLiteral("Update Proc_b Set Cost = 200 Where Proc_id In (940, 941)")};
    for (const QString &s : statements)
        if (!run(db, s))
            return false;
    for (qint64 p = 1; p <= patients; ++p)
        if (!addPatient(db, p))
            return false;
    return true;
}

// `invoices` company invoices of `day` under the contract, each of a patient
// of its own with one line, as the day's saves leave them.
bool addBusyDay(sql::SqlConnection &db, int day, int invoices)
{
    using moneybinding::bound;
    if (!db.beginTransaction())
        return false;
    for (int i = 1; i <= invoices; ++i) {
        const qint64 patient = DayPatientsFrom + i;
        if (!addPatient(db, patient)
            || !run(db,
                    QStringLiteral("Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Bill_time, Doctor_id, "
                                   "Clinic_id, Cust_id, Contract_id, Contract_class_id, Total_Cost, Co_disc, "
                                   "Deleted, iAdjust) Values (2, ?, ?, 900, 1, 1, ?, 3, 4, ?, ?, 0, 0)"),
                    {i, day, moneybinding::key(patient), bound(Currency(180)), bound(Currency(144))})
            || !run(db,
                    QStringLiteral("Insert Into Bills_b (Bill_type, Bill_id, Row_id, Proc_id, Qty, Unit_price, "
                                   "Cur_Proc_Cost, Co_disc) Values (2, ?, 1, 940, 1, ?, ?, ?)"),
                    {i, bound(Currency(180)), bound(Currency(200)), bound(Currency(144))}))
            return false;
    }
    return db.commit();
}

billing::InvoiceSaveRequest companyInvoice(qint64 patient, int day)
{
    billing::InvoiceSaveRequest r;
    r.header.billType = billing::CompanyBill;
    r.header.billDate = day;
    r.header.billTime = 930;
    r.header.doctorId = 1;
    r.header.clinicId = 1;
    r.header.custId = patient;
    r.header.contractId = Contract;
    r.header.contractClassId = ContractClass;
    billing::LineChange c;
    c.kind = billing::LineChange::Insert;
    c.line.procId = patient % 2 == 0 ? 940 : 941;
    c.line.unitPrice = Currency(180);
    c.line.qty = 1;
    r.lines = {c};
    return r;
}

// Saves `count` company invoices of round `round`'s patients on `db`.
bool saveRound(sql::SqlConnection &db, int round, int count, int day, std::vector<bench::SaveTimes> &rounds)
{
    const remote::SessionUser user = bench::InProcessAdmin();
    MoneySaves saves(db, user);
    std::vector<billing::InvoiceSaveRequest> requests;
    for (int i = 0; i < count; ++i)
        requests.push_back(companyInvoice(qint64(round) * PatientsPerRound + i % PatientsPerRound + 1, day));
    const std::optional<bench::SaveTimes> t = bench::SaveTimed(saves, user.id, requests);
    if (t)
        rounds.push_back(*t);
    return t.has_value();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Every company invoice number taken once: as many numbers as invoices, the
// last one their count.
bool numbersTakenOnce(sql::SqlConnection &db, const char *which)
{
    const sql::SqlResult r =
        db.execute(QStringLiteral("Select Count(*), Count(Distinct Bill_id), Max(Bill_id) From Bills_a Where "
                                  "Bill_type = 2"));
    const auto &v = r.rows.value(0);
    if (r.ok && v.value(0) == v.value(1) && v.value(1).toInt() == v.value(2).toInt())
        return true;
    std::fprintf(stderr, "%s: company invoice numbers taken twice or lost\n", which);
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const int roundCount = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const int dayInvoices = argc > 3 ? std::max(0, std::atoi(argv[3])) : 5000;
    const int day = today();
    bench::BenchServer served(QStringLiteral("Company"));
    if (!served.created())
        return 1;
    const QString freshFile = QDir(served.home()).filePath(QStringLiteral("Fresh.db"));
    {
        auto db = served.open();
        if (!db || !prepareContract(*db, roundCount * PatientsPerRound))
            return 1;
    }
    if (!QFile::copy(served.file(), freshFile)) {
        std::fprintf(stderr, "cannot copy the database\n");
        return 1;
    }
    QString error;
    auto busy = served.open();
    auto fresh = sql::SqlConnection::open(freshFile, &error);
    if (!busy || !fresh) {
        std::fprintf(stderr, "open: %s\n", qPrintable(error));
        return 1;
    }
    if (!addBusyDay(*busy, day, dayInvoices))
        return 1;
    std::vector<bench::SaveTimes> onFresh, onBusy;
    for (int round = 0; round < roundCount; ++round)
        if (!saveRound(*fresh, round, count, day, onFresh) || !saveRound(*busy, round, count, day, onBusy))
            return 1;
    const auto medianOf = [](const std::vector<bench::SaveTimes> &rounds, double bench::SaveTimes::*figure) {
        std::vector<double> v;
        for (const bench::SaveTimes &r : rounds)
            v.push_back(r.*figure);
        return median(v);
    };
    const double freshUs = medianOf(onFresh, &bench::SaveTimes::us), busyUs = medianOf(onBusy, &bench::SaveTimes::us);
    const double freshCpuUs = medianOf(onFresh, &bench::SaveTimes::cpuUs),
                 busyCpuUs = medianOf(onBusy, &bench::SaveTimes::cpuUs);
    const double ratio = busyCpuUs / freshCpuUs;
    std::printf("%d company saves a round, median of %d rounds in turns\n", count, roundCount);
    std::printf("fresh database              %8.1f us a save (processor %.1f us)\n", freshUs, freshCpuUs);
    std::printf("%5d invoices of the day     %8.1f us a save (processor %.1f us)\n", dayInvoices, busyUs, busyCpuUs);
    std::printf("busy day / fresh: processor %.2f (target <= %.1f): %s; wall clock %.2f\n", ratio, Target,
                ratio <= Target ? "met" : "NOT met", busyUs / freshUs);
    const bool checked = numbersTakenOnce(*fresh, "fresh") && numbersTakenOnce(*busy, "busy day");
    return checked && ratio <= Target ? 0 : 1;
}
