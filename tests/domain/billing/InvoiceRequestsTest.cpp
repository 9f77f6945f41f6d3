// The JSON form of the invoice requests and answers: every field survives
// the round trip exactly (money as decimal text, Arabic texts, patient keys
// beyond 32 bits), and money that is no exact decimal text is named.
#include "domain/billing/InvoiceRequests.h"
#include "platform/base/JsonTree.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Sends invoice requests and answers through their JSON forms and compares what comes back. There
// are two writers, toJson for an object and toJsonText for text, and two readers, one from a
// QJsonObject and one from a JsonTree; the tests hold each pair to the same result. fullRequest
// supplies a request with its optional parts filled in, which the round trip and the text
// comparison share. A new member of a request needs a value there to be covered by them.
Currency m(const char *text)
{
    return *Currency::parse(QString::fromLatin1(text));
}

billing::InvoiceSaveRequest fullRequest()
{
    billing::InvoiceSaveRequest r;
    r.header.billType = 2;
    r.header.billId = 41;
    r.header.newBillId = 42;
    r.header.custId = 9007199254740;
    r.header.approvalId = QStringLiteral("موافقة 7");
    r.header.typedDiscount = m("12.3456");
    // Filled by position, so the order must match the struct. The company discount of 0.0001 is
    // the smallest step of four decimals and would vanish in any rounding.
    r.original = billing::InvoiceStamp{
        9007199254740, 3,        4, m("156"), m("0.0001"),
        m("10"),       m("146"), 5, false,    billing::InvoiceFieldsStamp{2, QStringLiteral("موافقة 6"), 20240320, 1}};
    billing::LineChange change;
    change.kind = billing::LineChange::Update;
    change.line.rowId = 2;
    change.line.unitPrice = m("99999999999.9999");
    change.line.bearPercent = m("-1");
    // The stored and the new quantity differ, 3 and 7, so that mixing up original and line shows
    // when they are read back.
    change.original.qty = 3;
    change.line.qty = 7;
    // The second change keeps its defaults and is expected back as an Insert.
    r.lines = {change, billing::LineChange{}};
    r.firstPayment = m("146");
    r.booking = billing::InvoiceBooking{3, 4, 20240320, 930};
    return r;
}

