// The SQL text of report 430, the vouchers of contracted patients (the
// inputs and conditions of Rep_412Rules.h), of collecting, outlay and
// adjustment vouchers only, optionally of one contract and one of its
// classes. A voucher is read with the patient's membership in its bill's
// contract, so a patient of several contracts gets each voucher once.
#pragma once

#include "client/reports/Rep_412Rules.h"

namespace Rep430 {

QString Filter(const ReceiptsInputs &inputs);
QString Sql(const ReceiptsInputs &inputs);

// The class list of the contract of code `contractCode` (none when it is blank).
QString ClassesSql(const QString &contractCode);

} // namespace Rep430
