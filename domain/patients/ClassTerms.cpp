// The terms of a contract class.
#include "ClassTerms.h"

namespace patients {

namespace {

const Currency notSet(NotSetValue);

// Whether a ticked term lacks a value `accepted` takes.
bool refused(const Term &term, bool (*accepted)(Currency))
{
    // A cleared term passes whatever its value holds, while a ticked term with an empty edit is
    // refused just like one with an unaccepted value. The value is tested first so that an empty
    // optional is not dereferenced.
    return term.on && !(term.value && accepted(*term.value));
}

} // namespace

Term ShownTerm(Currency stored)
{
    if (stored > Currency())
        return {true, stored};
    return {};
}

Currency StoredTerm(const Term &term)
{
    // A ticked term without a value also stores -1, so the check functions run `refused` first to
    // stop such a term from being saved silently as not set.
    return term.on && term.value ? *term.value : notSet;
}

bool PercentAccepted(Currency value)
{
    return value > Currency() && value <= Currency(100);
}

bool AmountAccepted(Currency value)
{
    return value > Currency();
}

ClassTermsState ShownClassTerms(const ClassTermsRow &row)
{
    ClassTermsState s;
    s.visit = ShownTerm(row.dayCoverage);
    s.year = ShownTerm(row.yearCoverage);
    s.maxBear = ShownTerm(row.maxDayBear);
    // The flag qualifies the maximum, so it is dropped when the maximum shows as cleared, even if
    // the row has it set.
    s.isMaxDayBear = s.maxBear.on && row.isMaxDayBear;
    return s;
}

int CheckClassTerms(const ClassTermsState &state, ClassTermsRow *row)
{
    // The order of the tests decides which message the user gets when several terms are wrong.
    if (refused(state.visit, AmountAccepted))
        return 4;
    if (refused(state.year, AmountAccepted))
        return 5;
    if (refused(state.maxBear, AmountAccepted))
        return 7;
    // The row is written only after the last check, so a refusal leaves the caller's row
    // untouched; a null row asks for the check alone.
    if (row) {
        row->dayCoverage = StoredTerm(state.visit);
        row->yearCoverage = StoredTerm(state.year);
        // The state has no term for this column, so each successful check resets it to -1,
        // whatever the row held before.
        row->chronicYearCoverage = notSet;
        row->maxDayBear = StoredTerm(state.maxBear);
        row->isMaxDayBear = state.maxBear.on && state.isMaxDayBear;
    }
    return 0;
}

GroupTermsState ShownGroupTerms(const GroupTermsRow &row)
{
    GroupTermsState s;
    s.discount = ShownTerm(row.discount);
    s.coverage = ShownTerm(row.coverage);
    switch (row.bearType) {
    case BearPercent:
        s.bearType = BearPercent;
        s.percent = ShownTerm(row.bearPercent);
        // The chosen bear type needs its value, so the term is ticked even when the stored
        // percentage is 0 or -1. It then shows as ticked and empty, and CheckGroupTerms answers 9
        // until a value is entered.
        s.percent.on = true;
        s.limits = ShownTerm(row.maxDayBear);
        break;
    case BearAmount:
        s.bearType = BearAmount;
        s.amount = ShownTerm(row.bearAmount);
        s.amount.on = true;
        break;
    case NoBear:
        s.bearType = NoBear;
        break;
    // A stored type outside the enum is shown as FullBear, with percent, limits and amount left
    // cleared; saving that state stores FullBear.
    default:
        s.bearType = FullBear;
        break;
    }
    return s;
}

GroupTermsState ChooseBear(GroupTermsState s, int bearType)
{
    // Takes the term by value, empties a value that is not above 0 and sets the box as told.
    // Choosing the current type again therefore keeps a good entry: a percentage of 20 stays 20.
    const auto keepAboveZero = [](Term t, bool on) {
        if (!(t.value && *t.value > Currency()))
            t.value.reset();
        t.on = on;
        return t;
    };
    switch (bearType) {
    case BearPercent:
        s.bearType = BearPercent;
        s.percent = keepAboveZero(s.percent, true);
        // The limit is optional, so its box keeps its state, whereas the percentage is always
        // ticked for this type.
        s.limits = keepAboveZero(s.limits, s.limits.on);
        s.amount = {};
        break;
    case BearAmount:
        s.bearType = BearAmount;
        s.percent = {};
        s.limits = {};
        s.amount = keepAboveZero(s.amount, true);
        break;
    // FullBear and NoBear carry no figures, so all three terms are cleared; any type not in the
    // enum ends as FullBear.
    default:
        s.bearType = bearType == NoBear ? NoBear : FullBear;
        s.percent = {};
        s.limits = {};
        s.amount = {};
        break;
    }
    return s;
}

Term ToggleTerm(Term, bool on)
{
    // The old term is ignored, so ticking a box also starts it empty and the check refuses it
    // until a value is typed.
    return {on, std::nullopt};
}

int CheckGroupTerms(const GroupTermsState &s, GroupTermsRow *row)
{
    if (refused(s.discount, PercentAccepted))
        return 8;
    // Tests the value without looking at the box, because here the bear type, not a tick, makes
    // the percentage compulsory.
    if (s.bearType == BearPercent && !(s.percent.value && PercentAccepted(*s.percent.value)))
        return 9;
    if (s.bearType == BearPercent && refused(s.limits, AmountAccepted))
        return 10;
    if (s.bearType == BearAmount && !(s.amount.value && AmountAccepted(*s.amount.value)))
        return 9;
    if (refused(s.coverage, AmountAccepted))
        return 11;
    if (row) {
        row->bearType = s.bearType;
        row->discount = StoredTerm(s.discount);
        // Dereferencing is allowed because the checks above have returned 9 for a chosen type
        // without a value. Keep these lines behind them.
        row->bearPercent = s.bearType == BearPercent ? *s.percent.value : notSet;
        row->maxDayBear = s.bearType == BearPercent ? StoredTerm(s.limits) : notSet;
        row->bearAmount = s.bearType == BearAmount ? *s.amount.value : notSet;
        row->coverage = StoredTerm(s.coverage);
    }
    return 0;
}

ServiceTermsState ShownServiceTerms(const ServiceTermsRow &row)
{
    // The terms are matched by position, so this list must follow the member order of
    // ServiceTermsState.
    return {ShownTerm(row.discount), ShownTerm(row.bearPercent), ShownTerm(row.bearAmount), ShownTerm(row.coverage)};
}

int CheckServiceTerms(const ServiceTermsState &s, ServiceTermsRow *row)
{
    if (refused(s.discount, PercentAccepted))
        return 16;
    // Percentage and amount are separate boxes here, not a choice of one, so both may be set;
    // either being wrong gives 9.
    if (refused(s.percent, PercentAccepted) || refused(s.amount, AmountAccepted))
        return 9;
    if (refused(s.coverage, AmountAccepted))
        return 11;
    // Also filled by position: discount, bearPercent, bearAmount, coverage. Swapping two members
    // of ServiceTermsRow would compile and store the values in the wrong columns.
    if (row)
        *row = {StoredTerm(s.discount), StoredTerm(s.percent), StoredTerm(s.amount), StoredTerm(s.coverage)};
    return 0;
}

} // namespace patients
