// What the benchmarks that save cash invoices share: the rows the saves need
// (patients, two services, the tax and rounding settings), the invoices of
// one client, one save over the wire under a request id of its own as the
// client sends it, and the check afterwards that every number was taken once
// and every ledger equals a rebuild.
#pragma once

#include "domain/billing/InvoiceLines.h"
#include "domain/billing/InvoiceRequests.h"
#include "platform/remote/RemoteConnection.h"
#include "platform/sql/SqlConnection.h"
#include "server/money/Ledgers.h"
#include "server/core/SaveRequests.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <cstdio>
#include <random>
#include <vector>

namespace bench {

// The two services and the tax settings: VAT before deduction, rounding up.
inline bool PrepareServicesAndTax(sql::SqlConnection &db)
{
    const QStringList statements{
        QStringLiteral("Insert Into Proc_b (Proc_id, Group_id, Name_a, Name_e) Values (940, 2, 'a', 'A'), "
                       "(941, 2, 'b', 'B')"),
        QStringLiteral("Delete From Settings Where Setting_id In (156, 269, 270, 271, 272, 275, 277)"),
        QStringLiteral("Insert Into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) Values "
                       "(156, 'RoundingNormalInvoice', '3', 0, 0), (270, 'Before', 'True', 0, 0), "
                       "(269, 'UseTax', 'True', 0, 0), (275, 'One_ratio_for_all_services', 'True', 0, 0), "
                       "(277, 'Tax_Ratio', '15', 0, 0)")};
    for (const QString &s : statements)
        if (!db.execute(s).ok)
            return false;
    return true;
}

// The patients 1 to `patients`, the two services and the tax settings.
inline bool PrepareInvoiceRows(sql::SqlConnection &db, int patients)
{
    if (!PrepareServicesAndTax(db))
        return false;
    for (int p = 1; p <= patients; ++p)
        if (!db.execute(QStringLiteral("Insert Into Customers (Cust_id, File_type, File_id) Values (%1, 1, %1)").arg(p))
                 .ok)
            return false;
    return true;
}

// `count` invoices of one client: a random patient of 1 to `patients`, two
// services at random prices (one with a class discount), a first payment of
// part or all of it.
inline std::vector<billing::InvoiceSaveRequest> InvoicesOf(int client, int count, int patients)
{
    std::mt19937 random(unsigned(client) * 104729u + 7u);
    std::vector<billing::InvoiceSaveRequest> out;
    for (int i = 0; i < count; ++i) {
        billing::InvoiceSaveRequest r;
        r.header.billDate = 20240300 + int(random() % 28) + 1;
        r.header.billTime = 900;
        r.header.doctorId = 1;
        r.header.clinicId = 1;
        r.header.custId = qint64(random() % patients) + 1;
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

// Saves `r` through TMoneyService.SaveInvoice under a request id of its own,
// its text written as TMoneyServiceClient writes it;
// false with the reason in *error when the save or its answer fails.
inline bool SaveInvoiceOverWire(remote::RemoteConnection &c, const billing::InvoiceSaveRequest &r, QString *error)
{
    const QString requestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const remote::CallResult call =
        c.call(QStringLiteral("TMoneyService.SaveInvoice"), {QString::fromUtf8(billing::toJsonText(r, requestId))});
    if (!call.ok) {
        *error = call.error;
        return false;
    }
    billing::InvoiceSaveAnswer a;
    if (!billing::fromJson(QJsonDocument::fromJson(call.result.toString().toUtf8()).object(), &a, error))
        return false;
    if (!a.ok())
        *error = a.message;
    return a.ok();
}

// Every invoice and voucher number of `invoices` saves taken once, and the
// ledgers as a rebuild makes them; the count of failed checks (each printed
// under `which`).
inline int CheckInvoicesAndLedgers(sql::SqlConnection &db, const char *which, int invoices)
{
    int bad = 0;
    const auto count = [&](const char *tsql) {
        return db.execute(QString::fromUtf8(tsql)).rows.value(0).value(0).toInt();
    };
    if (count("Select Count(Distinct Bill_id) From Bills_a") != invoices
        || count("Select Max(Bill_id) From Bills_a") != invoices
        || count("Select Count(Distinct Trans_id) From Vouchers Where Trans_type = 0") != invoices
        || count("Select Count(*) From Bills_b") != 2 * invoices) {
        std::fprintf(stderr, "%s: numbers taken twice or lost\n", which);
        ++bad;
    }
    const auto ledgers = [&] {
        return db.execute(QStringLiteral("Select * From Cust_ledger Order By Cust_id, Year_id, Month_id")).rows
               + db.execute(QStringLiteral("Select * From Cash_ledger Order By Year_id, Month_id")).rows
               + db.execute(QStringLiteral("Select Cust_id, Debits, Credits From Customers Order By Cust_id")).rows;
    };
    const auto saved = ledgers();
    Ledgers rebuild(db);
    if (!rebuild.RecalcCustLedger(0) || ledgers() != saved) {
        std::fprintf(stderr, "%s: the ledgers differ from a rebuild %s\n", which, qPrintable(rebuild.error()));
        ++bad;
    }
    return bad;
}

} // namespace bench
