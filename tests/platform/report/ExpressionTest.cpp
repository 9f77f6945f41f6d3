/*
 * Checks that report expressions, display patterns and bracketed text templates produce the exact
 * text a report shows. Expression text is parsed first and then evaluated against a scope, which
 * answers for fields, plain names and aggregates; TestScope does this from three fixed rows, so
 * the expected results depend on its data. Parsing and evaluation report through the same error
 * string, and the refusal cases accept a failure at either stage. Templates go through compile and
 * then expand with that scope, while display patterns are applied straight to a value.
 */
#include "platform/report/ReportExpression.h"
#include "platform/report/ReportFormat.h"
#include "platform/report/TextTemplate.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// A scope with one dataset "db" of three rows and a few variables.
class TestScope : public ExpressionScope
{
public:
    // Index of the current row; it must stay inside rows because field() indexes with it directly.
    // At the default 0, db.Amount is 10.10 and db.Name is Ali, which the expected texts below rely
    // on.
    int row = 0;
    // Page holds a number, so joining text to a number is covered too: _Title + ' ' + Page gives
    // "Daily 2".
    std::map<QString, ReportValue> names{{QStringLiteral("_Title"), QStringLiteral("Daily")},
                                         {QStringLiteral("Page"), qint64(2)}};
    std::vector<std::map<QString, ReportValue>> rows{{{QStringLiteral("Amount"), Currency::parse(u"10.10").value()},
                                                      {QStringLiteral("Name"), QStringLiteral("Ali")}},
                                                     {{QStringLiteral("Amount"), Currency::parse(u"20.20").value()},
                                                      {QStringLiteral("Name"), QStringLiteral("Sara")}},
                                                     {{QStringLiteral("Amount"), Currency::parse(u"0.70").value()},
                                                      {QStringLiteral("Name"), QStringLiteral("Omar")}}};

    // A wrong dataset and a wrong field end in the same error, which names both parts, as in
    // "Unknown field db.Missing". Both names are compared case-sensitively.
    std::optional<ReportValue> field(const QString &ds, const QString &f, QString &error) const override
    {
        auto it = rows[size_t(row)].find(f);
        if (ds != QLatin1String("db") || it == rows[size_t(row)].end()) {
            error = QStringLiteral("Unknown field ") + ds + u'.' + f;
            return std::nullopt;
        }
        return it->second;
    }
    std::optional<ReportValue> name(const QString &n, QString &error) const override
    {
        auto it = names.find(n);
        if (it == names.end()) {
            error = QStringLiteral("Unknown name ") + n;
            return std::nullopt;
        }
        return it->second;
    }
    // COUNT ignores its argument and gives the number of rows. SUM evaluates the argument once per
    // row, so SUM(db.Amount * 2) adds 20.20, 40.40 and 1.40 to get 62.00.
    std::optional<ReportValue> aggregate(bool isSum, const RowValue &arg, QString &error) const override
    {
        if (!isSum)
            return ReportValue(qint64(rows.size()));
        // The argument reads its fields through the scope it is handed. Moving the row on a copy
        // leaves this scope on its own row, so a field used beside the SUM in the same expression
        // still reads the current row.
        TestScope copy = *this;
        // Starting from integer zero makes the sum of no rows 0, and the first addition mixes an
        // integer with a Currency.
        ReportValue total(qint64(0));
        for (copy.row = 0; copy.row < int(rows.size()); ++copy.row) {
            // The first row whose argument fails ends the sum, and the reason stays in error for
            // the caller.
            auto v = arg(copy, error);
            if (!v)
                return std::nullopt;
            total = *ReportValue::add(total, *v, error);
        }
        return total;
    }
};

struct ExprCase
{
    const char *expr;
    const char *expected;
};

class ExpressionValue : public ::testing::TestWithParam<ExprCase>
{};

// Both stages use ASSERT because the next step dereferences their result.
TEST_P(ExpressionValue, EvaluatesToItsText)
{
    QString error;
    auto e = ReportExpression::parse(QString::fromUtf8(GetParam().expr), error);
    ASSERT_TRUE(e) << error.toStdString();
    TestScope scope;
    auto v = e->evaluate(scope, error);
    ASSERT_TRUE(v) << error.toStdString();
    EXPECT_EQ(v->toText(), QString::fromUtf8(GetParam().expected)) << GetParam().expr;
}

