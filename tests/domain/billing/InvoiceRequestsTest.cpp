// The JSON form of the invoice requests and answers: every field survives
// the round trip exactly (money as decimal text, Arabic texts, patient keys
// beyond 32 bits), and money that is no exact decimal text is named.
#include "domain/billing/InvoiceRequests.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace {

Currency m(const char *text)
{
    return *Currency::parse(QString::fromLatin1(text));
}

TEST(InvoiceRequests, SaveRoundTrip)
{
    billing::InvoiceSaveRequest r;
    r.header.billType = 2;
    r.header.billId = 41;
    r.header.newBillId = 42;
    r.header.custId = 9007199254740;
    r.header.approvalId = QStringLiteral("موافقة 7");
    r.header.typedDiscount = m("12.3456");
    r.original = billing::InvoiceStamp{
        9007199254740, 3,        4, m("156"), m("0.0001"),
        m("10"),       m("146"), 5, false,    billing::InvoiceFieldsStamp{2, QStringLiteral("موافقة 6"), 20240320, 1}};
    billing::LineChange change;
    change.kind = billing::LineChange::Update;
    change.line.rowId = 2;
    change.line.unitPrice = m("99999999999.9999");
    change.line.bearPercent = m("-1");
    change.original.qty = 3;
    change.line.qty = 7;
    r.lines = {change, billing::LineChange{}};
    r.firstPayment = m("146");

    const QByteArray text = QJsonDocument(billing::toJson(r)).toJson(QJsonDocument::Compact);
    billing::InvoiceSaveRequest back;
    QString error;
    ASSERT_TRUE(billing::fromJson(QJsonDocument::fromJson(text).object(), &back, &error)) << error.toStdString();
    EXPECT_EQ(back.header.billType, 2);
    EXPECT_EQ(back.header.newBillId, 42);
    EXPECT_EQ(back.header.custId, 9007199254740);
    EXPECT_EQ(back.header.approvalId, r.header.approvalId);
    EXPECT_EQ(back.header.typedDiscount, m("12.3456"));
    ASSERT_TRUE(back.original.has_value());
    EXPECT_EQ(back.original->coDisc, m("0.0001"));
    EXPECT_EQ(back.original->receiptId, 5);
    ASSERT_TRUE(back.original->fields.has_value());
    EXPECT_EQ(back.original->fields->dutyType, 2);
    EXPECT_EQ(back.original->fields->approvalId, QStringLiteral("موافقة 6"));
    EXPECT_EQ(back.original->fields->followupDate, 20240320);
    EXPECT_EQ(back.original->fields->claimType, 1);
    ASSERT_EQ(back.lines.size(), 2);
    EXPECT_EQ(back.lines[0].kind, billing::LineChange::Update);
    EXPECT_EQ(back.lines[0].line.unitPrice, m("99999999999.9999"));
    EXPECT_EQ(back.lines[0].line.bearPercent, m("-1"));
    EXPECT_EQ(back.lines[0].original.qty, 3);
    EXPECT_EQ(back.lines[0].line.qty, 7);
    EXPECT_EQ(back.lines[1].kind, billing::LineChange::Insert);
    EXPECT_EQ(back.firstPayment, m("146"));
}

TEST(InvoiceRequests, AnswersRoundTrip)
{
    billing::InvoiceSaveAnswer a;
    a.refusal = finance::MoneyRefusal::AmountTooHigh;
    a.message = QStringLiteral("The amount paid is greater than required amount.");
    a.newRowIds = {1, 2};
    a.totalCost = m("155.5");
    billing::InvoiceSaveAnswer aBack;
    QString error;
    ASSERT_TRUE(billing::fromJson(billing::toJson(a), &aBack, &error));
    EXPECT_EQ(aBack.refusal, finance::MoneyRefusal::AmountTooHigh);
    EXPECT_EQ(aBack.newRowIds, a.newRowIds);
    EXPECT_EQ(aBack.totalCost, m("155.5"));
    EXPECT_FALSE(aBack.ok());

    billing::InvoiceCloseAnswer c;
    c.action = billing::InvoiceCloseAnswer::Voided;
    c.refundId = 8;
    billing::InvoiceCloseAnswer cBack;
    ASSERT_TRUE(billing::fromJson(billing::toJson(c), &cBack, &error));
    EXPECT_EQ(cBack.action, billing::InvoiceCloseAnswer::Voided);
    EXPECT_EQ(cBack.refundId, 8);
}

TEST(InvoiceRequests, MoneyThatIsNoExactDecimalTextIsNamed)
{
    QString error;
    const QJsonObject badText{{QStringLiteral("firstPayment"), QStringLiteral("12.5.0")}};
    billing::InvoiceSaveRequest r;
    EXPECT_FALSE(billing::fromJson(badText, &r, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("firstPayment"))) << error.toStdString();
}

} // namespace
