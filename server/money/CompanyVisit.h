// The visit of a company patient (his company invoices under one contract
// on one date) read and written inside a money save's transaction: the
// terms of a service under a contract class, the class's limits, and the
// rebuild of the whole visit after one of its invoices changed (the rules
// are domain/billing/CompanyDay).
#pragma once

#include "domain/billing/CompanyDay.h"

#include <optional>

class WriteTransaction;

namespace companyvisit {

// The visit: patient, contract and the real day of its invoices, whichever
// calendar and adjustment each invoice's date was written in.
struct VisitKey
{
    VisitKey(qint64 cust, int contract, int contractClass, int date, int adjust)
        : custId(cust), contractId(contract), contractClassId(contractClass), billDate(date), billAdjust(adjust)
    {}
    qint64 custId = 0;
    int contractId = 0;
    int contractClassId = 0;
    int billDate = 0; // the edited invoice's date, with
    int billAdjust = 0; // the adjustment it was written under
};

// The terms of the service under the contract class and its group
// (nullopt when the class does not list the service).
struct Terms
{
    billing::ServiceTerms terms;
    int groupId = 0;
    Currency serviceVat, groupVat; // the class's VAT percentages of the service and of its group
};
std::optional<Terms> ReadTerms(WriteTransaction &tx, int contractId, int classId, int procId);

// The class's limits (Day_Coverage, Year_Coverage, Max_Day_Bear, IsMaxDayBear).
billing::ClassLimits ReadLimits(WriteTransaction &tx, int contractId, int classId);

// What the lines a save writes get from the header, and the day and time
// (the server's, the day under the server's adjustment `sessionAdjust`) a
// complement line put on a periodic invoice has its one session planned at,
// written under that invoice's adjustment.
struct LineDefaults
{
    int followupDate = 0;
    int dutyType = 0, doctorId = 0, clinicId = 0;
    int procTime = 0;
    int sessionDate = 0;
    int sessionTime = 0;
    int sessionAdjust = 0;
};

// Rebuilds the visit after a change of the invoice `editedBillId` (0 for
// none). The visit is the patient's company invoices under the contract on
// the visit's real day; what he used outside it counts the other days, and
// the year's company share the days of the year of the visit's date in its
// own calendar (each invoice's date read with its own iAdjust). Deletes the lines `deleted` (Bill_id, Row_id) of it with their
// sessions, writes the company share and VAT of every kept line that
// changes, moves the complement line (with its session on a periodic
// invoice), writes each invoice's Total_Cost, Co_disc and VAT_B and
// posts the change of each invoice's patient debit in his ledger month of
// that invoice's own date. A visit whose totals would pass finance::MaxAmount (or what
// Currency holds) is answered with `overflow` set and nothing written.
billing::DayRebuild Rebuild(WriteTransaction &tx, const VisitKey &visit, int editedBillId,
                            const QSet<QPair<int, int>> &deleted, billing::VatBase vatBase, int rounding,
                            const LineDefaults &defaults);

} // namespace companyvisit
