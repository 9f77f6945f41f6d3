// Concurrent ledger postings over the wire. The real server classes listen on
// a loopback port over a database made by the creation batch; sixteen clients,
// each on its own TCP connection and logged in, record 2,000 vouchers between
// them and post each voucher's ledger effects (the patient's ledger, and the
// cash ledger for collections) at the same time. Afterwards every patient's
// latest ledger balance and totals must equal the sum of its vouchers, the
// cash ledger the sum of the collections, and a rebuild asked over the wire
// must leave both ledgers exactly as they were.
//
// Baseline, measured in the same run: the same postings made in-process by
// sixteen threads, each on its own connection to a database whose ledger
// tables come from the same table script. Only the vouchers are timed on both
// sides: the wire clients connect and log in (a password hash each) before
// the clock starts. Prints both throughputs and their ratio; exits with 1
// when any check fails.
#include "bench/BenchServer.h"
#include "bench/ConcurrentClients.h"
#include "platform/base/Currency.h"
#include "platform/remote/RemoteConnection.h"
#include "platform/sql/SqlConnection.h"
#include "server/Ledgers.h"
#include "server/SchemaPieces.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>

#include <atomic>
#include <cstdio>
#include <functional>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr int Clients = 16;
constexpr int Vouchers = 2000;
constexpr int Patients = 40;

// One voucher of the run: collections (type 0, credits, cash in) and
// adjustments (type 2, debits, no cash), so no posting meets the cash floor
// and the order of postings cannot change the outcome.
struct Voucher {
    int type, id, date;
    qint64 cust;
    Currency debits, credits;
};

std::vector<Voucher> vouchersOf(int client)
{
    std::mt19937 random(unsigned(client) * 7919u + 1u);
    std::vector<Voucher> out;
    for (int i = 0; i < Vouchers / Clients; ++i) {
        Voucher v;
        v.id = client * (Vouchers / Clients) + i + 1;
        v.type = random() % 3 == 0 ? 2 : 0;
        v.cust = qint64(random() % Patients) + 1;
        v.date = 20230000 + int(random() % 24) / 12 * 10000 + (int(random() % 12) + 1) * 100 + int(random() % 28) + 1;
        const Currency amount = Currency::fromRaw(qint64(random() % 500000) + 100);
        v.debits = v.type == 2 ? amount : Currency();
        v.credits = v.type == 0 ? amount : Currency();
        out.push_back(v);
    }
    return out;
}

QString insertText(const Voucher &v)
{
    return QStringLiteral("Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Cust_id, Debits, Credits) "
                          "Values (%1, %2, %3, %4, %5, %6)")
        .arg(v.type)
        .arg(v.id)
        .arg(v.date)
        .arg(v.cust)
        .arg(v.debits.toPlainString(), v.credits.toPlainString());
}

QVariant money(Currency c) { return QVariant::fromValue(c); }
QVariant key(qint64 id) { return QVariant::fromValue(Currency::fromUnits(id)); }

Currency moneyOf(const QVariant &v)
{
    return v.metaType() == QMetaType::fromType<Currency>() ? v.value<Currency>() : Currency::fromUnits(v.toLongLong());
}

bool called(remote::RemoteConnection &c, const QString &method, const QVariantList &params, int client, int id)
{
    const remote::CallResult r = c.call(method, params);
    if (r.ok && r.result.toBool())
        return true;
    std::fprintf(stderr, "client %d, voucher %d, %s: %s\n", client, id, qPrintable(method),
                 qPrintable(r.ok ? c.call(QStringLiteral("TMethodAdmin.ErrorMessage")).result.toString() : r.error));
    return false;
}

using bench::Work;

// One client over the wire: records its vouchers and posts their effects.
Work wireClient(int port, int client, std::atomic<int> &failures)
{
    auto c = std::make_shared<remote::RemoteConnection>(bench::Loopback(port));
    QString error;
    if (!bench::LogInAdmin(*c, &error)) {
        std::fprintf(stderr, "client %d cannot log in: %s\n", client, qPrintable(error));
        failures += Vouchers / Clients;
        return [] {};
    }
    return [c, client, &failures] {
        for (const Voucher &v : vouchersOf(client)) {
            bool ok = called(*c, QStringLiteral("TMethodAdmin.Exec"), {Vel::EncodeUrlLetters(insertText(v))}, client, v.id)
                && called(*c, QStringLiteral("TMethodAdmin.UpdateCustLedger"),
                          {key(v.cust), v.date, money(v.debits), money(v.credits)}, client, v.id);
            if (ok && v.type == 0)
                ok = called(*c, QStringLiteral("TMethodAdmin.UpdateCashLedger"),
                            {v.date, money(v.credits), money(Currency())}, client, v.id);
            if (!ok)
                ++failures;
        }
    };
}

// The same work in-process on a connection of its own.
Work engineClient(const QString &file, int client, std::atomic<int> &failures)
{
    QString error;
    std::shared_ptr<sql::SqlConnection> conn = sql::SqlConnection::open(file, &error);
    if (!conn) {
        std::fprintf(stderr, "engine client %d: %s\n", client, qPrintable(error));
        failures += Vouchers / Clients;
        return [] {};
    }
    return [conn, client, &failures] {
        Ledgers ledgers(*conn);
        for (const Voucher &v : vouchersOf(client)) {
            bool ok = conn->execute(insertText(v)).ok && ledgers.UpdateCustLedger(v.cust, v.date, v.debits, v.credits);
            if (ok && v.type == 0)
                ok = ledgers.UpdateCashLedger(v.date, v.credits, Currency());
            if (!ok) {
                std::fprintf(stderr, "engine voucher %d: %s\n", v.id, qPrintable(ledgers.error()));
                ++failures;
            }
        }
    };
}

