// The decisions of the single-document prints that need neither a window nor
// a server: the calculated fields of their datasets (times, dates, names,
// amounts in words, the day list's and the dues list's amount columns, the
// visit sheet's phone and age), the receipt's template, paper and output, the
// outlay's template, and the six values of the receipt's QR code. The print
// units read the database and the settings and pass plain values in.
#pragma once

#include "common/ClientDates.h"
#include "domain/finance/AmountInWords.h"
#include "domain/finance/InvoiceQr.h"
#include "platform/base/Currency.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <optional>
#include <utility>

namespace PrintRules {

// The date a receipt row stands for: the voucher's, or the invoice's when the
// row has no voucher date (null or 0).
int ReceiptDate(std::optional<int> transDate, int billDate);
// `StrDate`: that date as "dd/mm/yyyy"; empty when neither date is known.
QString StrDate(std::optional<int> transDate, int billDate);
// `TransTimeStr`: the voucher's time, or the invoice's when the voucher has
// none, as the settings write times; empty when neither is known.
QString TransTimeStr(std::optional<int> transTime, std::optional<int> billTime, const WorkingCalendar &calendar);

// The names of a small code table (PayMethods, InsuranceCompany ...), Arabic
// and English by code.
using NameTable = QHash<int, std::pair<QString, QString>>;
// The Arabic (first) and English (second) name of `code`; both empty for a
// blank code or one the table does not hold.
std::pair<QString, QString> NamesOf(const NameTable &table, std::optional<int> code);

// An amount in the words of the interface language; empty for 0 or less.
QString AmountWords(Currency amount, bool arabic, const AmountInWords::CurrencyNames &names);

// `Db` and `Cr` of the day's vouchers: the voucher's debits and credits, or
// nothing for a deleted voucher, so totals over them leave it out.
struct DebitCredit
{
    std::optional<Currency> debits;
    std::optional<Currency> credits;
};
DebitCredit VoucherDbCr(bool deleted, Currency debits, Currency credits);
// The dues list's two sides of `Due` (debits minus credits): `Debits` when it
// is 0 or more, else `Credits` with its magnitude.
DebitCredit DueSides(Currency due);
// `Cost` of the day list of invoices: 0 for a deleted invoice, else its net.
Currency BillCost(bool deleted, Currency netCost);

// `OnePhone`: the first number of a phone text, up to the first blank,
// comma, hyphen, slash, colon, semicolon or backslash; separators in front
// are skipped.
QString OnePhone(const QString &phone);
// Whole months of 30.4375 days from `birth` to `today` (0 when birth is later).
int AgeMonths(QDate birth, QDate today);
// `AgeName` of an age in months: "شهر واحد", "شهران", "N شهور" (3 to 10),
// "N شهراً" (11 and 12), otherwise years "," months " عام".
QString AgeName(int months);

// Which of the three receipt procedures prints.
enum class ReceiptSource { NormalInvoice, CompanyInvoice, Voucher };
// The receipt's template: "503_2" for a company invoice or any receipt with
// a contract, "503" for a normal invoice or a voucher printed as the only
// one of its invoice, "503_1" for a voucher among several.
QString ReceiptTemplate(ReceiptSource source, int voucherCount, int contract);

// The receipt's paper: the normal receipt size for a receipt without a
// contract, the company size for one with a contract (each only when its
// width is above 0), otherwise the template's own paper. Sizes are the
// settings' centimetres.
struct ReceiptPaper
{
    bool custom = false;
    int width = 0;
    int height = 0;
};
ReceiptPaper ChooseReceiptPaper(int contract, int normalWidth, int normalHeight, int companyWidth, int companyHeight);

// What a prepared receipt does: without the design flag the preview
// (PreviewReceipt on) or the receipt printer at once; with it the designer
// (PreviewReceipt on) or nothing.
enum class ReceiptOutput { Preview, Print, Designer, Nothing };
ReceiptOutput ChooseReceiptOutput(bool design, bool previewReceipt);

// The outlay's template by the voucher's pay method as the server answers
// it: "405a" for cash ("0"), "405b" for anything else.
QString OutlayTemplate(const QString &payMethod);

// The QR values of a receipt row: the firm, its VAT number, the row's date,
// the invoice's total, the invoice's VAT (its lines' VAT_B times Qty) and the
// invoice number.
TQrReq ReceiptQr(const QString &firmName, const QString &vatNumber, int date, Currency total, Currency vat, int billId);

} // namespace PrintRules
