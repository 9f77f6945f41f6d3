// The dataset's state machine, event order, navigation, bookmarks, Locate,
// calculated and lookup fields and the client filter.
#include "FakeProvider.h"

#include "platform/base/SilentAbort.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/CurrencyField.h"
#include "platform/dataset/DataLink.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/DatabaseError.h"
#include "platform/dataset/IntegerField.h"
#include "platform/dataset/StringField.h"

#include <gtest/gtest.h>

namespace {

// The dataset is set up but left closed, so a test can add fields, filters and handlers before it
// opens. The provider is declared first and so is destroyed after the dataset that points to it.
class Bills : public ::testing::Test
{
protected:
    void SetUp() override
    {
        provider.packets[QStringLiteral("Bills")] = billsPacket();
        ds.SetRemoteServer(&provider);
        ds.SetProviderName(QStringLiteral("Bills"));
    }

    // Gives the dataset handlers that append their own name to events. It has to run before Open
    // for the opening events to be caught, and it replaces handlers set earlier on the same
    // events.
    void recordEvents()
    {
        auto log = [this](const char *name) { return [this, name](ClientDataSet &) { events.push_back(name); }; };
        ds.BeforeOpen = log("BeforeOpen");
        ds.AfterOpen = log("AfterOpen");
        ds.BeforeInsert = log("BeforeInsert");
        ds.AfterInsert = log("AfterInsert");
        ds.OnNewRecord = log("OnNewRecord");
        ds.BeforeEdit = log("BeforeEdit");
        ds.AfterEdit = log("AfterEdit");
        ds.BeforePost = log("BeforePost");
        ds.AfterPost = log("AfterPost");
        ds.BeforeCancel = log("BeforeCancel");
        ds.AfterCancel = log("AfterCancel");
        ds.BeforeDelete = log("BeforeDelete");
        ds.AfterDelete = log("AfterDelete");
        ds.BeforeScroll = log("BeforeScroll");
        ds.AfterScroll = log("AfterScroll");
    }

    // Leaves the cursor on the last row it visits and lists just the rows that pass the filter.
    QString names()
    {
        QStringList out;
        for (ds.First(); !ds.Eof(); ds.Next())
            out << ds.FieldByName(QStringLiteral("Name")).AsString();
        return out.join(u',');
    }

    FakeProvider provider;
    ClientDataSet ds;
    std::vector<std::string> events;
};

TEST_F(Bills, OpeningMakesTypedFieldsFromThePacket)
{
    ds.Open();
    ASSERT_EQ(ds.FieldCount(), 5);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("total")).DataType(), FieldType::Currency);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Paid")).DataType(), FieldType::Boolean);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Name")).Size(), 30);
    EXPECT_EQ(ds.RecordCount(), 4);
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_TRUE(ds.Bof());
    ds.Last();
    // Amounts are held in ten-thousandths, so the raw 12345678 is 1234.5678.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Total")).AsCurrency(), Currency::fromRaw(12345678));
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("Paid")).AsBoolean());
    EXPECT_TRUE(ds.Eof());
    EXPECT_THROW(ds.FieldByName(QStringLiteral("Nope")), DatabaseError);
    // A name is found in any case and with spaces around it, never by a part
    // of it or a longer one.
    const std::pair<const char *, const char *> names[] = {
        {"bill_ID", "Bill_id"}, {" Name\t", "Name"}, {"PAID", "Paid"}, {"Nam", nullptr},
        {"Names", nullptr},     {"", nullptr},       {"Bill", nullptr}};
    // A null second entry means the name must not be found. It turns into an empty text, the same
    // as the one used when FindField returns null, so one comparison serves both outcomes.
    for (const auto &[asked, found] : names) {
        const Field *f = ds.FindField(QString::fromLatin1(asked));
        EXPECT_EQ(f ? f->FieldName() : QString(), QString::fromLatin1(found)) << asked;
    }
}

TEST_F(Bills, EventsComeInThePlatformsOrder)
{
    recordEvents();
    ds.Open();
    ds.Next();
    ds.Edit();
    ds.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("x"));
    ds.Post();
    ds.Insert();
    ds.Cancel();
    ds.Append();
    ds.FieldByName(QStringLiteral("Bill_id")).SetAsInteger(99);
    ds.Post();
    ds.Delete();
    // Open gives the first three names and Next the two scroll events. Insert gives BeforeInsert,
    // BeforeScroll, OnNewRecord, AfterInsert and AfterScroll, and Append the same five. Cancelling
    // the insert raises no scroll events, while Delete wraps its own pair around BeforeScroll and
    // ends with AfterScroll. Setting a field value adds nothing.
    const std::vector<std::string> expected = {
        "BeforeOpen",   "AfterOpen",   "AfterScroll",  "BeforeScroll", "AfterScroll", "BeforeEdit",  "AfterEdit",
        "BeforePost",   "AfterPost",   "BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll",
        "BeforeCancel", "AfterCancel", "BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll",
        "BeforePost",   "AfterPost",   "BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"};
    EXPECT_EQ(events, expected);
}