// 0.1 + 0.2 = 0.3 holds only with decimal arithmetic; binary doubles would make it False. The IIF
// with 1 / 0 shows that the branch not chosen is left unevaluated, since 1 / 0 alone is an error
// below. In the "not" case the negation covers just (1 < 2); negating the whole rest would give
// False. Text drops trailing zeros, so 10.10 * 3 reads 30.3, and 62 / 3 is rounded to 20.6667.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExpressionValue,
    ::testing::Values(
        ExprCase{"1 + 2 * 3", "7"}, ExprCase{"(1 + 2) * 3", "9"}, ExprCase{"7 / 2", "3.5"},
        ExprCase{"0.1 + 0.2 = 0.3", "True"}, ExprCase{"db.Amount * 3", "30.3"}, ExprCase{"db.\"Amount\" - 0.1", "10"},
        ExprCase{"-db.Amount", "-10.1"}, ExprCase{"'Dr. ' + db.Name", "Dr. Ali"}, ExprCase{"'it''s'", "it's"},
        ExprCase{"IIF(db.Amount > 10, 'big', 'small')", "big"}, ExprCase{"IIF(1 = 2, 1 / 0, 'lazy')", "lazy"},
        ExprCase{"not (1 < 2) or 2 >= 2 and 'a' <> 'b'", "True"}, ExprCase{"NOT true", "False"},
        ExprCase{"SUM(db.Amount)", "31"}, ExprCase{"COUNT()", "3"}, ExprCase{"SUM(db.Amount * 2) / COUNT()", "20.6667"},
        ExprCase{"_Title + ' ' + Page", "Daily 2"}, ExprCase{"FORMATFLOAT('#,##0.00', 1234567.891)", "1,234,567.89"},
        ExprCase{"FORMATDATE('dd/mm/yyyy', 20240305)", "05/03/2024"}, ExprCase{"null = null", "True"}));

struct BadCase
{
    const char *expr;
    const char *errorPart;
};

class ExpressionError : public ::testing::TestWithParam<BadCase>
{};

// An expression may be refused while parsing or, if it parses, must then fail in evaluation.
// Either way the reason is in the same string, and a fragment is matched without regard to case so
// that the full wording can change.
TEST_P(ExpressionError, IsRefusedWithAReason)
{
    QString error;
    auto e = ReportExpression::parse(QString::fromUtf8(GetParam().expr), error);
    if (e) {
        TestScope scope;
        EXPECT_FALSE(e->evaluate(scope, error)) << GetParam().expr;
    }
    EXPECT_TRUE(error.contains(QString::fromUtf8(GetParam().errorPart), Qt::CaseInsensitive))
        << GetParam().expr << " gave " << error.toStdString();
}

// The unknown field and unknown name texts are written by TestScope, so those two cases also show
// that a scope's own error reaches the caller intact.
INSTANTIATE_TEST_SUITE_P(Cases, ExpressionError,
                         ::testing::Values(BadCase{"1 +", "end of expression"}, BadCase{"(1 + 2", "')'"},
                                           BadCase{"'open", "Unterminated"}, BadCase{"IIF(1, 2)", "IIF takes 3"},
                                           BadCase{"FOO(1)", "Unknown function"}, BadCase{"1 / 0", "Division by zero"},
                                           BadCase{"db.Missing", "Unknown field"}, BadCase{"Nobody", "Unknown name"},
                                           BadCase{"1 $ 2", "Unexpected character"},
                                           BadCase{"db.Amount - 'x'", "Cannot subtract"}));

struct FormatCase
{
    const char *pattern;
    ReportValue value;
    const char *expected;
};

class DisplayFormat : public ::testing::TestWithParam<FormatCase>
{};

