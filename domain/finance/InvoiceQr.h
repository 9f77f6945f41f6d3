// The text an invoice's QR code carries: the seller, its VAT number, the
// invoice date as yyyy-mm-dd, the total, the VAT amount and the bill number,
// one per line (CR LF between them, none after the last).
#pragma once

#include "platform/base/Currency.h"

#include <QString>
#include <cstdint>

struct TQrReq
{
    QString Seller;
    QString VatNo;
    int32_t DocDate = 0; // Integer date
    Currency Total;
    Currency VatAmount;
    Currency DocNo;
};

// The six lines of `req`. Amounts are written in their shortest exact form
// ("1150", "150.5") with `decimalPoint`, the workstation's decimal separator,
// and no grouping.
QString InvoiceQRText(const TQrReq &req, const QString &decimalPoint = QStringLiteral("."));

// The same six values given one by one.
QString InvoiceQRText(const QString &seller, const QString &vatNo, int32_t docDate, Currency total, Currency vatAmount,
                      Currency docNo);