TEST_F(Bills, SilentAbortInABeforeEventKeepsTheState)
{
    ds.Open();
    ds.Edit();
    ds.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("typed"));
    // Abort throws SilentAbort, which must pass out of Post with the typed value kept and nothing
    // logged.
    ds.BeforePost = [](ClientDataSet &) { Abort(); };
    EXPECT_THROW(ds.Post(), SilentAbort);
    EXPECT_EQ(ds.State(), DataSetState::Edit);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("typed"));
    EXPECT_EQ(ds.ChangeCount(), 0);
    // Moving away posts first, so the same abort keeps the cursor too.
    EXPECT_THROW(ds.Next(), SilentAbort);
    EXPECT_EQ(ds.RecNo(), 1);
    // With the handler gone the same pending edit posts, which shows that the two aborts did not
    // damage it.
    ds.BeforePost = nullptr;
    ds.Post();
    EXPECT_EQ(ds.ChangeCount(), 1);

    const struct
    {
        const char *name;
        // A pointer to the event member lets one loop set and clear a different handler in each
        // case.
        ClientDataSet::Event ClientDataSet::*event;
        std::function<void()> run;
        DataSetState state;
        int recordCount;
    } cases[] = {
        {"BeforeEdit", &ClientDataSet::BeforeEdit, [&] { ds.Edit(); }, DataSetState::Browse, 4},
        {"BeforeInsert", &ClientDataSet::BeforeInsert, [&] { ds.Insert(); }, DataSetState::Browse, 4},
        {"OnNewRecord", &ClientDataSet::OnNewRecord, [&] { ds.Append(); }, DataSetState::Browse, 4},
        {"BeforeDelete", &ClientDataSet::BeforeDelete, [&] { ds.Delete(); }, DataSetState::Browse, 4},
        {"BeforeScroll", &ClientDataSet::BeforeScroll, [&] { ds.Last(); }, DataSetState::Browse, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ds.*c.event = [](ClientDataSet &) { Abort(); };
        EXPECT_THROW(c.run(), SilentAbort);
        EXPECT_EQ(ds.State(), c.state);
        EXPECT_EQ(ds.RecordCount(), c.recordCount);
        // RowCount includes a row still being inserted, so 4 shows that an abort in OnNewRecord
        // took back the half-made record.
        EXPECT_EQ(ds.RowCount(), 4);
        EXPECT_EQ(ds.RecNo(), 1);
        // Cleared so that the next case meets its own abort and not this one.
        ds.*c.event = nullptr;
    }
    ds.Edit();
    ds.BeforeCancel = [](ClientDataSet &) { Abort(); };
    // A refused Cancel leaves the edit open instead of dropping it.
    EXPECT_THROW(ds.Cancel(), SilentAbort);
    EXPECT_EQ(ds.State(), DataSetState::Edit);
}

TEST_F(Bills, OldValueInBeforePostIsTheValueAsFetched)
{
    ds.Open();
    QVariant oldName, newName, oldTotal;
    // The handler overwrites the three captured values at each Post, so the checks after a Post
    // see what that one passed.
    ds.BeforePost = [&](ClientDataSet &d) {
        oldName = d.FieldByName(QStringLiteral("Name")).OldValue();
        newName = d.FieldByName(QStringLiteral("Name")).NewValue();
        oldTotal = d.FieldByName(QStringLiteral("Total")).OldValue();
    };
    ds.Edit();
    ds.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("Salem 2"));
    ds.FieldByName(QStringLiteral("Total")).SetAsCurrency(Currency(7));
    ds.Post();
    EXPECT_EQ(oldName.toString(), QStringLiteral("Salem"));
    EXPECT_EQ(newName.toString(), QStringLiteral("Salem 2"));
    EXPECT_EQ(oldTotal.value<Currency>(), *Currency::parse(u"100.25"));
    // A second edit of the same record still sees the fetched value.
    ds.Edit();
    ds.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("Salem 3"));
    ds.Post();
    EXPECT_EQ(oldName.toString(), QStringLiteral("Salem"));
    // An inserted record has no old value.
    ds.Append();
    ds.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("New"));
    ds.Post();
    // The invalid value is what tells an inserted record from a fetched one whose field was merely
    // empty text.
    EXPECT_FALSE(oldName.isValid());
}

TEST_F(Bills, RecNoIsMinusOneWhileInserting)
{
    ds.Open();
    ds.Next();
    // The cursor is on Huda, record 2, so the new row opens in front of her and takes number 2
    // once posted.
    ds.Insert();
    EXPECT_EQ(ds.RecNo(), -1);
    EXPECT_EQ(ds.RecordCount(), 4);
    // The unposted row counts in RowCount but not in RecordCount until Post.
    EXPECT_EQ(ds.RowCount(), 5);
    ds.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("Inserted"));
    ds.Post();
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(ds.RecordCount(), 5);
    EXPECT_EQ(names(), QStringLiteral("Salem,Inserted,Huda,Omar,huda ali"));
}

TEST_F(Bills, BookmarksSurviveInsertsAndDeletes)
{
    ds.Open();
    ds.SetRecNo(3);
    const Bookmark omar = ds.GetBookmark();
    ds.First();
    const Bookmark salem = ds.GetBookmark();
    // Front goes in before Salem and moves Omar from record 3 to 4, so a bookmark that held a
    // position would now lead to Huda.
    ds.Insert();
    ds.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("Front"));
    ds.Post();
    // This removes huda ali, who stands after Omar, so his number stays 4.
    ds.Last();
    ds.Delete();
    ds.GotoBookmark(omar);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Omar"));
    EXPECT_EQ(ds.RecNo(), 4);
    ds.GotoBookmark(salem);
    ds.Delete();
    // Deleting the bookmarked record makes its bookmark invalid, and going there raises an error
    // rather than landing on a neighbour.
    EXPECT_FALSE(ds.BookmarkValid(salem));
    EXPECT_THROW(ds.GotoBookmark(salem), DatabaseError);
    EXPECT_TRUE(ds.BookmarkValid(omar));
}

TEST_F(Bills, LocateOnOneOrSeveralFields)
{
    ds.Open();
    // Several field names are joined by semicolons and matched with a list of values in the same
    // order. A null found means no row may match. The text 55.50 must find the amount 55.5, so
    // values are compared as the field's type and not as text.
    const struct
    {
        const char *fields;
        QVariant values;
        LocateOptions options;
        const char *found;
    } cases[] = {
        {"Bill_type;Bill_id", QVariantList{2, 10}, 0, "Omar"},
        {"Bill_type;Bill_id", QVariantList{1, 11}, 0, "Huda"},
        {"Bill_type;Bill_id", QVariantList{2, 11}, 0, nullptr},
        {"Name", QStringLiteral("HUDA"), loCaseInsensitive, "Huda"},
        {"Name", QStringLiteral("HUDA"), 0, nullptr},
        {"Name", QStringLiteral("huda a"), loPartialKey, "huda ali"},
        {"Name", QStringLiteral("Hu"), loPartialKey, "Huda"},
        {"Total", QStringLiteral("55.50"), 0, "Huda"},
        {"Bill_id", 12, 0, "huda ali"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fields + std::string(" ") + c.values.toString().toStdString());
        // Starting on the last row shows that the search covers rows before the cursor. A failed
        // Locate must leave the cursor there, which is why the name is then expected to be huda
        // ali.
        ds.Last();
        const bool found = ds.Locate(QString::fromLatin1(c.fields), c.values, c.options);
        EXPECT_EQ(found, c.found != nullptr);
        EXPECT_EQ(ds.FieldByName(QStringLiteral("Name")).AsString(),
                  c.found ? QString::fromUtf8(c.found) : QStringLiteral("huda ali"));
    }
    // Two fields with a single value are an error, not a search on the first field.
    EXPECT_THROW(ds.Locate(QStringLiteral("Bill_type;Bill_id"), 1), DatabaseError);
    EXPECT_EQ(ds.Lookup(QStringLiteral("Bill_type;Bill_id"), QVariantList{1, 10}, QStringLiteral("Name")).toString(),
              QStringLiteral("Salem"));
}

