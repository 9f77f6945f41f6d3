/*
 * Checks the table of bilingual texts: its order by ID, what adding an existing ID does, its
 * errors, its stored form and the holder that keeps a copy. The table reports through CoreNotice
 * and gives up by throwing SilentAbort. The fixture therefore puts its own handlers in place of
 * the message boxes, collects the texts and answers questions with a value the test sets
 * beforehand. Tests that provoke several reports clear the collected texts before each one.
 */
#include "toolkit/core/CoreNotice.h"
#include "toolkit/core/TvelBiDiStrings.h"
#include "toolkit/core/TxBiStrings.h"
#include "platform/base/SilentAbort.h"

#include <gtest/gtest.h>

#include <QBuffer>

namespace {

// Records the boxes the table would show and answers questions as told.
class TxBiStringsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The handlers capture this, so TearDown must put the previous ones back before the
        // fixture object is destroyed.
        previousError = CoreNotice::setErrorHandler([this](const QString &text, CoreNotice::Style) { errors << text; });
        previousQuestion =
            CoreNotice::setQuestionHandler([this](const QString &text, bool defaultYes, CoreNotice::Style) {
                questions << text;
                lastDefaultYes = defaultYes;
                return answer;
            });
    }
    void TearDown() override
    {
        CoreNotice::setErrorHandler(previousError);
        CoreNotice::setQuestionHandler(previousQuestion);
    }

    // Reads the IDs by position, which makes the stored order visible.
    QList<int> ids(const TxBiStrings &t)
    {
        QList<int> result;
        for (int i = 0; i < t.Count(); ++i)
            result << t.GetBilingualItem(i).ID;
        return result;
    }

    QStringList errors, questions;
    bool answer = false;
    // Starts as true, so a later false shows that the handler was called and was given No as the
    // default.
    bool lastDefaultYes = true;
    CoreNotice::ErrorHandler previousError;
    CoreNotice::QuestionHandler previousQuestion;
};

} // namespace

