// The figures of a stored invoice the prints show; see InvoiceFigures.h.
#include "domain/billing/InvoiceFigures.h"

namespace billing {

// Derives two print figures by separate routes: one only builds SQL text, a subquery tied to the
// caller's header alias, while the other sums lines already loaded and sets them against the
// header's totals.
QString NetBeforeVatSql(VatBase base, const QString &header)
{
    QString line;
    switch (base) {
    case VatBase::BeforeDeduction:
        line = QStringLiteral("vb.Unit_price * vb.Qty");
        break;
    case VatBase::AfterDeduction:
        line = QStringLiteral("vb.Unit_price * vb.Qty - vb.Pat_disc");
        break;
    case VatBase::OnBear:
        line = QStringLiteral("vb.Unit_price * vb.Qty - vb.Co_disc");
        break;
    case VatBase::Kept:
        return {};
    }
    return QStringLiteral("IsNull((Select Sum(%1) From Bills_b vb Where vb.Bill_type = %2.Bill_type And vb.Bill_id = "
                          "%2.Bill_id), 0)")
        .arg(line, header);
}

Currency NetRounding(const QVector<LineMoney> &lines, Currency totalCost, Currency patDisc)
{
    Currency gross, vat, linesDiscount;
    for (const LineMoney &l : lines) {
        gross += LineGross(l);
        vat += LineVatTotal(l);
        linesDiscount += l.patDisc;
    }
    const Currency totalRounding = totalCost - gross - vat;
    // With lines adding up to 99.70, a total of 100, line discounts of 9.60 and a patDisc of 10,
    // the result is 0.30 - 0.40 = -0.10.
    const Currency discountRounding = linesDiscount.isZero() ? Currency() : patDisc - linesDiscount;
    return totalRounding - discountRounding;
}

} // namespace billing
