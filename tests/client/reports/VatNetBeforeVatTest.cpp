// The VAT report's "Net before VAT" over invoices the money saves wrote: for
// each tax base, with line discounts, a discount typed on the header, and
// each rounding mode 1 to 4 of the invoice's total (the insurance modes 6 to
// 9 for a company invoice), the report's net times the VAT ratio (15 %) is
// the invoice's VAT to the last decimal. The header's Total_Cost − VAT_B (−
// Pat_disc) took the total's rounding and a header discount the VAT was not
// reduced by.
#include "tests/server/money/MoneySavesFixture.h"

#include "client/reports/Rep_VAT_TAXRules.h"
#include "common/SetupData.h"

using namespace moneysavestest;

namespace {

class VatNetBeforeVat : public MoneySavesTest
{
protected:
    // A company invoice of service A (180 under contract 3, of which the
    // company bears 144) with no visit bear, so no complement line.
    InvoiceSaveRequest companyInvoice()
    {
        contractTerms(true);
        exec("Update Contract_Classes Set Max_Day_Bear = -1 Where Contract_id = 3");
        InvoiceSaveRequest r = newCash();
        r.header.billType = CompanyBill;
        r.header.contractId = 3;
        r.header.contractClassId = 4;
        r.lines = {insert(ServiceA, 200, 1, {}, 0)};
        return r;
    }
};

TEST_F(VatNetBeforeVat, NetBeforeVatTimesTheRatioIsTheVat)
{
    const struct
    {
        const char *what;
        int setting; // 270 before deduction, 271 after, 272 on the bear
        QVector<LineChange> lines; // none: the company invoice
        const char *typed; // a header discount typed, nullptr for none
    } cases[] = {
        {"before deduction, a fraction of a unit's VAT", 270, {insert(ServiceA, m("33.33"))}, nullptr},
        {"before deduction, line discounts",
         270,
         {insert(ServiceA, m("80.20"), 1, m("5.05")), insert(ServiceB, m("21.10"), 2)},
         nullptr},
        {"before deduction, a header discount", 270, {insert(ServiceA, m("33.33"))}, "7.50"},
        {"after deduction, line discounts",
         271,
         {insert(ServiceA, m("80.20"), 1, m("5.05")), insert(ServiceB, m("21.10"), 2, m("3.30"))},
         nullptr},
        {"after deduction, a header discount", 271, {insert(ServiceA, m("875"))}, "47.50"},
        {"after deduction, a header discount and a fraction", 271, {insert(ServiceB, m("33.33"), 3)}, "12.25"},
        {"on the bear, a cash line discounted", 272, {insert(ServiceA, m("80.20"), 1, m("5.05"))}, nullptr},
        {"on the bear, a company invoice", 272, {}, nullptr},
    };
    for (const auto &c : cases) {
        for (int mode = 1; mode <= 4; ++mode) {
            SCOPED_TRACE(QStringLiteral("%1, rounding %2").arg(QLatin1String(c.what)).arg(mode).toStdString());
            resetDatabase();
            setTaxBase(c.setting);
            setRounding(mode);
            InvoiceSaveRequest r = newCash();
            r.lines = c.lines;
            if (c.lines.isEmpty()) {
                r = companyInvoice();
                exec("Update Settings Set Setting_value = ? Where Setting_id = 159", {QString::number(mode + 5)});
            }
            if (c.typed)
                r.header.typedDiscount = m(c.typed);
            const InvoiceSaveAnswer saved = save(r);
            ASSERT_TRUE(saved.ok());

            const QString sql = RepVatTax::Sql({{March10, March10}, false, {}, PatientKind::All},
                                               {c.setting == 270, c.setting == 271, c.setting == 272});
            const sql::SqlResult report = exec(sql);
            ASSERT_EQ(report.rows.size(), 1);
            int netColumn = -1, vatColumn = -1, totalColumn = -1;
            for (int i = 0; i < report.columns.size(); ++i) {
                const QString name = report.columns[i].name;
                netColumn = name == QLatin1String("NetTotal_Cost") ? i : netColumn;
                vatColumn = name == QLatin1String("VAT_B") ? i : vatColumn;
                totalColumn = name == QLatin1String("Total_Cost") ? i : totalColumn;
            }
            ASSERT_GE(netColumn, 0);
            const Currency net = money(report.rows[0].value(netColumn));
            const Currency vat = money(report.rows[0].value(vatColumn));
            EXPECT_FALSE(vat.isZero());
            EXPECT_EQ(net * 15, vat * 100)
                << "net " << net.toPlainString().toStdString() << ", VAT " << vat.toPlainString().toStdString()
                << ", total " << money(report.rows[0].value(totalColumn)).toPlainString().toStdString();
        }
    }
}

} // namespace
