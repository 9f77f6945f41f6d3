/*
 * Covers a table of numbered messages, each with an Arabic and an English text, kept in memory and
 * stored as a text file or in a binary stream. The fixture replaces the program-wide error and
 * question handlers, so messages are collected in lists and questions are answered from a field.
 * Failed lookups report through that error handler and then throw SilentAbort, while saving or
 * loading damaged data returns false.
 */
#include "toolkit/data/TqalMsgHolder.h"
#include "toolkit/core/CoreNotice.h"
#include "platform/base/SilentAbort.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// A missing file and an empty one both give empty bytes, so a test that cares about the difference
// must also check that the file exists.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    // The file is closed when f goes out of scope, so the bytes are on disk before the caller
    // reads them back.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class TqalMsgHolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form.setObjectName(QStringLiteral("ListClinic"));
        holder.setObjectName(QStringLiteral("MSG1"));
        // The handlers capture this fixture, so TearDown must put the previous ones back before
        // the fixture is destroyed. Each setter returns the handler it replaced.
        previousError = CoreNotice::setErrorHandler([this](const QString &text, CoreNotice::Style style) {
            errors << text;
            EXPECT_EQ(style, CoreNotice::Style::Qal);
        });
        previousQuestion =
            CoreNotice::setQuestionHandler([this](const QString &text, bool defaultYes, CoreNotice::Style) {
                // The test sets answer before the call that may ask. Checking defaultYes makes
                // sure that replacing an item is never the preset choice.
                questions << text;
                EXPECT_FALSE(defaultYes);
                return answer;
            });
    }
    void TearDown() override
    {
        CoreNotice::setErrorHandler(previousError);
        CoreNotice::setQuestionHandler(previousQuestion);
    }

    QList<int> numbers(const TqalMsgHolder &h)
    {
        QList<int> result;
        for (int i = 0; i < h.Count(); ++i)
            result << h.GetItemRec(i).Item_id;
        return result;
    }

    QList<MsgHolderItemRec> items(const TqalMsgHolder &h)
    {
        QList<MsgHolderItemRec> result;
        for (int i = 0; i < h.Count(); ++i)
            result << h.GetItemRec(i);
        return result;
    }

    testsupport::TempHome home;
    // Declared before holder, so holder is destroyed first and leaves its parent. In the other
    // order form would try to delete a member of the fixture.
    QObject form;
    TqalMsgHolder holder{&form};
    QStringList errors, questions;
    bool answer = false;
    CoreNotice::ErrorHandler previousError;
    CoreNotice::QuestionHandler previousQuestion;
};

const QString arabicSql = QStringLiteral("العيادات\r\nسطر ثان");
const QString englishSql = QStringLiteral("SELECT *\r\nFROM Clinics\r\nWHERE Clinic_id = @1\r\n");

} // namespace

