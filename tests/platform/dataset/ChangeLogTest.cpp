// The change log: merged edits, cancelling pairs, CancelUpdates and
// ApplyUpdates through the provider link, where a refusal by the server must
// never pass as success.
#include "FakeProvider.h"

#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DatabaseError.h"

#include <gtest/gtest.h>

namespace {

// Each test starts with the four fetched bills Salem, Huda, Omar and huda ali and nothing in the
// change log. The provider is declared before the dataset that points to it, so it is destroyed
// after it.
class ChangeLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        provider.packets[QStringLiteral("Bills")] = billsPacket();
        ds.SetRemoteServer(&provider);
        ds.SetProviderName(QStringLiteral("Bills"));
        ds.Open();
    }

    Field &name() { return ds.FieldByName(QStringLiteral("Name")); }

    // The record number counts from 1 at the time of the call, so earlier inserts and deletes
    // shift which record is hit. The cursor stays on the renamed record.
    void rename(int recNo, const QString &to)
    {
        ds.SetRecNo(recNo);
        ds.Edit();
        name().SetAsString(to);
        ds.Post();
    }

    // Walking the rows moves the cursor and leaves it on the last one, which later steps of a test
    // may rely on.
    QString names()
    {
        QStringList out;
        for (ds.First(); !ds.Eof(); ds.Next())
            out << name().AsString();
        return out.join(u',');
    }

    FakeProvider provider;
    ClientDataSet ds;
};

TEST_F(ChangeLogTest, EditsOfOneRecordMergeIntoOneEntry)
{
    rename(2, QStringLiteral("A"));
    rename(2, QStringLiteral("B"));
    ASSERT_EQ(ds.ChangeCount(), 1);
    const remote::ChangeLog log = ds.Delta();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].kind, remote::ChangeKind::Modify);
    EXPECT_EQ(log[0].original.value("Name").toString(), QStringLiteral("Huda"));
    EXPECT_EQ(log[0].original.value("Total").value<Currency>(), *Currency::parse(u"55.5"));
    // The original holds all five fields of the row, not just the edited one.
    EXPECT_EQ(log[0].original.size(), 5);
    // Only what differs from the fetched row is sent as changed.
    EXPECT_EQ(log[0].changed.keys(), QStringList{"Name"});
    EXPECT_EQ(log[0].changed.value("Name").toString(), QStringLiteral("B"));
}

TEST_F(ChangeLogTest, AnInsertThenDeleteCancelsOut)
{
    ds.Append();
    name().SetAsString(QStringLiteral("Temp"));
    ds.Post();
    // Record 5 is the row just appended after the four fetched ones. Renaming it must fold into
    // its insert rather than add a modify for a row the server does not have.
    rename(5, QStringLiteral("Temp 2"));
    EXPECT_EQ(ds.ChangeCount(), 1);
    EXPECT_EQ(ds.Delta()[0].kind, remote::ChangeKind::Insert);
    // The cursor is still on the appended row, so this removes it and its entry together.
    ds.Delete();
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(ds.RecordCount(), 4);
}

TEST_F(ChangeLogTest, AModifyThenDeleteSendsTheFetchedValues)
{
    rename(1, QStringLiteral("Changed"));
    ds.SetRecNo(1);
    ds.Delete();
    ASSERT_EQ(ds.ChangeCount(), 1);
    const remote::Change change = ds.Delta()[0];
    EXPECT_EQ(change.kind, remote::ChangeKind::Delete);
    // The server still holds Salem, so the delete must carry that name and not the posted but
    // unsent one.
    EXPECT_EQ(change.original.value("Name").toString(), QStringLiteral("Salem"));
    EXPECT_TRUE(change.changed.isEmpty());
}

TEST_F(ChangeLogTest, CancelUpdatesBringsBackTheFetchedRows)
{
    rename(1, QStringLiteral("Changed"));
    ds.SetRecNo(3);
    ds.Delete();
    // Deleting Omar left the cursor on huda ali, and Insert opens the new row in front of it.
    ds.Insert();
    name().SetAsString(QStringLiteral("New"));
    ds.Post();
    EXPECT_EQ(names(), QStringLiteral("Changed,Huda,New,huda ali"));
    // This edit is left unposted, so CancelUpdates has to drop an open edit as well as the logged
    // changes.
    ds.Edit();
    name().SetAsString(QStringLiteral("Pending"));
    ds.CancelUpdates();
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(ds.State(), DataSetState::Browse);
    EXPECT_EQ(names(), QStringLiteral("Salem,Huda,Omar,huda ali"));
}

