// The statement of a company claim (screen key Rep_505, template "505"): one
// row per patient of the claim's company invoices (bill type 2, not voided,
// dated in the period, stamped with the claim and of the contract), the
// invoice lines summed in three service categories by the service's group
// (1 consultations, the other groups of real services, 15 medicine): for
// each the gross (Qty x Unit_price), the company's share (Co_disc), the
// patient's discount (Pat_disc), what the patient pays (Pat_Cost, gross less
// both) and bears (after_Cost, gross less the company's share); then
// TotalGross, PBear (the three after_Cost) and ReqFrComp = TotalGross -
// PBear, what the company is asked for. Dataset "db" under the provider
// "Rep_505"; the variables Aud1..Aud5 (the first audit lines of the
// settings), _Claimid, _DateFrom, _DateTo, _CompanyNameA/E (the names
// passed), _CompanyA/E (the contract's company) and _ICNameA/E (its
// insurance company). Report 458 shares the template. Silent without the
// Open right; the current printer is kept.
#pragma once

#include <QString>

// `adjust` is the adjustment the period's dates are read with (the claim's iAdjust).
void PrintRep505(int dateFrom, int dateTo, int adjust, int claimId, const QString &companyNameE,
                 const QString &companyNameA, int contractId);
