// The company claims screen's decisions without a window: the texts of its
// count label and delete question, the box a refused period puts the focus
// on, and the numbered messages of its table.
#pragma once

#include "common/ClientDates.h"
#include "domain/billing/ClaimPeriodCheck.h"

#include <QString>
#include <optional>

namespace CompanyClaimRules {

// The form's numbered messages.
enum Message {
    MsgCount = 1, // "Record count inside claim="
    MsgDeleteQuestion = 4, // "Claims bills from date (@1) To date (@2) will deleted."
    MsgCloseQuestion = 5,
};

// The count label: a blank, the caption, a blank and the number of invoices
// stamped with the current claim; a single blank when there is no claim.
QString CountText(const QString &caption, std::optional<int> count);

// The delete question: the message with "@1" and "@2" the period's dates as
// plain numbers.
QString DeleteQuestion(const QString &message, int dateFrom, int dateTo);

// A stored date (read with its row's `adjust`) as the screen shows it: the
// date of the same real day in the working calendar under the adjustment of
// the day; 0 stays 0, and a date that is no day stays as stored.
int ShownClaimDate(int date, int adjust, const WorkingCalendar &calendar);

// The box a refusal puts the focus on.
enum class ClaimBox { Contract, ClaimDate, DateFrom, DateTo };
ClaimBox FocusOf(billing::ClaimPeriodFault fault);

// The screen's queries: every contract with its company's names and dates;
// the contract list; every claim; the claims of one contract; and the
// criteria of the claim's bills in force, which the count label counts.
QString ContractsSql();
QString ContractListSql();
QString ClaimsSql();
QString ContractClaimsSql(int contractId);
QString ClaimBillsCriteria(int claimId);

} // namespace CompanyClaimRules
