/*
 * Holds JsonTree against QJsonDocument: the same text goes through both, and the compact bytes or
 * the values read must agree. documentCompact() gives the expected bytes and treeCompact() those
 * of the tree, which is walked from JsonTree::Root by a JsonWriter. Nodes are plain int indexes,
 * with -1 for none, so member(), first() and next() chain into each other. Malformed texts have no
 * counterpart in the document and are checked against a table of byte positions and words of the
 * message.
 */
#include "platform/base/JsonTree.h"
#include "platform/base/JsonWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// Gives the reference output. A text the document cannot read fails the test here, so a bad sample
// is not mistaken for a fault of the tree.
QByteArray documentCompact(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument d = QJsonDocument::fromJson(text, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text.toStdString();
    return d.toJson(QJsonDocument::Compact);
}

// The default of -1 leaves nothing out, as it is no node's index. It is also what member() answers
// for a missing name, so such a result can be passed on as it is.
QByteArray treeCompact(const JsonTree &tree, int skip = -1)
{
    QByteArray out;
    JsonWriter w(&out);
    tree.writeCompact(JsonTree::Root, w, skip);
    return out;
}

// A depth of 3 gives [[[]]]: the bracket that opens level n stands at byte n - 1.
QByteArray nested(int depth)
{
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

// Texts a document reads, and the compact text it writes of each: the tree
// writes the same bytes (members by name, the last of a name, numbers as
// the document holds them, every escape).
TEST(JsonTree, WritesWhatTheDocumentWrites)
{
    // The last text is nested to exactly MaxDepth and must still be read; one level more is
    // refused in the test of malformed texts.
    const QByteArray texts[] = {
        "{}",
        "[]",
        " \t\r\n[ 1 , 2 ]\n",
        R"({"b":1,"a":{"d":[],"c":{}},"b":3})",
        R"([0,-0,1.0,-2.50,1e2,1E-7,0.1,123456789012345678,9223372036854775807,-9223372036854775808])",
        R"([9223372036854775808,12345678901234567890,1e300,-1.5e-300,0e-400,-0.0e5])",
        R"(["","\"\\\/\b\f\n\r\t","\u0000\u001f\u007f\u00e9\u0627\uFFFF"])",
        R"(["\ud83d\ude00","\ud800x","x\udc00","\udc00\ud800"])",
        "[\"قال \\\"نعم\\\" ١٢٣\",\"😀 𝄞\",\"\xe2\x80\xa8\"]",
        "{\"é\":1,\"z\":2,\"😀\":3,\"\xef\xbf\xbf\":4,\"Z\":5,\"\":6,\"a\\u0000\":7}",
        "{\"\xc4\x80\":1,\"\xc3\xbf\":2,\"\\ud83d\\ude00\":3,\"\xef\xbf\xbf\":4,\"\xd9\x82\":5,\"a\":6,\"\\u0061\":7}",
        R"([true,false,null,{"x":[null,{"y":[true]}]}])",
        R"({"requestId":"x","lines":[{"qty":1,"price":"12.5"}],"payDate":20240320})",
        nested(JsonTree::MaxDepth),
    };
    for (const QByteArray &text : texts) {
        JsonTree tree;
        QString error;
        ASSERT_TRUE(tree.read(text, &error)) << text.toStdString() << ": " << error.toStdString();
        EXPECT_EQ(treeCompact(tree), documentCompact(text)) << text.toStdString();
    }
}

