// Data packets and change logs survive their JSON form exactly, and malformed
// packets are refused rather than read half.
#include "platform/base/Currency.h"
#include "platform/remote/DataPacket.h"

#include <QDateTime>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace remote;

namespace {

// The rows shared by the round trip and fast text tests, one column for each of six field kinds,
// with a cell in each row for every column. The integer 9007199254740993 is 2^53 + 1, which a
// double would round to ...992, so it shows whole numbers are not passed through floating point.
// The second row holds zeros and an empty text, the third Nulls, so the two can be told apart
// after reading.
DataPacket samplePacket()
{
    DataPacket p;
    p.columns = {
        {"Cust_ID", "INT", FieldKind::Integer, 0, false, false, true, "Customers", "Cust_ID"},
        {"Name", "VARCHAR", FieldKind::Text, 60, true, false, false, "Customers", "Name"},
        {"Balance", "MONEY", FieldKind::Currency, 0, true, false, false, "Customers", "Balance"},
        {"Active", "BIT", FieldKind::Boolean, 0, true, false, false, "Customers", "Active"},
        {"Ratio", "", FieldKind::Float, 0, true, true, false, "", ""},
        {"Born", "DATETIME", FieldKind::DateTime, 0, true, false, false, "Customers", "Born"},
    };
    p.rows = {
        {qlonglong(9007199254740993LL), QStringLiteral("عبد الله \"x\""),
         QVariant::fromValue(*Currency::parse(u"12345678901.2345")), true, 0.25,
         QDateTime(QDate(2024, 3, 3), QTime(14, 5))},
        {qlonglong(0), QString(""), QVariant::fromValue(Currency(0)), false, 0.0, QVariant()},
        {qlonglong(2), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
    };
    return p;
}

} // namespace

TEST(DataPacket, RoundTripKeepsColumnsValuesAndNulls)
{
    const DataPacket p = samplePacket();
    // Goes through real text and a second parse, so what is compared has been written out and read
    // again, not just held in a QJsonObject.
    const QByteArray text = QJsonDocument(packetToJson(p)).toJson(QJsonDocument::Compact);
    DataPacket back;
    QString error;
    ASSERT_TRUE(packetFromJson(QJsonDocument::fromJson(text).object(), &back, &error)) << error.toStdString();
    EXPECT_EQ(back.columns, p.columns);
    // Stops the test on a different row count, since the loop below indexes both packets by the
    // same row.
    ASSERT_EQ(back.rows.size(), p.rows.size());
    for (int r = 0; r < p.rows.size(); ++r) {
        for (int c = 0; c < p.columns.size(); ++c) {
            // Validity is checked apart from the value: row 1's empty Name must come back as a
            // valid empty text, row 2's as a Null.
            EXPECT_EQ(back.rows[r][c].isValid(), p.rows[r][c].isValid()) << r << "," << c;
            EXPECT_EQ(back.rows[r][c], p.rows[r][c]) << r << "," << c;
        }
    }
    // The column is declared as "Balance", so finding it at 2 shows that lookup ignores case; an
    // unknown name gives -1.
    EXPECT_EQ(back.indexOf("balance"), 2);
    EXPECT_EQ(back.indexOf("none"), -1);
}

TEST(DataPacket, FastTextIsTheSameJson)
{
    DataPacket p = samplePacket();
    // Adds what the sample lacks: characters JSON must escape, a negative integer beyond 2^53, the
    // smallest money step below zero and a time with seconds.
    p.rows.append({qlonglong(-9007199254740993LL), QStringLiteral("tab\there \\ \"q\" \x01 \u0644"),
                   QVariant::fromValue(*Currency::parse(u"-0.0001")), false, -1.5e300,
                   QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59))});
    // The money is the lowest a signed 64-bit count of ten-thousandths holds, and a third needs
    // enough digits written to read back as the same double.
    p.rows.append({qlonglong(5), QString(), QVariant::fromValue(*Currency::parse(u"-922337203685477.5808")), true,
                   1.0 / 3.0, QVariant()});
    const QJsonDocument fast = QJsonDocument::fromJson(packetToJsonText(p));
    ASSERT_TRUE(fast.isObject());
    // Parsed objects are compared, so spacing and member order in the fast text do not matter.
    EXPECT_EQ(fast.object(), packetToJson(p));
    DataPacket back;
    QString error;
    // Equality above shows only that the two writers agree; reading back shows that the values
    // survive.
    ASSERT_TRUE(packetFromJson(fast.object(), &back, &error)) << error.toStdString();
    for (int r = 0; r < p.rows.size(); ++r)
        for (int c = 0; c < p.columns.size(); ++c)
            EXPECT_EQ(back.rows[r][c], p.rows[r][c]) << r << "," << c;
}

