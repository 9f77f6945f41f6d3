// What the benchmarks that save cash invoices in-process share: a copy of the
// served database with the saves' rows in it, and one save through MoneySaves
// recorded under a request id of its own, as a save over the wire is.
#pragma once

#include "bench/BenchServer.h"
#include "bench/InvoiceSaves.h"
#include "server/money/MoneySaves.h"
#include "server/core/SaveRequests.h"
#include "server/security/UserRights.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QUuid>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <time.h>
#include <vector>

namespace bench {

// The administrator's session as the server binds it, for saves made in-process.
inline remote::SessionUser InProcessAdmin()
{
    remote::SessionUser user;
    user.id = 2;
    UserRights::BindValues(&user, 0, {});
    return user;
}

// Puts the invoices' rows (patients 1 to `patients`, services, tax) into the
// served database and copies it to `name` in the server's home; the copy's
// path, or empty (the reason printed) when either fails.
inline QString CopyWithInvoiceRows(const BenchServer &served, const QString &name, int patients)
{
    const QString copy = QDir(served.home()).filePath(name);
    {
        auto db = served.open();
        if (!db || !PrepareInvoiceRows(*db, patients)) {
            std::fprintf(stderr, "rows failed\n");
            return {};
        }
    }
    if (!QFile::copy(served.file(), copy)) {
        std::fprintf(stderr, "cannot copy the database\n");
        return {};
    }
    return copy;
}

// Saves `r` through `saves` with a request id of its own, recorded as the
// server records one that comes over the wire.
inline billing::InvoiceSaveAnswer SaveInvoiceInProcess(MoneySaves &saves, qint64 userId,
                                                       const billing::InvoiceSaveRequest &r)
{
    QJsonObject request = billing::toJson(r);
    request.insert(QLatin1String(SaveRequests::IdField), QUuid::createUuid().toString(QUuid::WithoutBraces));
    std::optional<SaveRequestKey> key;
    QString why;
    SaveRequests::Take(&request, QStringLiteral("TMoneyService.SaveInvoice"), userId, &key, &why);
    saves.setRequest(key);
    return saves.SaveInvoice(r);
}

// Processor time of the calling thread, in seconds.
inline double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The microseconds a save took, by the clock and in the thread's processor time.
struct SaveTimes
{
    double us = 0;
    double cpuUs = 0;
};

// Saves `requests` one after another through `saves` as SaveInvoiceInProcess
// does; their times a save, or nullopt (the reason printed) when one fails.
inline std::optional<SaveTimes> SaveTimed(MoneySaves &saves, qint64 userId,
                                          const std::vector<billing::InvoiceSaveRequest> &requests)
{
    const double cpuStart = ThreadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    for (const billing::InvoiceSaveRequest &r : requests) {
        const billing::InvoiceSaveAnswer a = SaveInvoiceInProcess(saves, userId, r);
        if (!a.ok()) {
            std::fprintf(stderr, "save: %s\n", qPrintable(a.message));
            return std::nullopt;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double count = double(std::max<size_t>(1, requests.size()));
    return SaveTimes{seconds * 1e6 / count, (ThreadCpuSeconds() - cpuStart) * 1e6 / count};
}

} // namespace bench
