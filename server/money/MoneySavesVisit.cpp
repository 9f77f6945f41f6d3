// A company visit's part in the invoice saves (see MoneySavesVisit.h).
#include "server/money/MoneySavesVisit.h"

#include "platform/sql/SqlConnection.h"
#include "server/core/WriteTransaction.h"

using finance::MoneyRefusal;

namespace moneysaves {

// The line is both input and output: procId must be set, and the terms and the cost are filled in
// here. The priced money is returned instead of being put on the line. A refusal may leave the
// line partly filled, which does no harm as the save ends there.
PricedLine priceVisitLine(WriteTransaction &tx, const VisitLineFacts &f, const billing::LineChoice &choice,
                          const billing::PricingSettings &pricing, billing::InvoiceLine &line)
{
    // The visit's rebuild gives the line its company share; the terms it was
    // priced by go onto the line.
    if (line.procId < 1)
        refuse(MoneyRefusal::InvalidProcName);
    // Terms depend on contract, class and service together, so the same service can be priced
    // differently for two classes.
    const std::optional<companyvisit::Terms> t =
        companyvisit::ReadTerms(tx, f.contractId, f.contractClassId, line.procId);
    if (!t)
        refuse(MoneyRefusal::NoServiceTerms);
    if (!tx.value(QStringLiteral("Select 1 From Proc_b Where Proc_id = ?"), {line.procId}).isValid())
        refuse(MoneyRefusal::InvalidProcName);
    const billing::ClassLimits limits = companyvisit::ReadLimits(tx, f.contractId, f.contractClassId);
    const billing::ServiceTerms &st = t->terms;
    // An excepted service uses its own terms and another those of its group, for discount, bearing
    // and coverage alike. With a service discount of 10 and a group discount of 20, the line gets
    // 10 if excepted, else 20.
    line.isExcepted = st.isExcepted;
    line.discount = st.isExcepted ? st.servDiscount : st.grDiscount;
    line.bearPercent = st.isExcepted ? st.servBearPercent : st.grBearPercent;
    line.bearAmount = st.isExcepted ? st.servBearAmount : st.grBearAmount;
    line.coverage = st.isExcepted ? st.servCoverage : st.grCoverage;
    // These limits belong to the class, so they are the same whether or not the service is
    // excepted.
    line.dayCoverage = limits.dayCoverage;
    line.yearCoverage = limits.yearCoverage;
    line.maxDayBear = limits.maxDayBear;
    line.chronicYearCoverage =
        tx.money(QStringLiteral("Select Chronic_Year_Coverage From Contract_Classes Where (Contract_id = ?) And "
                                "(Class_id = ?)"),
                 {f.contractId, f.contractClassId});
    billing::ContractServiceFacts facts{st, t->groupId, t->serviceVat, t->groupVat, false, f.citizen};
    // Special cost is a setting of the whole contract, so it is read apart from the class terms,
    // and it must be set before the pricing call below.
    facts.hasSpecialCost =
        tx.value(QStringLiteral("Select HasSpecialCost From Company_Contracts Where Contract_id = ?"), {f.contractId})
            .toBool();
    const billing::CompanyLinePrice priced = billing::PriceCompanyLine(facts, choice, pricing, f.periodic, f.storedVat);
    line.curProcCost = priced.curProcCost;
    return {priced.money, t->groupId};
}

void rebuildVisit(WriteTransaction &tx, const MoneySaves::Settings &settings, const companyvisit::VisitKey &visit,
                  int editedBillId, const QSet<QPair<int, int>> &deleted, const companyvisit::LineDefaults &defaults)
{
    // Overflow is known only after the rebuild has run, so the refusal relies on the transaction
    // to undo whatever was written by then.
    if (companyvisit::Rebuild(tx, visit, editedBillId, deleted, settings.vatBase, settings.roundingInsurance, defaults)
            .overflow)
        refuse(MoneyRefusal::BeyondBound);
}

} // namespace moneysaves
