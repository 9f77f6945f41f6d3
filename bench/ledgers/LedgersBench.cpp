// Concurrent voucher saves and their ledger postings over the wire. The real
// server classes listen on a loopback port over a database made by the
// creation batch, with forty patients and an open cash invoice each; sixteen
// clients, each on its own TCP connection and logged in, save 2,000 vouchers
// between them through TMoneyService.SaveVoucher (the money path the voucher
// screens take): collections and debit adjustments against those invoices,
// each save one transaction that numbers the voucher, writes it, posts the
// patient's ledger (and the cash ledger for collections) and moves the
// invoice's paid amount, each under a request id of its own that the
// server records with its answer, as the client sends it. Afterwards every patient's latest ledger balance
// and totals must equal its invoice plus the sum of its vouchers, the cash
// ledger the sum of the collections, every invoice's paid amount the sum of
// its vouchers, every voucher number taken once, and a rebuild asked over
// the wire must leave both ledgers exactly as they were.
//
// Baseline, measured in the same run: the same saves made in-process by
// sixteen threads through MoneySaves with the same record of the request
// ids, each on its own connection to a copy of the same database, checked
// the same way. Only the vouchers are timed on
// both sides: the wire clients connect and log in (a password hash each)
// before the clock starts. Prints both throughputs and their ratio; exits
// with 1 when any check fails.
#include "bench/BenchServer.h"
#include "bench/ConcurrentClients.h"
#include "domain/billing/InvoiceRequests.h"
#include "domain/billing/InvoiceTotals.h"
#include "domain/finance/VoucherRequests.h"
#include "platform/base/Currency.h"
#include "platform/remote/RemoteConnection.h"
#include "platform/sql/SqlConnection.h"
#include "server/money/Ledgers.h"
#include "server/money/MoneySaves.h"
#include "server/core/SaveRequests.h"
#include "server/security/UserRights.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <atomic>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

constexpr int Clients = 16;
constexpr int Vouchers = 2000;
constexpr int Patients = 40;
constexpr int InvoiceDate = 20230101;

// One voucher of the run: collections (credits, cash in) and debit
// adjustments (no cash), each against its patient's invoice (patient p owns
// invoice p). Every invoice is far above what its collections can reach, so
// no save meets the amount still due and the order of the saves cannot
// change the outcome.
struct Voucher
{
    int kind, date;
    qint64 cust;
    Currency debits, credits;
};

std::vector<Voucher> vouchersOf(int client)
{
    std::mt19937 random(unsigned(client) * 7919u + 1u);
    std::vector<Voucher> out;
    for (int i = 0; i < Vouchers / Clients; ++i) {
        Voucher v;
        v.kind = random() % 3 == 0 ? finance::Adjustment : finance::Collecting;
        v.cust = qint64(random() % Patients) + 1;
        v.date = 20230000 + int(random() % 24) / 12 * 10000 + (int(random() % 12) + 1) * 100 + int(random() % 28) + 1;
        const Currency amount = Currency::fromRaw(qint64(random() % 500000) + 100);
        v.debits = v.kind == finance::Adjustment ? amount : Currency();
        v.credits = v.kind == finance::Collecting ? amount : Currency();
        out.push_back(v);
    }
    return out;
}

// The request as the voucher screens send it: under an id of its own.
QJsonObject withId(QJsonObject request)
{
    request.insert(QLatin1String(SaveRequests::IdField), QUuid::createUuid().toString(QUuid::WithoutBraces));
    return request;
}

finance::VoucherSaveRequest requestOf(const Voucher &v)
{
    finance::VoucherSaveRequest r;
    r.voucher.transType = v.kind;
    r.voucher.transDate = v.date;
    r.voucher.transTime = 1000;
    r.voucher.billType = billing::CashBill;
    r.voucher.billId = int(v.cust);
    r.voucher.debits = v.debits;
    r.voucher.credits = v.credits;
    r.voucher.payMethod = finance::Cash;
    return r;
}

// A user whose rights hold nothing back (no entry: every screen allowed).
remote::SessionUser everyRight()
{
    remote::SessionUser user;
    user.id = 2;
    UserRights::BindValues(&user, 0, {});
    return user;
}

Currency moneyOf(const QVariant &v)
{
    return v.metaType() == QMetaType::fromType<Currency>() ? v.value<Currency>() : Currency::fromUnits(v.toLongLong());
}

using bench::Work;

// One client over the wire: saves its vouchers as the voucher screens do.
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
            const remote::CallResult call =
                c->call(QStringLiteral("TMoneyService.SaveVoucher"),
                        {QString::fromUtf8(
                            QJsonDocument(withId(finance::toJson(requestOf(v)))).toJson(QJsonDocument::Compact))});
            finance::VoucherSaveAnswer a;
            QString error;
            if (!call.ok
                || !finance::fromJson(QJsonDocument::fromJson(call.result.toString().toUtf8()).object(), &a, &error)
                || !a.ok()) {
                std::fprintf(stderr, "client %d: %s\n", client, qPrintable(call.ok ? error + a.message : call.error));
                ++failures;
            }
        }
    };
}

