// The money of one invoice line (a row of Bills_b): its gross, the class
// discount, the VAT of one unit by the centre's tax base, and what the line
// leaves to the patient. Cash lines (bill type 1) carry a discount in
// Pat_disc; company lines (bill type 2) carry the company's share in Co_disc.
// Both amounts are for the whole line; VAT_B is the VAT of one unit and
// counts Qty times.
#pragma once

#include "domain/finance/MoneyRefusal.h"
#include "platform/base/Currency.h"

#include <QString>

namespace billing {

// amount × percent / 100, rounded once to four decimals (half away from zero).
Currency PercentOf(Currency amount, Currency percent);

// Which price the VAT of a line is taken on: settings 270 to 272, the first
// one that is on; with none of them on a line keeps the VAT it has.
enum class VatBase {
    BeforeDeduction, // Calculate_the_tax_on_the_price_before_deduction: the unit price
    AfterDeduction, // Calculate_the_tax_on_the_price_after_deduction: the unit price less its share of Pat_disc
    OnBear, // Calculating_the_tax_on_bear: the unit price less its share of Co_disc
    Kept, // none of the three
};
VatBase VatBaseOf(bool beforeDeduction, bool afterDeduction, bool onBear);

// The line as its money rules see it.
struct LineMoney
{
    int qty = 1;
    Currency unitPrice;
    Currency patDisc; // discount of the whole line (cash lines)
    Currency coDisc; // company's share of the whole line (company lines)
    Currency vatRatio; // VAT percentage of the line
    Currency vatB; // VAT of one unit
};

// Qty × Unit_price.
Currency LineGross(const LineMoney &line);
// Qty × VAT_B.
Currency LineVatTotal(const LineMoney &line);
// The VAT of one unit: 0 for a ratio of 0, else the ratio of the base that
// `base` names; Kept answers the line's own VAT_B. The whole-line discount
// and company share come off the unit price divided by the quantity, so
// 3 × 100 with a line discount of 30 at 15 % gives 13.50 a unit (40.50 for
// the line).
Currency LineVat(const LineMoney &line, VatBase base);

// The class discount of a cash line: the class percentage of the whole line
// (Unit_price × percent × Qty / 100), recomputed whenever the quantity changes.
Currency ClassLineDiscount(Currency unitPrice, Currency percent, int qty);
// The discount of a whole line typed as a percentage: Unit_price × percent
// × Qty / 100; rounded to a whole amount when `wholeAmount` (the discount
// percentage prompt), exact otherwise (the "Discount %" prompt).
Currency LineDiscountOfPercent(Currency unitPrice, int qty, Currency percent, bool wholeAmount);
// Pat_disc as a percentage of the gross, with its fraction (four places);
// 0 when the quantity or the price is 0.
Currency LineDiscountPercent(const LineMoney &line);

// What a cash line leaves to the patient: gross + VAT − Pat_disc.
Currency CashLineNet(const LineMoney &line);
// What a company line leaves to the patient (its "bear" with VAT): gross +
// VAT − Co_disc.
Currency CompanyLineBear(const LineMoney &line);

// Largest quantity and line number of a line (tinyint columns).
constexpr int MaxLineQty = 255;
constexpr int MaxLinesPerInvoice = 255;

// The checks of a line before it is saved, on a line of bill type
// `billType` (1 cash, 2 company) for service `procId`. A cash line needs a
// service (InvalidProcId); a missing or non-positive quantity becomes 1 and a
// negative discount 0; its discount may not exceed its gross
// (InvalidDiscount); its company share becomes 0. A company line needs a
// service, or the day complement's -1 (InvalidProcName), a quantity of at
// least 1 (IncorrectQty) and a price not below 0 (IncorrectCost); its
// company share lies between 0 and its gross (InvalidDiscount) and its
// discount becomes 0. Neither takes a quantity above 255 (IncorrectQty) or a
// negative price. Answers None when the (adjusted) line may be saved.
finance::MoneyRefusal CheckLine(int billType, int procId, LineMoney &line);

} // namespace billing
