// The company invoice editor's decisions.
#include "client/billing/Edit_InvoiceRules.h"

#include "common/SetupData.h"
#include "domain/billing/InvoiceRounding.h"
#include "domain/billing/LinePricing.h"

using finance::MoneyRefusal;

namespace {

using billing::ConsultationGroup;

// Decides what a company invoice allows: how a picked service is priced, which cells may be typed,
// whether a line may be added or deleted, and what a line and the header need before saving. The
// checks answer with an empty result to accept, a refusal code to give a reason, or a silent
// refusal. They go by the header, lines and rights held in the state, so the window has to
// synchronise these before it asks.
NormalInvoiceCheck refusal(MoneyRefusal code)
{
    return NormalInvoiceCheck::Refused(code);
}

NormalInvoiceCheck silently()
{
    return NormalInvoiceCheck::Silent();
}

} // namespace

TxBiStrings CompanyInvoiceMessages()
{
    TxBiStrings table = NormalInvoiceMessages();
    table.Add(MsgDeleteLine, QStringLiteral("سيتم حذف هذا السجل "), QStringLiteral("This record will be deleted "));
    table.Add(MsgCreditAboveCost, QStringLiteral("أصبح المبلغ المدفوع أكبر من إجمالي التكلفة."),
              QStringLiteral("The credit amount becomes greatter than the total cost."));
    table.Add(MsgCompanyCaption, QStringLiteral("  فاتورة"), QStringLiteral("  Invoice"));
    return table;
}

NormalInvoiceSettings CompanyInvoiceSettingsOf(const TAppSetupDataRec &setup)
{
    NormalInvoiceSettings s = NormalInvoiceSettingsOf(setup);
    s.numberTyping = setup.InvoiceVoucherID_allowed;
    s.pricing.typedOnConsultations = false;
    return s;
}

billing::ServiceTerms ServiceTermsOf(const ContractedProcInfoRec &rec)
{
    billing::ServiceTerms t;
    // A positive service number is what marks the record as filled, which is why the window resets
    // it before each lookup.
    t.hasTerms = rec.Proc_id > 0;
    t.isExcepted = rec.Is_Excepted;
    t.grBearType = rec.Gr_Bear_Type;
    t.grDiscount = rec.Gr_Discount;
    t.grBearPercent = rec.Gr_Bear_Percent;
    t.grBearAmount = rec.Gr_Bear_Amount;
    t.grMaxDayBear = rec.Gr_Max_Day_Bear;
    t.grCoverage = rec.Gr_Coverage;
    t.procCost = rec.Proc_Cost;
    t.servDiscount = rec.Serv_Discount;
    t.servBearPercent = rec.Serv_Bear_Percent;
    t.servBearAmount = rec.Serv_Bear_Amount;
    t.servCoverage = rec.Serv_Coverage;
    t.servCost = rec.Serv_Cost;
    return t;
}

NormalInvoiceLine TCompanyInvoiceState::WithContractService(NormalInvoiceLine l, int procId, int groupId,
                                                            const ContractedProcInfoRec &terms,
                                                            MoneyRefusal *refusalOut) const
{
    if (refusalOut)
        *refusalOut = MoneyRefusal::None;
    // Every pick starts afresh, so the quantity and shares of the service picked before do not
    // carry over.
    l.qty = 1;
    l.patDisc = l.coDisc = Currency();
    // The terms must belong to this very service. Service 40 with terms numbered 0 clears the line
    // and reports NoServiceTerms; service 0 clears it and reports nothing.
    const bool known = procId > 0 && terms.Proc_id == procId;
    if (!known) {
        // No service, or one the class has no terms for: the line is cleared.
        if (procId > 0 && refusalOut)
            *refusalOut = MoneyRefusal::NoServiceTerms;
        l.procId = 0;
        l.groupId = 0;
        l.unitPrice = l.curProcCost = l.vatRatio = l.vatB = Currency();
        l.procType = -1;
        return l;
    }
    l.procId = procId;
    l.groupId = groupId;
    // The price the server saves unless the user types one (billing::PriceCompanyLine).
    const billing::CompanyLinePrice price =
        billing::CompanyServicePrice(ServiceTermsOf(terms), hasSpecialCost, m_settings.pricing.roundingInsurance);
    l.unitPrice = price.money.unitPrice;
    l.curProcCost = price.curProcCost;
    // The kind follows the group alone, 2 for the consultation group and 1 for the rest; a cleared
    // line has -1.
    l.procType = groupId == ConsultationGroup ? 2 : 1;
    l.vatRatio = terms.VAT;
    l.vatB = Currency();
    return WithVat(l);
}

