// The direct reader of packet text gives the same rows as the JSON document
// path, reads JSON escapes and whitespace, and refuses malformed text.
#include "platform/base/Currency.h"
#include "platform/remote/PacketReader.h"

#include <QDateTime>
#include <QJsonDocument>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <optional>

using namespace remote;

namespace {

DataPacket packet()
{
    DataPacket p;
    p.columns = {
        {"ID", "INT", FieldKind::Integer, 0, false, false, true, "T", "ID"},
        {"Name", "VARCHAR", FieldKind::Text, 60, true, false, false, "T", "Name"},
        {"Amount", "MONEY", FieldKind::Currency, 0, true, false, false, "T", "Amount"},
        {"Paid", "BIT", FieldKind::Boolean, 0, true, false, false, "T", "Paid"},
        {"Rate", "FLOAT", FieldKind::Float, 0, true, false, false, "T", "Rate"},
        {"At", "DATETIME", FieldKind::DateTime, 0, true, false, false, "T", "At"},
        {"Pic", "IMAGE", FieldKind::Bytes, 0, true, false, false, "T", "Pic"},
    };
    p.rows = {
        {qlonglong(-9007199254740993LL), QStringLiteral("سعيد \"q\" \\ \n\t\x01 😀"),
         QVariant::fromValue(*Currency::parse(u"-922337203685477.5808")), true, -1.25e-300,
         QDateTime(QDate(2024, 3, 3), QTime(14, 5, 0, 7)), QByteArray("\0\xff", 2)},
        {qlonglong(0), QString(""), QVariant::fromValue(*Currency::parse(u"-0.0001")), false, 0.0, QVariant(),
         QByteArray()},
        {qlonglong(3), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
    };
    return p;
}

void expectSameRows(const DataPacket &a, const DataPacket &b)
{
    EXPECT_EQ(a.columns, b.columns);
    ASSERT_EQ(a.rows.size(), b.rows.size());
    for (int r = 0; r < a.rows.size(); ++r)
        for (int c = 0; c < a.columns.size(); ++c) {
            EXPECT_EQ(a.rows[r][c].isValid(), b.rows[r][c].isValid()) << r << "," << c;
            EXPECT_EQ(a.rows[r][c], b.rows[r][c]) << r << "," << c;
        }
}

} // namespace

TEST(PacketReader, ReadsWhatTheServerWritesAndWhatQtWrites)
{
    const DataPacket p = packet();
    const QByteArray texts[] = {
        packetToJsonText(p),
        QJsonDocument(packetToJson(p)).toJson(QJsonDocument::Indented), // escapes, whitespace
    };
    for (const QByteArray &text : texts) {
        DataPacket back;
        QString error;
        ASSERT_TRUE(packetFromJsonText(text, &back, &error)) << error.toStdString();
        expectSameRows(back, p);
    }
}

TEST(PacketReader, MalformedTextRefused)
{
    const QByteArray good = packetToJsonText(packet());
    struct Case
    {
        const char *what;
        QByteArray text;
    };
    const Case cases[] = {
        {"truncated", good.left(good.size() - 10)},
        {"trailing garbage", good + "x"},
        {"no columns", R"({"rows":[]})"},
        {"short row", R"({"columns":[{"name":"A","kind":"integer"},{"name":"B","kind":"text"}],"rows":[[1]]})"},
        {"long row", R"({"columns":[{"name":"A","kind":"integer"}],"rows":[[1,2]]})"},
        {"text in integer", R"({"columns":[{"name":"A","kind":"integer"}],"rows":[["x"]]})"},
        {"fraction in integer", R"({"columns":[{"name":"A","kind":"integer"}],"rows":[[1.5]]})"},
        {"number as money", R"({"columns":[{"name":"A","kind":"currency"}],"rows":[[1.5]]})"},
        {"bad money", R"({"columns":[{"name":"A","kind":"currency"}],"rows":[["1.2.3"]]})"},
        {"bad escape", R"({"columns":[{"name":"A","kind":"text"}],"rows":[["\q"]]})"},
        {"raw control", "{\"columns\":[{\"name\":\"A\",\"kind\":\"text\"}],\"rows\":[[\"a\x01\"]]}"},
        {"raw control past a long plain run",
         "{\"columns\":[{\"name\":\"A\",\"kind\":\"text\"}],\"rows\":[[\"abcdefghij\x01klmnopqrstuvwxyz\"]]}"},
        {"text never closed after a long run",
         R"({"columns":[{"name":"A","kind":"text"}],"rows":[["abcdefghijklmnopqrstuvwxyz)"},
        {"rows not array", R"({"columns":[{"name":"A","kind":"text"}],"rows":{}})"},
        {"bad date", R"({"columns":[{"name":"A","kind":"datetime"}],"rows":[["soon"]]})"},
    };
    for (const Case &c : cases) {
        DataPacket p;
        QString error;
        EXPECT_FALSE(packetFromJsonText(c.text, &p, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
}

// Whole numbers and money are read to the last digit the type holds, and a
// token that is not one whole number is refused, however many digits it has.
TEST(PacketReader, NumbersReadToTheirLimitsAndRefusedPastThem)
{
    struct Case
    {
        const char *kind;
        const char *cell;
        std::optional<qint64> value; // an integer, or money's ten-thousandths; none: refused
    };
    const Case cases[] = {
        {"integer", "0", 0},
        {"integer", "-0", 0},
        {"integer", "007", 7},
        {"integer", "\"42\"", 42},
        {"integer", "123456789012345678", 123456789012345678LL},
        {"integer", "-123456789012345678", -123456789012345678LL},
        {"integer", "1234567890123456789", 1234567890123456789LL},
        {"integer", "9223372036854775807", std::numeric_limits<qint64>::max()},
        {"integer", "-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"integer", "9223372036854775808", std::nullopt},
        {"integer", "00000000000000000000001", 1},
        {"integer", "-", std::nullopt},
        {"integer", "+5", std::nullopt},
        {"integer", "--5", std::nullopt},
        {"integer", "5-", std::nullopt},
        {"integer", "12e3", std::nullopt},
        {"integer", "1.0", std::nullopt},
        {"integer", "\"\"", std::nullopt},
        {"currency", "\"-123.4567\"", -1234567},
        {"currency", "\"0.0001\"", 1},
        {"currency", "\"922337203685476.9999\"", 9223372036854769999LL},
        {"currency", "\"12.5\"", 125000},
        {"currency", "\"12\"", 120000},
        {"currency", "\"1.2.3\"", std::nullopt},
        {"currency", "\"\"", std::nullopt},
        {"currency", "\"1.23x5\"", std::nullopt},
        {"currency", "\"5.-123\"", std::nullopt},
        {"currency", "\"-5.-000\"", std::nullopt},
    };
    // The cell alone, then before a second cell (7), then spaced.
    const char *rows[] = {"[[%1]]", "[[%1,7]]", "[ [ %1 , 7 ] ]"};
    for (const Case &c : cases)
        for (const char *row : rows) {
            const bool second = QByteArray(row).contains('7');
            const QByteArray text = QByteArray(R"({"columns":[{"name":"A","kind":")") + c.kind
                                    + (second ? R"("},{"name":"B","kind":"integer"}],"rows":)" : R"("}],"rows":)")
                                    + QByteArray(row).replace("%1", c.cell) + "}";
            DataPacket p;
            QString error;
            const bool read = packetFromJsonText(text, &p, &error);
            EXPECT_EQ(read, c.value.has_value()) << text.constData() << " " << error.toStdString();
            if (!read || !c.value)
                continue;
            ASSERT_EQ(p.rows.size(), 1);
            const QVariant v = p.rows[0][0];
            if (QByteArray(c.kind) == "currency")
                EXPECT_EQ(v.value<Currency>().raw(), *c.value) << text.constData();
            else
                EXPECT_EQ(v.toLongLong(), *c.value) << text.constData();
            if (second) {
                EXPECT_EQ(p.rows[0][1].toLongLong(), 7) << text.constData();
            }
        }
}

TEST(PacketReader, AnswerWithPacketReadInOnePass)
{
    const DataPacket p = packet();
    const QByteArray packetText = packetToJsonText(p);
    const QByteArray answer = R"({"id":7,"ok":true,"note":"a \"packet\": {","packet":)" + packetText + "}";
    QJsonObject members;
    DataPacket back;
    bool found = false;
    QString error;
    ASSERT_TRUE(readPacketAnswer(answer, &members, &back, &found, &error)) << error.toStdString();
    EXPECT_TRUE(found);
    expectSameRows(back, p);
    EXPECT_EQ(members.value("id").toInt(), 7);
    EXPECT_EQ(members.value("note").toString(), QStringLiteral("a \"packet\": {"));
    EXPECT_FALSE(members.contains("packet"));

    members = QJsonObject();
    ASSERT_TRUE(
        readPacketAnswer(R"({"id":8,"ok":false,"error":"Provider not exported: X"})", &members, &back, &found, &error));
    EXPECT_FALSE(found);
    EXPECT_EQ(members.value("error").toString(), QStringLiteral("Provider not exported: X"));

    // The server's way of adding a packet to an answer, after room for a frame's length.
    for (const char *head : {R"({"id":9,"ok":true})", "{ }"}) {
        const QByteArray text = packetAnswerText(head, p, 4).mid(4);
        members = QJsonObject();
        ASSERT_TRUE(readPacketAnswer(text, &members, &back, &found, &error)) << text.left(40).constData();
        EXPECT_TRUE(found);
        expectSameRows(back, p);
        EXPECT_EQ(members.size(), head[1] == '"' ? 2 : 0);
    }

    const QByteArray broken[] = {answer.left(answer.size() - 1), answer + "]", R"({"id":9,"packet":{"rows":[]}})"};
    for (const QByteArray &text : broken) {
        error.clear();
        EXPECT_FALSE(readPacketAnswer(text, &members, &back, &found, &error)) << text.right(20).constData();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(back.rows.isEmpty());
    }
}

namespace {

// Keeps the rows it is handed, as values, and stops the reading after
// `limit` rows.
class RecordingSink : public PacketSink
{
public:
    explicit RecordingSink(int limit = -1) : limit(limit) {}
    bool start(const QVector<PacketColumn> &columns, QString *) override
    {
        got.columns = columns;
        ++starts;
        return true;
    }
    bool row(std::vector<PacketCell> &cells, QString *error) override
    {
        if (limit >= 0 && got.rows.size() == limit) {
            *error = QStringLiteral("stopped");
            return false;
        }
        QVector<QVariant> values;
        for (PacketCell &cell : cells)
            values.append(cell.toVariant());
        got.rows.append(values);
        return true;
    }
    int limit;
    int starts = 0;
    DataPacket got;
};

} // namespace

TEST(PacketReader, SinkGetsTheRowsAsReadOrAsHeldAndCanStopTheReading)
{
    const DataPacket p = packet();
    const QByteArray answer = packetAnswerText(R"({"id":3,"ok":true})", p, 0);
    QJsonObject members;
    bool found = false;
    QString error;

    RecordingSink read;
    ASSERT_TRUE(readPacketAnswer(answer, &members, read, &found, &error)) << error.toStdString();
    EXPECT_TRUE(found);
    EXPECT_EQ(read.starts, 1);
    expectSameRows(read.got, p);

    RecordingSink held;
    ASSERT_TRUE(feedPacket(p, held, &error));
    expectSameRows(held.got, p);

    // Rows before the columns are handed over once the columns are known.
    const QByteArray rowsFirst = R"({"rows":[[1,"a"],[null,"b"]],"columns":[{"name":"A","kind":"integer"},)"
                                 R"({"name":"B","kind":"text"}]})";
    RecordingSink late;
    ASSERT_TRUE(readPacketAnswer(R"({"packet":)" + rowsFirst + "}", &members, late, &found, &error))
        << error.toStdString();
    ASSERT_EQ(late.got.rows.size(), 2);
    EXPECT_EQ(late.got.rows[1], (QVector<QVariant>{QVariant(), QStringLiteral("b")}));

    RecordingSink stopping(2);
    error.clear();
    EXPECT_FALSE(readPacketAnswer(answer, &members, stopping, &found, &error));
    EXPECT_EQ(stopping.got.rows.size(), 2);
    EXPECT_EQ(error, QStringLiteral("stopped"));
    RecordingSink stoppingHeld(1);
    EXPECT_FALSE(feedPacket(p, stoppingHeld, &error));
    EXPECT_EQ(stoppingHeld.got.rows.size(), 1);
}

TEST(PacketReader, CellsKeepEveryValueTheyAreGiven)
{
    const QVariant values[] = {QVariant(),
                               qlonglong(-7),
                               true,
                               false,
                               QVariant::fromValue(Currency::fromRaw(-1)),
                               2.5,
                               QString(),
                               QStringLiteral("نص"),
                               QDateTime(QDate(2024, 1, 2), QTime(3, 4)),
                               QByteArray("\0b", 2),
                               7 /* an int stays an int */,
                               QVariant(QDate(2024, 5, 6))};
    for (const QVariant &v : values) {
        PacketCell cell;
        cell.setVariant(QStringLiteral("left over")); // a cell is used again from row to row
        cell.setVariant(v);
        const QVariant back = cell.toVariant();
        EXPECT_EQ(back.metaType(), v.metaType()) << v.typeName();
        EXPECT_EQ(back, v) << v.typeName();
    }
}

namespace {

// A one-column text packet's JSON with `bytes` (raw, unescaped) as the text
// of its only row.
QByteArray textPacketJson(const QByteArray &bytes)
{
    return R"({"columns":[{"name":"A","kind":"text"}],"rows":[[")" + bytes + R"("]]})";
}

} // namespace

// Texts are read in words of eight bytes where they can be: every length
// around a word's end, every script, and the characters that end a plain
// run (quote, backslash) at every place in a word come back as written.
TEST(PacketReader, TextsOfEveryLengthAndScriptComeBackWhole)
{
    QStringList texts;
    for (int n = 0; n <= 26; ++n) {
        texts << QString(n, u'a');
        texts << QString(n, u'س'); // two bytes each
        texts << QString(n, u'a') + QStringLiteral("😀"); // four bytes, two units, across a word's end
        texts << QString(n, u'a') + u'"' + QString(n % 9, u'b');
        texts << QString(n, u'a') + u'\\' + QString(n % 9, u'ـ');
        texts << QString(n, u'a') + u'\n' + QStringLiteral("€z");
    }
    texts << QStringLiteral("مريض رقم 12345 - Patient number 12345 ✓ 😀😀 end");
    DataPacket p;
    p.columns = {{"T", "VARCHAR", FieldKind::Text, 0, true, false, false, "", ""}};
    for (const QString &t : texts)
        p.rows.append({t});
    DataPacket back;
    QString error;
    ASSERT_TRUE(packetFromJsonText(packetToJsonText(p), &back, &error)) << error.toStdString();
    ASSERT_EQ(back.rows.size(), p.rows.size());
    for (int r = 0; r < p.rows.size(); ++r) {
        const QString got = back.rows[r][0].toString();
        EXPECT_EQ(got, texts[r]) << r;
        const bool plain = !texts[r].contains(u'"') && !texts[r].contains(u'\\') && !texts[r].contains(u'\n');
        if (plain) { // held in an allocation of its own size
            EXPECT_EQ(got.capacity(), got.size()) << r;
        }
    }
}

// Malformed UTF-8 is read the lenient way (as Qt reads it, each bad
// sequence a replacement character), wherever it stands in a word.
TEST(PacketReader, MalformedUtf8ReadAsQtReadsIt)
{
    const QByteArray bad[] = {"\x80",
                              "\xC3",
                              "\xC3"
                              "a",
                              "\xC0\xAF",
                              "\xE2\x82",
                              "\xED\xA0\x80",
                              "\xF0\x9F\x98",
                              "\xF4\x90\x80\x80",
                              "\xF8\x88\x80\x80\x80",
                              "\xFF"};
    for (const QByteArray &b : bad)
        for (int before : {0, 3, 7, 8, 13})
            for (int after : {0, 1, 9}) {
                const QByteArray bytes = QByteArray(before, 'x') + b + QByteArray(after, 'y');
                DataPacket back;
                QString error;
                ASSERT_TRUE(packetFromJsonText(textPacketJson(bytes), &back, &error))
                    << bytes.toHex().constData() << " " << error.toStdString();
                ASSERT_EQ(back.rows.size(), 1);
                EXPECT_EQ(back.rows[0][0].toString(), QString::fromUtf8(bytes)) << bytes.toHex().constData();
            }
}

// A text met again down a column is read once and shared by the rows that
// hold it; texts alike in length and in their first and last bytes, texts
// that only start or end alike, escaped texts, Nulls, and a column of
// distinct texts (which stops looking for repeats) all come back as
// written.
TEST(PacketReader, RepeatedTextsComeBackAsWrittenAndShared)
{
    const QStringList often = {QStringLiteral("طبيب 101"),
                               QStringLiteral("Doctor 1"),
                               QString(""),
                               QStringLiteral("aaaaaaaaXaaaaaaaa"),
                               QStringLiteral("aaaaaaaaYaaaaaaaa"),
                               QStringLiteral("aaaaaaaaXaaaaaaab"),
                               QStringLiteral("baaaaaaaXaaaaaaaa"),
                               QStringLiteral("with \"quote\""),
                               QStringLiteral("x😀"),
                               QStringLiteral("ab"),
                               QStringLiteral("ba")};
    constexpr int Rows = 700;
    DataPacket p;
    p.columns = {{"Often", "VARCHAR", FieldKind::Text, 0, true, false, false, "", ""},
                 {"Seldom", "VARCHAR", FieldKind::Text, 0, true, false, false, "", ""}};
    for (int r = 0; r < Rows; ++r) {
        // The column's first text is read before any table is made (a packet
        // of one row makes none), so it is one met only once.
        const QVariant oftenCell = r == 0        ? QVariant(QStringLiteral("only once"))
                                   : r % 13 == 0 ? QVariant()
                                                 : QVariant(often[r % often.size()]);
        // Distinct for the first 400 rows, then a few texts again and again.
        const QString seldom = r < 400 ? QStringLiteral("Patient %1").arg(r) : QStringLiteral("Patient %1").arg(r % 3);
        p.rows.append({oftenCell, seldom});
    }
    DataPacket back;
    QString error;
    ASSERT_TRUE(packetFromJsonText(packetToJsonText(p), &back, &error)) << error.toStdString();
    ASSERT_EQ(back.rows.size(), Rows);
    std::map<QString, const QChar *> firstHeld;
    for (int r = 0; r < Rows; ++r) {
        for (int c = 0; c < 2; ++c) {
            ASSERT_EQ(back.rows[r][c].isValid(), p.rows[r][c].isValid()) << r << "," << c;
            ASSERT_EQ(back.rows[r][c], p.rows[r][c]) << r << "," << c;
        }
        const QString text = back.rows[r][0].toString();
        if (!back.rows[r][0].isValid() || text.isEmpty() || text.contains(u'"'))
            continue;
        const auto [at, first] = firstHeld.emplace(text, text.constData());
        if (!first) {
            EXPECT_EQ(text.constData(), at->second) << r << " " << text.toStdString();
        }
    }
    EXPECT_EQ(firstHeld.size(), size_t(often.size() - 2 + 1)); // not the empty and the escaped text; "only once"
}
