// The prints' decisions as plain functions.
#include "client/reports/PrintRules.h"

#include <cmath>

namespace PrintRules {

// Works out what the prints show from plain values alone, reading no database or settings. Null
// and zero carry meaning throughout: a missing voucher value gives way to the bill's, and an empty
// amount side differs from a zero one. ReceiptDate feeds StrDate, while the template, paper and
// output choices are made separately from one another.
int ReceiptDate(std::optional<int> transDate, int billDate)
{
    return transDate && *transDate != 0 ? *transDate : billDate;
}

QString StrDate(std::optional<int> transDate, int billDate)
{
    const int date = ReceiptDate(transDate, billDate);
    return date == 0 ? QString() : IntDateToSlashText(date);
}

QString TransTimeStr(std::optional<int> transTime, std::optional<int> billTime, const WorkingCalendar &calendar)
{
    // Only a null time falls back to the bill's; a stored 0 is kept as a time, unlike ReceiptDate,
    // where 0 means no date.
    const std::optional<int> time = transTime ? transTime : billTime;
    return time ? IntTimeToText(*time, calendar) : QString();
}

std::pair<QString, QString> NamesOf(const NameTable &table, std::optional<int> code)
{
    if (!code)
        return {};
    return table.value(*code);
}

QString AmountWords(Currency amount, bool arabic, const AmountInWords::CurrencyNames &names)
{
    if (amount <= Currency())
        return QString();
    return arabic ? AmountToArabicWords(amount, names) : AmountToEnglishWords(amount);
}

DebitCredit VoucherDbCr(bool deleted, Currency debits, Currency credits)
{
    if (deleted)
        return {};
    return {debits, credits};
}

// One side is left empty rather than zero: a due of -150 gives credits 150 and no debits, and a
// due of 0 gives debits 0.
DebitCredit DueSides(Currency due)
{
    if (due >= Currency())
        return {due, std::nullopt};
    return {std::nullopt, -due};
}

Currency BillCost(bool deleted, Currency netCost)
{
    return deleted ? Currency() : netCost;
}

// For " 0501234/0507654" the start moves to 1 and the end stops at the slash, giving "0501234". A
// hyphen ends the number too, so "011-4567" gives "011"; a text of separators alone gives an empty
// result.
QString OnePhone(const QString &phone)
{
    static const QString separators = QStringLiteral(" ,-/:;\\");
    qsizetype start = 0;
    while (start < phone.size() && separators.contains(phone.at(start)))
        ++start;
    qsizetype end = start;
    while (end < phone.size() && !separators.contains(phone.at(end)))
        ++end;
    return phone.mid(start, end - start);
}

int AgeMonths(QDate birth, QDate today)
{
    if (!birth.isValid() || !today.isValid() || birth > today)
        return 0;
    // The average month makes birthdays approximate: 365 days are 11.99 months and floor to 11,
    // while 366 days give 12.
    return int(std::floor(double(birth.daysTo(today)) / 30.4375));
}

QString AgeName(int months)
{
    if (months == 1)
        return QStringLiteral("شهر واحد");
    if (months == 2)
        return QStringLiteral("شهران");
    if (months >= 3 && months <= 10)
        return QString::number(months) + QStringLiteral(" شهور");
    if (months == 11 || months == 12)
        return QString::number(months) + QStringLiteral(" شهراً");
    // Ages from 13 months land here, 30 months giving "2,6" before the word. So does 0, which
    // gives "0,0".
    return QString::number(months / 12) + u',' + QString::number(months % 12) + QStringLiteral(" عام");
}

QString ReceiptTemplate(ReceiptSource source, int voucherCount, int contract)
{
    switch (source) {
    case ReceiptSource::NormalInvoice:
        return QStringLiteral("503");
    case ReceiptSource::CompanyInvoice:
        return QStringLiteral("503_2");
    case ReceiptSource::Voucher:
        break;
    }
    // The contract is tested before the count, so voucherCount matters only for a voucher without
    // one; any count other than 1 selects "503_1".
    if (contract != 0)
        return QStringLiteral("503_2");
    return voucherCount == 1 ? QStringLiteral("503") : QStringLiteral("503_1");
}

// Only the width decides whether a size is used; the height is passed on unchecked. A contract
// receipt without a company width keeps the template's paper and does not borrow the normal size.
ReceiptPaper ChooseReceiptPaper(int contract, int normalWidth, int normalHeight, int companyWidth, int companyHeight)
{
    if (contract == 0 && normalWidth > 0)
        return {true, normalWidth, normalHeight};
    if (contract != 0 && companyWidth > 0)
        return {true, companyWidth, companyHeight};
    return {};
}

ReceiptOutput ChooseReceiptOutput(bool design, bool previewReceipt)
{
    if (design)
        return previewReceipt ? ReceiptOutput::Designer : ReceiptOutput::Nothing;
    return previewReceipt ? ReceiptOutput::Preview : ReceiptOutput::Print;
}

QString OutlayTemplate(const QString &payMethod)
{
    // Blanks around the answer are ignored, and an empty answer selects "405b".
    return payMethod.trimmed() == QLatin1String("0") ? QStringLiteral("405a") : QStringLiteral("405b");
}

TQrReq ReceiptQr(const QString &firmName, const QString &vatNumber, int date, Currency total, Currency vat, int billId)
{
    TQrReq req;
    req.Seller = firmName;
    req.VatNo = vatNumber;
    req.DocDate = date;
    req.Total = total;
    req.VatAmount = vat;
    req.DocNo = Currency::fromUnits(billId);
    return req;
}

} // namespace PrintRules
