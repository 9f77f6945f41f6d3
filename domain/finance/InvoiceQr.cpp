// The text of an invoice's QR code.
#include "domain/finance/InvoiceQr.h"

#include <QStringList>

namespace {

// Builds the QR text by turning the date and the three figures into text and joining them with the
// seller and VAT number in a fixed order. The date is split by its decimal digits and padded with
// zeros: 20240305 gives "2024-03-05".
QString dateText(int32_t date)
{
    const int32_t year = date / 10000;
    const int32_t month = date % 10000 / 100;
    const int32_t day = date % 100;
    return QStringLiteral("%1-%2-%3")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'));
}

QString amountText(Currency amount, const QString &decimalPoint)
{
    QString text = amount.toPlainString();
    text.replace(QLatin1Char('.'), decimalPoint);
    return text;
}

} // namespace

QString InvoiceQRText(const TQrReq &req, const QString &decimalPoint)
{
    // An empty seller or VAT number still takes up its line, so each value keeps its position.
    const QStringList lines{req.Seller,
                            req.VatNo,
                            dateText(req.DocDate),
                            amountText(req.Total, decimalPoint),
                            amountText(req.VatAmount, decimalPoint),
                            amountText(req.DocNo, decimalPoint)};
    return lines.join(QStringLiteral("\r\n"));
}

// Passes no separator on, so amounts given this way are written with a point.
QString InvoiceQRText(const QString &seller, const QString &vatNo, int32_t docDate, Currency total, Currency vatAmount,
                      Currency docNo)
{
    TQrReq req;
    req.Seller = seller;
    req.VatNo = vatNo;
    req.DocDate = docDate;
    req.Total = total;
    req.VatAmount = vatAmount;
    req.DocNo = docNo;
    return InvoiceQRText(req);
}
