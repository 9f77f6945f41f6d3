// The terms of a contract class as the classes screen edits them and the
// server checks them: the class's limits per visit and year and the patient's
// most per visit; per service group the company's discount, how the patient
// bears the cost (all, a percentage with an optional limit, an amount,
// nothing) and the coverage; per excepted service its own discount, bear and
// coverage.
//
// "Not set": each setting has a box; a cleared box stores -1, and a stored
// value not above 0 shows as a cleared box with an empty edit. A ticked box
// needs a value above 0; percentages (discounts and "Bear (%)") at most 100.
#pragma once

#include "platform/base/Currency.h"

#include <optional>

namespace patients {

// The stored value of a setting that does not apply.
inline constexpr int NotSetValue = -1;

// A setting as the screen holds it: its box and its edit (empty: no value).
struct Term
{
    bool on = false;
    std::optional<Currency> value;
};

// How a stored value shows: ticked with the value when it is above 0,
// otherwise cleared and empty.
Term ShownTerm(Currency stored);
// What a checked term stores: its value while ticked, else -1.
Currency StoredTerm(const Term &term);
// A percentage the screens accept: above 0 and at most 100.
bool PercentAccepted(Currency value);
// A limit or amount the screens accept: above 0.
bool AmountAccepted(Currency value);

// The class's own terms (Day_Coverage, Year_Coverage, Max_Day_Bear with
// IsMaxDayBear); the chronic coverage has no box and stores -1.
struct ClassTermsState
{
    Term visit, year, maxBear;
    bool isMaxDayBear = false;
};
struct ClassTermsRow
{
    Currency dayCoverage, yearCoverage, chronicYearCoverage, maxDayBear;
    bool isMaxDayBear = false;
};
ClassTermsState ShownClassTerms(const ClassTermsRow &row);
// The message of the first refusal (4 "Incorrect visit coverage.", 5
// "Incorrect yearly coverage.", 7 "Incorrect Max. bear for visit"), 0 when
// the terms may be saved; then *row holds what is stored.
int CheckClassTerms(const ClassTermsState &state, ClassTermsRow *row);

// A group's terms (Classes_Group_Info).
enum GroupBear { FullBear = 0, BearPercent = 1, BearAmount = 2, NoBear = 3 };
struct GroupTermsState
{
    int bearType = FullBear;
    Term discount, percent, amount, limits, coverage;
    // The edits and box the bear type enables.
    bool percentEnabled() const { return bearType == BearPercent; }
    bool amountEnabled() const { return bearType == BearAmount; }
    bool limitsEnabled() const { return bearType == BearPercent; }
};
struct GroupTermsRow
{
    Currency discount, bearPercent, bearAmount, maxDayBear, coverage;
    int bearType = FullBear;
};
GroupTermsState ShownGroupTerms(const GroupTermsRow &row);
// A bear-type radio chosen: the settings it clears and enables.
GroupTermsState ChooseBear(GroupTermsState state, int bearType);
// A box (the discount, the limits, the coverage) ticked or cleared: its
// value is emptied.
Term ToggleTerm(Term term, bool on);
// The message of the first refusal (8 "Incorrect Discount(%) for the master
// service.", 9 "Incorrect Bear(%).", 10 "Incorrect Bear limits.", 11
// "Incorrect Coverage."), 0 when the terms may be saved; then *row holds what
// is stored: -1 for every cleared box and radio not chosen.
int CheckGroupTerms(const GroupTermsState &state, GroupTermsRow *row);

// An excepted service's terms (Classes_Service_Info).
struct ServiceTermsState
{
    Term discount, percent, amount, coverage;
};
struct ServiceTermsRow
{
    Currency discount, bearPercent, bearAmount, coverage;
};
ServiceTermsState ShownServiceTerms(const ServiceTermsRow &row);
// The message of the first refusal (16 "Incorrect Discount(%) for the
// excepted service.", 9, 11), 0 when the terms may be saved.
int CheckServiceTerms(const ServiceTermsState &state, ServiceTermsRow *row);

} // namespace patients
