// Typed text quoted for SQL and LIKE patterns that match only what was typed,
// checked against the T-SQL LIKE rules; typed numbers parsed or refused.
#include "common/SqlText.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Reference LIKE of T-SQL: "%" any run, "_" one character, "[...]" a class
// of characters and ranges, "[^...]" its complement.
bool classMatches(QStringView cls, QChar c)
{
    bool negate = false;
    // "^" negates only when something follows it; a class holding nothing else matches the
    // character "^" itself.
    if (!cls.isEmpty() && cls[0] == u'^' && cls.size() > 1) {
        negate = true;
        cls = cls.mid(1);
    }
    bool hit = false;
    for (qsizetype i = 0; i < cls.size(); ++i) {
        // A range needs a character on both sides of "-", so a "-" at the end is an ordinary
        // member. For "a-c" the index moves on by 2 here and by 1 in the loop, past all three
        // characters.
        if (i + 2 < cls.size() && cls[i + 1] == u'-') {
            hit = hit || (c >= cls[i] && c <= cls[i + 2]);
            i += 2;
        } else {
            hit = hit || c == cls[i];
        }
    }
    // Negation flips the result: "b" in "[^a-c]" is a hit, and hit and negate being equal gives
    // false.
    return hit != negate;
}

// Compares one pattern element at a time and calls itself on the rest. Both must run out together,
// so "abcd" fails against "_b_" because "d" is left over.
bool like(QStringView text, QStringView pattern)
{
    if (pattern.isEmpty())
        return text.isEmpty();
    const QChar p = pattern[0];
    if (p == u'%') {
        // The upper bound is included so that "%" can also take all of the text, or nothing of an
        // empty one. For "abc" and "a%" the rests "bc", "c" and "" are tried, and the last fits
        // the empty pattern.
        for (qsizetype i = 0; i <= text.size(); ++i)
            if (like(text.mid(i), pattern.mid(1)))
                return true;
        return false;
    }
    if (text.isEmpty())
        return false;
    if (p == u'_')
        return like(text.mid(1), pattern.mid(1));
    if (p == u'[') {
        // The search starts at 2 so that a class has at least one character. In "[[]x]" it ends at
        // index 2 and the class is "[". Without a closing bracket the "[" falls through to the
        // plain comparison below.
        const qsizetype close = pattern.indexOf(u']', 2);
        if (close > 0)
            return classMatches(pattern.mid(1, close - 1), text[0]) && like(text.mid(1), pattern.mid(close + 1));
    }
    return p == text[0] && like(text.mid(1), pattern.mid(1));
}

// Reads a T-SQL string literal; nullopt when the text is not exactly one literal.
std::optional<QString> unquote(QStringView literal)
{
    // The size check comes first because a single quote mark would otherwise pass as both the
    // opening and the closing one.
    if (literal.size() < 2 || literal.front() != u'\'' || literal.back() != u'\'')
        return std::nullopt;
    QString out;
    for (qsizetype i = 1; i < literal.size() - 1; ++i) {
        if (literal[i] == u'\'') {
            // Inside the literal a quote must be followed by a second one before the closing mark.
            // 'O''Brien' gives O'Brien, while 'a'b' ends early and gives nullopt, which is how
            // text breaking out of its quotes is caught.
            if (i + 1 >= literal.size() - 1 || literal[i + 1] != u'\'')
                return std::nullopt;
            ++i;
        }
        out += literal[i];
    }
    return out;
}

// Checks the reference matcher by itself, as the pattern tests below are only worth as much as it
// is.
TEST(SqlTextReference, LikeFollowsTSqlRules)
{
    EXPECT_TRUE(like(u"abc", u"a%"));
    EXPECT_TRUE(like(u"abc", u"_b_"));
    EXPECT_FALSE(like(u"abcd", u"_b_"));
    EXPECT_TRUE(like(u"b", u"[a-c]"));
    EXPECT_FALSE(like(u"b", u"[^a-c]"));
    EXPECT_TRUE(like(u"%", u"[%]"));
    EXPECT_FALSE(like(u"x", u"[%]"));
}

TEST(SqlText, QuotedLiteralReadsBackAsTheTypedText)
{
    const QString texts[] = {u"O'Brien"_s, u"'"_s, u"''"_s, u"x'; DROP TABLE Customers; --"_s, u"عبد الله"_s, u""_s};
    for (const QString &text : texts) {
        const QString literal = SqlText::quoted(text);
        // The literal is read back rather than compared with a fixed text, so any unpaired quote
        // gives nullopt and fails. A lone quote, for example, has to become four.
        EXPECT_EQ(unquote(literal), text) << literal.toStdString();
    }
    EXPECT_EQ(SqlText::quoted(u"O'Brien"), u"'O''Brien'"_s);
}

// Each case gives the exact pattern expected, texts it must match and near misses it must not, so
// both the spelling and the effect of the pattern are checked.
struct LikeCase
{
    const char16_t *typed;
    SqlText::Star star;
    const char16_t *pattern;
    std::initializer_list<const char16_t *> matches;
    std::initializer_list<const char16_t *> misses;
};

