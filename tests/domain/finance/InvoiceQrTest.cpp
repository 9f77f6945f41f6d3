// The QR text of an invoice: six lines in order, the date as yyyy-mm-dd and
// amounts in their shortest exact form with the workstation's separator.
#include "domain/finance/InvoiceQr.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Raw amounts count ten-thousandths, as the expected text shows: 11502500 is 1150.25 and 1500000
// is 150. DocDate packs the day into one number, yyyymmdd.
TQrReq sample()
{
    TQrReq req;
    req.Seller = u"مجمع هالفوران الطبي"_s;
    req.VatNo = u"300012345600003"_s;
    req.DocDate = 20240131;
    req.Total = Currency::fromRaw(11502500);
    req.VatAmount = Currency::fromRaw(1500000);
    req.DocNo = 4711;
    return req;
}

// The overload taking a request and the one taking six separate values must agree on the same
// text. Comparing whole strings also catches a trailing CR LF, which the last line must not have.
TEST(InvoiceQr, SixLinesWithoutAFinalBreak)
{
    const QString expected = u"مجمع هالفوران الطبي\r\n300012345600003\r\n2024-01-31\r\n1150.25\r\n150\r\n4711"_s;
    EXPECT_EQ(InvoiceQRText(sample()), expected);
    const TQrReq r = sample();
    EXPECT_EQ(InvoiceQRText(r.Seller, r.VatNo, r.DocDate, r.Total, r.VatAmount, r.DocNo), expected);
}

TEST(InvoiceQr, EmptyValuesStillGiveSixLines)
{
    TQrReq req = sample();
    req.Seller.clear();
    req.VatNo.clear();
    const QStringList lines = InvoiceQRText(req).split(u"\r\n"_s);
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(lines[0].isEmpty());
    EXPECT_EQ(lines[2], u"2024-01-31"_s);

    // Date 0 is not refused but padded to 4, 2 and 2 digits, so the line keeps its shape.
    const QStringList zero = InvoiceQRText(TQrReq{}).split(u"\r\n"_s);
    ASSERT_EQ(zero.size(), 6);
    EXPECT_EQ(zero[2], u"0000-00-00"_s);
    EXPECT_EQ(zero[3], u"0"_s);
}

struct DateCase
{
    int32_t date;
    const char16_t *text;
};

TEST(InvoiceQr, DatesAndSeparators)
{
    // The last date is a Hijri one: its digits are split just like the others, with no calendar
    // conversion.
    const DateCase dates[] = {{20240131, u"2024-01-31"}, {20241205, u"2024-12-05"}, {14450909, u"1445-09-09"}};
    for (const DateCase &d : dates) {
        TQrReq req = sample();
        req.DocDate = d.date;
        EXPECT_EQ(InvoiceQRText(req).split(u"\r\n"_s).at(2), QString::fromUtf16(d.text)) << d.date;
    }
    // The separator replaces the decimal point alone, so 150, having no fraction, shows none.
    const QStringList comma = InvoiceQRText(sample(), u","_s).split(u"\r\n"_s);
    EXPECT_EQ(comma[3], u"1150,25"_s);
    EXPECT_EQ(comma[4], u"150"_s);
}

} // namespace