// The same saves in-process on a connection of its own.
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
        const remote::SessionUser user = everyRight();
        MoneySaves saves(*conn, user);
        for (const Voucher &v : vouchersOf(client)) {
            // The same record of the request id as over the wire.
            QJsonObject request = withId(finance::toJson(requestOf(v)));
            std::optional<SaveRequestKey> key;
            QString why;
            SaveRequests::Take(&request, QStringLiteral("TMoneyService.SaveVoucher"), user.id, &key, &why);
            saves.setRequest(key);
            const finance::VoucherSaveAnswer a = saves.SaveVoucher(requestOf(v));
            if (!a.ok()) {
                std::fprintf(stderr, "engine client %d: %s\n", client, qPrintable(a.message));
                ++failures;
            }
        }
    };
}

qint64 runClients(const std::function<bench::Work(int)> &prepare)
{
    return bench::RunConcurrently(Clients, prepare);
}

// The patients and an invoice each (patient p, invoice p), saved as the
// invoice editor saves them; false when any of it fails.
bool prepare(sql::SqlConnection &db)
{
    if (!bench::Run(db,
                    QStringLiteral("Insert Into Proc_b (Proc_id, Group_id, Name_a, Name_e) Values (940, 2, 'a', 'A')")))
        return false;
    for (int p = 1; p <= Patients; ++p)
        if (!bench::Run(db, QStringLiteral("Insert Into Customers (Cust_id, File_type, File_id) Values (?, 1, ?)"),
                        {p, p}))
            return false;
    MoneySaves saves(db, everyRight());
    for (int p = 1; p <= Patients; ++p) {
        billing::InvoiceSaveRequest r;
        r.header.billDate = InvoiceDate;
        r.header.billTime = 900;
        r.header.doctorId = 1;
        r.header.clinicId = 1;
        r.header.custId = p;
        billing::LineChange line;
        line.line.procId = 940;
        line.line.unitPrice = Currency(30000);
        line.line.qty = 10;
        r.lines = {line};
        const billing::InvoiceSaveAnswer a = saves.SaveInvoice(r);
        if (!a.ok() || a.billId != p) {
            std::fprintf(stderr, "invoice of patient %d: %s (number %d)\n", p, qPrintable(a.message), a.billId);
            return false;
        }
    }
    return true;
}

// Per patient, what its invoice put on its balance before any voucher.
QHash<qint64, Currency> balances(sql::SqlConnection &db)
{
    QHash<qint64, Currency> out;
    for (const auto &row : db.execute(QStringLiteral("Select Cust_id, Debits, Credits From Customers")).rows)
        out.insert(moneyOf(row[0]).units(), moneyOf(row[1]) - moneyOf(row[2]));
    return out;
}

// The failed checks of one database: balances, totals, cash, paid amounts
// and numbers against the vouchers the run saved.
int mismatches(sql::SqlConnection &db, const QHash<qint64, Currency> &opening, const char *which)
{
    int bad = 0;
    QHash<qint64, Currency> owed = opening;
    QHash<qint64, Currency> paid;
    Currency cash;
    for (int client = 0; client < Clients; ++client) {
        for (const Voucher &v : vouchersOf(client)) {
            owed[v.cust] += v.debits - v.credits;
            paid[v.cust] += v.credits - v.debits;
            cash += v.credits;
        }
    }
    for (auto it = owed.cbegin(); it != owed.cend(); ++it) {
        const auto latest = db.execute(QStringLiteral("Select Top 1 End_debits, End_credits From Cust_ledger Where "
                                                      "Cust_id = ? Order By Year_id Desc, Month_id Desc"),
                                       {it.key()});
        const auto totals =
            db.execute(QStringLiteral("Select Debits, Credits From Customers Where Cust_id = ?"), {it.key()});
        const auto amount = db.execute(QStringLiteral("Select Amount From Bills_a Where Bill_type = ? And Bill_id = ?"),
                                       {int(billing::CashBill), it.key()});
        const Currency ledger = moneyOf(latest.rows.value(0).value(0)) - moneyOf(latest.rows.value(0).value(1));
        const Currency total = moneyOf(totals.rows.value(0).value(0)) - moneyOf(totals.rows.value(0).value(1));
        const Currency billPaid = moneyOf(amount.rows.value(0).value(0));
        if (ledger != it.value() || total != it.value() || billPaid != paid.value(it.key())) {
            std::fprintf(stderr, "%s, patient %lld: expected %s (paid %s), ledger %s, totals %s, invoice paid %s\n",
                         which, it.key(), qPrintable(it.value().toPlainString()),
                         qPrintable(paid.value(it.key()).toPlainString()), qPrintable(ledger.toPlainString()),
                         qPrintable(total.toPlainString()), qPrintable(billPaid.toPlainString()));
            ++bad;
        }
    }
    Ledgers ledgers(db);
    if (ledgers.CashAmount() != cash) {
        std::fprintf(stderr, "%s, cash: collections %s, ledger %s\n", which, qPrintable(cash.toPlainString()),
                     qPrintable(ledgers.CashAmount().toPlainString()));
        ++bad;
    }
    const auto count = [&](const char *tsql) {
        return db.execute(QString::fromUtf8(tsql)).rows.value(0).value(0).toInt();
    };
    const int numbers = count("Select Count(*) From (Select Distinct Trans_type, Trans_id From Vouchers) As n");
    if (count("Select Count(*) From Vouchers") != Vouchers || numbers != Vouchers) {
        std::fprintf(stderr, "%s: %d vouchers under %d numbers\n", which, count("Select Count(*) From Vouchers"),
                     numbers);
        ++bad;
    }
    return bad;
}