TEST_F(Bills, CalculatedAndLookupFields)
{
    ClientDataSet types;
    types.Add<IntegerField>(QStringLiteral("Type_id"));
    types.Add<StringField>(QStringLiteral("Type_name"), 20);
    // The lookup table has no provider; its defined fields are enough to open it in memory.
    types.CreateDataSet();
    for (auto [id, name] : {std::pair{1, "Cash"}, std::pair{2, "Insurance"}}) {
        types.Append();
        types.FieldByName(QStringLiteral("Type_id")).SetAsInteger(id);
        types.FieldByName(QStringLiteral("Type_name")).SetAsString(QString::fromLatin1(name));
        types.Post();
    }

    // Paid is in the packet but not defined here, so it is missing from the log entry checked at
    // the end.
    ds.Add<IntegerField>(QStringLiteral("Bill_type"));
    ds.Add<IntegerField>(QStringLiteral("Bill_id"));
    ds.Add<StringField>(QStringLiteral("Name"), 30);
    ds.Add<CurrencyField>(QStringLiteral("Total"));
    auto &twice = ds.Add<CurrencyField>(QStringLiteral("Twice"));
    twice.SetFieldKind(FieldKind::Calculated);
    auto &typeName = ds.Add<StringField>(QStringLiteral("TypeName"), 20);
    // Bill_type of this dataset is matched with Type_id in types, and the field shows the
    // Type_name of the row found: type 2 reads Insurance.
    typeName.SetLookup(&types, QStringLiteral("Bill_type"), QStringLiteral("Type_id"), QStringLiteral("Type_name"));
    int calculations = 0;
    DataSetState stateInCalc = DataSetState::Inactive;
    // While this runs the dataset's state is CalcFields, and in it Twice may be written; the same
    // write in Edit is refused further down.
    ds.OnCalcFields = [&](ClientDataSet &d) {
        ++calculations;
        stateInCalc = d.State();
        d.FieldByName(QStringLiteral("Twice")).SetAsCurrency(d.FieldByName(QStringLiteral("Total")).AsCurrency() * 2);
    };
    ds.Open();
    ds.Last();
    // The last row's total is 1234.5678, and twice that is 2469.1356.
    EXPECT_EQ(twice.AsCurrency(), *Currency::parse(u"2469.1356"));
    EXPECT_EQ(stateInCalc, DataSetState::CalcFields);
    EXPECT_EQ(typeName.AsString(), QStringLiteral("Insurance"));
    EXPECT_EQ(twice.AsString(), QStringLiteral("2469.1356"));
    // Computed per row: another row through the active-record scope.
    {
        // The scope makes the fields read row 0, counted from zero, until the block ends, without
        // moving the cursor. Salem's 100.25 doubles to 200.5, and after the block the fields read
        // the last row again.
        ClientDataSet::ActiveRecordScope scope(ds, 0);
        EXPECT_EQ(twice.AsCurrency(), *Currency::parse(u"200.5"));
        EXPECT_EQ(typeName.AsString(), QStringLiteral("Cash"));
        EXPECT_EQ(twice.AsString(), QStringLiteral("200.5"));
    }
    EXPECT_EQ(typeName.AsString(), QStringLiteral("Insurance"));
    EXPECT_EQ(twice.AsString(), QStringLiteral("2469.1356"));
    // Never written: the calculated field is not editable and not in the log.
    ds.Edit();
    EXPECT_THROW(twice.SetAsCurrency(Currency(1)), DatabaseError);
    ds.FieldByName(QStringLiteral("Total")).SetAsInteger(1);
    // The calculated value follows the unposted total at once, without waiting for Post.
    EXPECT_EQ(twice.AsCurrency(), Currency(2));
    // An editable lookup writes the key.
    typeName.SetAsString(QStringLiteral("Cash"));
    // Choosing Cash stores its key 1 in Bill_type, which was 2.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Bill_type")).AsInteger(), 1);
    ds.Post();
    const remote::ChangeLog log = ds.Delta();
    ASSERT_EQ(log.size(), 1);
    // The two fields that are not data, Twice and TypeName, appear in neither part of the entry.
    EXPECT_EQ(log[0].original.keys(), QStringList({"Bill_id", "Bill_type", "Name", "Total"}));
    EXPECT_EQ(log[0].changed.keys(), QStringList({"Bill_type", "Total"}));
    EXPECT_GT(calculations, 0);
}

TEST_F(Bills, CalculatedFieldsAloneTakeTheDataFieldsFromThePacket)
{
    // With no data field defined, Open must still create the five from the packet, instead of
    // treating this one field as the full list.
    auto &label = ds.Add<StringField>(QStringLiteral("Label"), 40);
    label.SetFieldKind(FieldKind::Calculated);
    ds.OnCalcFields = [](ClientDataSet &d) {
        d.FieldByName(QStringLiteral("Label"))
            .SetAsString(d.FieldByName(QStringLiteral("Bill_type")).AsString() + u'/'
                         + d.FieldByName(QStringLiteral("Bill_id")).AsString());
    };
    ds.Open();
    ASSERT_EQ(ds.FieldCount(), 6);
    EXPECT_EQ(ds.Fields(0)->FieldName(), QStringLiteral("Bill_type"));
    // Packet fields are placed first, so the field defined before them ends up last, at index 5.
    EXPECT_EQ(label.Index(), 5);
    ds.Last();
    EXPECT_EQ(label.AsString(), QStringLiteral("2/12"));
    ds.Close();
    // Closing removes the fields made from the packet but keeps the one added by hand, so the
    // reference to it stays good.
    ASSERT_EQ(ds.FieldCount(), 1);
    EXPECT_EQ(ds.Fields(0), &label);
    ds.Open();
    EXPECT_EQ(label.AsString(), QStringLiteral("1/10"));
}

