// Data sources and links: what controls hear, in which order, and what
// DisableControls holds back.
#include "FakeProvider.h"

#include "platform/dataset/DataLink.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/DatabaseError.h"

#include <gtest/gtest.h>

namespace {

// Writes each notice from a data source into a list of texts, so a test can compare both what was
// told and in which order. The dataset is driven directly, and the source passes on state changes,
// data changes and the request to hand in typed text. Further tests bind a small edit control
// through a field link and follow text in both directions, then destroy a source or dataset that
// something still refers to.
class DataSourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        provider.packets[QStringLiteral("Bills")] = billsPacket();
        ds.SetRemoteServer(&provider);
        ds.SetProviderName(QStringLiteral("Bills"));
        source.SetDataSet(&ds);
        // The state is logged as its enum number, so the expected texts depend on the order of
        // DataSetState: 1 after Open or Post, 2 while editing.
        source.OnStateChange = [this](DataSource &s) { heard << QStringLiteral("state %1").arg(int(s.State())); };
        // A null field means the whole record may have changed; otherwise the notice concerns that
        // one field.
        source.OnDataChange = [this](DataSource &, Field *f) {
            heard << (f ? QStringLiteral("data ") + f->FieldName() : QStringLiteral("data"));
        };
        source.OnUpdateData = [this](DataSource &) { heard << QStringLiteral("update"); };
    }

    FakeProvider provider;
    ClientDataSet ds;
    DataSource source;
    QStringList heard;
};

TEST_F(DataSourceTest, TellsStateDataAndUpdateInOrder)
{
    ds.Open();
    ds.Next();
    ds.Edit();
    ds.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("x"));
    ds.Post();
    // Open gives the first two entries, Next the third, Edit "state 2", the assignment "data
    // Name", and Post the last three. The update request comes before the state changes, while
    // controls can still write into the record.
    const QStringList expected = {"state 1", "data", "data", "state 2", "data Name", "update", "state 1", "data"};
    EXPECT_EQ(heard, expected);
}

TEST_F(DataSourceTest, DisableControlsIsNestedAndTellsOnceAtTheEnd)
{
    ds.Open();
    heard.clear();
    ds.DisableControls();
    ds.DisableControls();
    for (ds.First(); !ds.Eof(); ds.Next()) {
        ds.Edit();
        ds.FieldByName(QStringLiteral("Bill_id")).SetAsInteger(1);
        ds.Post();
    }
    // Two calls to DisableControls need two to EnableControls, so the first one releases nothing.
    ds.EnableControls();
    EXPECT_TRUE(heard.isEmpty());
    EXPECT_TRUE(ds.ControlsDisabled());
    ds.EnableControls();
    // The whole loop of moves, edits and posts is reduced to one data notice and one state notice,
    // with data first, unlike after Open.
    EXPECT_EQ(heard, QStringList({"data", "state 1"}));
    EXPECT_FALSE(ds.ControlsDisabled());
    source.SetEnabled(false);
    heard.clear();
    ds.First();
    EXPECT_TRUE(heard.isEmpty());
}

// A control bound to one field: shows the value, writes what the user typed
// when the record is posted.
struct EditControl
{
    explicit EditControl(DataSource &source, const QString &field)
    {
        // The handlers are set before the link is connected, so notices sent while connecting
        // already reach the text. With the dataset closed there is no field, and the text becomes
        // empty.
        link.OnDataChange = [this] { text = link.Field() ? link.Field()->Text() : QString(); };
        link.OnUpdateData = [this] { link.Field()->SetText(text); };
        link.SetDataSource(&source);
        link.SetFieldName(field);
    }
    void type(const QString &t)
    {
        // Edit asks for the dataset to enter Edit and returns false when AutoEdit is off, in which
        // case the old text stays. SetModified marks the text as still to be written.
        if (link.Edit()) {
            text = t;
            link.SetModified();
        }
    }
    FieldDataLink link;
    QString text;
};

TEST_F(DataSourceTest, FieldLinkShowsAndWritesBack)
{
    EditControl edit(source, QStringLiteral("Name"));
    EXPECT_EQ(edit.text, QString());
    EXPECT_EQ(edit.link.Field(), nullptr);
    ds.Open();
    EXPECT_EQ(edit.text, QStringLiteral("Salem"));
    ds.Next();
    EXPECT_EQ(edit.text, QStringLiteral("Huda"));
    edit.type(QStringLiteral("Typed"));
    EXPECT_EQ(ds.State(), DataSetState::Edit);
    ds.Post();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Typed"));
    EXPECT_FALSE(edit.link.Modified());
    // Scrolling with a typed but unposted text posts it as well.
    edit.type(QStringLiteral("Again"));
    // Next posts "Again" to record 2 before leaving it, and Prior comes back to read it from the
    // record.
    ds.Next();
    ds.Prior();
    EXPECT_EQ(edit.text, QStringLiteral("Again"));
    source.SetAutoEdit(false);
    edit.type(QStringLiteral("Refused"));
    EXPECT_EQ(edit.text, QStringLiteral("Again"));
    // Closing reaches the control even while controls are disabled: the
    // field it held is gone.
    ds.DisableControls();
    ds.Close();
    EXPECT_EQ(edit.link.Field(), nullptr);
    EXPECT_EQ(edit.text, QString());
    ds.EnableControls();
}

TEST_F(DataSourceTest, ALinkOutlivingItsSourceIsLetGo)
{
    auto link = std::make_unique<FieldDataLink>();
    {
        // The inner block destroys the source while the link still refers to it; the link must
        // then report null, not a dangling pointer. The second half checks the same for a source
        // whose dataset is destroyed.
        DataSource temporary(&ds);
        link->SetDataSource(&temporary);
        EXPECT_EQ(link->DataSet(), &ds);
    }
    EXPECT_EQ(link->GetDataSource(), nullptr);
    auto owned = std::make_unique<ClientDataSet>();
    source.SetDataSet(owned.get());
    owned.reset();
    EXPECT_EQ(source.DataSet(), nullptr);
}

} // namespace
