// The company invoice editor's decisions without a window: the cash
// editor's state (TNormalInvoiceState) for bill type 2 with what differs.
// A picked service is priced by the contract (ContractedPrice, rounded by
// the insurance mode); lines are entered, never changed, and deleted only
// on an invoice of today; the company's share of a line is the server's,
// which rewrites the patient's whole visit at every line change (the bear
// column stays empty while a line is entered); the header checks name the
// doctor and clinic lists; the first payment is at most the invoice's bear
// (Total_Cost − Co_disc); the day-complement line is the server's and is
// never deleted by hand. The company periodic editor's state is this one with
// `periodic` set: its lines need the Edit right and any service's price may
// be typed while the line is entered (a consultation's quantity stays 1).
#pragma once

#include "client/billing/Edit_Normal_InvoiceRules.h"
#include "domain/billing/ContractCoverage.h"
#include "domain/dates/RealDays.h"

// The lines grid's columns, in order.
enum CompanyInvoiceColumn {
    CoColProcId = 0,
    CoColProcName = 1,
    CoColPrice = 2,
    CoColQty = 3,
    CoColGross = 4,
    CoColVat = 5,
    CoColBear = 6,
    CoColTech = 7,
    CompanyInvoiceColumnCount = 8
};

// The company editor's own messages (numbers of its table, beside the cash
// editor's).
enum CompanyInvoiceMessage {
    MsgDeleteLine = 20, // "This record will be deleted " (asked with "Are you sure?")
    MsgCreditAboveCost = 21, // "The credit amount becomes greatter than the total cost."
    MsgCompanyCaption = 22, // "  Invoice"
};
TxBiStrings CompanyInvoiceMessages();

// The settings the company editor reads: RoundingInsuranceInvoice, the tax
// base, InvoiceVoucherID_allowed.
NormalInvoiceSettings CompanyInvoiceSettingsOf(const TAppSetupDataRec &setup);

// The terms of a picked service as the rules see them.
billing::ServiceTerms ServiceTermsOf(const ContractedProcInfoRec &rec);

// The criteria of the insurance company's row, where the header reads the
// company's name.
QString InsuranceCompanyRowCriteria(int icId);

class TCompanyInvoiceState : public TNormalInvoiceState
{
public:
    TCompanyInvoiceState(const NormalInvoiceSettings &settings, const NormalInvoiceRights &rights,
                         bool periodic = false)
        : TNormalInvoiceState(billing::CompanyBill, QStringLiteral("PrintRep503Company"), settings, rights, periodic)
    {}

    // Today in the working calendar and its adjustment: only today's
    // invoice gives up lines, whichever calendar its date was written in.
    int today = 0;
    int todayAdjust = 0;
    bool hasSpecialCost = false; // the contract prices by its special costs

    bool IsToday() const { return !headerStored || days::SameDay(header.billDate, header.iAdjust, today, todayAdjust); }

    // The line after the service `procId` was put in: quantity 1, the
    // contract's price (`terms.Proc_id` 0: no terms, the line is cleared
    // and NoServiceTerms answered in `*refusal`), the cost it came from,
    // the line kind, the VAT ratio and VAT; no company share yet.
    NormalInvoiceLine WithContractService(NormalInvoiceLine l, int procId, int groupId,
                                          const ContractedProcInfoRec &terms, finance::MoneyRefusal *refusal) const;
    // The bear a line leaves to the patient: gross + VAT − company share;
    // nothing shown while the line is entered.
    static std::optional<Currency> Bear(const NormalInvoiceLine &l);

    NormalInvoiceCheck MayChangeLine(bool inserting) const override;
    NormalInvoiceCheck MayDeleteLine() const override;
    bool ColumnEditable(int column, const NormalInvoiceLine &l) const override;
    NormalInvoiceCheck CheckLine(NormalInvoiceLine &l) const override;
    NormalInvoiceCheck CheckHeader() const override;
    NormalInvoicePayment Payment() const override;
    bool CloseNeeded() const override;
    // Whether Space in the column opens its picker.
    static bool CompanySpaceOpens(int column);
    // Whether a deleted line leaves more paid than the invoice's bear.
    bool CreditAboveCost() const { return header.amount > NetCost(); }
};
