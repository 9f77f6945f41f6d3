// The dataset's edit rules (refused deletes and inserts, locked rows, the
// question before a delete), the column sum and the value applied to all rows.
#include "toolkit/data/TvelAdoDataSet.h"

#include "platform/base/SilentAbort.h"
#include "platform/dataset/Field.h"
#include "platform/remote/DataPacket.h"

#include <gtest/gtest.h>

namespace {

// The kind is derived from the type text through fieldKindOf, so a test column cannot carry a kind
// that disagrees with its type.
remote::PacketColumn column(const char *name, const char *type)
{
    remote::PacketColumn c;
    c.name = QString::fromLatin1(name);
    c.type = QString::fromLatin1(type);
    c.kind = remote::fieldKindOf(c.type);
    return c;
}

class EditRulesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        remote::DataPacket p;
        p.columns = {column("Id", "INT"), column("Amount", "FLOAT"), column("Locked", "BIT")};
        // The rows cover the three states of Locked (false, true, null) and one null Amount, so
        // the edit rules and the sum both meet a null.
        p.rows = {{qlonglong(1), 1.5, false}, {qlonglong(2), QVariant(), true}, {qlonglong(3), 2.25, QVariant()}};
        ds.Name = QStringLiteral("Sets");
        // The message text repeats the number asked for, so a test can tell from the shown text
        // which message ID the dataset used.
        ds.OwnerFormMessage = [](int n) { return QStringLiteral("message %1").arg(n); };
        ds.ShowError = [this](const QString &t) { shown << t; };
        // The question is recorded before the answer is given, and answer is read at call time, so
        // a test can change it between two deletes.
        ds.Confirm = [this](const QString &t) {
            asked << t;
            return answer;
        };
        ds.SetData(p);
    }

    // The ASSERT inside this helper ends only the helper; a failed Locate marks the test as
    // failed, but the calling test runs on from the old row.
    void moveTo(int id) { ASSERT_TRUE(ds.Locate(QStringLiteral("Id"), id)); }

    TvelAdoDataSet ds;
    QStringList shown;
    QStringList asked;
    bool answer = false;
};

TEST_F(EditRulesTest, RefusedDeletesAndInsertsAreSilent)
{
    ds._AllowDelete = false;
    ds._AllowInsert = false;
    EXPECT_THROW(ds.Delete(), SilentAbort);
    EXPECT_THROW(ds.Insert(), SilentAbort);
    EXPECT_THROW(ds.Append(), SilentAbort);
    EXPECT_EQ(ds.RecordCount(), 3);
    EXPECT_EQ(ds.State(), DataSetState::Browse);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(EditRulesTest, LockedRowsRefuseEditAndDelete)
{
    ds._LockedField = QStringLiteral("Locked");
    ds._LockedMsgID = 7;
    struct Case
    {
        int id;
        bool locked;
    };
    // The locked row comes first, because the later cases add no messages. Its refused Edit and
    // refused Delete each show message 7 once, which gives the two entries expected in shown.
    for (const Case c : {Case{2, true}, Case{1, false}, Case{3, false}}) {
        moveTo(c.id);
        if (c.locked) {
            EXPECT_THROW(ds.Edit(), SilentAbort);
            EXPECT_THROW(ds.Delete(), SilentAbort);
            EXPECT_EQ(ds.State(), DataSetState::Browse);
            EXPECT_EQ(shown, (QStringList{QStringLiteral("message 7"), QStringLiteral("message 7")}));
        } else {
            EXPECT_NO_THROW(ds.Edit()) << c.id;
            ds.Cancel();
        }
    }
    EXPECT_EQ(ds.RecordCount(), 3);
    moveTo(3); // Null reads as not locked
    EXPECT_NO_THROW(ds.Delete());
    EXPECT_EQ(ds.RecordCount(), 2);
}

TEST_F(EditRulesTest, DeleteAsksFirstAndOnlyYesDeletes)
{
    ds._ConfirmDel = true;
    ds._ConfirmMsgID = 4;
    // answer is still false here, so the question is put and the delete is refused. The second
    // Delete asks again, hence two identical entries in asked.
    EXPECT_THROW(ds.Delete(), SilentAbort);
    EXPECT_EQ(ds.RecordCount(), 3);
    answer = true;
    EXPECT_NO_THROW(ds.Delete());
    EXPECT_EQ(ds.RecordCount(), 2);
    EXPECT_EQ(asked, (QStringList{QStringLiteral("message 4"), QStringLiteral("message 4")}));

    // Without a form manager the question is the fixed text, and no answer is No.
    TvelAdoDataSet bare;
    EXPECT_EQ(bare.Message(4), QStringLiteral("Can't find TvelForm component in the form!."));
}

TEST_F(EditRulesTest, SumKeepsThePositionAndCountsNullAsZero)
{
    moveTo(2);
    // 1.5 + 0 + 2.25 = 3.75, with the null of row 2 counted as zero. An unknown field name gives
    // 0.0 instead of an error.
    EXPECT_DOUBLE_EQ(ds.Sum(QStringLiteral("Amount")), 3.75);
    EXPECT_DOUBLE_EQ(ds.Sum(QStringLiteral("NoSuchField")), 0.0);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Id")).AsInteger(), 2);
    ds.Edit();
    ds.FieldByName(QStringLiteral("Amount")).SetAsFloat(10);
    // The value not yet posted already counts: 1.5 + 10 + 2.25 = 13.75. Summing must neither post
    // nor cancel the pending edit, so the state is still Edit afterwards.
    EXPECT_DOUBLE_EQ(ds.Sum(QStringLiteral("Amount")), 13.75);
    EXPECT_EQ(ds.State(), DataSetState::Edit);
}

TEST_F(EditRulesTest, ApplyValueWritesEveryRowAndReturns)
{
    moveTo(2);
    ASSERT_TRUE(ds.ApplyValue(QStringLiteral("Amount"), 4.0));
    // Three rows of 4.0 make 12.0, the formerly null row included.
    EXPECT_DOUBLE_EQ(ds.Sum(QStringLiteral("Amount")), 12.0);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Id")).AsInteger(), 2);

    // A failing row stops the walk and is reported with the call.
    QString error;
    EXPECT_FALSE(ds.ApplyValue(QStringLiteral("Missing"), QStringLiteral("it's"), &error));
    // The reported call quotes its arguments as SQL literals would be, so the quote inside it's is
    // doubled.
    EXPECT_TRUE(error.startsWith(QStringLiteral("Sets.ApplyValue('Missing', 'it''s')\r\n"))) << error.toStdString();
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(ds.State(), DataSetState::Browse);

    // Read-only: nothing changes.
    ds.SetReadOnly(true);
    // A read-only dataset makes the call succeed without writing, so a true result does not prove
    // that rows were changed.
    EXPECT_TRUE(ds.ApplyValue(QStringLiteral("Amount"), 9.0));
    EXPECT_DOUBLE_EQ(ds.Sum(QStringLiteral("Amount")), 12.0);
}

} // namespace
