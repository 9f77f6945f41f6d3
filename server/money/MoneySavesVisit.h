// What the invoice saves ask of a company visit (CompanyVisit): a line
// entered on a company invoice priced by its contract class's terms, and the
// visit rebuilt after one of its invoices changed, saved or closed.
#pragma once

#include "domain/billing/InvoiceRequests.h"
#include "domain/billing/LinePricing.h"
#include "server/money/CompanyVisit.h"
#include "server/money/MoneySavesSteps.h"

#include <QPair>
#include <QSet>

class WriteTransaction;

namespace moneysaves {

// A company line's price, with what the patient is and what he chose:
// InvalidProcName for no such service, NoServiceTerms where the class does
// not list it. The terms it was priced by go onto `line` (sent without money).
struct VisitLineFacts
{
    int contractId = 0, contractClassId = 0;
    bool citizen = false;
    bool periodic = false;
    Currency storedVat; // what a changed line keeps with no tax base set
};
PricedLine priceVisitLine(WriteTransaction &tx, const VisitLineFacts &facts, const billing::LineChoice &choice,
                          const billing::PricingSettings &pricing, billing::InvoiceLine &line);

// companyvisit::Rebuild with the save's settings; refuses BeyondBound where
// the visit's totals would pass the bound.
void rebuildVisit(WriteTransaction &tx, const MoneySaves::Settings &settings, const companyvisit::VisitKey &visit,
                  int editedBillId, const QSet<QPair<int, int>> &deleted, const companyvisit::LineDefaults &defaults);

} // namespace moneysaves