TEST_F(TxBiStringsTest, KeepsItemsSortedByID)
{
    TxBiStrings t;
    t.Add(5, QStringLiteral("خمسة"), QStringLiteral("five"));
    t.Add(1, QStringLiteral("واحد"), QStringLiteral("one"));
    t.Add(3, QStringLiteral("ثلاثة"), QStringLiteral("three"));
    EXPECT_EQ(ids(t), QList<int>({1, 3, 5}));
    EXPECT_EQ(t.GetBilingualItem(0).StrEnglish, QStringLiteral("one"));
    // IndexOfID gives a position, not an ID: 5 is third among 1, 3, 5, so 2. Delete below takes an
    // ID.
    EXPECT_EQ(t.IndexOfID(5), 2);
    EXPECT_EQ(t.IndexOfID(4), -1);
    EXPECT_EQ(t.GetString(3, true), QStringLiteral("ثلاثة"));
    EXPECT_EQ(t.GetString(3, false), QStringLiteral("three"));
    t.Delete(3);
    EXPECT_EQ(ids(t), QList<int>({1, 5}));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(TxBiStringsTest, AddOfAnExistingIDFollowsTheAction)
{
    struct Case
    {
        TxBiStrReplaceActions action;
        bool answer;
        // The English text that ID 7 must have after the call, whether the old item stayed or was
        // replaced.
        const char *english;
        int count;
        bool aborts;
    };
    // RaNothing replaces without a question, and RaAbort keeps the old item and returns normally.
    // Only RaError shows a message and throws. RaConfirm lets the answer decide. RaNewID is the
    // one action that raises the count, from 2 to 3.
    const Case cases[] = {
        {RaNothing, false, "new", 2, false}, {RaAbort, false, "old", 2, false}, {RaConfirm, true, "new", 2, false},
        {RaConfirm, false, "old", 2, false}, {RaError, false, "old", 2, true},  {RaNewID, false, "old", 3, false},
    };
    for (const Case &c : cases) {
        TxBiStrings t{{1, QStringLiteral("ا"), QStringLiteral("a")}, {7, QStringLiteral("ق"), QStringLiteral("old")}};
        answer = c.answer;
        errors.clear();
        questions.clear();
        bool aborted = false;
        try {
            // With RaError the call leaves by exception; catching it here lets the checks below
            // confirm that the table is still as before.
            t.Add(7, QStringLiteral("ج"), QStringLiteral("new"), c.action);
        } catch (const SilentAbort &) {
            aborted = true;
        }
        EXPECT_EQ(aborted, c.aborts) << c.action;
        EXPECT_EQ(t.GetString(7, false), QString::fromLatin1(c.english)) << c.action;
        EXPECT_EQ(t.Count(), c.count) << c.action;
        EXPECT_EQ(errors.size(), c.aborts ? 1 : 0);
        EXPECT_EQ(questions.size(), c.action == RaConfirm ? 1 : 0);
        if (c.action == RaConfirm) {
            EXPECT_FALSE(lastDefaultYes);
            EXPECT_EQ(questions.value(0), QStringLiteral("TxBiStrings.Add\r\nItem ID already exists. Do you want to "
                                                         "replace existing item?"));
        }
    }
    // RaNewID keeps the old item and files the texts under a fresh ID.
    TxBiStrings t{{7, QString(), QStringLiteral("old")}};
    // With only ID 7 taken, the fresh ID is 8.
    t.Add(7, QString(), QStringLiteral("new"), RaNewID);
    EXPECT_EQ(t.GetString(8, false), QStringLiteral("new"));
}

TEST_F(TxBiStringsTest, WrongIDsAndIndexesAbortWithTheirMessage)
{
    TxBiStrings t{{1, QStringLiteral("ا"), QStringLiteral("a")}};
    struct Case
    {
        std::function<void()> call;
        const char *message;
    };
    // Valid positions run from 0 to Count() - 1, so with one item both 1 and -1 are out of range.
    // The message for a missing ID quotes that ID.
    const Case cases[] = {
        {[&] { t.GetString(12); }, "The item (12) does not exist."},
        {[&] { t.Delete(4); }, "Item (4) does not exist."},
        {[&] { t.GetBilingualItem(1); }, "TxBiStrings.GetBilingualItem: item index out of range."},
        {[&] { t.GetBilingualItem(-1); }, "TxBiStrings.GetBilingualItem: item index out of range."},
        {[&] { t.Add(1, {}, {}, RaError); }, "TxBiStrings.Add\r\nItem ID already exists."},
    };
    for (const Case &c : cases) {
        errors.clear();
        EXPECT_THROW(c.call(), SilentAbort) << c.message;
        // Comparing the whole list also proves that exactly one message was shown for each
        // failure.
        EXPECT_EQ(errors, QStringList{QString::fromLatin1(c.message)});
        EXPECT_EQ(t.Count(), 1);
    }
}

TEST_F(TxBiStringsTest, StoredTableReadsBackAndKeepsTheFirstOfTwinIDs)
{
    TxBiStrings original{{2, QStringLiteral("اثنان\r\nسطر"), QStringLiteral("two")},
                         {1, QStringLiteral("واحد"), QStringLiteral("one")}};
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // The list written by hand after this one shows the layout: a leading byte, the number of
        // items, then ID, Arabic and English text for each item, and a closing byte. Both lists
        // lie in one stream, so reading the first must stop exactly where the second begins.
        original.WriteItems(out);
        // A second list holding ID 9 twice.
        out << quint8(14) << qint32(2) << qint32(9) << QStringLiteral("أ") << QStringLiteral("first") << qint32(9)
            << QStringLiteral("ب") << QStringLiteral("second") << quint8(0);
    }
    QDataStream in(bytes);
    TxBiStrings copy{{5, QString(), QStringLiteral("replaced")}};
    // Reading replaces the content instead of adding to it: the item with ID 5 is gone afterwards.
    ASSERT_TRUE(copy.ReadItems(in));
    EXPECT_EQ(copy, original);
    TxBiStrings twins;
    ASSERT_TRUE(twins.ReadItems(in));
    // A count of 2 in the stream gives one item, since the second text for ID 9 is dropped without
    // an error.
    EXPECT_EQ(twins.Count(), 1);
    EXPECT_EQ(twins.GetString(9, false), QStringLiteral("first"));

    // A third of the bytes ends inside the first list, so the read runs out of data partway.
    QByteArray cut = bytes.left(bytes.size() / 3);
    QDataStream damaged(cut);
    QString error;
    EXPECT_FALSE(copy.ReadItems(damaged, &error));
    EXPECT_FALSE(error.isEmpty());
    // Items read before the failure must not reach the table, so a damaged stream cannot leave it
    // half filled.
    EXPECT_EQ(copy, original); // unchanged
}

TEST_F(TxBiStringsTest, HolderCopiesTheTableItIsGiven)
{
    TxBiStrings table{{1, QStringLiteral("ا"), QStringLiteral("a")}};
    TvelBiDiStrings holder;
    holder.SetBiStrings(table);
    // This change to the source after the handover must not show in the holder, whose count stays
    // 1.
    table.Add(2, {}, QStringLiteral("b"));
    EXPECT_EQ(holder.BiStrings().Count(), 1);
    EXPECT_EQ(holder.BiStrings().GetString(1, false), QStringLiteral("a"));
}
