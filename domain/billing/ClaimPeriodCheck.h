// The check of a company claim's period before the claim is saved. A claim
// asks the company behind one contract to pay for the company invoices of a
// past period; its period (Integer dates, both days included) must lie
// inside the contract's period, from Date_Start through Date_Stop (the last
// day the contract accepts invoices, so that each of them can be claimed,
// that day's included), end before today
// and share no day with another claim of the same contract, but for one: a
// new period may start on the last day of another claim and takes that
// day's invoices over, so an invoice still carries one claim. Every date is compared as the real
// day it names (domain/dates/RealDays.h): a claim's and a contract's dates
// are read with the adjustment each was written under, so a Gregorian
// contract is claimed for in Hijri and a Hijri claim period after a switch
// back. The claims screen and the server's claim save both run this check.
#pragma once

#include <QList>
#include <QString>

namespace billing {

// Why a claim may not be saved, in the order the check finds it.
enum class ClaimPeriodFault {
    None,
    ContractMissing, // "Incorrect contract id."
    ClaimDateMissing, // 0 or no day of its calendar: "Incorrect claim date."
    PeriodMissing, // a period date is 0 or no day: "Incorrect period date of claim."
    StartAfterEnd, // "Claim date start greater than date end."
    FromOutsideContract, // the from date: "claim is out of contract period."
    ToOutsideContract, // the to date: the same message, the to date in focus
    FutureDates, // "Claim Period must be for old dates."
    EndsToday, // a period day is today: "Incorrect period date of claim."
    Overlap, // "there is overlap with other claim period."
};

// A claim as the check sees it: a new claim has no number yet (0).
struct ClaimPeriod
{
    int claimId = 0;
    int contractId = 0;
    int claimDate = 0;
    int dateFrom = 0;
    int dateTo = 0;
    int adjust = 0; // the adjustment its dates are read with (iAdjust)
};

class ClaimPeriodCheck
{
public:
    // `today` is a real day; `contractStart` and `contractStop` are the
    // claim's contract's Date_Start and Date_Stop, read with its
    // `contractAdjust`; `stored` are the claims already saved (of any
    // contract: only those of the claim's contract count).
    ClaimPeriodCheck(long long today, int contractStart, int contractStop, int contractAdjust,
                     QList<ClaimPeriod> stored);

    // The first reason `claim` may not be saved, or None. A stored claim
    // with the same number is the claim itself and never overlaps it; a
    // shared day is an overlap unless it is the stored claim's last day and
    // the new period's first (and the stored claim is longer than that day).
    ClaimPeriodFault check(const ClaimPeriod &claim) const;

    // The message of a fault: Arabic when `arabic`, else English; empty for None.
    static QString message(ClaimPeriodFault fault, bool arabic);

private:
    long long m_today;
    long long m_contractStart;
    long long m_contractStop;
    QList<ClaimPeriod> m_stored;
};

} // namespace billing
