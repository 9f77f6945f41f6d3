// The visit as one unit: the lines of all company invoices of one patient
// under one contract on one date. Adding or deleting a line of the visit
// may change the company share of every other line of it (the limits count
// what the earlier lines used), the day-complement line (service -1, what
// the visit still owes up to the class's Max_Day_Bear when IsMaxDayBear is
// off, or whatever it says when the visit holds a periodic invoice with a
// service) and the headers of the visit's invoices.
//
// The functions here take the visit's stored lines, in the order of invoice
// and line number, with each line's terms under the class as they stand
// now, and answer what to write: the kept lines whose company share or VAT
// changes (nothing else of a line is ever rewritten), the complement lines
// to remove and the one to add, each invoice's new header money, and the
// difference the patient ledger takes. The server reads the visit and
// writes the answer inside one transaction.
//
// Decisions: the visit's bear that the limits count is the lines' gross
// less their company share, without VAT and without the complement line; a
// line whose service has no terms under the class any more keeps its
// stored share (and counts with it); the complement goes to the invoice
// last edited when it holds a line of a real service, else to the last
// invoice of the visit that does; a line keeps its stored VAT when no tax
// base is set.
#pragma once

#include "domain/billing/ContractCoverage.h"
#include "domain/billing/InvoiceLines.h"

#include <QHash>
#include <QSet>
#include <QVector>
#include <optional>

namespace billing {

// One stored line of the visit with the terms of its service.
struct DayLine
{
    int billId = 0;
    int rowId = 0;
    int procId = 0; // -1 (below 0) on the complement line
    int groupId = 0; // the service's group
    int qty = 1;
    Currency unitPrice;
    Currency coDisc; // the company's share of the whole line
    Currency vatRatio;
    Currency vatB; // VAT of one unit
    ServiceTerms terms; // hasTerms false: the line keeps its share

    bool isComplement() const { return procId < 0; }
    LineMoney money() const { return {qty, unitPrice, Currency(), coDisc, vatRatio, vatB}; }
};

// A stored header of the visit.
struct DayInvoice
{
    int billId = 0;
    Currency totalCost, coDisc, vat;
    bool isPeriodic = false; // IsPeriodic of the header
};

// What the patient used under the contract outside this visit: the year's
// company share on other days, and the company share of each service and
// group on other days.
struct DayOutside
{
    Currency yearCoShare;
    QHash<int, Currency> serviceCoShare; // Proc_id: Σ Co_disc
    QHash<int, Currency> groupCoShare; // Group_id: Σ Co_disc
};

struct DayInput
{
    QVector<DayLine> lines; // ordered by invoice and line number
    QVector<DayInvoice> invoices;
    ClassLimits limits;
    DayOutside outside;
    VatBase vatBase = VatBase::Kept;
    int roundingInsuranceInvoice = 5;
};

// A kept line's new company share and VAT of one unit.
struct LineRewrite
{
    int billId = 0;
    int rowId = 0;
    Currency coDisc, vatB;
};

// An invoice's header money after the rebuild, with its patient debit
// before and after.
struct InvoiceRecompute
{
    int billId = 0;
    Currency totalCost, coDisc, vat;
    Currency oldNet, newNet;
};

struct DayRebuild
{
    QVector<LineRewrite> rewrites; // only lines whose share or VAT changes
    QVector<QPair<int, int>> deleted; // (Bill_id, Row_id) of lines deleted by the caller's request
    QVector<QPair<int, int>> removedComplements; // (Bill_id, Row_id)
    int complementBillId = 0; // 0: no complement line is added
    Currency complementPrice;
    QVector<InvoiceRecompute> invoices; // every invoice of the visit
    Currency ledgerDifference; // Σ new nets − Σ old nets of the visit
    bool overflow = false; // a total went past what Currency holds: nothing may be written
};

// One line written again after `used` was used by the visit's earlier
// lines: its company share by SplitLine of its quantity and price under its
// terms, and the VAT that follows from it.
DayLine RewriteTodayLine(DayLine line, const ClassLimits &limits, const UsedAmounts &used, VatBase vatBase,
                         int roundingInsuranceInvoice);

// The headers of the visit's invoices from `lines` (Total_Cost rounded by
// the insurance mode, Co_disc the lines' shares, VAT_B), and the difference
// of the patient's debit (`*ledgerDifference`); `*overflow` is set when a
// total or the difference went past what Currency holds.
QVector<InvoiceRecompute> RecomputeDayInvoices(const QVector<DayLine> &lines, const QVector<DayInvoice> &invoices,
                                               int roundingInsuranceInvoice, Currency *ledgerDifference,
                                               bool *overflow = nullptr);

// The whole visit again after a change of the invoice `editedBillId`: the
// complement lines out, each real line rewritten in order, the complement
// added again when the visit owes one, the headers recomputed.
DayRebuild RebuildDay(const DayInput &input, int editedBillId);

// The same with the lines `deleted` (Bill_id, Row_id) taken out of the
// visit first; the answer lists them for the caller to delete.
DayRebuild DeleteLineAndRebuild(DayInput input, const QSet<QPair<int, int>> &deleted, int editedBillId);

} // namespace billing