std::optional<Currency> TCompanyInvoiceState::Bear(const NormalInvoiceLine &l)
{
    if (l.rowId == 0)
        return std::nullopt;
    // A gross of 100 with VAT 15 and a company share of 80 leaves 35 to the patient.
    return billing::CompanyLineBear(l.money());
}

NormalInvoiceCheck TCompanyInvoiceState::MayChangeLine(bool inserting) const
{
    // Tested before the rights, so a deleted invoice is refused without a message whatever the
    // user may do.
    if (header.deleted)
        return silently();
    if (!mayWriteLines())
        return refusal(MoneyRefusal::NoPermission);
    // Lines are entered, never changed: a wrong one is deleted and entered again.
    if (!inserting)
        return m_rights.edit ? silently() : refusal(MoneyRefusal::NoPermission);
    // The line asked about would come on top of those present, so an invoice already at the limit
    // takes no more.
    if (lines.size() >= billing::MaxLinesPerInvoice)
        return refusal(MoneyRefusal::TooManyLines);
    return {};
}

NormalInvoiceCheck TCompanyInvoiceState::MayDeleteLine() const
{
    const NormalInvoiceCheck base = TNormalInvoiceState::MayDeleteLine();
    if (!base.ok())
        return base;
    // A negative service number belongs to the day-complement line. The current line is looked at
    // only after the base check has accepted.
    if (lines[currentLine].procId < 0 || !IsToday())
        return silently();
    return {};
}

bool TCompanyInvoiceState::ColumnEditable(int column, const NormalInvoiceLine &l) const
{
    // A non-zero row number means the line is saved, which locks all its cells.
    if (!GridEnabled() || !mayWriteLines() || l.rowId != 0)
        return false;
    switch (column) {
    case CoColProcId:
        return true;
    case CoColPrice:
        // A periodic line's price is typed for any service.
        return l.procId > 0 && billing::PriceIsTyped(billing::CompanyBill, periodic(), l.groupId, false);
    case CoColQty:
        // Price and quantity both wait for a service, since its group decides whether they may be
        // typed.
        return l.procId > 0 && billing::QuantityIsTyped(billing::CompanyBill, l.groupId, false);
    default:
        return false;
    }
}

// Changes the line only when it is accepted: the shares are emptied and the VAT is worked out
// again. A refused line comes back as it was given.
NormalInvoiceCheck TCompanyInvoiceState::CheckLine(NormalInvoiceLine &l) const
{
    if (l.qty > billing::MaxLineQty)
        return refusal(MoneyRefusal::IncorrectQty);
    // Only 0 counts as no service here; a negative number goes on to the shared check.
    if (l.procId == 0)
        return refusal(MoneyRefusal::InvalidProcName);
    billing::LineMoney m = l.money();
    m.coDisc = Currency(); // the server's
    const MoneyRefusal r = billing::CheckLine(billing::CompanyBill, l.procId, m);
    if (r != MoneyRefusal::None)
        return refusal(r);
    l.coDisc = Currency();
    l.patDisc = Currency();
    l = WithVat(l);
    return {};
}

NormalInvoiceCheck TCompanyInvoiceState::CheckHeader() const
{
    // Doctor, clinic and payment are tested in this order and the first failure is the one
    // reported.
    if (header.doctorId < 1)
        return refusal(MoneyRefusal::InvalidDoctorName);
    if (header.clinicId < 1)
        return refusal(MoneyRefusal::InvalidClinicName);
    return CheckPayment();
}

NormalInvoicePayment TCompanyInvoiceState::Payment() const
{
    NormalInvoicePayment p = TNormalInvoiceState::Payment();
    p.headerDiscount = false; // a company invoice has no discount
    return p;
}

// True for a stored, undeleted invoice with no real service left. A remaining line with a negative
// service number does not count, so an invoice holding only that one still needs closing.
bool TCompanyInvoiceState::CloseNeeded() const
{
    if (!headerStored || storedHeader.deleted)
        return false;
    for (const NormalInvoiceLine &l : lines)
        if (l.procId > 0)
            return false;
    return true;
}

bool TCompanyInvoiceState::CompanySpaceOpens(int column)
{
    return column == CoColProcId || column == CoColProcName || column == CoColTech;
}

QString InsuranceCompanyRowCriteria(int icId)
{
    return QStringLiteral("IC_id=%1").arg(icId);
}