TEST(DataPacket, MalformedPacketsRefused)
{
    // In order: more cells than columns, text in an integer, money as a JSON number instead of a
    // string, a decimal comma, an exponent in money, and a column without a name.
    const char *cases[] = {
        R"({"columns":[{"name":"A","kind":"integer"}],"rows":[[1,2]]})",
        R"({"columns":[{"name":"A","kind":"integer"}],"rows":[["x"]]})",
        R"({"columns":[{"name":"A","kind":"currency"}],"rows":[[1.5]]})",
        R"({"columns":[{"name":"A","kind":"currency"}],"rows":[["1,5"]]})",
        R"({"columns":[{"name":"A","kind":"currency"}],"rows":[["1.5e2"]]})",
        R"({"columns":[{"kind":"text"}],"rows":[]})",
    };
    for (const char *c : cases) {
        // Fresh for each case, so an error left by an earlier one cannot satisfy the check below.
        DataPacket p;
        QString error;
        EXPECT_FALSE(packetFromJson(QJsonDocument::fromJson(c).object(), &p, &error)) << c;
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(DataPacket, FieldKindFromDeclaredType)
{
    struct Case
    {
        const char *type;
        FieldKind kind;
    };
    // Case does not matter, and a length or precision in brackets does not hide the type:
    // DECIMAL(18,4) is money. An empty type counts as text.
    const Case cases[] = {{"INT", FieldKind::Integer},
                          {"smallint", FieldKind::Integer},
                          {"BIT", FieldKind::Boolean},
                          {"MONEY", FieldKind::Currency},
                          {"DECIMAL(18,4)", FieldKind::Currency},
                          {"FLOAT", FieldKind::Float},
                          {"VARCHAR(60)", FieldKind::Text},
                          {"DATETIME", FieldKind::DateTime},
                          {"IMAGE", FieldKind::Bytes},
                          {"", FieldKind::Text}};
    for (const Case &c : cases)
        EXPECT_EQ(fieldKindOf(c.type), c.kind) << c.type;
}

TEST(ChangeLog, RoundTripKeepsOrderKindsAndNulls)
{
    ChangeLog log;
    // An insert fills only the changed values and a delete only the original ones; a modify has
    // both, its changed side naming just the altered field.
    log.append({ChangeKind::Insert, {}, {{"Cust_ID", qlonglong(5)}, {"Name", QVariant()}}});
    log.append(
        {ChangeKind::Modify, {{"Cust_ID", qlonglong(1)}, {"Name", QStringLiteral("a")}}, {{"Name", QString("")}}});
    log.append({ChangeKind::Delete, {{"Cust_ID", qlonglong(2)}, {"Bal", QVariant::fromValue(Currency(3))}}, {}});
    const QByteArray text = QJsonDocument(changeLogToJson(log)).toJson(QJsonDocument::Compact);
    ChangeLog back;
    QString error;
    ASSERT_TRUE(changeLogFromJson(QJsonDocument::fromJson(text).array(), &back, &error));
    ASSERT_EQ(back.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back[i].kind, log[i].kind);
        EXPECT_EQ(back[i].original.keys(), log[i].original.keys());
        // A missing key would also read as an invalid value, so this comparison is what proves
        // that the inserted Name is present as a Null.
        EXPECT_EQ(back[i].changed.keys(), log[i].changed.keys());
    }
    EXPECT_FALSE(back[0].changed.value("Name").isValid());
    EXPECT_TRUE(back[1].changed.value("Name").isValid());
    EXPECT_EQ(back[2].original.value("Bal"), QVariant::fromValue(Currency(3)));

    ChangeLog bad;
    EXPECT_FALSE(changeLogFromJson(QJsonDocument::fromJson(R"([{"kind":"upsert"}])").array(), &bad, &error));
}

TEST(ApplyResult, RoundTrip)
{
    ApplyResult r;
    r.errorCount = 1;
    // The index 3 differs from the error's place in the list, 0, so the two cannot be confused
    // unnoticed.
    r.errors = {{3, QStringLiteral("UNIQUE constraint failed: T.ID"), 1555}};
    ApplyResult back;
    QString error;
    ASSERT_TRUE(applyResultFromJson(applyResultToJson(r), &back, &error));
    EXPECT_EQ(back.errorCount, 1);
    ASSERT_EQ(back.errors.size(), 1);
    EXPECT_EQ(back.errors[0].index, 3);
    EXPECT_EQ(back.errors[0].code, 1555);
    EXPECT_EQ(back.errors[0].message, r.errors[0].message);
    EXPECT_FALSE(back.committed);
}