TEST(InvoiceRequests, SaveRoundTrip)
{
    const billing::InvoiceSaveRequest r = fullRequest();
    // Going through bytes, and not just the object, also puts the Arabic texts and large numbers
    // through the JSON encoding.
    const QByteArray text = QJsonDocument(billing::toJson(r)).toJson(QJsonDocument::Compact);
    billing::InvoiceSaveRequest back;
    QString error;
    ASSERT_TRUE(billing::fromJson(QJsonDocument::fromJson(text).object(), &back, &error)) << error.toStdString();
    EXPECT_EQ(back.header.billType, 2);
    EXPECT_EQ(back.header.newBillId, 42);
    EXPECT_EQ(back.header.custId, 9007199254740);
    EXPECT_EQ(back.header.approvalId, r.header.approvalId);
    EXPECT_EQ(back.header.typedDiscount, m("12.3456"));
    // The optional stamp, and its optional fields below, are asserted before they are
    // dereferenced.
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

// ok() is not a member set here: it has to come out false from the refusal that was read back.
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

// "12.5.0" starts like a number, so a reader that stopped at the second point would accept 12.5.
// The error must carry the member's name so that the sender can find it.
TEST(InvoiceRequests, MoneyThatIsNoExactDecimalTextIsNamed)
{
    QString error;
    const QJsonObject badText{{QStringLiteral("firstPayment"), QStringLiteral("12.5.0")}};
    billing::InvoiceSaveRequest r;
    EXPECT_FALSE(billing::fromJson(badText, &r, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("firstPayment"))) << error.toStdString();
}

// On a parse error Qt returns a null document, whose object is empty. The expectation makes that
// visible, as two empty objects would otherwise compare equal.
QJsonObject parsedObject(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument d = QJsonDocument::fromJson(text, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text.toStdString();
    return d.object();
}

// The text written member by member holds the members of the object form,
// and a request read from it through a JsonTree is the request read through
// a document.
TEST(InvoiceRequests, TextFormIsTheObjectForm)
{
    const billing::InvoiceSaveRequest r = fullRequest();
    const QByteArray text = billing::toJsonText(r);
    // QJsonObject comparison ignores the order of members, so this proves the same names and
    // values but says nothing about their order in the text.
    EXPECT_EQ(parsedObject(text), billing::toJson(r));
    JsonTree tree;
    QString error;
    ASSERT_TRUE(tree.read(text, &error)) << error.toStdString();
    billing::InvoiceSaveRequest fromTree, fromDocument;
    ASSERT_TRUE(billing::fromJson(tree, JsonTree::Root, &fromTree, &error)) << error.toStdString();
    ASSERT_TRUE(billing::fromJson(parsedObject(text), &fromDocument, &error)) << error.toStdString();
    // Comparing the JSON of the requests covers all that toJson writes, including the booking,
    // which the round trip above does not look at.
    EXPECT_EQ(billing::toJson(fromTree), billing::toJson(fromDocument));
    EXPECT_EQ(billing::toJson(fromTree), billing::toJson(r));
    // A save's request id goes first, beside the request's own members.
    const QString id = QStringLiteral("3f2b8c1e-0000-4000-8000-00000000abcd");
    QJsonObject withId = billing::toJson(r);
    withId.insert(QStringLiteral("requestId"), id);
    const QByteArray idText = billing::toJsonText(r, id);
    EXPECT_EQ(parsedObject(idText), withId);
    // The object comparison cannot see the position of the id, so the raw text is checked too. The
    // prefix ends in a comma and a quote: another member follows at once, without spaces.
    EXPECT_TRUE(idText.startsWith("{\"requestId\":\"" + id.toLatin1() + "\",\"")) << idText.toStdString();

    billing::InvoiceSaveAnswer a;
    a.refusal = finance::MoneyRefusal::AmountTooHigh;
    // Arabic letters, quotation marks and a line break: the text writer has to escape the last two
    // itself to stay valid JSON.
    a.message = QStringLiteral("قال \"لا\"\n");
    a.billId = 12;
    a.newRowIds = {1, 2, 2147483647};
    // The lowest 64-bit integer when counted in ten-thousandths. It has no positive counterpart in
    // that range, so a writer that dropped the sign first would overflow. The row id 2147483647
    // above is likewise the highest 32-bit value.
    a.amount = m("-922337203685477.5808");
    a.vat = m("0.0001");
    a.bookingLeft = true;
    EXPECT_EQ(parsedObject(billing::toJsonText(a)), billing::toJson(a));
    // An answer with nothing set shows whether both writers treat default and empty members alike.
    EXPECT_EQ(parsedObject(billing::toJsonText(billing::InvoiceSaveAnswer())),
              billing::toJson(billing::InvoiceSaveAnswer()));
    billing::InvoiceCloseAnswer c;
    c.action = billing::InvoiceCloseAnswer::Voided;
    EXPECT_EQ(parsedObject(billing::toJsonText(c)), billing::toJson(c));
}

// Read through a JsonTree, a request of the wrong form is refused naming the
// same field with the same words as read through a document.
TEST(InvoiceRequests, TreeReadingRefusesAsDocumentReading)
{
    // The table gives no expected outcome; the two readers are held to each other. It covers money
    // as a bare number, whole-number fields with fractions or beyond 32 bits, integers around 2 to
    // the power of 53, objects and arrays swapped, a member given twice, exponents and minus zero.
    const char *texts[] = {
        R"({"firstPayment":"12.5.0"})",
        R"({"firstPayment":12.5})",
        R"({"firstPayment":null,"payDate":20240320})",
        R"({"payDate":1.5})",
        R"({"payDate":3000000000})",
        R"({"payDate":"20240320"})",
        R"({"header":[]})",
        R"({"header":{"custId":9007199254740993}})",
        R"({"header":{"custId":-9007199254740992,"typedDiscount":"1,5"}})",
        R"({"header":{"approvalId":7}})",
        R"({"lines":{}})",
        R"({"lines":[{"kind":"insert"},5]})",
        R"({"lines":[{"kind":"replace"}]})",
        R"({"lines":[{"kind":"update","line":{"qty":"x"}}]})",
        R"({"original":{"fields":{"dutyType":true}}})",
        R"({"booking":{"clinicId":1e3,"doctorId":2.5}})",
        R"({"payDate":1,"payDate":2.5})",
        R"({"unknown":[1,{"x":null}],"payTime":-0})",
    };
    for (const char *text : texts) {
        JsonTree tree;
        QString treeError, documentError;
        // The texts are valid JSON and differ in form alone, so reading the tree has to succeed
        // before the request is judged.
        ASSERT_TRUE(tree.read(QByteArrayView(text), &treeError)) << text << ": " << treeError.toStdString();
        billing::InvoiceSaveRequest fromTree, fromDocument;
        const bool treeOk = billing::fromJson(tree, JsonTree::Root, &fromTree, &treeError);
        const bool documentOk = billing::fromJson(parsedObject(text), &fromDocument, &documentError);
        // Agreement is needed on acceptance and on the exact error text, so callers can change
        // from one reader to the other without noticing.
        EXPECT_EQ(treeOk, documentOk) << text;
        EXPECT_EQ(treeError, documentError) << text;
        // Also compared after a refusal: both readers must have filled in the same members before
        // they stopped, which ties them to the same reading order.
        EXPECT_EQ(billing::toJson(fromTree), billing::toJson(fromDocument)) << text;
    }
}

} // namespace
