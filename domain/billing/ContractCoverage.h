// How a company invoice splits a service between the patient (the "bear")
// and the company (Co_disc) under the terms of the patient's contract class,
// within the limits of a visit, a year and the service's or group's
// coverage. A visit is the patient's company invoices under one contract on
// one date.
//
// A limit or percentage below 0 is not set and imposes nothing; 0 is a real
// limit. Every limit L works the same way on a new amount b when A has been
// used already: b stays when L ≥ A + b, else it becomes b − (A + b − L), and
// never less than 0. The amounts already used are read by the caller (the
// server inside its transaction, or a screen) and given as UsedAmounts.
#pragma once

#include "platform/base/Currency.h"

namespace billing {

// How a class's patient bears a service group's cost (Bear_Type of
// Classes_Group_Info).
enum BearType { FullBear = 0, BearPercent = 1, BearAmount = 2, NoBear = 3 };

// The terms of one service under the patient's contract and class: the
// group's (Gr_*) and, for an excepted service, the service's own (Serv_*).
struct ServiceTerms
{
    bool hasTerms = false; // the class lists the service (Proc_ID above 0)
    bool isExcepted = false;
    int grBearType = FullBear;
    Currency grDiscount, grBearPercent, grBearAmount, grMaxDayBear, grCoverage;
    Currency procCost; // list price (Proc_b.Cost)
    Currency servDiscount, servBearPercent, servBearAmount, servCoverage;
    Currency servCost; // the contract's special price
};

// The class's limits (copied onto every company line).
struct ClassLimits
{
    Currency dayCoverage = Currency(-1); // company share of a visit
    Currency yearCoverage = Currency(-1); // company share of a year under the contract
    Currency maxDayBear = Currency(-1); // the patient's share of a visit
    bool isMaxDayBear = true; // maxDayBear is a maximum (on) or what the visit costs the patient (off)
};

// What the patient has used already, each for the limit it feeds.
struct UsedAmounts
{
    Currency dayBear; // the visit's Total_Cost − Co_disc so far
    Currency dayCoShare; // the visit's Co_disc so far
    Currency serviceDayBear; // Σ Qty × Unit_price − Co_disc of the visit's lines of this service
    Currency groupDayBear; // the same over the visit's lines of the service's group
    Currency yearCoShare; // Σ Co_disc of the year's company invoices under the contract
    Currency serviceCoShare; // Σ Co_disc of this service's lines under the contract
    Currency groupCoShare; // the same over the group's services
};

// b limited by L after A was used (see above); L below 0 leaves b.
Currency LimitBy(Currency amount, Currency limit, Currency used);

// The price of one unit under the contract: the base cost (the contract's
// special price when it has special costs, else the list price) less the
// discount percentage of the service (excepted) or of its group, rounded by
// the insurance mode; a negative discount leaves the base cost.
Currency ContractedPrice(const ServiceTerms &terms, bool hasSpecialCost, int roundingInsuranceInvoice);

// The patient's share of `qty` units at `price` before any limit.
Currency PatientBear(const ServiceTerms &terms, int qty, Currency price, int roundingInsuranceInvoice);
// The share limited by the visit's bear and the service's or group's limit.
Currency CapPatientBear(Currency bear, const ServiceTerms &terms, const ClassLimits &limits, const UsedAmounts &used);
// The company share limited by the visit's, the year's and the service's or
// group's coverage (0 when any of them leaves nothing).
Currency CapCompanyShare(Currency share, const ServiceTerms &terms, const ClassLimits &limits, const UsedAmounts &used);

struct LineSplit
{
    Currency bear; // the patient's share of the line before VAT
    Currency companyShare; // Co_disc of the line
};
// The two shares of a line of `qty` units at `price`: the patient's bear,
// limited; the company takes the rest of the line, limited by its coverage,
// and whatever the company does not take stays with the patient.
LineSplit SplitLine(const ServiceTerms &terms, const ClassLimits &limits, const UsedAmounts &used, int qty,
                    Currency price, int roundingInsuranceInvoice);

// Whether the visit's bear is topped up to Max_Day_Bear: when that is what
// a visit costs (IsMaxDayBear off), and on a visit holding a periodic
// invoice whatever the flag says (a course of sessions costs the patient
// the class's day bear).
enum class Complement { WhenNoMaximum, Always };

// The day-complement line's price (service -1, borne by the patient): what
// the visit still owes up to the class's Max_Day_Bear; 0 when nothing is
// owed, the value is not set, or it is a maximum and `when` is
// WhenNoMaximum.
Currency DayComplement(const ClassLimits &limits, Currency dayBear, Complement when = Complement::WhenNoMaximum);

} // namespace billing
