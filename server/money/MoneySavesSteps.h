// The steps the money saves share, for the files that hold them
// (MoneySavesInvoices, MoneySavesVouchers, MoneySavesSessions,
// MoneySavesVisit): the refusal that rolls a save back, numbering, the stored
// invoice and its lines, the paid amount, ledger posting, an invoice's
// voucher row, and the header computed from the stored lines. Every one runs
// inside the save's WriteTransaction; nothing here is seen outside the server.
#pragma once

#include "domain/billing/InvoiceDebit.h"
#include "domain/billing/InvoiceLines.h"
#include "domain/billing/InvoiceRequests.h"
#include "domain/billing/LinePricing.h"
#include "domain/finance/MoneyRefusal.h"
#include "domain/finance/VoucherRules.h"
#include "platform/base/Currency.h"
#include "server/money/MoneySaves.h"

#include <QString>
#include <QVariantList>
#include <QVector>

#include <optional>

class WriteTransaction;

struct MoneySaves::Settings
{
    int roundingNormal = 0;
    int roundingInsurance = 5;
    billing::VatBase vatBase = billing::VatBase::Kept;
    billing::PricingSettings pricing;
    int today = 0; // in the working calendar
    int adjust = 0; // its adjustment (iHijriAdjust)
    long long todayDay = 0; // today as a real day (domain/dates/RealDays.h)
    bool dateTimeAllowed = false; // DateTime_allowed: a receipt's date and time may be typed
};

namespace moneysaves {

// A refusal thrown inside a save; the transaction rolls back on the way out.
struct Refused
{
    finance::MoneyRefusal code;
    QString message; // for BadRequest; the code's text otherwise
};

[[noreturn]] inline void refuse(finance::MoneyRefusal code, const QString &message = {})
{
    throw Refused{code, message};
}

// A stored time is a time of day (hour 0 to 23, minute 0 to 59).
void requireTimeOfDay(int time);

// The server's time of day as an Integer time.
int nowTime();

// The date, time and adjustment a save writes for a new invoice or receipt.
struct WhenWritten
{
    int date = 0;
    int time = 0;
    int adjust = 0;
};
// With DateTime_allowed off, the server's own today and now in the working
// calendar, whatever the request says; with it on, the request's, which must
// name a day of its calendar (IncorrectDate), a time of day (BadRequest) and
// an adjustment of the settings' range (IncorrectDate).
WhenWritten whenWritten(const MoneySaves::Settings &settings, int date, int time, int adjust);

// Refuses ContractNotInForce unless the company contract covers the real
// day `date` (read with `adjust`) names: from its start to its stop, each
// read with the contract's own adjustment.
void requireContractInForce(WriteTransaction &tx, int contractId, int date, int adjust);
// A new company invoice's date (read with `adjust`) in no period already
// claimed for its contract (domain/billing/ClaimedDays.h), else DateClaimed.
void requireDayUnclaimed(WriteTransaction &tx, int contractId, int date, int adjust);

// The number after the largest of `field`; NumberBeyondRange when none is left.
int nextNumber(WriteTransaction &tx, const QString &table, const QString &field, const QString &where,
               const QVariantList &params);

// An amount a save computed (a line, a header) beyond the bound refuses it.
void requireBound(Currency amount);

// The stored header of an invoice.
struct StoredInvoice
{
    bool exists = false;
    int billDate = 0;
    int iAdjust = 0; // the adjustment its date was written under
    qint64 custId = 0;
    int doctorId = 0, clinicId = 0, dutyType = 0;
    Currency totalCost, coDisc, patDisc, amount;
    int receiptId = 0;
    bool deleted = false;
    bool isPeriodic = false;
    int contractId = 0, contractClassId = 0, followupDate = 0, claimType = 0;
    QString approvalId;

    Currency net() const { return InvoicePatientDebit(totalCost, coDisc, patDisc); }
};

StoredInvoice readInvoice(WriteTransaction &tx, int billType, int billId);

// Whether the stored header is still the one the screen read.
bool matches(const StoredInvoice &s, const billing::InvoiceStamp &stamp);

int voucherCount(WriteTransaction &tx, int billType, int billId);

// Adds `delta` to the paid amount of an invoice.
void addToAmount(WriteTransaction &tx, int billType, int billId, Currency delta);

// Posts an effect to both ledgers; a cash month that would end below zero
// refuses the whole save.
void post(WriteTransaction &tx, const finance::VoucherEffect &e, qint64 custId, int date);

// Inserts a voucher row of the invoice editors: collecting (0) or outlay (1)
// of `amount`, paid in cash, for the invoice `billId` of the header `h`.
void insertInvoiceVoucher(WriteTransaction &tx, int kind, int transId, int date, int time, int iAdjust, int billType,
                          int billId, const StoredInvoice &h, Currency amount, qint64 userId);

// A line's money as the save prices it, with its service's group.
struct PricedLine
{
    billing::LineMoney money;
    int groupId = -1;
};

struct HeaderTotals
{
    Currency totalCost, coDisc, patDisc, vat;
};

// The header of an invoice from its stored lines by the invoice rules of its
// bill type; a cash header's discount by CashHeaderDiscount.
HeaderTotals headerTotals(WriteTransaction &tx, const MoneySaves::Settings &settings, int type, int billId,
                          std::optional<Currency> typedDiscount, Currency storedPatDisc, bool linesChanged);

} // namespace moneysaves