TEST_F(Bills, ClientFilter)
{
    ds.Open();
    // Text comparisons ignore case. That is why a name can lie between 'h' and 'I', a range that
    // would be empty by character code, and why 'salem' finds Salem. Not applies to the whole
    // comparison after it.
    const struct
    {
        const char *filter;
        const char *names;
    } cases[] = {
        {"Name Like 'hu%'", "Huda,huda ali"},
        {"Bill_type = 2", "Omar,huda ali"},
        {"Bill_type = 1 And Total > 60", "Salem"},
        {"(Bill_id = 12) Or (Name = 'salem')", "Salem,huda ali"},
        {"Not Paid = True", "Salem,Omar"},
        {"Total >= 55.5 And Total < 1000", "Salem,Huda"},
        {"Name > 'h' And Name < 'I'", "Huda,huda ali"},
        {"Name <> 'OMAR'", "Salem,Huda,huda ali"},
    };
    // Filtering is on before there is a filter, so each SetFilter in the loop must take effect
    // straight away.
    ds.SetFiltered(true);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.filter);
        ds.SetFilter(QString::fromLatin1(c.filter));
        EXPECT_EQ(names(), QString::fromUtf8(c.names));
    }
    // On an open, filtered dataset a broken expression or an unknown field is refused as it is
    // set.
    EXPECT_THROW(ds.SetFilter(QStringLiteral("Name Like")), DatabaseError);
    EXPECT_THROW(ds.SetFilter(QStringLiteral("Missing = 1")), DatabaseError);
    // The text filter is emptied so that the handler alone decides which rows pass.
    ds.SetFilter(QString());
    ds.OnFilterRecord = [](ClientDataSet &d, bool &accept) {
        accept = d.FieldByName(QStringLiteral("Paid")).AsBoolean();
    };
    // Switching Filtered off and on makes the dataset run the new handler over its rows.
    ds.SetFiltered(false);
    ds.SetFiltered(true);
    EXPECT_EQ(names(), QStringLiteral("Huda,huda ali"));
    ds.SetFiltered(false);
    EXPECT_EQ(ds.RecordCount(), 4);
}

TEST_F(Bills, EditingNeedsTheRightState)
{
    ds.Open();
    // In Browse state a field refuses to be written; Edit has to come first.
    EXPECT_THROW(ds.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("x")), DatabaseError);
    ds.Edit();
    // Text that does not convert is refused at the assignment, and the field keeps its 10.
    EXPECT_THROW(ds.FieldByName(QStringLiteral("Bill_id")).SetAsString(QStringLiteral("abc")), DatabaseError);
    EXPECT_THROW(ds.FieldByName(QStringLiteral("Total")).SetAsString(QStringLiteral("1.2.3")), DatabaseError);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Bill_id")).AsInteger(), 10);
    // Text that is too long is cut to the field's 30 characters rather than refused.
    ds.FieldByName(QStringLiteral("Name")).SetAsString(QString(40, u'a'));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Name")).AsString().size(), 30);
    ds.FieldByName(QStringLiteral("Name")).SetRequired(true);
    ds.FieldByName(QStringLiteral("Name")).Clear();
    // A required field may be cleared while editing; the check comes at Post. Its failure leaves
    // the edit open, so Cancel can still bring Salem back.
    EXPECT_THROW(ds.Post(), DatabaseError);
    EXPECT_EQ(ds.State(), DataSetState::Edit);
    ds.Cancel();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Salem"));
    ds.Close();
    // All the fields came from the packet, so none is left after Close.
    EXPECT_EQ(ds.FieldCount(), 0);
    EXPECT_THROW(ds.Edit(), DatabaseError);
}

TEST_F(Bills, OnValidateRefusalLeavesTheOldValue)
{
    ds.Open();
    ds.Edit();
    Field &total = ds.FieldByName(QStringLiteral("Total"));
    // The handler reads the new value through the field itself, so it sees -5 before that is
    // accepted. Throwing must put 100.25 back.
    total.OnValidate = [](Field &f) {
        if (f.AsCurrency() < Currency(0))
            throw DatabaseError(QStringLiteral("Incorrect amount of money."));
    };
    int changes = 0;
    total.OnChange = [&](Field &) { ++changes; };
    EXPECT_THROW(total.SetAsString(QStringLiteral("-5")), DatabaseError);
    EXPECT_EQ(total.AsCurrency(), *Currency::parse(u"100.25"));
    // OnChange runs for accepted values, so the refused one is not counted.
    EXPECT_EQ(changes, 0);
    total.SetAsString(QStringLiteral("5"));
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(ds.Modified());
}

TEST_F(Bills, RefreshKeepsTheCursorOnTheSameKey)
{
    ds.Open();
    ds.Locate(QStringLiteral("Bill_type;Bill_id"), QVariantList{2, 10});
    auto &rows = provider.packets[QStringLiteral("Bills")].rows;
    // A copy of the last row goes in front and moves Omar from record 3 to 4. A refresh that kept
    // the record number would now stand on Huda.
    rows.insert(rows.begin(), rows.back());
    ds.Refresh();
    // One open from the start and one from Refresh, so the rows were really fetched again.
    EXPECT_EQ(provider.opens, 2);
    EXPECT_EQ(ds.RecordCount(), 5);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Omar"));
    ds.Edit();
    ds.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("Changed"));
    ds.Post();
    // With an unsent change in the log Refresh is refused, since fetching again would lose it.
    EXPECT_THROW(ds.Refresh(), DatabaseError);
}

