// The text of a call's answer, written member by member, is the text of the
// same answer held as an object: the same bytes, whatever the request's id,
// the method's result and out parameters, and behind the headroom a
// transport asks for.
#include "TestServerClass.h"

#include "platform/base/Currency.h"
#include "platform/remote/Dispatcher.h"
#include "platform/remote/Session.h"
#include "platform/remote/WireValue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace remote;

namespace {

struct AnswerCase
{
    const char *what;
    QJsonValue id; // undefined: the request has none
    QString method;
    QJsonArray params;
    QJsonValue result; // undefined: the method has none
    QJsonArray out;
};

// An undefined id leaves the key out altogether, while a null id is sent as null; the answer has
// to keep the two apart.
QJsonObject requestOf(const AnswerCase &c)
{
    QJsonObject r{{"call", c.method}, {"params", c.params}};
    if (!c.id.isUndefined())
        r.insert("id", c.id);
    return r;
}

// Builds the expected bytes through QJsonDocument. QJsonObject keeps its keys sorted, so the order
// is id, ok, out, result however they are inserted. The first case gives {"ok":true,"out":[]}: out
// is present even when empty, while id and result are left out when undefined.
QByteArray documentText(const AnswerCase &c)
{
    QJsonObject a{{"ok", true}, {"out", c.out}};
    if (!c.id.isUndefined())
        a.insert("id", c.id);
    if (!c.result.isUndefined())
        a.insert("result", c.result);
    return QJsonDocument(a).toJson(QJsonDocument::Compact);
}

std::vector<AnswerCase> answerCases()
{
    // Mixes what a JSON writer can get wrong: Arabic letters, quotes, a newline, a tab, a bare
    // control character, an emoji that takes two UTF-16 units, and text that itself looks like
    // JSON.
    const QString text = QStringLiteral("محمد \"أبو علي\"\n\t\x01 😀 {\"x\":[1]}");
    const QJsonValue money = encodeValue(QVariant::fromValue(*Currency::parse(u"12345678901.2345")));
    // The large id is 2^53 + 1, which a double would round to 9007199254740992. TTest.Types
    // doubles its numbers and negates the boolean, so the inputs are chosen for their doubles to
    // fit: -2000000000 in 32 bits and 8000000000000000002 in 64.
    return {
        {"no id, no result",
         QJsonValue::Undefined,
         "TTest.SetValue",
         {encodeValue(qlonglong(7))},
         QJsonValue::Undefined,
         {}},
        // The session's instance keeps the value the case before set.
        {"a null id", QJsonValue::Null, "TTest.GetValue", {}, encodeValue(qlonglong(7)), {}},
        {"a text id", QStringLiteral("a-\"b\""), "TTest.Version", {}, encodeValue(QStringLiteral("5.0.23")), {}},
        {"an id past 2^53",
         QJsonValue(qint64(9007199254740993LL)),
         "TTest.Echo",
         {encodeValue(text)},
         encodeValue(text),
         {}},
        {"an object id", QJsonObject{{"b", QJsonArray{1, 2.5}}, {"a", false}}, "TTest.Echo", {money}, money, {}},
        {"a null result", 4, "TTest.Echo", {QJsonValue::Null}, QJsonValue::Null, {}},
        {"out and var parameters",
         5,
         "TTest.Types",
         {encodeValue(-1000000000), encodeValue(qlonglong(4000000000000000001LL)), money, encodeValue(true),
          encodeValue(text)},
         encodeValue(0),
         {encodeValue(QStringLiteral("<") + text + QStringLiteral(">")), encodeValue(-2000000000),
          encodeValue(qlonglong(8000000000000000002LL)),
          encodeValue(QVariant::fromValue(*Currency::parse(u"24691357802.469"))), encodeValue(false)}},
        {"nulls among them",
         6,
         "TTest.Types",
         {QJsonValue::Null, encodeValue(0), QJsonValue::Null, QJsonValue::Null, encodeValue(QString())},
         encodeValue(3),
         {encodeValue(QStringLiteral("<>")), encodeValue(0), encodeValue(qlonglong(0)),
          encodeValue(QVariant::fromValue(Currency())), encodeValue(true)}},
    };
}

// All cases run in one session, and each request is made three times: with both headrooms and
// through handleRequest. A new case must therefore give the same answer when repeated.
TEST(AnswerText, IsTheTextOfTheAnswerAsAnObject)
{
    const std::shared_ptr<ServerClassRegistry> classes = remotetest::testClasses();
    // The factory has no database to give, so only methods that work without one can be used as
    // cases.
    Session session(*classes, [](QString *error) -> std::shared_ptr<sql::SqlConnection> {
        *error = QStringLiteral("no database here");
        return nullptr;
    });
    session.bindUser({1, QStringLiteral("admin"), {}});
    for (const AnswerCase &c : answerCases()) {
        // The headroom bytes belong to the transport, so their content is not compared; the
        // answer's text must start right behind them.
        for (const int headroom : {0, 4}) {
            bool ok = false;
            const QByteArray text = answerRequest(session, requestOf(c), headroom, &ok);
            EXPECT_TRUE(ok) << c.what << ": " << text.toStdString();
            ASSERT_GE(text.size(), headroom) << c.what;
            EXPECT_EQ(text.mid(headroom), documentText(c)) << c.what;
        }
        EXPECT_EQ(handleRequest(session, requestOf(c)), QJsonDocument::fromJson(documentText(c)).object()) << c.what;
    }
}

// A failure stays an object's text, the id carried back as it came.
TEST(AnswerText, AFailureCarriesItsIdBack)
{
    const std::shared_ptr<ServerClassRegistry> classes = remotetest::testClasses();
    Session session(*classes, [](QString *error) -> std::shared_ptr<sql::SqlConnection> {
        *error = QStringLiteral("no database here");
        return nullptr;
    });
    session.bindUser({1, QStringLiteral("admin"), {}});
    // Starts as true so that the check below proves answerRequest set it to false.
    bool ok = true;
    const QByteArray text =
        answerRequest(session, QJsonObject{{"id", "x"}, {"call", "TTest.Fail"}, {"params", QJsonArray()}}, 0, &ok);
    EXPECT_FALSE(ok);
    // A failed answer has neither out nor result, just the error, the id and ok.
    EXPECT_EQ(text, QByteArray("{\"error\":\"Nothing to do\",\"id\":\"x\",\"ok\":false}"));
}

} // namespace
