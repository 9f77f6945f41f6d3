// What an invoice line costs, worked out from the stored rows: the unit
// price from the price list (or the contract's price for a company line),
// the class discount of the patient's normal class, the VAT percentage of
// the service by the centre's tax settings, and the VAT of one unit by the
// tax base. A request carries only what the user chooses (the service, the
// quantity, a price where the editor lets it be typed, a discount where the
// patient has no class); the editors show their line with these rules and
// the server saves it with the same ones, so both give the same figures.
#pragma once

#include "domain/billing/ContractCoverage.h"
#include "domain/billing/InvoiceLines.h"
#include "domain/billing/InvoiceTotals.h"
#include "domain/billing/ServiceGroups.h"
#include "domain/billing/ServicePrice.h"

namespace billing {

// The settings that price a line.
struct PricingSettings
{
    TaxSettings tax;
    VatBase vatBase = VatBase::Kept;
    int roundingNormal = 0; // RoundingNormalInvoice
    int roundingInsurance = 5; // RoundingInsuranceInvoice
    bool typedOnConsultations = true; // ForceChangeServiceCostinNoraml: a consultation's price and quantity are typed
};

// Whether the user types the unit price of a line of a service of group
// `groupId`. Cash lines: always, except a consultation on a periodic
// invoice without `typedOnConsultations`. Company lines: any service on a
// periodic invoice, otherwise only the hand-priced group.
bool PriceIsTyped(int billType, bool periodic, int groupId, bool typedOnConsultations);

// What the cash invoice's footer tells the receptionist of the VAT beside
// the discount, in the language asked for: the price each line's VAT is
// taken on, and that a discount typed for the whole invoice does not lower
// it (the invoice's VAT is its lines'). Empty when no VAT is charged.
QString HeaderDiscountVatNote(const PricingSettings &settings, bool arabic);
// Whether the user types the quantity: of any service but a consultation;
// of a consultation too on a cash line with `typedOnConsultations`. A
// quantity that is not typed is 1.
bool QuantityIsTyped(int billType, int groupId, bool typedOnConsultations);

// What the stored rows hold of a service (Proc_b and its group in Proc_a).
struct ServiceFacts
{
    int groupId = 0;
    Currency listCost, offerCost;
    Currency serviceVat, groupVat;
};

// What the stored rows hold of a cash patient.
struct CashPatientFacts
{
    bool hasClass = false; // a normal class (Customers.Class_id not 0)
    Currency classPercent; // the class's discount of the service (Classes_cost.Pat_disc), 0 without a row
    bool citizen = false; // National_id 1
};

// What the user chose on a line.
struct LineChoice
{
    int qty = 1;
    Currency typedPrice; // taken only where PriceIsTyped
    bool useOfferCost = false; // "Use Offer Price" in the service picker
    Currency typedDiscount; // taken only for a patient without a class
};

// A cash service's price when the user does not type one: the offer price
// with `useOfferCost`, else the list price (ServiceUnitCost), rounded by
// RoundNormalAmount when above 0. The editor proposes it when a service is
// put on a line.
Currency CashListPrice(const ServiceFacts &service, bool useOfferCost, int roundingNormal);
// The discount of a cash line: the class percentage of the whole line
// (ClassLineDiscount) for a patient of a class, the typed discount for a
// patient without one; a typed discount below 0 is none (a line saves none).
Currency CashLineDiscount(const CashPatientFacts &patient, Currency unitPrice, int qty, Currency typedDiscount);

// A cash line as it is saved: its quantity (below 1 becomes 1), unit price,
// discount, VAT percentage and the VAT of one unit by the tax base;
// `keptVat` is the VAT of a unit a line keeps when no tax base is set (the
// stored line's, 0 for a new one). No company share.
LineMoney PriceCashLine(const ServiceFacts &service, const CashPatientFacts &patient, const LineChoice &choice,
                        const PricingSettings &settings, bool periodic, Currency keptVat);

// What the stored rows hold of a service under a contract class.
struct ContractServiceFacts
{
    ServiceTerms terms;
    int groupId = 0;
    Currency serviceVat, groupVat; // the class's VAT of the service and of its group
    bool hasSpecialCost = false; // the contract's HasSpecialCost
    bool citizen = false;
};

struct CompanyLinePrice
{
    LineMoney money; // the company share is left 0: the visit's rebuild gives it
    Currency curProcCost; // the cost the contract price comes from
};
// The unit price of a company service (ContractedPrice) and the cost it
// comes from (the contract's special cost with HasSpecialCost, else the list).
CompanyLinePrice CompanyServicePrice(const ServiceTerms &terms, bool hasSpecialCost, int roundingInsurance);
// A company line as it is saved before the visit's rebuild: quantity,
// unit price (the contract's unless typed), VAT percentage and VAT of a unit.
CompanyLinePrice PriceCompanyLine(const ContractServiceFacts &service, const LineChoice &choice,
                                  const PricingSettings &settings, bool periodic, Currency keptVat);

} // namespace billing
