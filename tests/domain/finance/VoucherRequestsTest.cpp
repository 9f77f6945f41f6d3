// The JSON form of the voucher request and answer: every field survives the
// round trip exactly, a missing field keeps its default, and a field of the
// wrong kind is named.
#include "domain/finance/VoucherRequests.h"

#include <gtest/gtest.h>

namespace {

// The parse result is dereferenced unchecked, so pass only text that is a valid amount. Starting
// from text keeps 400.25 exact, with no floating-point step.
Currency m(const char *text)
{
    return *Currency::parse(QString::fromLatin1(text));
}

TEST(VoucherRequests, RoundTrip)
{
    QString error;
    finance::VoucherSaveRequest v;
    v.voucher.transType = finance::Draw;
    v.voucher.debits = m("400.25");
    v.voucher.remarks = QStringLiteral("سحب \"نقدي\"");
    // The stamp is filled by position, so the values must follow the order in which its members
    // are declared. Both the stamp and its inner fields are optional, and filling them makes the
    // round trip cover the nested objects too.
    v.original = finance::VoucherStamp{20240301,
                                       0,
                                       m("300"),
                                       {},
                                       finance::Cash,
                                       false,
                                       finance::VoucherFieldsStamp{"قبل", "4411", 20240310, "بنك", 2}};
    finance::VoucherSaveRequest vBack;
    ASSERT_TRUE(finance::fromJson(finance::toJson(v), &vBack, &error));
    EXPECT_EQ(vBack.voucher.transType, finance::Draw);
    EXPECT_EQ(vBack.voucher.debits, m("400.25"));
    EXPECT_EQ(vBack.voucher.remarks, v.voucher.remarks);
    // This must stop the test on failure, because the lines below dereference the optional; the
    // same holds for its fields.
    ASSERT_TRUE(vBack.original.has_value());
    EXPECT_EQ(vBack.original->debits, m("300"));
    ASSERT_TRUE(vBack.original->fields.has_value());
    EXPECT_EQ(vBack.original->fields->remarks, QStringLiteral("قبل"));
    EXPECT_EQ(vBack.original->fields->checkId, QStringLiteral("4411"));
    EXPECT_EQ(vBack.original->fields->checkDate, 20240310);
    EXPECT_EQ(vBack.original->fields->checkBank, QStringLiteral("بنك"));
    EXPECT_EQ(vBack.original->fields->cardType, 2);
    // The cap was not set above, so its default of -1 has to come through the round trip as well.
    EXPECT_EQ(vBack.cap, m("-1"));
}

TEST(VoucherRequests, MissingFieldsKeepDefaultsAndWrongKindsAreNamed)
{
    finance::VoucherSaveRequest v;
    QString error;
    ASSERT_TRUE(finance::fromJson(QJsonObject{}, &v, &error));
    EXPECT_FALSE(v.original.has_value());
    EXPECT_EQ(v.cap, m("-1"));

    // Money given as a JSON number, here 10.5, is refused even though it is nested in the voucher
    // object, and the error must name the field.
    const QJsonObject numberForMoney{{QStringLiteral("voucher"), QJsonObject{{QStringLiteral("credits"), 10.5}}}};
    EXPECT_FALSE(finance::fromJson(numberForMoney, &v, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("credits"))) << error.toStdString();
}

} // namespace