TEST(SqlText, LikePatternMatchesOnlyTheTypedText)
{
    using S = SqlText::Star;
    // Only "%", "_" and "[" are wrapped in brackets. "]" and "^" need no wrapping once the "["
    // before them is taken literally: "[^a]" becomes "[[]^a]". A typed "*" turns into "%" under
    // AnyText and stays as it is under Literal.
    const LikeCase cases[] = {
        {u"O'Brien_50%",
         S::Literal,
         u"O'Brien[_]50[%]",
         {u"O'Brien_50%"},
         {u"O'BrienX50%", u"O'Brien_50", u"O'Brien_50%x", u"O'Brien_5000"}},
        {u"a_b", S::Literal, u"a[_]b", {u"a_b"}, {u"axb", u"ab"}},
        {u"100%", S::Literal, u"100[%]", {u"100%"}, {u"100", u"1000", u"100 %"}},
        {u"[x]", S::Literal, u"[[]x]", {u"[x]"}, {u"x", u"[x", u"y]"}},
        {u"[^a]", S::Literal, u"[[]^a]", {u"[^a]"}, {u"b", u"^a]"}},
        {u"*", S::Literal, u"*", {u"*"}, {u"", u"abc"}},
        {u"Ab*", S::AnyText, u"Ab%", {u"Ab", u"Abc", u"Ab%_"}, {u"A", u"xAb"}},
        {u"*_*", S::AnyText, u"%[_]%", {u"_", u"a_b"}, {u"ab", u""}},
    };
    for (const LikeCase &c : cases) {
        const QString pattern = SqlText::likePattern(QStringView(c.typed), c.star);
        EXPECT_EQ(pattern, QString::fromUtf16(c.pattern)) << QString::fromUtf16(c.typed).toStdString();
        for (const char16_t *text : c.matches)
            EXPECT_TRUE(like(QStringView(text), pattern)) << QString::fromUtf16(text).toStdString();
        for (const char16_t *text : c.misses)
            EXPECT_FALSE(like(QStringView(text), pattern)) << QString::fromUtf16(text).toStdString();
    }
}

TEST(SqlText, LikeLiteralKeepsCallersWildcardsAndQuotesTheWhole)
{
    // The second and third arguments go before and after the escaped text as they are, so the
    // caller's "%" still works as a wildcard while the typed one becomes "[%]".
    const QString literal = SqlText::likeLiteral(u"O'Neil_%", u"", u"%");
    EXPECT_EQ(literal, u"'O''Neil[_][%]%'"_s);
    const std::optional<QString> pattern = unquote(literal);
    // Stops the test when the literal is malformed, since the lines below dereference the pattern.
    ASSERT_TRUE(pattern);
    EXPECT_TRUE(like(u"O'Neil_% senior", *pattern));
    EXPECT_FALSE(like(u"O'NeilX% senior", *pattern));
    EXPECT_FALSE(like(u"O'Neil_X", *pattern));
}

struct IntegerCase
{
    const char16_t *typed;
    std::optional<int64_t> value;
};

TEST(SqlText, ParseIntegerAcceptsOnlyWholeNumbers)
{
    // Spaces around the number, a sign, and Arabic-Indic or Persian digits are accepted. One step
    // beyond either 64-bit limit gives nullopt and does not wrap round, and a number followed by
    // other text is refused whole, not read up to the first bad character.
    const IntegerCase cases[] = {
        {u"42", 42},
        {u"  -17 ", -17},
        {u"+8", 8},
        {u"٤٢", 42},
        {u"۱۰", 10},
        {u"9223372036854775807", INT64_MAX},
        {u"-9223372036854775808", INT64_MIN},
        {u"9223372036854775808", std::nullopt},
        {u"-9223372036854775809", std::nullopt},
        {u"", std::nullopt},
        {u"-", std::nullopt},
        {u"12a", std::nullopt},
        {u"1 2", std::nullopt},
        {u"1.5", std::nullopt},
        {u"1; DELETE FROM Customers", std::nullopt},
        {u"0x10", std::nullopt},
    };
    for (const IntegerCase &c : cases)
        EXPECT_EQ(SqlText::parseInteger(QStringView(c.typed)), c.value) << QString::fromUtf16(c.typed).toStdString();
}

TEST(SqlText, ParseInt32RefusesValuesBeyondIntColumns)
{
    // Both 32-bit limits are still accepted; 2147483648, one more than the upper one, is refused
    // although it fits in 64 bits.
    EXPECT_EQ(SqlText::parseInt32(u"2147483647"), INT32_MAX);
    EXPECT_EQ(SqlText::parseInt32(u"-2147483648"), INT32_MIN);
    EXPECT_EQ(SqlText::parseInt32(u"2147483648"), std::nullopt);
    EXPECT_EQ(SqlText::parseInt32(u"abc"), std::nullopt);
}

} // namespace