TEST_F(ChangeLogTest, ApplyUpdatesSendsTheLogAndClearsIt)
{
    rename(1, QStringLiteral("Changed"));
    ds.Append();
    ds.FieldByName(QStringLiteral("Bill_type")).SetAsInteger(3);
    ds.FieldByName(QStringLiteral("Bill_id")).SetAsInteger(1);
    ds.Post();
    ds.SetRecNo(2);
    ds.Delete();
    EXPECT_EQ(ds.ApplyUpdates(0), 0);
    ASSERT_EQ(provider.received.size(), 1u);
    const remote::ChangeLog &sent = provider.received[0];
    // Entries go out in the order they were made, not in row order: the insert at the end of the
    // rows comes before the delete of record 2.
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[0].kind, remote::ChangeKind::Modify);
    EXPECT_EQ(sent[1].kind, remote::ChangeKind::Insert);
    // An insert sends the fields it assigned, integers as 64-bit values.
    EXPECT_EQ(sent[1].changed.keys(), QStringList({"Bill_id", "Bill_type"}));
    EXPECT_EQ(sent[1].changed.value("Bill_type"), QVariant(qlonglong(3)));
    EXPECT_TRUE(sent[1].original.isEmpty());
    EXPECT_EQ(sent[2].kind, remote::ChangeKind::Delete);
    EXPECT_EQ(sent[2].original.value("Name").toString(), QStringLiteral("Huda"));
    EXPECT_EQ(ds.ChangeCount(), 0);
    // Applied rows are the new base that CancelUpdates returns to.
    rename(1, QStringLiteral("Again"));
    ds.CancelUpdates();
    // The trailing comma is the appended bill, which was given no name.
    EXPECT_EQ(names(), QStringLiteral("Changed,Omar,huda ali,"));
    EXPECT_EQ(ds.ApplyUpdates(0), 0); // nothing to send
    EXPECT_EQ(provider.received.size(), 1u);
}

TEST_F(ChangeLogTest, MoreErrorsThanAllowedRaiseAndKeepTheLog)
{
    // Each case logs two renames. left is how many entries must still be pending afterwards: both
    // after a raise, otherwise just the refused ones. A limit of -1 accepts any number of errors
    // unless the server rolled back.
    const struct
    {
        int maxErrors;
        int errorCount;
        bool raises;
        int left;
    } cases[] = {
        {0, 1, true, 2},   {1, 2, true, 2},  {1, 1, false, 1},
        {-1, 2, false, 2}, {-1, 1, true, 2}, // the server rolled back (a row changed by another user): raised whatever the limit
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.maxErrors);
        // Drops the entries the previous case kept. After the third case Two is already the
        // applied name of record 2, and the later cases count on posting the same text still
        // making an entry.
        ds.CancelUpdates();
        rename(1, QStringLiteral("One"));
        rename(2, QStringLiteral("Two"));
        provider.answer = remote::ApplyResult{c.errorCount, {}, !c.raises};
        // An error names its entry by position in the log, so a single error refuses entry 0, the
        // rename to One, and lets Two through.
        for (int i = 0; i < c.errorCount; ++i)
            provider.answer.errors.push_back({i, QStringLiteral("Violation of PRIMARY KEY constraint"), 2627});
        if (c.raises) {
            try {
                ds.ApplyUpdates(c.maxErrors);
                ADD_FAILURE() << "no error raised";
            } catch (const DatabaseError &e) {
                EXPECT_EQ(e.message(), QStringLiteral("Violation of PRIMARY KEY constraint"));
                EXPECT_EQ(e.code(), 2627);
            }
        } else {
            EXPECT_EQ(ds.ApplyUpdates(c.maxErrors), c.errorCount);
        }
        EXPECT_EQ(ds.ChangeCount(), c.left);
    }
    // Here the call itself fails and there is no result to read, so neither entry may count as
    // applied.
    provider.answers = false;
    provider.callError = QStringLiteral("Connection lost");
    EXPECT_THROW(ds.ApplyUpdates(0), DatabaseError);
    EXPECT_EQ(ds.ChangeCount(), 2);
    ds.CancelUpdates();
    // The one entry the server took in the third case stays applied.
    EXPECT_EQ(names(), QStringLiteral("Salem,Two,Omar,huda ali"));
}

TEST_F(ChangeLogTest, ARefusedDeleteComesBackInItsPlace)
{
    rename(1, QStringLiteral("Applied"));
    ds.SetRecNo(3);
    ds.Delete();
    ds.SetFilter(QStringLiteral("Bill_type = 2"));
    ds.SetFiltered(true);
    ds.Append();
    // The new bill has no Bill_type and so fails the filter it is posted under; its entry must be
    // sent all the same.
    name().SetAsString(QStringLiteral("Filtered new"));
    ds.Post();
    ds.SetFiltered(false);
    // The server takes the rename and the insert and refuses the delete.
    provider.answer = remote::ApplyResult{1, {{1, QStringLiteral("The row is in use"), 547}}, true};
    // The log holds the rename at 0, the delete at 1 and the insert at 2, so the error at index 1
    // refuses the delete alone.
    EXPECT_EQ(ds.ApplyUpdates(-1), 1);
    EXPECT_EQ(ds.ChangeCount(), 1);
    EXPECT_EQ(ds.Delta()[0].kind, remote::ChangeKind::Delete);
    ds.CancelUpdates();
    // Omar returns to third place rather than to the end, and the two applied changes stay.
    EXPECT_EQ(names(), QStringLiteral("Applied,Huda,Omar,huda ali,Filtered new"));
}

TEST_F(ChangeLogTest, ApplyPostsAPendingEditFirst)
{
    ds.Edit();
    name().SetAsString(QStringLiteral("Typed"));
    // No Post comes before this call; ApplyUpdates has to post the typed name itself or the log
    // would be empty.
    ds.ApplyUpdates(0);
    ASSERT_EQ(provider.received.size(), 1u);
    EXPECT_EQ(provider.received[0][0].changed.value("Name").toString(), QStringLiteral("Typed"));
    EXPECT_EQ(ds.State(), DataSetState::Browse);
}

} // namespace
