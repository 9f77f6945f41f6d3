// The checks, SQL text and variables of report 458, the company claims
// statement, without a window: the claim statement (print 505) of one
// company over a date pair whatever the claims its bills are stamped with,
// one row per patient with the lines summed in three service categories and
// ReqFrComp, what is asked of the company, TotalGross - PBear.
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
    ReportPeriod period; // the stored dates
    QString companyCode;
    bool english = false; // the patients' names in English
};

// In order: a date missing 2, no company 1; 0 when the inputs are accepted.
int Refusal(const Inputs &inputs);
// The claim statement's text over the stored dates and the company.
QString Sql(const Inputs &inputs);

struct ClaimNames
{
    QString companyA, companyE; // the names of the contract's company
    QString insuranceA, insuranceE; // the names of its insurance company
    std::array<QString, 5> audit; // the five audit lines of the settings
};

// The claim statement's variables, name and expression, texts quoted:
// Aud1 to Aud5, _DateFrom and _DateTo ("dd/mm/yyyy"), _CompanyA/E,
// _ICNameA/E, _Claimid (0) and _CompanyNameA/E.
std::vector<std::pair<QString, QString>> Variables(const ClaimNames &names, const ReportPeriod &period);

} // namespace Rep458