TEST(JsonTree, ReadsValuesAsTheDocumentDoes)
{
    const QByteArray text = R"({"t":"a\u0627\ud83d\ude00\n","n":-12,"d":2.5,"big":12345678901234567890,)"
                            R"("list":[1,"x",null],"o":{"k":true},"k":1,"k":false})";
    JsonTree tree;
    QString error;
    ASSERT_TRUE(tree.read(text, &error)) << error.toStdString();
    const QJsonObject doc = QJsonDocument::fromJson(text).object();
    const int root = JsonTree::Root;
    ASSERT_EQ(tree.kind(root), JsonTree::Kind::Object);
    // Seven different names but eight members: size() counts both members named k, though member()
    // finds the last one.
    EXPECT_EQ(tree.size(root), 8);
    EXPECT_EQ(tree.text(tree.member(root, QLatin1StringView("t"))), doc.value("t").toString());
    const int n = tree.member(root, QLatin1StringView("n"));
    EXPECT_TRUE(tree.isInteger(n));
    EXPECT_EQ(tree.integer(n), -12);
    const int d = tree.member(root, QLatin1StringView("d"));
    EXPECT_FALSE(tree.isInteger(d));
    EXPECT_EQ(tree.number(d), 2.5);
    const int big = tree.member(root, QLatin1StringView("big"));
    // 12345678901234567890 is above 9223372036854775807, the largest 64-bit signed integer, so the
    // value is kept as a double.
    EXPECT_FALSE(tree.isInteger(big));
    EXPECT_EQ(tree.number(big), doc.value("big").toDouble());
    const int list = tree.member(root, QLatin1StringView("list"));
    ASSERT_EQ(tree.kind(list), JsonTree::Kind::Array);
    EXPECT_EQ(tree.size(list), 3);
    const int first = tree.first(list);
    EXPECT_EQ(tree.integer(first), 1);
    EXPECT_EQ(tree.text(tree.next(first)), QStringLiteral("x"));
    EXPECT_EQ(tree.kind(tree.next(tree.next(first))), JsonTree::Kind::Null);
    // next() goes from item to item of the same array, and -1 after the last item ends a loop over
    // it.
    EXPECT_EQ(tree.next(tree.next(tree.next(first))), -1);
    const int o = tree.member(root, QLatin1StringView("o"));
    EXPECT_EQ(tree.kind(tree.member(o, QLatin1StringView("k"))), JsonTree::Kind::True);
    // Of a name given twice the last counts, as in the document.
    EXPECT_EQ(tree.kind(tree.member(root, QLatin1StringView("k"))), JsonTree::Kind::False);
    EXPECT_EQ(tree.member(root, QLatin1StringView("missing")), -1);
    // The search stays inside the object it is given: t is a member of the root, not of o.
    EXPECT_EQ(tree.member(o, QLatin1StringView("t")), -1);
}

// A member left out of the compact text is left out as the document's
// remove() leaves it, a name given twice included.
TEST(JsonTree, WritesAnObjectWithoutOneMember)
{
    const QByteArray texts[] = {
        R"({"requestId":"a","x":1})",
        R"({"x":[1,{"requestId":2}],"requestId":"a","y":"z"})",
        R"({"requestId":"a","requestId":"b","x":1})",
    };
    for (const QByteArray &text : texts) {
        JsonTree tree;
        QString error;
        ASSERT_TRUE(tree.read(text, &error)) << error.toStdString();
        QJsonObject doc = QJsonDocument::fromJson(text).object();
        doc.remove("requestId");
        // member() gives the index of the last requestId, yet the earlier one must go too: the
        // third text has to come out as {"x":1}, since the document has a single entry for the
        // name.
        EXPECT_EQ(treeCompact(tree, tree.member(JsonTree::Root, QLatin1StringView("requestId"))),
                  QJsonDocument(doc).toJson(QJsonDocument::Compact))
            << text.toStdString();
    }
}

struct Broken
{
    // A byte array rather than a C string, because one case holds a zero byte in the middle and
    // needs its length given.
    QByteArray text;
    // Counted from 0. A text that ends too early is reported at its length, so "[1,2" names byte
    // 4, and a bad escape is reported at its backslash.
    int at; // the byte the error names
    const char *why; // words of the reason
};

