// What the invoice and voucher screens read about one patient and one
// service at a time: the patient's file and balance, the terms of his
// company contract, and a service's price, class discount and VAT rates.
// Each record belongs to the calling screen and remembers the key it was
// filled for (its first field): asking again for the same key reads nothing,
// so a screen that wants a fresh read clears that field first.
#pragma once

#include "domain/billing/LinePricing.h"
#include "domain/billing/ServicePrice.h"
#include "platform/base/Currency.h"

#include <QString>

// The patient of a normal invoice.
struct CustInfoRec
{
    Currency Cust_id;
    int File_type = 0;
    int File_id = 0;
    QString Cust_name;
    QString Cust_name_e;
    QString Phone;
    QString Card_id;
    QString FileTypeName; // in the interface language
    int Class_id = 0;
    Currency Debits;
    Currency Credits;
    QString BalanceText;
    bool Is_active = false;
    QString ClassName; // in the interface language
    QString CompanyName; // the screens' own; the read leaves it empty
    bool IsNational = false; // National_id is 1
};

// The patient of a company invoice under one contract.
struct ContractedCustInfoRec
{
    Currency Cust_id;
    int File_type = 0;
    int File_id = 0;
    QString Cust_name;
    QString Cust_name_e;
    QString Phone;
    QString FileTypeName;
    int Company_id = 0;
    int Contract_id = 0;
    int Contract_Class_id = 0;
    bool Is_active = false;
    QString Contract_Name_A;
    QString Contract_Name_e;
    int Payment_type = 0;
    int Bear_Type = 0;
    bool HasSpecialCost = false;
    QString Contract_Card_id;
    QString ClassName_A;
    QString ClassName_E;
    Currency Debits;
    Currency Credits;
    QString BalanceText;
    Currency Day_Coverage;
    Currency Year_Coverage;
    Currency Chronic_Year_Coverage;
    Currency Max_Day_Bear;
    bool IsMaxDayBear = false;
    bool IsNational = false;
};

// A service on a normal invoice, read for one patient and one choice of the
// offer price.
struct ProcInfoRec
{
    int Proc_id = 0;
    Currency Cust_id; // the patient it was read for
    bool UseOfferCost = false; // read with the offer price asked for
    Currency Cost; // the unit price
    Currency PlainCost; // the unit price for a patient without a class, else 0
    Currency Pat_disc; // the class's discount percentage of the service
    bool NoClass = false;
    Currency Discount; // the screens' own; the read sets 0
    Currency NetCost; // the screens' own; the read sets 0
    Currency VAT;
    Currency GrVAT;
    // The service's stored row as the server prices a cash line from it
    // (billing::PriceCashLine): group, list and offer price, its own and its
    // group's VAT.
    billing::ServiceFacts Service;
};

// A service under the patient's contract and class.
struct ContractedProcInfoRec
{
    int Proc_id = 0;
    bool Is_Excepted = false;
    int Group_id = 0;
    QString GroupNameA; // the screens' own; the read leaves them
    QString GroupNameE;
    Currency Gr_Discount;
    Currency Gr_Bear_Percent;
    Currency Gr_Bear_Amount;
    Currency Gr_Max_Day_Bear;
    Currency Gr_Coverage;
    int Gr_Bear_Type = 0;
    QString Proc_nameA;
    QString Proc_nameE;
    Currency Proc_Cost;
    Currency Serv_Discount;
    Currency Serv_Bear_Percent;
    Currency Serv_Bear_Amount;
    Currency Serv_Coverage;
    Currency Serv_Cost;
    Currency Discount; // the screens' own; the read sets 0
    Currency NetCost;
    Currency VAT;
    Currency GrVAT;
};

// Reads the patient into `rec` unless it already holds him. A missing patient
// (also key 0) shows "The required record doesnt exists.", leaves the record
// cleared and answers false; an inactive one shows "Dealing with this patient
// is prohibited." and is still read. `flags` is not used.
bool GetCustomerInfo(CustInfoRec &rec, int flags, Currency custId);
// The same for a patient of a contract, with his row of that contract (no
// row leaves the contract fields empty). A record that holds the patient
// under that contract already is kept.
bool GetContractedCustomerInfo(int contractId, ContractedCustInfoRec &rec, Currency custId);

// Reads the service unless `rec` holds it for the same patient and the same
// choice of the offer price: the offer price when asked for,
// else the list price, and `defaultCost` when that is 0; the class discount
// of the patient's class; the VAT rates by `tax`; the stored row the server
// prices from (a service whose group is gone is still read, as the server
// reads it).
void GetProcInfo(const CustInfoRec &cust, int procId, ProcInfoRec &rec, double defaultCost, bool useOfferCost,
                 const TaxSettings &tax);
// Reads the service's terms under the patient's contract and class unless
// `rec` holds it; a service without terms leaves the record as it was.
void GetContractedProcInfo(const ContractedCustInfoRec &cust, int procId, ContractedProcInfoRec &rec,
                           const TaxSettings &tax);
// The two with the tax settings of the settings cache (SetupData).
void GetProcInfo(const CustInfoRec &cust, int procId, ProcInfoRec &rec, double defaultCost, bool useOfferCost);
void GetContractedProcInfo(const ContractedCustInfoRec &cust, int procId, ContractedProcInfoRec &rec);

// The balance (debit positive): of the ledger month when year and month are
// given, of the patient's totals when both are 0. Only one of them given
// shows an error box and answers 0. A failing look-up raises RemoteCallError.
Currency GetCustBalance(int year, int month, Currency custId);
// That balance with its side in the interface language ("200 Debitor").
QString CustBalanceText(int year, int month, Currency custId);
