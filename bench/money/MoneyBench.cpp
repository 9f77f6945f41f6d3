// Concurrent money saves over the wire. The real server classes listen on a
// loopback port over a database made by the creation batch; sixteen clients,
// each on its own TCP connection and logged in before the clock starts, save
// 1,600 cash invoices between them, each with two lines priced by the
// server's tax base and rounding and a first payment, through
// TMoneyService.SaveInvoice: one transaction a save, each under a request id
// of its own that the server records with its answer, as the client sends it.
//
// Baseline, measured in the same run: the same saves made in-process by
// sixteen threads, each with a connection of its own to a copy of the same
// database, through MoneySaves with the same record of the request ids. Afterwards, in both databases, every invoice
// number and voucher number must be taken once, and every patient's ledger,
// the patients' totals and the cash ledger must equal what a rebuild makes of
// the invoices and vouchers. Prints both throughputs and their ratio; exits
// with 1 when a check fails or the wire keeps less than 0.6 of the
// in-process throughput.
#include "bench/BenchServer.h"
#include "bench/ConcurrentClients.h"
#include "domain/billing/InvoiceLines.h"
#include "platform/remote/RemoteConnection.h"
#include "platform/sql/SqlConnection.h"
#include "server/Ledgers.h"
#include "server/MoneySaves.h"
#include "server/SaveRequests.h"
#include "server/UserRights.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <atomic>
#include <cstdio>
#include <functional>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr int Clients = 16;
constexpr int Invoices = 1600;
constexpr int Patients = 40;
constexpr double Target = 0.6;

// The invoices of one client: a random patient, two services at random
// prices (one with a class discount), a first payment of part or all of it.
std::vector<billing::InvoiceSaveRequest> invoicesOf(int client)
{
    std::mt19937 random(unsigned(client) * 104729u + 7u);
    std::vector<billing::InvoiceSaveRequest> out;
    for (int i = 0; i < Invoices / Clients; ++i) {
        billing::InvoiceSaveRequest r;
        r.header.billDate = 20240300 + int(random() % 28) + 1;
        r.header.billTime = 900;
        r.header.doctorId = 1;
        r.header.clinicId = 1;
        r.header.custId = qint64(random() % Patients) + 1;
        billing::LineChange a, b;
        a.line.procId = 940;
        a.line.unitPrice = Currency::fromRaw(qint64(random() % 5000000) + 600000);
        a.line.qty = int(random() % 3) + 1;
        a.line.patDisc = billing::ClassLineDiscount(a.line.unitPrice, 10, a.line.qty);
        a.line.vatRatio = 15;
        b.line.procId = 941;
        b.line.unitPrice = Currency::fromRaw(qint64(random() % 2000000) + 10000);
        b.line.vatRatio = 15;
        r.lines = {a, b};
        r.firstPayment = Currency(int(random() % 50) + 1); // every invoice is above 50
        r.payDate = r.header.billDate;
        r.payTime = 905;
        out.push_back(r);
    }
    return out;
}

using bench::Work;

Work wireClient(int port, int client, std::atomic<int> &failures)
{
    auto c = std::make_shared<remote::RemoteConnection>(bench::Loopback(port));
    QString error;
    if (!bench::LogInAdmin(*c, &error)) {
        std::fprintf(stderr, "client %d cannot log in: %s\n", client, qPrintable(error));
        failures += Invoices / Clients;
        return [] {};
    }
    return [c, client, &failures] {
        for (const billing::InvoiceSaveRequest &r : invoicesOf(client)) {
            // Each save under a request id of its own, as the client sends it.
            QJsonObject request = billing::toJson(r);
            request.insert(QLatin1String(SaveRequests::IdField), QUuid::createUuid().toString(QUuid::WithoutBraces));
            const remote::CallResult call = c->call(
                QStringLiteral("TMoneyService.SaveInvoice"),
                {QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact))});
            billing::InvoiceSaveAnswer a;
            QString error;
            if (!call.ok || !billing::fromJson(QJsonDocument::fromJson(call.result.toString().toUtf8()).object(), &a,
                                               &error) ||
                !a.ok()) {
                std::fprintf(stderr, "client %d: %s\n", client,
                             qPrintable(call.ok ? error + a.message : call.error));
                ++failures;
            }
        }
    };
}