TEST_F(TqalMsgHolderTest, TextFileKeepsArabicTextAndLineBreaks)
{
    // Given out of order on purpose: the file below lists items 1, 2 and 3.
    holder.SetItems(
        {{3, arabicSql, englishSql}, {1, QString(), QStringLiteral("x")}, {2, QStringLiteral("ب"), QString()}});
    const QString path = home.file("msg.txt");
    ASSERT_TRUE(holder.SaveToFile(path));
    // The file starts with the item count. Each item has its number, the Arabic text and the
    // English text, and each text is followed by a line break and a closing mark. An empty text
    // therefore leaves an empty line, and a text ending in a line break keeps it as an extra empty
    // line. Arabic is one byte per letter, as in Windows-1256.
    EXPECT_EQ(fileBytes(path),
              QByteArray("3\r\n1\r\n\r\n{$END$}\r\nx\r\n{$END$}\r\n2\r\n\xc8\r\n{$END$}\r\n\r\n{$END$}\r\n"
                         "3\r\n\xc7\xe1\xda\xed\xc7\xcf\xc7\xca\r\n\xd3\xd8\xd1 \xcb\xc7\xe4\r\n{$END$}\r\n"
                         "SELECT *\r\nFROM Clinics\r\nWHERE Clinic_id = @1\r\n\r\n{$END$}\r\n"));
    TqalMsgHolder loaded;
    ASSERT_TRUE(loaded.LoadFromFile(path));
    EXPECT_EQ(items(loaded), items(holder));
    EXPECT_EQ(loaded.GetStrE(3), englishSql);
    EXPECT_EQ(loaded.GetStrA(3), arabicSql);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(TqalMsgHolderTest, EncryptedTextFileRoundTrips)
{
    // With encryption on, each text is stored as Base64, so its line breaks no longer split it
    // over several lines. The number and the marks stay readable. The loading holder needs the
    // same setting.
    holder.SetEncrypt(true);
    holder.SetItems({{1, QStringLiteral("a\r\nb"), QStringLiteral("foobar")}});
    const QString path = home.file("enc.txt");
    ASSERT_TRUE(holder.SaveToFile(path));
    EXPECT_EQ(fileBytes(path), QByteArray("1\r\n1\r\nYQ0KYg==\r\n{$END$}\r\nZm9vYmFy\r\n{$END$}\r\n"));
    TqalMsgHolder loaded;
    loaded.SetEncrypt(true);
    ASSERT_TRUE(loaded.LoadFromFile(path));
    EXPECT_EQ(items(loaded), items(holder));
}

TEST_F(TqalMsgHolderTest, EmptyHolderSavesAnEmptyFile)
{
    // No count of 0 is written. Loading such a file succeeds and empties the holder, so the old
    // item must be gone.
    const QString path = home.file("empty.txt");
    ASSERT_TRUE(holder.SaveToFile(path));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(fileBytes(path), QByteArray());
    TqalMsgHolder loaded;
    loaded.SetItems({{1, QString(), QStringLiteral("old")}});
    ASSERT_TRUE(loaded.LoadFromFile(path));
    EXPECT_EQ(loaded.Count(), 0);
}

TEST_F(TqalMsgHolderTest, SaveRefusesTextsTheFileCannotHoldAndKeepsTheOldFile)
{
    const QString path = home.file("keep.txt");
    writeBytes(path, "old");
    struct Case
    {
        const char16_t *text;
        bool encrypt;
    };
    // The first two texts have no place in the one-byte character set, and the third holds the
    // closing mark on a line of its own, which would end the text early on loading. Arabic is
    // refused only when encryption is on.
    const Case cases[] = {
        {u"emoji \U0001F600", false},
        {u"\u4e2d", false},
        {u"a\r\n{$END$}\r\nb", false},
        {u"\u0645", true},
    };
    for (const Case &c : cases) {
        errors.clear();
        holder.SetEncrypt(c.encrypt);
        holder.SetItems({{1, QString(), QString::fromUtf16(c.text)}});
        EXPECT_FALSE(holder.SaveToFile(path));
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].startsWith(QStringLiteral("MSG1.SaveToFile\r\n"))) << errors[0].toStdString();
        // The file is written once before the loop, so each failed save must leave it whole for
        // the next case.
        EXPECT_EQ(fileBytes(path), QByteArray("old"));
    }
}

TEST_F(TqalMsgHolderTest, LoadReportsMissingAndDamagedFiles)
{
    // A missing file is reported and then aborts, unlike a damaged one, which returns false.
    EXPECT_THROW(holder.LoadFromFile(home.file("none.txt")), SilentAbort);
    EXPECT_EQ(errors, QStringList{QStringLiteral("MSG1.LoadFromFile\r\nFile not found.")});

    struct Case
    {
        const char *bytes;
        int kept;
    };
    // Items read before the damage are kept, so a file that announces two items and holds one
    // leaves 1. The same holder is used throughout, and the 0 after that case shows that loading
    // drops the earlier items first.
    const Case cases[] = {
        {"x\r\n", 0},
        {"2\r\n1\r\na\r\n{$END$}\r\nb\r\n{$END$}\r\n", 1}, // the second item is missing
        {"1\r\n1\r\na\r\n{$END$}\r\nb\r\n", 0}, // no closing mark
        {"1\r\nseven\r\na\r\n{$END$}\r\nb\r\n{$END$}\r\n", 0}, // number is not a number
    };
    for (const Case &c : cases) {
        errors.clear();
        const QString path = home.file("bad.txt");
        writeBytes(path, c.bytes);
        EXPECT_FALSE(holder.LoadFromFile(path)) << c.bytes;
        EXPECT_EQ(holder.Count(), c.kept);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].startsWith(QStringLiteral("MSG1.LoadFromFile\r\n")));
    }
}

