// Rounding of invoice amounts by the centre's rounding settings:
// "RoundingNormalInvoice" (modes 0 to 4) for normal invoices and
// "RoundingInsuranceInvoice" (modes 5 to 9, the same rules five higher) for
// insurance invoices. The rules, with I the whole part and F the fraction:
//   0 unchanged; 1 fractions removed (I);
//   2 up to the next half (I + 0.5 below a half, I + 1 above it);
//   3 up to the next integer (I + 1 for any positive fraction);
//   4 normal rounding (I below a half, I + 1 above it).
// An amount whose fraction is exactly one half stays unchanged in modes 2
// and 4, so 12.5 stays 12.5.
#pragma once

#include "platform/base/Currency.h"

class InvoiceRounding
{
public:
    enum Rule { Unchanged = 0, DropFraction = 1, UpToHalf = 2, UpToInteger = 3, Normal = 4 };
    static constexpr int InsuranceOffset = 5;

    // The amount by rule 0 to 4; a rule outside that range leaves it unchanged.
    static Currency apply(Currency amount, int rule);
};

// The amount by the normal-invoice mode (0 to 4).
Currency RoundNormalAmount(Currency amount, int roundingNormalInvoice);
// The amount by the insurance-invoice mode (5 to 9).
Currency RoundInsuranceAmount(Currency amount, int roundingInsuranceInvoice);
