// The comment stripper and the shape of the schema scripts carried as resources.
#include "server/database/SchemaScripts.h"
#include "server/database/StripSqlComments.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

struct StripCase
{
    const char *name;
    const char *input;
    const char *expected;
};

const StripCase kStripCases[] = {
    {"no comment", "Select 1;", "Select 1;"},
    {"block", "a /* x */b", "a b"},
    {"two blocks", "/*1*/a/*2*/b", "ab"},
    {"block over lines", "a/* x\r\n y */b", "ab"},
    {"unclosed block stays", "a /* x", "a /* x"},
    {"line comment to LF", "a // x\nb", "a \nb"},
    {"line comment to CR", "a // x\r\nb", "a \r\nb"},
    {"line comment at end", "a // x", "a "},
    {"slashes in a literal start a comment", "'http://x' ;", "'http:"},
    {"closing before opening does not hang", "a */ b /* c */ d", "a */ b  d"},
    {"single slash kept", "a / b", "a / b"},
};

// GoogleTest finds this through the argument's namespace and prints the case's name instead of its
// raw bytes.
void PrintTo(const StripCase &c, std::ostream *os)
{
    *os << c.name;
}

class StripSqlCommentsTest : public ::testing::TestWithParam<StripCase>
{};

TEST_P(StripSqlCommentsTest, RemovesComments)
{
    EXPECT_EQ(StripSqlComments(QString::fromUtf8(GetParam().input)), QString::fromUtf8(GetParam().expected));
}

// Test names may not hold spaces or signs, so these become underscores. Two case names that differ
// just in such characters would collide.
INSTANTIATE_TEST_SUITE_P(Cases, StripSqlCommentsTest, ::testing::ValuesIn(kStripCases), [](const auto &info) {
    std::string n = info.param.name;
    for (char &c : n)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return n;
});

// With the multiline option ^ matches at each line start, so a statement counts when it begins a
// line.
int countMatches(const QString &text, const QString &pattern)
{
    QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    int n = 0;
    for (auto it = re.globalMatch(text); it.hasNext(); it.next())
        ++n;
    return n;
}

// The totals are exact: a table, index or seed row added to the script has to be added here too.
TEST(SchemaScripts, TableScriptHoldsEveryTableIndexAndSeedRow)
{
    const QString script = StripSqlComments(SchemaScripts::tableScript());
    EXPECT_EQ(countMatches(script, QStringLiteral("^\\s*Create Table ")), 85);
    EXPECT_EQ(countMatches(script, QStringLiteral("^\\s*Create (Unique )?Index ")), 125);
    EXPECT_EQ(countMatches(script, QStringLiteral("^\\s*Insert Into ")), 1076);
    EXPECT_FALSE(script.contains(QLatin1String("/*")));
    // The waiting states are the first seed rows.
    const qsizetype firstInsert = script.indexOf(QLatin1String("Insert Into"));
    // 23 is the length of "Insert Into Wait_Status".
    EXPECT_EQ(script.mid(firstInsert, 23), QStringLiteral("Insert Into Wait_Status"));
}

// 2 + 8 + 8 semicolons leave none over for the inside of a routine, so cutting the script at
// semicolons keeps each routine whole.
TEST(SchemaScripts, RoutineScriptCreatesEightRoutinesEachAsOneStatement)
{
    const QString script = StripSqlComments(SchemaScripts::routineScript());
    EXPECT_TRUE(script.trimmed().startsWith(QLatin1String("SET ANSI_NULLS ON;")));
    EXPECT_EQ(countMatches(script, QStringLiteral("^\\s*Create (PROCEDURE|FUNCTION) ")), 8);
    // Two SET statements, eight drops and eight routines.
    EXPECT_EQ(script.count(QLatin1Char(';')), 18);
    EXPECT_EQ(countMatches(script, QStringLiteral("^END;")), 8);
}

} // namespace