// Malformed texts are refused with where and why, never read in part.
TEST(JsonTree, RefusesMalformedTextsSayingWhereAndWhy)
{
    // Numbers out of range are reported just after their last character: "[1e400]" at byte 6. Too
    // small is refused like too large, so 1e-400 fails, while 0e-400 is read in the test above
    // because its value is zero. One level too many is named at byte MaxDepth, where the first
    // excess bracket stands.
    const Broken cases[] = {
        {"", 0, "no value"},
        {"   ", 3, "no value"},
        {"[", 1, "ends"},
        {"{", 1, "ends inside an object"},
        {"[1,2", 4, "ends inside"},
        {R"(["abc)", 5, "ends inside a text"},
        {"[1,]", 3, "value is due after a comma"},
        {R"({"a":1,})", 7, "value is due after a comma"},
        {R"({"a" 1})", 5, "colon"},
        {"{a:1}", 1, "name in double quotes"},
        {"{1:1}", 1, "name in double quotes"},
        {"[1 2]", 3, "comma or ]"},
        {R"({"a":1 "b":2})", 7, "comma or }"},
        {R"({"a":1}})", 7, "more text"},
        {"[1] x", 4, "more text"},
        {"[01]", 2, "begin with 0"},
        {"[-]", 2, "digit"},
        {"[1.]", 3, "after a number's point"},
        {"[.5]", 1, "value is due"},
        {"[+1]", 1, "value is due"},
        {"[1e]", 3, "exponent"},
        {"[1e400]", 6, "beyond"},
        {"[-1e400]", 7, "beyond"},
        {"[1e-400]", 7, "beyond"},
        {"[0x10]", 2, "comma or ]"},
        {"[NaN]", 1, "value is due"},
        {"[tru]", 1, "small letters"},
        {"[True]", 1, "value is due"},
        {"[nul]", 1, "small letters"},
        {R"(["\x"])", 3, "escape JSON does not have"},
        {R"(["\u12"])", 3, "four hexadecimal digits"},
        {R"(["\u12g4"])", 3, "four hexadecimal digits"},
        {"[\"\\", 3, "ends inside an escape"},
        {"[\"a\tb\"]", 3, "control character"},
        {QByteArray("[\"a\0b\"]", 7), 3, "control character"},
        {"[\"\xff\"]", 2, "UTF-8"},
        {"[\"\xc3\"]", 2, "UTF-8"},
        {"[\"\xc0\xaf\"]", 2, "UTF-8"},
        {"[\"\xe0\x80\xaf\"]", 2, "UTF-8"},
        {"[\"\xed\xa0\x80\"]", 2, "UTF-8"},
        {"[\"\xf4\x90\x80\x80\"]", 2, "UTF-8"},
        {"[\"\xf8\x88\x80\x80\x80\"]", 2, "UTF-8"},
        {"\xef\xbb\xbf[1]", 0, "value is due"},
        {"[\xd9\x82]", 1, "value is due"},
        {nested(JsonTree::MaxDepth + 1), JsonTree::MaxDepth, "nested too deep"},
    };
    for (const Broken &c : cases) {
        JsonTree tree;
        QString error;
        EXPECT_FALSE(tree.read(c.text, &error)) << c.text.toStdString();
        // The colon after the number makes the match exact: without it, an expected 3 would also
        // accept an error at byte 31.
        EXPECT_TRUE(error.startsWith(QStringLiteral("The JSON text is broken at byte %1: ").arg(c.at)))
            << c.text.toStdString() << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.why))) << c.text.toStdString() << ": " << error.toStdString();
    }
    // Far deeper than the limit: refused at the limit, the stack untouched.
    JsonTree tree;
    QString error;
    // Both runs of brackets are a million long, so a reader that used call stack for each level
    // without a limit could crash here rather than fail.
    EXPECT_FALSE(tree.read(nested(1000000), &error));
    EXPECT_TRUE(error.contains(QLatin1String("nested too deep"))) << error.toStdString();
}

// A tree read again holds the new text alone; one refused holds nothing.
TEST(JsonTree, ReadAgainHoldsTheNewText)
{
    JsonTree tree;
    QString error;
    ASSERT_TRUE(tree.read(QByteArrayView(R"({"a":[1,2,3]})"), &error));
    ASSERT_TRUE(tree.read(QByteArrayView(R"(["x"])"), &error));
    // Root is the same index after each read, but now names the array. Nodes left from the first
    // text would show in the kind, the size or the written bytes.
    EXPECT_EQ(tree.kind(JsonTree::Root), JsonTree::Kind::Array);
    EXPECT_EQ(tree.size(JsonTree::Root), 1);
    EXPECT_EQ(treeCompact(tree), QByteArray(R"(["x"])"));
}

} // namespace
