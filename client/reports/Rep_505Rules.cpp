// The SQL text of the statement of a company claim.
#include "client/reports/Rep_505Rules.h"

#include "client/reports/ReportFilter.h"

#include <QStringList>

namespace Rep505 {

// Builds one query in two levels: the inner one sums the invoice lines per patient and category,
// the outer one derives costs and totals from those sums. The loops write the same columns for
// categories 1 to 3. Lines of category 0 add nothing to the sums.
QString Sql(int dateFrom, int dateTo, int adjust, int contractId, std::optional<int> claimId, bool english)
{
    // The category of a line: 1 consultations (group 1), 3 medicine (group
    // 15), 2 every other group of a real service, those the centre adds
    // after the seeded ones included.
    static const QString category = QStringLiteral(
        "Case When p.Group_id = 1 Then 1 When p.Group_id = 15 Then 3 When p.Group_id > 1 Then 2 Else 0 End");
    QStringList sums;
    for (int n = 1; n <= 3; ++n) {
        // The opened Case is closed by "Else 0 End" in each sum. For n = 3, a line of group 15
        // with Qty 2 at 10 adds 20 to Gross3 and 0 to Gross1 and Gross2.
        const QString when = QStringLiteral("Case When %1 = %2 Then ").arg(category).arg(n);
        sums << QStringLiteral("Sum(%1b.Qty * b.Unit_price Else 0 End) As Gross%2").arg(when).arg(n)
             << QStringLiteral("Sum(%1b.Co_disc Else 0 End) As Co_disc%2").arg(when).arg(n)
             << QStringLiteral("Sum(%1b.Pat_disc Else 0 End) As Pat_disc%2").arg(when).arg(n);
    }
    QStringList columns{QStringLiteral("Cust_id"), QStringLiteral("Cust_Name")};
    for (int n = 1; n <= 3; ++n)
        columns << QStringLiteral("Gross%1, Co_disc%1, Pat_disc%1").arg(n)
                << QStringLiteral("Gross%1 - Co_disc%1 - Pat_disc%1 As Pat_Cost%1").arg(n)
                << QStringLiteral("Gross%1 - Co_disc%1 As after_Cost%1").arg(n);
    // With gross 100, 200 and 50 and company shares 80, 150 and 50, TotalGross is 350, PBear 20 +
    // 50 + 0 = 70 and ReqFrComp 280, the sum of the shares.
    columns << QStringLiteral("Gross1 + Gross2 + Gross3 As TotalGross")
            << QStringLiteral("(Gross1 - Co_disc1) + (Gross2 - Co_disc2) + (Gross3 - Co_disc3) As PBear")
            << QStringLiteral("(Gross1 + Gross2 + Gross3) - ((Gross1 - Co_disc1) + (Gross2 - Co_disc2) + "
                              "(Gross3 - Co_disc3)) As ReqFrComp");
    const QString first = english ? QStringLiteral("c.Cust_name_e") : QStringLiteral("c.Cust_name");
    const QString second = english ? QStringLiteral("c.Cust_name") : QStringLiteral("c.Cust_name_e");
    QString where =
        QStringLiteral("(a.Bill_type = 2) And (a.Deleted = 0) And ")
        + StoredDaysCondition({QStringLiteral("a.Bill_date"), QStringLiteral("a.iAdjust")}, dateFrom, dateTo, adjust)
        + QStringLiteral(" And (a.Contract_id = %1)").arg(contractId);
    // Tests whether a claim was given, not its value: claim 0 still filters.
    if (claimId)
        where += QStringLiteral(" And (a.Claim_id = %1)").arg(*claimId);
    // The outer level is needed because a select list can't reuse its own aliases such as Gross1.
    // Max wraps the name since the grouping is by Cust_id alone. The five texts go into one `arg`
    // call, so place markers are not searched for again inside inserted text.
    return QStringLiteral("Select %1\r\nFrom (Select a.Cust_id, Max(Case When IsNull(%2, '') = '' Then IsNull(%3, '') "
                          "Else %2 End) As Cust_Name,\r\n  %4\r\nFrom Bills_a a\r\n"
                          "  Inner Join Bills_b b On (b.Bill_type = a.Bill_type) And (b.Bill_id = a.Bill_id)\r\n"
                          "  Inner Join Proc_b p On p.Proc_id = b.Proc_id\r\n"
                          "  Left Join Customers c On c.Cust_id = a.Cust_id\r\n"
                          "Where %5\r\nGroup By a.Cust_id) t\r\nOrder By Cust_Name, Cust_id")
        .arg(columns.join(QStringLiteral(", ")), first, second, sums.join(QStringLiteral(",\r\n  ")), where);
}

} // namespace Rep505
