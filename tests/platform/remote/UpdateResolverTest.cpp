// Statements built from change-log entries: only the base table's columns are
// written, rows are found by key (or by every original value), and an insert
// names only what the client assigned.
#include "platform/remote/UpdateResolver.h"

#include <gtest/gtest.h>

using namespace remote;

namespace {

// Columns of a packet read from a join: two belong to Customers, one to Classes, and Twice has an
// empty base table and column. withKey sets the key flag of Cust_ID alone, so the same columns
// serve both ways of finding a row.
QVector<PacketColumn> joinColumns(bool withKey)
{
    return {
        {"Cust_ID", "INT", FieldKind::Integer, 0, false, false, withKey, "Customers", "Cust_ID"},
        {"Name", "VARCHAR", FieldKind::Text, 60, true, false, false, "Customers", "Name"},
        {"Class_Name", "VARCHAR", FieldKind::Text, 30, true, false, false, "Classes", "Class_Name"},
        {"Twice", "", FieldKind::Currency, 0, true, true, false, "", ""},
    };
}

} // namespace

TEST(UpdateResolver, BaseTableIsTheFirstAfterFrom)
{
    struct Case
    {
        const char *sql;
        const char *table;
    };
    // The scan has to step over a From inside parentheses, a quoted literal or a line comment, and
    // then drop a schema prefix, an alias and brackets: "dbo.Customers c" gives Customers. Text
    // without a From gives an empty name.
    const Case cases[] = {
        {"Select * From Customers", "Customers"},
        {"select c.Name from dbo.Customers c join Classes k on k.ID = c.ID", "Customers"},
        {"Select Name From [Patient Files] Where 1=1", "Patient Files"},
        {"Select (Select max(x) From Other) As M, Name From Customers", "Customers"},
        {"Select 'from Fake' As T, Name From Real", "Real"},
        {"Select Name -- from Fake\n From Real", "Real"},
        {"Select 1", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(baseTableOf(c.sql), QString::fromUtf8(c.table)) << c.sql;
}

TEST(UpdateResolver, StatementsWriteOnlyTheBaseTable)
{
    // An empty sql stands for a change that resolves successfully but has nothing to write; params
    // is the number of values to bind.
    struct Case
    {
        const char *what;
        Change change;
        bool withKey;
        const char *sql;
        int params;
    };
    // Name is present here with a null value, which is different from having no entry: present, it
    // adds "IS NULL" to the WHERE; absent, it adds no condition when the key finds the row.
    const QVariantMap original{
        {"Cust_ID", qlonglong(1)}, {"Name", QVariant()}, {"Class_Name", "A"}, {"Twice", QVariant()}};
    // A null original takes no placeholder. In the first modify, Class_Name and Twice drop out,
    // leaving "x" for SET and 1 for Cust_ID, so two values; with "old" as the original of Name
    // there are three.
    const Case cases[] = {
        {"insert names assigned base fields only",
         {ChangeKind::Insert, {}, {{"Cust_ID", qlonglong(5)}, {"Class_Name", "B"}}},
         true,
         "INSERT INTO [Customers] ([Cust_ID]) VALUES (?)",
         1},
        {"insert of nothing takes the defaults",
         {ChangeKind::Insert, {}, {{"Twice", 4}}},
         true,
         "INSERT INTO [Customers] DEFAULT VALUES",
         0},
        {"modify by key and the original of the field it writes",
         {ChangeKind::Modify, original, {{"Name", "x"}, {"Class_Name", "B"}, {"Twice", 2}}},
         true,
         "UPDATE [Customers] SET [Name] = ? WHERE [Cust_ID] = ? AND [Name] IS NULL",
         2},
        {"modify by key and a written field's original value",
         {ChangeKind::Modify, {{"Cust_ID", qlonglong(1)}, {"Name", "old"}}, {{"Name", "x"}}},
         true,
         "UPDATE [Customers] SET [Name] = ? WHERE [Cust_ID] = ? AND [Name] = ?",
         3},
        {"modify of a log without the written field's original finds the row by its key",
         {ChangeKind::Modify, {{"Cust_ID", qlonglong(1)}}, {{"Name", "x"}}},
         true,
         "UPDATE [Customers] SET [Name] = ? WHERE [Cust_ID] = ?",
         2},
        {"modify without key uses every original value, null as IS NULL",
         {ChangeKind::Modify, original, {{"Name", "x"}}},
         false,
         "UPDATE [Customers] SET [Name] = ? WHERE [Cust_ID] = ? AND [Name] IS NULL",
         2},
        {"modify of joined columns writes nothing", {ChangeKind::Modify, original, {{"Class_Name", "B"}}}, true, "", 0},
        {"delete by key", {ChangeKind::Delete, original, {}}, true, "DELETE FROM [Customers] WHERE [Cust_ID] = ?", 1},
    };
    for (const Case &c : cases) {
        ResolvedStatement st;
        QString error;
        // The table is passed as "customers" while the columns say "Customers", so columns must be
        // matched to it without regard to case.
        ASSERT_TRUE(resolveChange(c.change, joinColumns(c.withKey), "customers", &st, &error))
            << c.what << ": " << error.toStdString();
        // The table name comes from the SQL text; compare without its case.
        EXPECT_EQ(st.sql.toLower(), QString::fromUtf8(c.sql).toLower()) << c.what;
        EXPECT_EQ(st.params.size(), c.params) << c.what;
        // A modify or delete that yields a statement must report that it has to hit a row. An
        // insert has no row to find, and a modify of Class_Name alone has no statement, so both
        // leave the flag false.
        EXPECT_EQ(st.mustMatchRow, c.change.kind != ChangeKind::Insert && !st.sql.isEmpty()) << c.what;
    }
}

TEST(UpdateResolver, UnresolvableChangesAreRefused)
{
    struct Case
    {
        const char *what;
        Change change;
        const char *table;
        const char *error;
    };
    // The empty table is what baseTableOf gives for "Select 1". In the second case Cust_ID is a
    // key, so the original of Name is no substitute for its missing value.
    const Case cases[] = {
        {"no base table", {ChangeKind::Delete, {{"Cust_ID", 1}}, {}}, "", "names no table"},
        {"key original missing",
         {ChangeKind::Delete, {{"Name", "x"}}, {}},
         "Customers",
         "no original value of Cust_ID"},
        {"unknown field", {ChangeKind::Insert, {}, {{"Bogus", 1}}}, "Customers", "unknown field: Bogus"},
    };
    for (const Case &c : cases) {
        ResolvedStatement st;
        QString error;
        EXPECT_FALSE(resolveChange(c.change, joinColumns(true), c.table, &st, &error)) << c.what;
        // Only a fragment is compared, so the wording around it may change, but the name of the
        // offending field has to stay in the message.
        EXPECT_TRUE(error.contains(QLatin1String(c.error))) << c.what << ": " << error.toStdString();
    }
}

TEST(UpdateResolver, QuotedNamesCannotBreakOut)
{
    QVector<PacketColumn> cols = {
        {"Odd", "INT", FieldKind::Integer, 0, false, false, true, "T]x", "a]; DROP TABLE T; --"}};
    ResolvedStatement st;
    QString error;
    ASSERT_TRUE(resolveChange({ChangeKind::Delete, {{"Odd", 1}}, {}}, cols, "T]x", &st, &error));
    // Each closing bracket inside a name is doubled, so "T]x" becomes "[T]]x]" and the whole text
    // remains one identifier. The key's value stays out of the SQL, behind the placeholder.
    EXPECT_EQ(st.sql, QStringLiteral("DELETE FROM [T]]x] WHERE [a]]; DROP TABLE T; --] = ?"));
}