QVector<QVector<QVariant>> snapshot(sql::SqlConnection &db)
{
    return db.execute(QStringLiteral("Select * From Cust_ledger Order By Cust_id, Year_id, Month_id")).rows
           + db.execute(QStringLiteral("Select * From Cash_ledger Order By Year_id, Month_id")).rows
           + db.execute(QStringLiteral("Select Cust_id, Debits, Credits From Customers Order By Cust_id")).rows
           + db.execute(QStringLiteral("Select Bill_type, Bill_id, Amount From Bills_a Order By Bill_type, Bill_id"))
                 .rows;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The database of the wire run, made as the setup wizard makes it, and
    // its copy for the baseline.
    bench::BenchServer served(QStringLiteral("Ledgers"));
    if (!served.created())
        return 1;
    const QString engineFile = QDir(served.home()).filePath(QStringLiteral("Engine.db"));
    QHash<qint64, Currency> opening;
    {
        auto db = served.open();
        if (!db || !prepare(*db)) {
            std::fprintf(stderr, "patients and invoices failed\n");
            return 1;
        }
        opening = balances(*db);
    }
    if (!QFile::copy(served.file(), engineFile)) {
        std::fprintf(stderr, "cannot copy the database\n");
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
    auto db = served.open();
    if (!db)
        return 1;
    const int bad = mismatches(*db, opening, "wire");
    const auto before = snapshot(*db);

    QElapsedTimer timer;
    timer.start();
    remote::RemoteConnection admin(bench::Loopback(port));
    const remote::CallResult rebuilt =
        bench::LogInAdmin(admin, &error)
            ? admin.call(QStringLiteral("TMethodAdmin.RecalcCustLedger"), {QVariant::fromValue(Currency()), QVariant()})
            : remote::CallResult{};
    const qint64 rebuildMs = timer.elapsed();
    const bool unchanged = rebuilt.ok && rebuilt.result.toBool() && snapshot(*db) == before;
    served.server().stop();

    std::atomic<int> engineFailures = 0;
    const qint64 engineMs = runClients([&](int c) { return engineClient(engineFile, c, engineFailures); });
    auto engineDb = sql::SqlConnection::open(engineFile, &error);
    const int engineBad = engineDb ? mismatches(*engineDb, opening, "in-process") : 1;

    const auto perSecond = [](qint64 ms) { return ms > 0 ? Vouchers * 1000.0 / double(ms) : 0.0; };
    std::printf("clients %d, vouchers %d (saved through the money path), patients %d\n", Clients, Vouchers, Patients);
    std::printf("over loopback TCP: %lld ms, %.0f vouchers/s, failed %d\n", wireMs, perSecond(wireMs), failures.load());
    std::printf("in-process baseline: %lld ms, %.0f vouchers/s, failed %d\n", engineMs, perSecond(engineMs),
                engineFailures.load());
    std::printf("ratio wire/in-process time: %.2f\n", engineMs > 0 ? double(wireMs) / double(engineMs) : 0.0);
    std::printf("balances, totals, cash and paid amounts equal to the vouchers: %s (%d mismatches; baseline %d)\n",
                bad == 0 ? "yes" : "no", bad, engineBad);
    std::printf("rebuild over the wire: %lld ms, %s; ledgers unchanged by it: %s\n", rebuildMs,
                rebuilt.ok && rebuilt.result.toBool() ? "done" : qPrintable(QStringLiteral("failed ") + rebuilt.error),
                unchanged ? "yes" : "no");
    return failures == 0 && engineFailures == 0 && bad == 0 && engineBad == 0 && unchanged ? 0 : 1;
}