Work engineClient(const QString &file, int client, std::atomic<int> &failures)
{
    QString error;
    std::shared_ptr<sql::SqlConnection> conn = sql::SqlConnection::open(file, &error);
    if (!conn) {
        std::fprintf(stderr, "engine client %d: %s\n", client, qPrintable(error));
        failures += Invoices / Clients;
        return [] {};
    }
    return [conn, client, &failures] {
        remote::SessionUser user;
        user.id = 2;
        UserRights::BindValues(&user, 0, {});
        MoneySaves saves(*conn, user);
        for (const billing::InvoiceSaveRequest &r : invoicesOf(client)) {
            // The same record of the request id as over the wire.
            QJsonObject request = billing::toJson(r);
            request.insert(QLatin1String(SaveRequests::IdField), QUuid::createUuid().toString(QUuid::WithoutBraces));
            std::optional<SaveRequestKey> key;
            QString why;
            SaveRequests::Take(&request, QStringLiteral("TMoneyService.SaveInvoice"), user.id, &key, &why);
            saves.setRequest(key);
            const billing::InvoiceSaveAnswer a = saves.SaveInvoice(r);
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

// The patients and the two services; VAT before deduction, rounding up.
bool prepare(sql::SqlConnection &db)
{
    QStringList statements{
        QStringLiteral("Insert Into Proc_b (Proc_id, Group_id, Name_a, Name_e) Values (940, 2, 'a', 'A'), "
                       "(941, 2, 'b', 'B')"),
        QStringLiteral("Delete From Settings Where Setting_id In (156, 269, 270, 271, 272, 275, 277)"),
        QStringLiteral("Insert Into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) Values "
                       "(156, 'RoundingNormalInvoice', '3', 0, 0), (270, 'Before', 'True', 0, 0), "
                       "(269, 'UseTax', 'True', 0, 0), (275, 'One_ratio_for_all_services', 'True', 0, 0), "
                       "(277, 'Tax_Ratio', '15', 0, 0)")};
    for (int p = 1; p <= Patients; ++p)
        statements << QStringLiteral("Insert Into Customers (Cust_id, File_type, File_id) Values (%1, 1, %1)").arg(p);
    for (const QString &s : statements)
        if (!db.execute(s).ok)
            return false;
    return true;
}

// Numbers taken once each, and the ledgers as a rebuild makes them; the
// count of failed checks.
int check(sql::SqlConnection &db, const char *which)
{
    int bad = 0;
    const auto count = [&](const char *tsql) { return db.execute(QString::fromUtf8(tsql)).rows.value(0).value(0).toInt(); };
    if (count("Select Count(Distinct Bill_id) From Bills_a") != Invoices ||
        count("Select Max(Bill_id) From Bills_a") != Invoices ||
        count("Select Count(Distinct Trans_id) From Vouchers Where Trans_type = 0") != Invoices ||
        count("Select Count(*) From Bills_b") != 2 * Invoices) {
        std::fprintf(stderr, "%s: numbers taken twice or lost\n", which);
        ++bad;
    }
    const auto ledgers = [&] {
        return db.execute(QStringLiteral("Select * From Cust_ledger Order By Cust_id, Year_id, Month_id")).rows +
               db.execute(QStringLiteral("Select * From Cash_ledger Order By Year_id, Month_id")).rows +
               db.execute(QStringLiteral("Select Cust_id, Debits, Credits From Customers Order By Cust_id")).rows;
    };
    const auto saved = ledgers();
    Ledgers rebuild(db);
    if (!rebuild.RecalcCustLedger(0) || ledgers() != saved) {
        std::fprintf(stderr, "%s: the ledgers differ from a rebuild %s\n", which, qPrintable(rebuild.error()));
        ++bad;
    }
    return bad;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::BenchServer served(QStringLiteral("Money"));
    if (!served.created())
        return 1;
    const QString engineFile = QDir(served.home()).filePath(QStringLiteral("Engine.db"));
    {
        auto db = served.open();
        if (!db || !prepare(*db)) {
            std::fprintf(stderr, "rows failed\n");
            return 1;
        }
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
    std::atomic<int> failures = 0;
    const qint64 wireMs = runClients([&](int c) { return wireClient(served.port(), c, failures); });
    served.server().stop();

    std::atomic<int> engineFailures = 0;
    const qint64 engineMs = runClients([&](int c) { return engineClient(engineFile, c, engineFailures); });

    QString error;
    auto db = served.open();
    auto engineDb = sql::SqlConnection::open(engineFile, &error);
    const int bad = db ? check(*db, "wire") : 1;
    const int engineBad = engineDb ? check(*engineDb, "in-process") : 1;

    const auto perSecond = [](qint64 ms) { return ms > 0 ? Invoices * 1000.0 / double(ms) : 0.0; };
    const double ratio = wireMs > 0 ? double(engineMs) / double(wireMs) : 0.0;
    std::printf("clients %d, invoices %d (two lines and a first payment each), patients %d\n", Clients, Invoices,
                Patients);
    std::printf("over loopback TCP: %lld ms, %.0f saves/s, failed %d\n", wireMs, perSecond(wireMs), failures.load());
    std::printf("in-process baseline: %lld ms, %.0f saves/s, failed %d\n", engineMs, perSecond(engineMs),
                engineFailures.load());
    std::printf("throughput wire/in-process: %.2f (target at least %.1f)\n", ratio, Target);
    std::printf("numbers and ledgers as a rebuild makes them: %s (wire %d, in-process %d failed checks)\n",
                bad + engineBad == 0 ? "yes" : "no", bad, engineBad);
    return failures == 0 && engineFailures == 0 && bad == 0 && engineBad == 0 && ratio >= Target ? 0 : 1;
}