// Next has a quick path for a plain walk; a filter, a calculated field or a
// pending edit must still have their way on it.
TEST_F(Bills, NextWalksFilteredRowsComputesFieldsAndPostsEdits)
{
    ds.Add<IntegerField>(QStringLiteral("Bill_id"));
    ds.Add<StringField>(QStringLiteral("Name"), 30);
    auto &label = ds.Add<StringField>(QStringLiteral("Label"), 40);
    label.SetFieldKind(FieldKind::Calculated);
    ds.OnCalcFields = [](ClientDataSet &d) {
        d.FieldByName(QStringLiteral("Label"))
            .SetAsString(d.FieldByName(QStringLiteral("Name")).AsString() + u'#'
                         + d.FieldByName(QStringLiteral("Bill_id")).AsString());
    };
    ds.Open();
    // Reads the calculated field after each Next, so a step that skipped the calculation would
    // show the label of an earlier row.
    const auto labels = [&] {
        QStringList out;
        for (ds.First(); !ds.Eof(); ds.Next())
            out << label.AsString();
        return out.join(u',');
    };
    EXPECT_EQ(labels(), QStringLiteral("Salem#10,Huda#11,Omar#10,huda ali#12"));
    ds.SetFilter(QStringLiteral("Bill_id > 10"));
    ds.SetFiltered(true);
    // Salem and Omar both have number 10 and drop out, which makes Next step over rows at the
    // start and in the middle.
    EXPECT_EQ(labels(), QStringLiteral("Huda#11,huda ali#12"));
    ds.First();
    ds.Edit();
    ds.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("Moved"));
    // Leaving the record posts the pending name: the state returns to Browse and the log gains one
    // entry.
    ds.Next();
    EXPECT_EQ(ds.State(), DataSetState::Browse);
    EXPECT_EQ(ds.ChangeCount(), 1);
    EXPECT_EQ(labels(), QStringLiteral("Moved#11,huda ali#12"));
    EXPECT_TRUE(ds.Eof());
    // MoveBy returns how far it really moved, which is 0 at the end.
    EXPECT_EQ(ds.MoveBy(1), 0);
}

// The typed reads (integer, text, money, flag) give the values of the
// record the fields read wherever it comes from: the cursor, a painted row,
// a row a filter or Locate looks at, a record being inserted; nothing when
// there is none.
TEST_F(Bills, TypedReadsFollowTheRecordTheFieldsRead)
{
    ds.Open();
    // These references are held for the whole test, so the same field objects must follow the
    // record through each change below.
    Field &type = ds.FieldByName(QStringLiteral("Bill_type"));
    Field &id = ds.FieldByName(QStringLiteral("Bill_id"));
    Field &name = ds.FieldByName(QStringLiteral("Name"));
    Field &total = ds.FieldByName(QStringLiteral("Total"));
    Field &paid = ds.FieldByName(QStringLiteral("Paid"));
    // Each read beside the field's value read the general way; each field's
    // text is its typed value's (none for Null), and IsNull (read from the
    // column's Null mark) what the value read says.
    const auto row = [&] {
        // Pairs each field with the text its typed read should give. For a Null field the typed
        // read is 0 or empty and cannot show the Null, so the text is then expected to be empty.
        const std::pair<const Field *, QString> texts[] = {
            {&type, QString::number(type.AsInteger())},
            {&id, QString::number(id.AsLargeInt())},
            {&name, name.AsVariant().toString()},
            {&total, total.AsCurrency().toPlainString()},
            {&paid, paid.AsBoolean() ? QStringLiteral("True") : QStringLiteral("False")}};
        for (const auto &[f, typed] : texts) {
            EXPECT_EQ(f->AsString(), f->IsNull() ? QString() : typed) << f->FieldName().toStdString();
            EXPECT_EQ(f->IsNull(), !f->AsVariant().isValid()) << f->FieldName().toStdString();
        }
        // The part before the bar comes from typed reads and the part after it from AsVariant, so
        // the two halves must agree. Each arg fills the lowest marker still left, so the order of
        // the calls is the order in the text. Flags print as 0 or 1.
        return QStringLiteral("%1/%2/%3/%4/%5|%6/%7/%8/%9/%10")
            .arg(type.AsInteger())
            .arg(id.AsLargeInt())
            .arg(name.AsString())
            .arg(total.AsCurrency().toPlainString())
            .arg(paid.AsBoolean())
            .arg(type.AsVariant().toInt())
            .arg(id.AsVariant().toLongLong())
            .arg(name.AsVariant().toString())
            .arg(total.AsVariant().value<Currency>().toPlainString())
            .arg(paid.AsVariant().toBool());
    };
    const QStringList rows = {"1/10/Salem/100.25/0|1/10/Salem/100.25/0", "1/11/Huda/55.5/1|1/11/Huda/55.5/1",
                              "2/10/Omar/0/0|2/10/Omar/0/0", "2/12/huda ali/1234.5678/1|2/12/huda ali/1234.5678/1"};
    QStringList walked;
    for (ds.First(); !ds.Eof(); ds.Next())
        walked << row();
    EXPECT_EQ(walked, rows);

    ds.First();
    // The cursor stays on the first record while the scopes go from the last row up, so a read
    // that used the cursor would give the wrong row.
    for (int r = 3; r >= 0; --r) {
        ClientDataSet::ActiveRecordScope scope(ds, r);
        EXPECT_EQ(row(), rows[r]) << r;
    }
    EXPECT_EQ(row(), rows[0]); // the cursor's record again

    QStringList seen;
    ds.OnFilterRecord = [&](ClientDataSet &, bool &accept) {
        // Reading through the captured fields shows that they follow the row under test and not
        // the cursor.
        seen << name.AsString();
        accept = paid.AsBoolean() && total.AsCurrency() > Currency(100);
    };
    ds.SetFiltered(true);
    // Each row is offered to the handler once. Huda is paid but has just 55.5, so huda ali is the
    // one row that passes.
    EXPECT_EQ(seen, QStringList({"Salem", "Huda", "Omar", "huda ali"}));
    EXPECT_EQ(row(), rows[3]);
    // No row passes this handler, so the dataset is open but has no current record.
    ds.OnFilterRecord = [](ClientDataSet &, bool &accept) { accept = false; };
    ds.SetFiltered(false);
    ds.SetFiltered(true);
    EXPECT_EQ(row(), "0/0//0/0|0/0//0/0"); // no record
    ds.SetFiltered(false);

    ASSERT_TRUE(ds.Locate(QStringLiteral("Name"), QStringLiteral("Omar")));
    EXPECT_EQ(row(), rows[2]);
    ds.Append();
    // The new record starts blank; nothing of Omar, the record before it, may show through.
    EXPECT_EQ(row(), "0/0//0/0|0/0//0/0");
    name.SetAsString(QStringLiteral("New"));
    total.SetAsCurrency(Currency(7));
    EXPECT_EQ(row(), "0/0/New/7/0|0/0/New/7/0");
    // An integer never assigned reads 0 in the text above, and IsNull tells it from a real 0.
    EXPECT_TRUE(type.IsNull());
    EXPECT_FALSE(name.IsNull());
    name.Clear();
    EXPECT_TRUE(name.IsNull());
    // Clearing the name leaves the typed amount of 7 alone.
    EXPECT_EQ(row(), "0/0//7/0|0/0//7/0");
    ds.Cancel();
    ASSERT_GT(ds.RecNo(), 0);
    // Which record Cancel returns to is left open here; the check just needs the fields to match
    // it. RecNo counts from 1 and the list from 0.
    EXPECT_EQ(row(), rows[ds.RecNo() - 1]);
    ds.Close();
    // On a closed dataset the reads give zero or empty values instead of raising an error.
    EXPECT_EQ(row(), "0/0//0/0|0/0//0/0");
}

