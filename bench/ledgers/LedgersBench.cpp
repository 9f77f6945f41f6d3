// Sixteen sessions, each on its own connection to one database file, record
// 2,000 vouchers and post their ledger effects at the same time. Afterwards
// every patient's latest ledger balance and totals must equal the sum of its
// vouchers, the cash ledger the sum of the collections, and a full rebuild
// must leave both ledgers exactly as they were. Prints the figures and exits
// with 1 when any check fails.
#include "platform/base/Currency.h"
#include "platform/sql/SqlConnection.h"
#include "server/Ledgers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr int Sessions = 16;
constexpr int Vouchers = 2000;
constexpr int Patients = 40;

const char schema[] = R"(
Create Table Customers (Cust_id Money Not Null Primary Key, Debits Money Default 0, Credits Money Default 0);
Create Table Bills_a (Bill_type Smallint Not Null, Bill_id Integer Not Null, Bill_date Integer, Cust_id Money Default 0,
  Doctor_id Smallint Default 0, Clinic_id Smallint Default 0, Total_Cost Money Default 0, Co_disc Money Default 0,
  Pat_disc Money Default 0, Amount Money Default 0, Deleted Bit Default 0, Primary Key (Bill_type, Bill_id));
Create Table Vouchers (Trans_type Smallint Not Null, Trans_id Integer Not Null, Trans_date Integer, Doctor_id Smallint Default 0,
  Clinic_id Smallint Default 0, Cust_id Money Default 0, Bill_type Smallint Default 0, Bill_id Integer Default 0,
  Debits Money Default 0, Credits Money Default 0, Pay_method Smallint Default 0, Deleted Bit Default 0, Primary Key (Trans_type, Trans_id));
Create Table Cust_ledger (Cust_id Money Not Null, Year_id Smallint Not Null, Month_id Smallint Not Null,
  Start_debits Money Default 0, Start_credits Money Default 0, Trans_debits Money Default 0, Trans_credits Money Default 0,
  End_debits Money Default 0, End_credits Money Default 0, Primary Key (Cust_id, Year_id, Month_id));
Create Table Cash_ledger (Year_id Smallint Not Null, Month_id Smallint Not Null,
  Start_debits Money Default 0, Start_credits Money Default 0, Trans_debits Money Default 0, Trans_credits Money Default 0,
  End_debits Money Default 0, End_credits Money Default 0, Primary Key (Year_id, Month_id));
)";

Currency money(const QVariant &v)
{
    return v.metaType() == QMetaType::fromType<Currency>() ? v.value<Currency>() : Currency::fromUnits(v.toLongLong());
}

// Collections (type 0, credits, cash in) and adjustments (type 2, debits, no
// cash), so no posting meets the cash floor and the order of postings cannot
// change the outcome.
void session(const QString &file, int index, std::atomic<int> &failures)
{
    QString error;
    auto conn = sql::SqlConnection::open(file, &error);
    if (!conn) {
        std::fprintf(stderr, "session %d: %s\n", index, qPrintable(error));
        failures += Vouchers / Sessions;
        return;
    }
    Ledgers ledgers(*conn);
    std::mt19937 random(unsigned(index) * 7919u + 1u);
    for (int i = 0; i < Vouchers / Sessions; ++i) {
        const int id = index * (Vouchers / Sessions) + i + 1;
        const int type = random() % 3 == 0 ? 2 : 0;
        const int cust = int(random() % Patients) + 1;
        const int date = 20230000 + int(random() % 24) / 12 * 10000 + (int(random() % 12) + 1) * 100 + int(random() % 28) + 1;
        const Currency amount = Currency::fromRaw(qint64(random() % 500000) + 100);
        const Currency debits = type == 2 ? amount : Currency();
        const Currency credits = type == 0 ? amount : Currency();
        const sql::SqlResult saved = conn->execute(
            QStringLiteral("Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Cust_id, Debits, Credits) "
                           "Values (?, ?, ?, ?, ?, ?)"),
            {type, id, date, cust, QVariant::fromValue(debits), QVariant::fromValue(credits)});
        bool ok = saved.ok && ledgers.UpdateCustLedger(cust, date, debits, credits);
        if (ok && type == 0)
            ok = ledgers.UpdateCashLedger(date, credits, Currency());
        if (!ok) {
            std::fprintf(stderr, "voucher %d: %s %s\n", id, qPrintable(saved.error), qPrintable(ledgers.error()));
            ++failures;
        }
    }
}

