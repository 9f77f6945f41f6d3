// A dental laboratory transaction as the transactions screen hands it to the
// server's dental laboratory service: one piece of work sent to a laboratory,
// naming the patient, tooth, laboratory, technician and doctor, with its
// date, time, remarks and exact cost. A transaction numbered 0 is new and
// takes its number on the server, inside the insert.
#pragma once

#include "domain/diagnostics/DiagnosticsRefusal.h"
#include "platform/base/Currency.h"

#include <QString>
#include <optional>

namespace diagnostics {

struct DentalLabTransaction
{
    int transId = 0; // 0: a new transaction
    int transDate = 0;
    int transTime = 0;
    qint64 custId = 0;
    int refDoctorId = 0;
    int labId = 0;
    int technId = 0;
    int toothId = 0;
    QString remarks;
    Currency cost;

    bool operator==(const DentalLabTransaction &) const = default;
};

// The save's checks, in the screen's order: a tooth, a patient, a
// laboratory, a doctor and a technician (each neither 0 nor missing), then a
// cost of 0 or more.
DiagnosticsRefusal DentalLabTransactionRefusal(const DentalLabTransaction &transaction);

QString DentalLabTransactionToJson(const DentalLabTransaction &transaction);
// None, with the reason, for a text that is not such a transaction.
std::optional<DentalLabTransaction> DentalLabTransactionFromJson(const QString &json, QString *why);

} // namespace diagnostics
