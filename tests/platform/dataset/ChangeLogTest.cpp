// The change log: merged edits, cancelling pairs, CancelUpdates and
// ApplyUpdates through the provider link, where a refusal by the server must
// never pass as success.
#include "FakeProvider.h"

#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DatabaseError.h"

#include <gtest/gtest.h>

namespace {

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

    void rename(int recNo, const QString &to)
    {
        ds.SetRecNo(recNo);
        ds.Edit();
        name().SetAsString(to);
        ds.Post();
    }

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
    const ChangeLog log = ds.Delta();
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].kind, ChangeKind::Modify);
    EXPECT_EQ(log.entries[0].original[2].toString(), QStringLiteral("Huda"));
    EXPECT_EQ(log.entries[0].current[2].toString(), QStringLiteral("B"));
    EXPECT_EQ(log.entries[0].current[3].value<Currency>(), *Currency::parse(u"55.5"));
}

TEST_F(ChangeLogTest, AnInsertThenDeleteCancelsOut)
{
    ds.Append();
    name().SetAsString(QStringLiteral("Temp"));
    ds.Post();
    rename(5, QStringLiteral("Temp 2"));
    EXPECT_EQ(ds.ChangeCount(), 1);
    EXPECT_EQ(ds.Delta().entries[0].kind, ChangeKind::Insert);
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
    const ChangeEntry entry = ds.Delta().entries[0];
    EXPECT_EQ(entry.kind, ChangeKind::Delete);
    EXPECT_EQ(entry.original[2].toString(), QStringLiteral("Salem"));
    EXPECT_TRUE(entry.current.empty());
}

TEST_F(ChangeLogTest, CancelUpdatesBringsBackTheFetchedRows)
{
    rename(1, QStringLiteral("Changed"));
    ds.SetRecNo(3);
    ds.Delete();
    ds.Insert();
    name().SetAsString(QStringLiteral("New"));
    ds.Post();
    EXPECT_EQ(names(), QStringLiteral("Changed,Huda,New,huda ali"));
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
    const ChangeLog &sent = provider.received[0];
    EXPECT_EQ(sent.fields, QStringList({"Bill_type", "Bill_id", "Name", "Total", "Paid"}));
    ASSERT_EQ(sent.entries.size(), 3u);
    EXPECT_EQ(sent.entries[0].kind, ChangeKind::Modify);
    EXPECT_EQ(sent.entries[1].kind, ChangeKind::Insert);
    EXPECT_EQ(sent.entries[1].current[0].toInt(), 3);
    EXPECT_FALSE(sent.entries[1].current[2].isValid());
    EXPECT_EQ(sent.entries[2].kind, ChangeKind::Delete);
    EXPECT_EQ(sent.entries[2].original[2].toString(), QStringLiteral("Huda"));
    EXPECT_EQ(ds.ChangeCount(), 0);
    // Applied rows are the new base that CancelUpdates returns to.
    rename(1, QStringLiteral("Again"));
    ds.CancelUpdates();
    EXPECT_EQ(names(), QStringLiteral("Changed,Omar,huda ali,"));
    EXPECT_EQ(ds.ApplyUpdates(0), 0); // nothing to send
    EXPECT_EQ(provider.received.size(), 1u);
}

TEST_F(ChangeLogTest, MoreErrorsThanAllowedRaiseAndKeepTheLog)
{
    const struct { int maxErrors; int errorCount; bool raises; int left; } cases[] = {
        {0, 1, true, 2},
        {1, 2, true, 2},
        {1, 1, false, 1},
        {-1, 2, false, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.maxErrors);
        ds.CancelUpdates();
        rename(1, QStringLiteral("One"));
        rename(2, QStringLiteral("Two"));
        provider.answer = ApplyResult{true, QString(), c.errorCount,
                                      QStringLiteral("Violation of PRIMARY KEY constraint"), 2627, {}};
        for (int i = 0; i < c.errorCount; ++i)
            provider.answer.failed.push_back(i);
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
    provider.answer = ApplyResult{false, QStringLiteral("Connection lost"), 0, QString(), 0, {}};
    EXPECT_THROW(ds.ApplyUpdates(0), DatabaseError);
    EXPECT_EQ(ds.ChangeCount(), 2);
    ds.CancelUpdates();
    // The one entry the server took in the third case stays applied.
    EXPECT_EQ(names(), QStringLiteral("Salem,Two,Omar,huda ali"));
}

TEST_F(ChangeLogTest, ApplyPostsAPendingEditFirst)
{
    ds.Edit();
    name().SetAsString(QStringLiteral("Typed"));
    ds.ApplyUpdates(0);
    ASSERT_EQ(provider.received.size(), 1u);
    EXPECT_EQ(provider.received[0].entries[0].current[2].toString(), QStringLiteral("Typed"));
    EXPECT_EQ(ds.State(), DataSetState::Browse);
}

} // namespace