TEST_F(Bills, ARefreshThatCannotReadThePacketKeepsTheRows)
{
    ds.Open();
    ds.Locate(QStringLiteral("Bill_type;Bill_id"), QVariantList{2, 10});
    auto &rows = provider.packets[QStringLiteral("Bills")].rows;
    // The bad cell is x1 in the Bill_id column, which holds integers. The row has the packet's
    // column order: type, id, name, total, paid.
    rows.insert(rows.begin(), {qlonglong(3), QStringLiteral("x1"), QStringLiteral("Bad"), QVariant(), false});
    // The new rows must be read in full before the old ones are given up, so the failure leaves
    // the dataset open, with its four rows and its cursor still on Omar.
    EXPECT_THROW(ds.Refresh(), DatabaseError);
    EXPECT_TRUE(ds.Active());
    EXPECT_EQ(ds.RecordCount(), 4);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Omar"));
    EXPECT_EQ(names(), QStringLiteral("Salem,Huda,Omar,huda ali"));
    // Listing the names left the cursor on huda ali, whose total this is.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Total")).AsCurrency(), *Currency::parse(u"1234.5678"));
}

// Cells usually come typed as their column (texts, 64-bit integers, amounts,
// flags) and load straight into the store; any other form takes the field's
// conversion, and a missing or Null cell reads as Null.
TEST(ClientDataSetOpen, CellsOfEveryFormReadAsTheirFields)
{
    remote::DataPacket p;
    p.columns = {column("I", "INT"),   column("S", "SMALLINT"), column("L", "BIGINT"), column("T", "VARCHAR", 5),
                 column("M", "MONEY"), column("F", "BIT"),      column("R", "FLOAT")};
    const Currency oneAndHalf = *Currency::parse(u"1.5");
    // The first row's cells already have their column's type and the second is all Null. The third
    // needs conversions: " 42 " becomes 42 and an 8-letter text is cut to 5. The fourth has one
    // cell, so its other six columns must read as Null.
    p.rows = {{qlonglong(7), qlonglong(-3), qlonglong(1) << 40, QStringLiteral("abc"), QVariant::fromValue(oneAndHalf),
               true, 2.5},
              {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
              {8, QStringLiteral(" 42 "), 9, QStringLiteral("abcdefgh"), 2.25, qlonglong(1), qlonglong(3)},
              {qlonglong(1)}};
    ClientDataSet ds;
    // SetData opens the dataset on the packet directly, with no provider.
    ds.SetData(p);
    const struct
    {
        const char *ints;
        const char *texts;
        const char *money;
        const char *flags;
        const char *reals;
    } rows[] = {
        {"7,-3,1099511627776", "abc", "1.5", "1", "2.5"},
        {"0,0,0", "", "0", "0", "0"},
        {"8,42,9", "abcde", "2.25", "1", "3"},
        {"1,0,0", "", "0", "0", "0"},
    };
    // The one-letter names of the fields that must be Null in each row, in field order: none, all
    // seven, none, and all but the first.
    const char *nulls[] = {"", "ISLTMFR", "", "SLTMFR"};
    int row = 0;
    for (ds.First(); !ds.Eof(); ds.Next(), ++row) {
        SCOPED_TRACE(row);
        // Stops before the tables of expected values are read past their end, should the dataset
        // give too many rows.
        ASSERT_LT(row, 4);
        QStringList ints, nullNames;
        for (const char *name : {"I", "S", "L"})
            ints << QString::number(ds.FieldByName(QString::fromLatin1(name)).AsLargeInt());
        EXPECT_EQ(ints.join(u','), QString::fromLatin1(rows[row].ints));
        EXPECT_EQ(ds.FieldByName(QStringLiteral("T")).AsString(), QString::fromLatin1(rows[row].texts));
        EXPECT_EQ(ds.FieldByName(QStringLiteral("M")).AsCurrency(),
                  *Currency::parse(QString::fromLatin1(rows[row].money)));
        EXPECT_EQ(ds.FieldByName(QStringLiteral("F")).AsBoolean(), rows[row].flags[0] == '1');
        EXPECT_DOUBLE_EQ(ds.FieldByName(QStringLiteral("R")).AsFloat(),
                         QString::fromLatin1(rows[row].reals).toDouble());
        for (int f = 0; f < ds.FieldCount(); ++f)
            if (ds.Fields(f)->IsNull())
                nullNames << ds.Fields(f)->FieldName();
        EXPECT_EQ(nullNames.join(QString()), QString::fromLatin1(nulls[row]));
    }
    EXPECT_EQ(row, 4);

    // A cell the field cannot hold refuses the whole packet.
    for (const QVariant &bad : {QVariant(qlonglong(40000)), QVariant(QStringLiteral("4x"))}) {
        SCOPED_TRACE(bad.toString().toStdString());
        remote::DataPacket q;
        q.columns = {column("S", "SMALLINT")};
        q.rows = {{qlonglong(1)}, {bad}};
        ClientDataSet refused;
        EXPECT_THROW(refused.SetData(q), DatabaseError);
        EXPECT_FALSE(refused.Active());
    }
}

// Rows held whole (SetData) read as the same rows taken one at a time from
// a provider: Nulls, short rows, cells that need their field's conversion
// among many direct ones; of two cells that do not convert, the first in
// row order is the one refused.
TEST(ClientDataSetOpen, HeldRowsReadAsRowsTakenOneAtATime)
{
    remote::DataPacket p;
    p.columns = {column("I", "INT"), column("J", "INT"), column("T", "VARCHAR", 5), column("M", "MONEY"),
                 column("F", "BIT")};
    // The special rows are placed so that they do not overlap. A Null falls on every 97th row from
    // 5, and none of those rows is in 300 to 309 or equal to 520 or 777, so the Nulls can be
    // counted exactly.
    for (int i = 0; i < 1000; ++i) {
        QVector<QVariant> row = {qlonglong(i), qlonglong(-i), QStringLiteral("t%1").arg(i % 7),
                                 QVariant::fromValue(Currency::fromRaw(i * 37)), i % 3 == 0};
        if (i % 97 == 5)
            row[i % 5] = QVariant(); // a Null
        if (i >= 300 && i < 310)
            row[0] = QStringLiteral(" %1 ").arg(i); // converted
        if (i == 520)
            row[2] = QStringLiteral("too long"); // cut to the size
        if (i == 777)
            row.resize(2); // a short row
        p.rows.append(row);
    }
    ClientDataSet held;
    held.SetData(p);
    FakeProvider provider;
    provider.packets[QStringLiteral("P")] = p;
    ClientDataSet taken;
    taken.SetRemoteServer(&provider);
    taken.SetProviderName(QStringLiteral("P"));
    taken.Open();
    ASSERT_EQ(held.RecordCount(), 1000);
    ASSERT_EQ(taken.RecordCount(), 1000);
    int nulls = 0;
    taken.First();
    // Both datasets step together, so a row lost or repeated by one of them shows up as differing
    // values.
    for (held.First(); !held.Eof(); held.Next(), taken.Next())
        for (int f = 0; f < held.FieldCount(); ++f) {
            const Field &a = *held.Fields(f);
            const Field &b = *taken.Fields(f);
            ASSERT_EQ(a.IsNull(), b.IsNull()) << a.FieldName().toStdString() << " at " << held.RecNo();
            ASSERT_EQ(a.AsVariant(), b.AsVariant()) << a.FieldName().toStdString() << " at " << held.RecNo();
            nulls += a.IsNull();
        }
    EXPECT_EQ(nulls, 11 + 3); // rows 5, 102, ..., 975, and the short row's last three
    ASSERT_TRUE(held.Locate(QStringLiteral("J"), -305));
    EXPECT_EQ(held.FieldByName(QStringLiteral("I")).AsInteger(), 305);
    ASSERT_TRUE(held.Locate(QStringLiteral("J"), -520));
    EXPECT_EQ(held.FieldByName(QStringLiteral("T")).AsString(), QStringLiteral("too l"));

    // The two bad cells pull apart row order and column order: x300 is in the first column, x290
    // in an earlier row but the second column. Loading column by column meets x300 first, yet x290
    // must be the one reported.
    p.rows[300][0] = QStringLiteral("x300");
    p.rows[290][1] = QStringLiteral("x290");
    ClientDataSet refused;
    try {
        refused.SetData(p);
        ADD_FAILURE() << "opened";
    } catch (const DatabaseError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("x290"))) << e.message().toStdString();
    }
    EXPECT_FALSE(refused.Active());
}