qint64 runClients(const std::function<bench::Work(int)> &prepare)
{
    return bench::RunConcurrently(Clients, prepare);
}

int mismatches(sql::SqlConnection &db)
{
    int bad = 0;
    QHash<qint64, Currency> owed;
    Currency cash;
    for (const auto &row : db.execute(QStringLiteral("Select Cust_id, Debits, Credits, Trans_type From Vouchers")).rows) {
        owed[moneyOf(row[0]).units()] += moneyOf(row[1]) - moneyOf(row[2]);
        if (row[3].toInt() == 0)
            cash += moneyOf(row[2]);
    }
    for (auto it = owed.cbegin(); it != owed.cend(); ++it) {
        const auto latest = db.execute(QStringLiteral("Select Top 1 End_debits, End_credits From Cust_ledger Where "
                                                      "Cust_id = ? Order By Year_id Desc, Month_id Desc"),
                                       {it.key()});
        const auto totals = db.execute(QStringLiteral("Select Debits, Credits From Customers Where Cust_id = ?"), {it.key()});
        const Currency ledger = moneyOf(latest.rows.value(0).value(0)) - moneyOf(latest.rows.value(0).value(1));
        const Currency total = moneyOf(totals.rows.value(0).value(0)) - moneyOf(totals.rows.value(0).value(1));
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
    return db.execute(QStringLiteral("Select * From Cust_ledger Order By Cust_id, Year_id, Month_id")).rows
        + db.execute(QStringLiteral("Select * From Cash_ledger Order By Year_id, Month_id")).rows
        + db.execute(QStringLiteral("Select Cust_id, Debits, Credits From Customers Order By Cust_id")).rows;
}

bool addPatients(sql::SqlConnection &db)
{
    for (int p = 1; p <= Patients; ++p)
        if (!db.execute(QStringLiteral("Insert Into Customers (Cust_id, File_type, File_id) Values (?, 1, ?)"), {p, p}).ok)
            return false;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The database of the wire run, made as the setup wizard makes it.
    bench::BenchServer served(QStringLiteral("Ledgers"));
    if (!served.created())
        return 1;
    auto db = served.open();
    if (!db || !addPatients(*db)) {
        std::fprintf(stderr, "patients failed\n");
        return 1;
    }

    remote::ServerOptions options;
    options.http = false;
    options.threads = Clients;
    if (!served.start(options))
        return 1;
    const int port = served.port();
    QString error;

    std::atomic<int> failures = 0;
    const qint64 wireMs = runClients([&](int c) { return wireClient(port, c, failures); });
    const int bad = mismatches(*db);
    const auto before = snapshot(*db);

    QElapsedTimer timer;
    timer.start();
    remote::RemoteConnection admin(bench::Loopback(port));
    const remote::CallResult rebuilt = bench::LogInAdmin(admin, &error)
        ? admin.call(QStringLiteral("TMethodAdmin.RecalcCustLedger"), {key(0), QVariant()})
        : remote::CallResult{};
    const qint64 rebuildMs = timer.elapsed();
    const bool unchanged = rebuilt.ok && rebuilt.result.toBool() && snapshot(*db) == before;
    served.server().stop();

    // Baseline: the same postings in-process on the ledger tables of the same script.
    const QString engineFile = QDir(served.home()).filePath(QStringLiteral("Engine.db"));
    auto engineDb = sql::SqlConnection::open(engineFile, &error, true);
    const QString tables =
        SchemaPieces().tablesBatch({QStringLiteral("Customers"), QStringLiteral("Vouchers"), QStringLiteral("Bills_a"),
                                    QStringLiteral("Cust_ledger"), QStringLiteral("Cash_ledger")});
    if (!engineDb || tables.isEmpty() || !engineDb->executeBatch(tables).ok || !addPatients(*engineDb)) {
        std::fprintf(stderr, "baseline database: %s\n", qPrintable(error));
        return 1;
    }
    std::atomic<int> engineFailures = 0;
    const qint64 engineMs = runClients([&](int c) { return engineClient(engineFile, c, engineFailures); });
    const int engineBad = mismatches(*engineDb);

    const auto perSecond = [](qint64 ms) { return ms > 0 ? Vouchers * 1000.0 / double(ms) : 0.0; };
    std::printf("clients %d, vouchers %d, patients %d\n", Clients, Vouchers, Patients);
    std::printf("over loopback TCP: %lld ms, %.0f vouchers/s, failed %d\n", wireMs, perSecond(wireMs), failures.load());
    std::printf("in-process baseline: %lld ms, %.0f vouchers/s, failed %d\n", engineMs, perSecond(engineMs),
                engineFailures.load());
    std::printf("ratio wire/in-process time: %.2f\n", engineMs > 0 ? double(wireMs) / double(engineMs) : 0.0);
    std::printf("balances equal to the sums of postings: %s (%d mismatches; baseline %d)\n", bad == 0 ? "yes" : "no",
                bad, engineBad);
    std::printf("rebuild over the wire: %lld ms, %s; ledgers unchanged by it: %s\n", rebuildMs,
                rebuilt.ok && rebuilt.result.toBool() ? "done" : qPrintable(QStringLiteral("failed ") + rebuilt.error),
                unchanged ? "yes" : "no");
    return failures == 0 && engineFailures == 0 && bad == 0 && engineBad == 0 && unchanged ? 0 : 1;
}