int mismatches(sql::SqlConnection &db)
{
    int bad = 0;
    QHash<qint64, Currency> owed;
    Currency cash;
    for (const auto &row : db.execute(QStringLiteral("Select Cust_id, Debits, Credits, Trans_type From Vouchers")).rows) {
        owed[money(row[0]).units()] += money(row[1]) - money(row[2]);
        if (row[3].toInt() == 0)
            cash += money(row[2]);
    }
    for (auto it = owed.cbegin(); it != owed.cend(); ++it) {
        const auto latest = db.execute(QStringLiteral("Select Top 1 End_debits, End_credits From Cust_ledger Where "
                                                      "Cust_id = ? Order By Year_id Desc, Month_id Desc"),
                                       {it.key()});
        const auto totals = db.execute(QStringLiteral("Select Debits, Credits From Customers Where Cust_id = ?"), {it.key()});
        const Currency ledger = money(latest.rows.value(0).value(0)) - money(latest.rows.value(0).value(1));
        const Currency total = money(totals.rows.value(0).value(0)) - money(totals.rows.value(0).value(1));
        if (ledger != it.value() || total != it.value()) {
            std::fprintf(stderr, "patient %lld: postings %s, ledger %s, totals %s\n", it.key(),
                         qPrintable(it.value().toPlainString()), qPrintable(ledger.toPlainString()),
                         qPrintable(total.toPlainString()));
            ++bad;
        }
    }
    Ledgers ledgers(db);
    if (ledgers.CashAmount() != cash) {
        std::fprintf(stderr, "cash: postings %s, ledger %s\n", qPrintable(cash.toPlainString()),
                     qPrintable(ledgers.CashAmount().toPlainString()));
        ++bad;
    }
    return bad;
}

QVector<QVector<QVariant>> snapshot(sql::SqlConnection &db)
{
    return db.execute(QStringLiteral("Select * From Cust_ledger Order By Cust_id, Year_id, Month_id")).rows +
           db.execute(QStringLiteral("Select * From Cash_ledger Order By Year_id, Month_id")).rows +
           db.execute(QStringLiteral("Select * From Customers Order By Cust_id")).rows;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Ledgers.db"));
    QString error;
    auto db = sql::SqlConnection::open(file, &error, true);
    if (!db || !db->executeBatch(QString::fromUtf8(schema)).ok) {
        std::fprintf(stderr, "database: %s\n", qPrintable(error));
        return 1;
    }
    for (int p = 1; p <= Patients; ++p)
        db->execute(QStringLiteral("Insert Into Customers (Cust_id) Values (?)"), {p});

    std::atomic<int> failures = 0;
    QElapsedTimer timer;
    timer.start();
    std::vector<std::thread> threads;
    for (int s = 0; s < Sessions; ++s)
        threads.emplace_back(session, file, s, std::ref(failures));
    for (auto &t : threads)
        t.join();
    const qint64 postingMs = timer.elapsed();

    const int bad = mismatches(*db);
    const auto before = snapshot(*db);
    timer.restart();
    Ledgers ledgers(*db);
    const bool rebuilt = ledgers.RecalcCustLedger(0);
    const qint64 rebuildMs = timer.elapsed();
    const bool unchanged = rebuilt && snapshot(*db) == before;

    std::printf("sessions %d, vouchers %d, patients %d\n", Sessions, Vouchers, Patients);
    std::printf("posting: %lld ms, %.0f vouchers/s, failed %d\n", postingMs,
                postingMs > 0 ? Vouchers * 1000.0 / double(postingMs) : 0.0, failures.load());
    std::printf("balances equal to the sums of postings: %s (%d mismatches)\n", bad == 0 ? "yes" : "no", bad);
    std::printf("rebuild: %lld ms, %s; ledgers unchanged by it: %s\n", rebuildMs, rebuilt ? "done" : "failed",
                unchanged ? "yes" : "no");
    return failures == 0 && bad == 0 && unchanged ? 0 : 1;
}