TEST_F(TqalMsgHolderTest, LookupsAbortNamingFormAndHolder)
{
    holder.SetItems({{1, QStringLiteral("أ"), QStringLiteral("a")}});
    struct Case
    {
        std::function<void()> call;
        const char *message;
    };
    // The text lookups name both the form and the holder, the index operations only the holder.
    // Indexes start at 0, so with one item index 1 is already out of range.
    const Case cases[] = {
        {[&] { holder.GetStrE(7); }, "ListClinic.MSG1.GetStrE\r\nItem ID (7) not found."},
        {[&] { holder.GetStrA(7); }, "ListClinic.MSG1.GetStrA\r\nItem ID (7) not found."},
        {[&] { holder.GetItemRec(1); }, "MSG1.GetItemRec\r\nIndex (1) out of range."},
        {[&] { holder.Replace(-1, {}); }, "MSG1.Replace\r\nIndex (-1) out of range."},
    };
    for (const Case &c : cases) {
        errors.clear();
        EXPECT_THROW(c.call(), SilentAbort);
        EXPECT_EQ(errors, QStringList{QString::fromUtf8(c.message)});
    }
    EXPECT_EQ(holder.GetStrA(1), QStringLiteral("أ"));
}

TEST_F(TqalMsgHolderTest, StoredTableIsSortedAndDuplicatesAsk)
{
    TqalMsgHolder designed;
    designed.SetItems({{3, QString(), QStringLiteral("c")},
                       {1, QString(), QStringLiteral("a")},
                       {2, QString(), QStringLiteral("b")}});
    EXPECT_EQ(numbers(designed), QList<int>({1, 2, 3}));
    EXPECT_EQ(designed.GetIndex(1), 0);

    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // After the leading byte comes the count 3, then for each record its number, Arabic text
        // and English text. Number 3 occurs twice, which makes ReadItems ask.
        out << quint8(14) << qint32(3) << qint32(3) << QString() << QStringLiteral("c") << qint32(1) << QString()
            << QStringLiteral("a") << qint32(3) << QString() << QStringLiteral("c2") << quint8(0);
    }
    QDataStream in(bytes);
    answer = false;
    ASSERT_TRUE(holder.ReadItems(in));
    EXPECT_EQ(numbers(holder), QList<int>({1, 3}));
    // The answer was no, so the first text for number 3 stays and "c2" is dropped.
    EXPECT_EQ(holder.GetStrE(3), QStringLiteral("c"));
    EXPECT_EQ(questions, QStringList{QStringLiteral("Item number 3 already exists. Do you want to replace ?")});

    QByteArray written;
    {
        QDataStream out(&written, QIODevice::WriteOnly);
        holder.SetEncrypt(true);
        holder.WriteItems(out);
    }
    TqalMsgHolder copy;
    // The reading side needs the same encryption setting as the holder that wrote the stream.
    copy.SetEncrypt(true);
    QDataStream back(written);
    ASSERT_TRUE(copy.ReadItems(back));
    EXPECT_EQ(items(copy), items(holder));

    // Three bytes are missing at the end. ReadItems then fails as a whole and leaves the items in
    // place, whereas LoadFromFile keeps what it could read.
    QByteArray cut = written.left(written.size() - 3);
    QDataStream damaged(cut);
    QString error;
    EXPECT_FALSE(copy.ReadItems(damaged, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(items(copy), items(holder));
}

TEST_F(TqalMsgHolderTest, EditingOperations)
{
    holder.SetItems({{1, QString(), QStringLiteral("a")}, {2, QString(), QStringLiteral("b")}});
    answer = true;
    holder.Add(2, QStringLiteral("ب"), QStringLiteral("b2"));
    EXPECT_EQ(holder.GetStrE(2), QStringLiteral("b2"));
    answer = false;
    holder.Add(2, QString(), QStringLiteral("b3"));
    EXPECT_EQ(holder.GetStrE(2), QStringLiteral("b2"));
    EXPECT_EQ(holder.Count(), 2);
    holder.Add(0, QString(), QStringLiteral("z"));
    EXPECT_EQ(numbers(holder), QList<int>({1, 2, 0})); // appended, not sorted
    // Replace goes by index, not by number: index 2 is the item just added with number 0, which
    // becomes number 5.
    holder.Replace(2, {5, QString(), QStringLiteral("five")});
    EXPECT_EQ(holder.GetStrE(5), QStringLiteral("five"));
    // Deleting an unknown number or index does nothing, while Replace with a bad index aborts.
    holder.Delete(42);
    holder.DeleteAt(9);
    holder.DeleteAt(-1);
    EXPECT_EQ(holder.Count(), 3);
    holder.Delete(1);
    EXPECT_EQ(numbers(holder), QList<int>({2, 5}));
    TqalMsgHolder copy;
    copy.Assign(&holder);
    // Assigning null leaves the copied items alone.
    copy.Assign(nullptr);
    EXPECT_EQ(items(copy), items(holder));
    holder.Clear();
    EXPECT_EQ(holder.Count(), 0);
    // The copy holds its own items, so clearing the source does not touch it.
    EXPECT_EQ(copy.Count(), 2);
}
