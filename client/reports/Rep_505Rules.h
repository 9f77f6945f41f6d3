// The SQL text of the statement of a company claim (report 505), without a
// window.
#pragma once

#include <QString>
#include <optional>

namespace Rep505 {
// The statement's SQL text: the contract's company invoices of the period
// (the real days its dates name, read with `adjust`; each invoice's date
// with its own iAdjust), only those stamped with `claimId` when it is given. The patient's name is
// the English one when `english` (the Arabic one when that is empty), else
// the Arabic one (the English one when that is empty). Lines of the
// day-complement (group -1) carry no company share and are left out.
QString Sql(int dateFrom, int dateTo, int adjust, int contractId, std::optional<int> claimId, bool english);
} // namespace Rep505