TEST_P(DisplayFormat, Formats)
{
    EXPECT_EQ(ReportFormat::apply(QString::fromUtf8(GetParam().pattern), GetParam().value),
              QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayFormat,
    ::testing::Values(FormatCase{"#,##0.00", Currency::parse(u"1234.005").value(), "1,234.01"},
                      FormatCase{"0.00", Currency::parse(u"-0.001").value(), "0.00"},
                      FormatCase{"0.##", ReportValue(2.5), "2.5"}, FormatCase{"0.##", ReportValue(qint64(3)), "3"},
                      FormatCase{"#,##0", ReportValue(qint64(-1234567)), "-1,234,567"},
                      FormatCase{"", Currency::parse(u"115.50").value(), "115.5"},
                      FormatCase{"yyyy-mm-dd", ReportValue(QDate(2024, 3, 5)), "2024-03-05"},
                      FormatCase{"d/m/yy", ReportValue(qint64(20240305)), "5/3/24"},
                      FormatCase{"hh:nn ampm", ReportValue(qint64(1430)), "02:30 pm"},
                      FormatCase{"dd/mm/yyyy", ReportValue(QStringLiteral("n/a")), "n/a"},
                      FormatCase{"dd/mm/yyyy", ReportValue(qint64(20260230)), "20260230"},
                      FormatCase{"dd/mm/yyyy", ReportValue(qint64(14470229)), "29/02/1447"},
                      FormatCase{"dd/mm/yyyy", ReportValue(qint64(14480830)), "14480830"},
                      FormatCase{"dd/mm/yyyy", ReportValue(qint64(14461230)), "14461230"},
                      FormatCase{"hh:nn", ReportValue(qint64(1075)), "00:00"},
                      FormatCase{"h:n ampm", ReportValue(qint64(5)), "12:5 am"},
                      FormatCase{"yyyy-mm-dd hh:nn:ss", ReportValue(QDateTime(QDate(2024, 12, 31), QTime(23, 8, 9))),
                                 "2024-12-31 23:08:09"},
                      FormatCase{"'on' d.m.yyyy", ReportValue(qint64(10000101)), "on 1.1.1000"},
                      FormatCase{"#,##0.00", Currency::parse(u"-1234.5").value(), "-1,234.50"},
                      FormatCase{"#,##0", Currency::parse(u"-2.5").value(), "-3"},
                      FormatCase{"0.00", Currency::parse(u"-0.5").value(), "-0.50"},
                      FormatCase{"#,##0.0#", Currency::parse(u"1234567.5").value(), "1,234,567.5"},
                      FormatCase{"#,##0.0#", Currency::parse(u"0.125").value(), "0.13"},
                      FormatCase{"#,##0.00", Currency::fromRaw(INT64_MAX), "922,337,203,685,477.58"},
                      FormatCase{"#,##0.0000", Currency::fromRaw(-INT64_MAX), "-922,337,203,685,477.5807"},
                      FormatCase{"0.000000", ReportValue(qint64(7)), "7.000000"}));

TEST(TextTemplate, ExpandsBracketsAndKeepsLiterals)
{
    struct Case
    {
        const char *text;
        const char *format;
        const char *expected;
    };
    // "[[" yields one literal bracket, and a "]" outside a field is plain text. The format applies
    // to every field in the text, so the count of 3 also prints as 3.00. A bracket inside a quoted
    // string does not close the field, which the '[a]' case needs.
    const Case cases[] = {{"Name: [db.Name]", "", "Name: Ali"},
                          {"[[x] [db.Amount]", "0.00", "[x] 10.10"},
                          {"Total [SUM(db.Amount)] of [COUNT()]", "#,##0.00", "Total 31.00 of 3.00"},
                          {"no fields", "", "no fields"},
                          {"[IIF(db.Name = 'Ali', '[a]', 'b')]", "", "[a]"}};
    TestScope scope;
    for (const Case &c : cases) {
        TextTemplate t;
        QString error, out;
        ASSERT_TRUE(t.compile(QString::fromUtf8(c.text), error)) << c.text << error.toStdString();
        ASSERT_TRUE(t.expand(scope, QString::fromUtf8(c.format), out, error)) << c.text << error.toStdString();
        EXPECT_EQ(out, QString::fromUtf8(c.expected)) << c.text;
    }
    // An unclosed field is refused by compile already, before a scope is involved.
    TextTemplate bad;
    QString error;
    EXPECT_FALSE(bad.compile(QStringLiteral("Total [SUM(db.Amount)"), error));
    EXPECT_TRUE(error.contains(QLatin1String("Unclosed")));
}

TEST(ReportExpression, QuotedTextReadsBackExactly)
{
    // A doubled apostrophe reads as one, so the text of two apostrophes is the telling case:
    // merely wrapped in quotes it would read back as a single one. The empty text must also yield
    // a valid literal.
    for (const char *text : {"", "plain", "it's", "''", "عيادة 'الشفاء'"}) {
        QString error;
        auto e = ReportExpression::parse(ReportExpression::quoted(QString::fromUtf8(text)), error);
        ASSERT_TRUE(e) << text;
        TestScope scope;
        EXPECT_EQ(e->evaluate(scope, error)->toText(), QString::fromUtf8(text));
    }
}

} // namespace