TEST(ClientDataSetOpen, FailuresLeaveItClosed)
{
    FakeProvider provider;
    ClientDataSet ds;
    ds.SetRemoteServer(&provider);
    ds.SetProviderName(QStringLiteral("Nothing"));
    try {
        ds.Open();
        ADD_FAILURE() << "opened";
    } catch (const DatabaseError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Provider not exported: Nothing"));
    }
    EXPECT_FALSE(ds.Active());
    // A failed open leaves no fields behind.
    EXPECT_EQ(ds.FieldCount(), 0);

    provider.packets[QStringLiteral("Bills")] = billsPacket();
    ds.SetProviderName(QStringLiteral("Bills"));
    // A defined data field that the packet lacks makes Open fail, rather than reading as Null.
    ds.Add<IntegerField>(QStringLiteral("Not_in_packet"));
    EXPECT_THROW(ds.Open(), DatabaseError);
    EXPECT_FALSE(ds.Active());

    ClientDataSet filtered;
    filtered.SetRemoteServer(&provider);
    filtered.SetProviderName(QStringLiteral("Bills"));
    // On a closed dataset a broken filter is accepted when set; it is refused once Open has fields
    // to check it against.
    filtered.SetFilter(QStringLiteral("Name Like"));
    filtered.SetFiltered(true);
    EXPECT_THROW(filtered.Open(), DatabaseError);
    EXPECT_FALSE(filtered.Active());
    // The packet had already given its fields when the filter failed, so they must be removed
    // again.
    EXPECT_EQ(filtered.FieldCount(), 0);
    // The same dataset opens once the filter is repaired, so the failed open left nothing in the
    // way.
    filtered.SetFilter(QStringLiteral("Bill_type = 2"));
    filtered.Open();
    EXPECT_EQ(filtered.RecordCount(), 2);
    // Reopened, the filter reads the new fields, not those closing removed.
    filtered.Close();
    filtered.Open();
    EXPECT_EQ(filtered.RecordCount(), 2);

    // With neither a provider nor defined fields there is nothing to open or create.
    ClientDataSet empty;
    EXPECT_THROW(empty.Open(), DatabaseError);
    EXPECT_THROW(empty.CreateDataSet(), DatabaseError);
}

