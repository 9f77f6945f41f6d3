// Named providers: lookup by name, parameter substitution, opens with default
// values, requery by name and the events forwarded to the list's handlers.
#include "toolkit/data/TvelProviderList.h"

#include "platform/base/ProgramHome.h"
#include "tests/support/TestSupport.h"
#include "toolkit/core/ProgramPaths.h"
#include "toolkit/data/TvelAdoConnection.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// One call of SubstituteParams: params holds the values separated by semicolons, the first for
// :P1, the second for :P2 and so on.
struct SubstituteCase
{
    const char *name;
    const char *original;
    const char *params;
    const char *expected;
};

// In the first case "5;;7" splits into 5, an empty text and 7, so ':P2' becomes ''. The text
// around the placeholders is upper-cased, literals included, while the values go in as written.
// Matching is plain text search: in "X = :P10 And Y = :P1" the value a replaces the :P1 at the
// front of :P10, leaves the 0 standing and is then used up.
const SubstituteCase kSubstituteCases[] = {
    {"empty value between quotes", "Select * From T Where A = :P1 And B = ':P2' And C = :P3", "5;;7",
     "SELECT * FROM T WHERE A = 5 AND B = '' AND C = 7"},
    {"literal upper-cased, values keep case", "select 'abc', :p1", "xY", "SELECT 'ABC', xY"},
    {"missing value leaves placeholder", "Where A = :P1 And B = :P2", "1", "WHERE A = 1 AND B = :P2"},
    {"trailing separator adds no value", "A = :P1, B = :P2", "1;", "A = 1, B = :P2"},
    {"first occurrence only", ":P1 :P1", "9", "9 :P1"},
    {"placeholder 1 matches the start of 10", "X = :P10 And Y = :P1", "a", "X = a0 AND Y = :P1"},
    {"no values", "Select :P1", "", "SELECT :P1"},
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of its raw bytes, so it has to stay in the namespace of SubstituteCase.
void PrintTo(const SubstituteCase &c, std::ostream *os)
{
    *os << c.name;
}

class SubstituteParamsTest : public ::testing::TestWithParam<SubstituteCase>
{};

TEST_P(SubstituteParamsTest, FillsPlaceholdersInOrder)
{
    EXPECT_EQ(TvelProviderItem::SubstituteParams(QString::fromUtf8(GetParam().original),
                                                 QString::fromUtf8(GetParam().params)),
              QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, SubstituteParamsTest, ::testing::ValuesIn(kSubstituteCases), [](const auto &info) {
    // GoogleTest accepts only letters, digits and underscores in a parameterised test name, so "no
    // values" becomes "no_values". Two case names must not become equal this way, because the
    // names have to be unique.
    std::string n = info.param.name;
    for (char &c : n)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return n;
});

class ProviderListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The program home is moved to the temporary folder before the database file is opened in
        // that same folder.
        ProgramHome::set(home.path(), QStringLiteral("TestSvr"));
        ASSERT_TRUE(conn.Open(home.file(QStringLiteral("Data/P.db")), true));
        // One Exec runs the three statements. The two rows have different Ids and names, so a test
        // can tell from the name which parameter value was used.
        ASSERT_TRUE(
            conn.Exec(QStringLiteral("Create Table Cust (Id Integer Not Null, Name VarChar(20), Primary Key (Id));"
                                     "Insert Into Cust Values (5, 'FIVE');"
                                     "Insert Into Cust Values (7, 'SEVEN');")));
    }

    // The tests keep the returned reference while they add further items, so the list has to leave
    // existing items in place when it grows.
    TvelProviderItem &add(const QString &name, const QString &sql)
    {
        TvelProviderItem &item = list.Add();
        item.SetName(name);
        item.SetConnection(&conn);
        item.SetCommandText(sql);
        return item;
    }

    QString traceText() const
    {
        QFile f(Vel::LogFileName());
        // A log that cannot be opened, such as one not yet written, reads as empty text, so texts
        // taken before and after a step can be compared.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Members are destroyed in reverse order: first the list, whose items point at conn, then the
    // connection, and the temporary home last. Changing this order would leave items pointing at a
    // destroyed connection.
    testsupport::TempHome home;
    TvelAdoConnection conn;
    TvelProviderList list;
};

TEST_F(ProviderListTest, FindsItemsByNameWithoutRegardToCase)
{
    EXPECT_EQ(list.IndexOfProvider(QStringLiteral("Cust_List")), -1);
    add(QStringLiteral("Other"), QStringLiteral("Select 1"));
    add(QStringLiteral("Cust_List"), QStringLiteral("Select 2"));
    add(QStringLiteral("CUST_LIST"), QStringLiteral("Select 3"));
    // Two items match when case is ignored, and the first one, at index 1, wins. The whole name
    // has to match, so "cust" finds nothing.
    EXPECT_EQ(list.IndexOfProvider(QStringLiteral("cust_list")), 1);
    EXPECT_EQ(list.IndexOfProvider(QStringLiteral("cust")), -1);
    EXPECT_EQ(list.GetProviderItem(0).DisplayName(), QStringLiteral("Other"));
    // An item without a name shows its class name instead.
    EXPECT_EQ(list.Add().DisplayName(), QStringLiteral("TvelProviderItem"));
}

TEST_F(ProviderListTest, SetParamsReopensOnTheSubstitutedText)
{
    TvelProviderItem &item = add(QStringLiteral("Cust_List"), QStringLiteral("Select Name From Cust Where Id = :P1"));
    list.SetParams(QStringLiteral("CUST_LIST"), QStringLiteral("7"));
    ASSERT_TRUE(item.Active());
    // The value 7 selects the second row, so SEVEN proves that the substituted text was run. The
    // original text is kept apart from the command text, which lets a later SetParams find its :P1
    // again.
    EXPECT_EQ(item.Rows().rows.value(0).value(0), QVariant(QStringLiteral("SEVEN")));
    EXPECT_EQ(item.CommandText(), QStringLiteral("SELECT NAME FROM CUST WHERE ID = 7"));
    EXPECT_EQ(item.OriginalCommandText(), QStringLiteral("Select Name From Cust Where Id = :P1"));

    // A failing substitution is traced and leaves the item closed.
    list.SetParams(QStringLiteral("Cust_List"), QStringLiteral("7 Or"));
    // With "7 Or" the statement ends in an unfinished condition, which the database rejects. The
    // result of the earlier successful open must not stay active.
    EXPECT_FALSE(item.Active());
    EXPECT_TRUE(traceText().contains(QStringLiteral("SetParams ('Cust_List', '7 Or')"))) << traceText().toStdString();
    list.SetParams(QStringLiteral("Nobody"), QStringLiteral("1"));
    EXPECT_TRUE(traceText().contains(QStringLiteral("SetParams: Provider name (Nobody) not found.")));
}

TEST_F(ProviderListTest, EveryOpenStartsFromTheDefaultValues)
{
    TvelProviderItem &item = add(QStringLiteral("ById"), QStringLiteral("Select Name From Cust Where Id = :P1"));
    item.SetDefaultValues(QStringLiteral("5"));
    item.SetParams(QStringLiteral("7"));
    // The item was last opened with 7. Opening it again substitutes the default 5 into the
    // original text, so the row is FIVE and the earlier parameter is forgotten.
    item.Close();
    ASSERT_TRUE(item.Open());
    EXPECT_EQ(item.Rows().rows.value(0).value(0), QVariant(QStringLiteral("FIVE")));

    // A text without placeholders is neither substituted nor traced.
    const QString before = traceText();
    TvelProviderItem &plain = add(QStringLiteral("Plain"), QStringLiteral("Select Name From Cust Where Name = 'five'"));
    ASSERT_TRUE(plain.Open());
    // Substitution would have upper-cased the literal 'five' and so changed what the query looks
    // for; the unchanged text shows that this step was skipped.
    EXPECT_EQ(plain.CommandText(), QStringLiteral("Select Name From Cust Where Name = 'five'"));
    EXPECT_EQ(traceText(), before);

    // Placeholders left over at open are traced and the database reports the text.
    TvelProviderItem &bad = add(QStringLiteral("Bad"), QStringLiteral("Select Name From Cust Where Id = :P1"));
    QString error;
    // No default values were set, so :P1 is still in the text when it reaches the database.
    EXPECT_FALSE(bad.Open(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(traceText().contains(QStringLiteral("DataSetBeforeOpen: Incorrect parameters values.")));
}

TEST_F(ProviderListTest, RefreshRequeriesOpenItemsOfThatName)
{
    TvelProviderItem &a = add(QStringLiteral("All"), QStringLiteral("Select * From Cust"));
    TvelProviderItem &b = add(QStringLiteral("ALL"), QStringLiteral("Select Id From Cust"));
    TvelProviderItem &closed = add(QStringLiteral("all"), QStringLiteral("Select * From Cust"));
    ASSERT_TRUE(a.Open());
    ASSERT_TRUE(b.Open());
    // The row goes in behind the open items' backs. Their two rows become three only if Refresh
    // really queries again.
    ASSERT_TRUE(conn.Exec(QStringLiteral("Insert Into Cust Values (9, 'NINE')")));
    // The three names differ only in case. Both open items are queried again, not just the first
    // match, and the closed one is not opened by it.
    EXPECT_TRUE(list.Refresh(QStringLiteral("all")));
    EXPECT_EQ(a.Rows().rows.size(), 3);
    EXPECT_EQ(b.Rows().rows.size(), 3);
    EXPECT_FALSE(closed.Active());
    // A name that no item carries counts as success.
    EXPECT_TRUE(list.Refresh(QStringLiteral("unknown")));
}

TEST_F(ProviderListTest, EventsReachTheHandlerSetOnTheListAtThatMoment)
{
    TvelProviderItem &first = add(QStringLiteral("First"), QStringLiteral("Select 1"));
    TvelProviderItem &second = add(QStringLiteral("Second"), QStringLiteral("Select 2"));
    // Without a handler Raise gives an invalid QVariant, which callers can tell apart from a
    // handler's answer.
    EXPECT_FALSE(first.Raise(ProviderEvent::OnDataRequest).isValid());

    QStringList seen;
    // The handler is set after the items were added and still reaches both. It returns the length
    // of the sender's name, so 5 and 6 show that each call got the right item.
    list.SetEvent(ProviderEvent::OnDataRequest, [&seen](TvelProviderItem &sender, const QVariantMap &args) {
        seen << sender.Name() + QLatin1Char(':') + args.value(QStringLiteral("input")).toString();
        return QVariant(sender.Name().size());
    });
    EXPECT_EQ(first.Raise(ProviderEvent::OnDataRequest, {{QStringLiteral("input"), QStringLiteral("a")}}), QVariant(5));
    EXPECT_EQ(second.Raise(ProviderEvent::OnDataRequest, {{QStringLiteral("input"), QStringLiteral("b")}}),
              QVariant(6));
    // A handler belongs to one event: this one has none, so the result is invalid and seen does
    // not grow.
    EXPECT_FALSE(second.Raise(ProviderEvent::BeforeUpdateRecord).isValid());
    EXPECT_EQ(seen, (QStringList{QStringLiteral("First:a"), QStringLiteral("Second:b")}));
}

TEST_F(ProviderListTest, ConnectionIsHandedToEveryItemAndEachIsRegistered)
{
    TvelProviderItem &a = list.Add();
    a.SetName(QStringLiteral("A"));
    TvelProviderItem &b = list.Add();
    b.SetName(QStringLiteral("B"));
    QStringList registered;
    // The items are named before this point because the registrar reads the name when it is
    // called. Each item is registered once, in the order it was added.
    list.SetRegistrar([&registered](TvelProviderItem &item) { registered << item.Name(); });
    list.SetConnection(&conn);
    EXPECT_EQ(a.Connection(), &conn);
    EXPECT_EQ(b.Connection(), &conn);
    EXPECT_EQ(registered, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

} // namespace
