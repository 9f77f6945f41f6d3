// The checks, SQL text and variables of report 458, the company claims
// statement, without a window: per patient of one company, the lines of its
// company bills in force of a date pair summed in three service categories
// (group 1, groups 2 to 14, group 15), printed through the claim statement's
// template.
//
// A category's Gross is the sum of quantity times unit price, Co_disc and
// Pat_disc the sums of the lines' shares, Pat_Cost = Gross - Co_disc -
// Pat_disc and after_Cost = Gross - Co_disc; TotalGross sums the Gross, PBear
// the after_Cost, and ReqFrComp, what is asked of the company, is TotalGross -
// PBear, the sum of the company's shares, as the claim statement reads it.
#pragma once

#include "client/reports/ReportTitles.h"

#include <QString>
#include <array>
#include <utility>
#include <vector>

namespace Rep458 {

struct Inputs
{
    bool dateMissing = false; // either edit of the date pair is empty
    ReportPeriod period;      // the stored dates
    QString companyCode;
};

// In order: a date missing 2, no company 1; 0 when the inputs are accepted.
int Refusal(const Inputs &inputs);
// The statement's text with "@1" and "@2" the stored dates and "@3" the
// company's code.
QString Sql(const Inputs &inputs);

struct ClaimNames
{
    QString companyA, companyE;     // the names of the contract's company
    QString insuranceA, insuranceE; // the names of its insurance company
    std::array<QString, 5> audit;   // the five audit lines of the settings
};

// The claim statement's variables, name and expression, texts quoted:
// Aud1 to Aud5, _DateFrom and _DateTo ("dd/mm/yyyy"), _CompanyA/E,
// _ICNameA/E, _Claimid (0) and _CompanyNameA/E.
std::vector<std::pair<QString, QString>> Variables(const ClaimNames &names, const ReportPeriod &period);

} // namespace Rep458