TEST(ClientDataSetMemory, DefinedFieldsHoldRowsOfTheirOwn)
{
    ClientDataSet ds;
    ds.Add<IntegerField>(QStringLiteral("No"));
    ds.Add<StringField>(QStringLiteral("Text"), 5);
    ds.CreateDataSet();
    EXPECT_TRUE(ds.IsEmpty());
    // With no rows the cursor is at both ends at once.
    EXPECT_TRUE(ds.Bof() && ds.Eof());
    ds.Edit(); // an empty dataset inserts instead
    EXPECT_EQ(ds.State(), DataSetState::Insert);
    // The row being inserted is enough to make the dataset not empty, though RecordCount leaves it
    // out until Post.
    EXPECT_FALSE(ds.IsEmpty());
    EXPECT_EQ(ds.RecordCount(), 0);
    ds.FieldByName(QStringLiteral("No")).SetAsInteger(1);
    ds.Post();
    for (int i = 2; i <= 3; ++i) {
        ds.Append();
        ds.FieldByName(QStringLiteral("No")).SetAsInteger(i);
        ds.Post();
    }
    int sum = 0;
    for (ds.First(); !ds.Eof(); ds.Next())
        sum += ds.FieldByName(QStringLiteral("No")).AsInteger();
    EXPECT_EQ(sum, 6);
    // The walk ended on record 3, so just two steps back are possible; the result is the distance
    // moved, with its sign.
    EXPECT_EQ(ds.MoveBy(-5), -2);
    EXPECT_TRUE(ds.Bof());
    // Fields can be added while the dataset is closed, not once it holds rows.
    EXPECT_THROW(ds.Add<IntegerField>(QStringLiteral("Late")), DatabaseError);
    // There are logged inserts but no provider to send them to, so this raises instead of
    // returning 0.
    EXPECT_THROW(ds.ApplyUpdates(0), DatabaseError);
}

} // namespace

namespace {

// What a screen gives a packet's field after opening: a display picture and
// text handlers, which a save or refresh that opens the dataset again must
// not lose.
TEST_F(Bills, AReopenedDatasetKeepsWhatItsScreenGaveTheFields)
{
    int setTexts = 0;
    // Called a single time, after the first open; what the checks find later must have been
    // carried over by the dataset.
    const auto shape = [&setTexts](ClientDataSet &set) {
        set.FieldByName(QStringLiteral("Total")).SetDisplayFormat(QStringLiteral("#,0.000"));
        set.FieldByName(QStringLiteral("Name")).OnGetText = [](Field &f, QString &text, bool) {
            text = QStringLiteral("<") + f.AsString() + QStringLiteral(">");
        };
        // Counts its calls, so the test can tell that the handler survived and not just the
        // display settings.
        set.FieldByName(QStringLiteral("Name")).OnSetText = [&setTexts](Field &f, const QString &text) {
            ++setTexts;
            f.SetAsString(text.toUpper());
        };
    };
    ds.Open();
    shape(ds);
    struct Reopen
    {
        const char *how;
        std::function<void()> run;
    };
    // Three ways to get the fields made anew. In the last one an open fails in between, and that
    // failure must not drop the settings kept since Close.
    const Reopen reopenings[] = {
        {"close and open",
         [&] {
             ds.Close();
             ds.Open();
         }},
        {"refresh", [&] { ds.Refresh(); }},
        {"open after a failed open",
         [&] {
             ds.Close();
             provider.answers = false;
             EXPECT_THROW(ds.Open(), DatabaseError);
             provider.answers = true;
             ds.Open();
         }},
    };
    for (const Reopen &r : reopenings) {
        SCOPED_TRACE(r.how);
        r.run();
        ASSERT_TRUE(ds.Active());
        ds.First();
        // The format pads 100.25 to three decimals; without it the plain text would show.
        EXPECT_EQ(ds.FieldByName(QStringLiteral("Total")).DisplayText(), QStringLiteral("100.250"));
        EXPECT_EQ(ds.FieldByName(QStringLiteral("Name")).DisplayText(), QStringLiteral("<Salem>"));
        ds.Edit();
        // SetText goes through OnSetText, and Cancel then throws the value away, so the next round
        // finds Salem again.
        ds.FieldByName(QStringLiteral("Name")).SetText(QStringLiteral("salem"));
        ds.Cancel();
    }
    // One call for each of the three reopenings.
    EXPECT_EQ(setTexts, 3);

    // A column that comes back as another kind gets a field of its own kind.
    ds.Close();
    // Column 3 is Total, and the loop below gives its cells integer values to match the new type.
    provider.packets[QStringLiteral("Bills")].columns[3] = column("Total", "INT");
    for (auto &row : provider.packets[QStringLiteral("Bills")].rows)
        row[3] = qlonglong(7);
    ds.Open();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Total")).DataType(), FieldType::Integer);
    // The display format belonged to the currency field and is not handed to the integer one,
    // which would otherwise show 7.000.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Total")).DisplayText(), QStringLiteral("7"));
}

// Controls read the record as the dataset opens, before AfterOpen: they are
// told again once AfterOpen has shaped the fields.
TEST_F(Bills, ControlsShowWhatAfterOpenGaveTheFields)
{
    DataSource source(&ds);
    FieldDataLink link;
    QStringList shown;
    link.SetFieldName(QStringLiteral("Total"));
    // Notes what a control would show at each notice, or an empty text while the link has no
    // field.
    link.OnDataChange = [&] { shown << (link.Field() ? link.Field()->DisplayText() : QString()); };
    link.SetDataSource(&source);
    // The format is set after the first record can already be read, so a control told just before
    // this would keep the unformatted amount.
    ds.AfterOpen = [](ClientDataSet &set) {
        set.FieldByName(QStringLiteral("Total")).SetDisplayFormat(QStringLiteral("0.000"));
    };
    ds.Open();
    ASSERT_FALSE(shown.isEmpty());
    // Earlier notices may show other texts; what counts is the last one, which the screen is left
    // with.
    EXPECT_EQ(shown.last(), QStringLiteral("100.250"));
}

} // namespace
