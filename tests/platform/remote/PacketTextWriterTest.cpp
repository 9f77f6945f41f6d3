// A provider's answer written while its query runs is byte for byte the text
// written from the query's result held as values, whatever form SQLite keeps
// a cell in: numbers where texts are declared and texts where numbers are,
// malformed UTF-8, escapes, date-times of other forms, money held as text.
#include "support/TestSupport.h"
#include "platform/base/CallMemory.h"
#include "platform/remote/PacketReader.h"
#include "platform/remote/PacketTextWriter.h"
#include "platform/sql/SqlConnection.h"

#include <gtest/gtest.h>

using namespace remote;

namespace {

constexpr int Headroom = 4;
const QByteArray AnswerHead = R"({"id":7,"ok":true})";

// Each row stores one cell of every declared type, written as SQLite's own
// literals so that a cell keeps the storage it is given.
const char *const StoredRows[] = {
    // the usual forms
    "1, 42, 1, 12345, 12.345, 0.1, 'plain', '2024-03-01 08:30:00.000', X'00FF'",
    "2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL",
    // texts where numbers are declared and numbers where texts are
    "3, '12abc', 'yes', '12.5', 'x', '1e3', 123, '2024/03/01', 'bytes'",
    "4, 9007199254740993, 0.0, -3.14159, -0.005, 9e999, char(34, 92, 10, 13, 9, 8, 12, 1, 31, 127),"
    " '2024-02-30 00:00:00.000', NULL",
    "5, 2.7, 2, -922337203685477.5808, 1.5, -0.0, CAST(X'EFBBBF41' AS TEXT), 20240301, 7",
    "6, -9007199254740993, -1, '-0.00005', '12.999', 1e-300, 'مريض رقم 5', '2024-03-01T08:30:00.000', ''",
    // well-formed UTF-8 of every length, noncharacters included
    "7, 0, 0, 0, 0, 0, CAST(X'F09F988041C3A9E0A4B9EFBFBEEFBFBF' AS TEXT), '', X''",
    // malformed UTF-8: overlong, a surrogate, past U+10FFFF, cut short, a lone continuation
    "8, 0, 0, 0, 0, 0, CAST(X'C0AF41' AS TEXT), '1999-12-31 23:59:59.999', NULL",
    "9, 0, 0, 0, 0, 0, CAST(X'41EDA080' AS TEXT), '2024-13-01 00:00:00.000', NULL",
    "10, 0, 0, 0, 0, 0, CAST(X'F490808041' AS TEXT), ' 2024-03-01 ', NULL",
    "11, 0, 0, 0, 0, 0, CAST(X'41E282' AS TEXT), '2024-03-01 24:00:00.000', NULL",
    "12, 0, 0, 0, 0, 0, CAST(X'80' AS TEXT), 'not a date', NULL",
    "13, 0, 0, 0, 0, 0, CAST(X'41FF4200' AS TEXT), NULL, NULL",
};

class PacketTextWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        db = sql::SqlConnection::open(home.file(QStringLiteral("Cells.db")), &error, true);
        ASSERT_TRUE(db) << error.toStdString();
        ASSERT_TRUE(
            db->execute(QStringLiteral("CREATE TABLE Cells (Id INT NOT NULL PRIMARY KEY, I INT NULL, B BIT NULL,"
                                       " M MONEY NULL, D DECIMAL(10, 2) NULL, F FLOAT NULL, T VARCHAR(60) NULL,"
                                       " DT DATETIME NULL, BY VARBINARY(20) NULL)"))
                .ok);
        for (const char *row : StoredRows) {
            const sql::SqlResult r = db->executeNative(QStringLiteral("INSERT INTO Cells VALUES (%1)").arg(row));
            ASSERT_TRUE(r.ok) << row << ": " << r.error.toStdString();
        }
    }

    // The answer as written from the query's result held as values.
    QByteArray heldText(const QString &query)
    {
        const sql::SqlResult r = db->execute(query);
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        DataPacket packet;
        for (const sql::SqlColumn &c : r.columns)
            packet.columns.append(packetColumnOf(c));
        packet.rows = r.rows;
        return packetAnswerText(AnswerHead, packet, Headroom);
    }

    testsupport::TempHome home;
    std::unique_ptr<sql::SqlConnection> db;
};

// Where two texts part, shown with what follows in each.
std::string firstDifference(const QByteArray &a, const QByteArray &b)
{
    qsizetype at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    if (at == a.size() && at == b.size())
        return "the same";
    return "at byte " + std::to_string(at) + ": " + a.mid(at, 40).toHex(' ').toStdString() + " | "
           + b.mid(at, 40).toHex(' ').toStdString() + " after "
           + a.mid(std::max<qsizetype>(0, at - 60), 60).toStdString();
}

} // namespace

TEST_F(PacketTextWriterTest, RowsWrittenFromTheStatementAreTheTextOfTheHeldResult)
{
    // What a cell of another form than its column's becomes on the wire does
    // not read back as the cell (a text in an integer column goes as 0, a
    // date-time column's text that is no date is refused by the reader),
    // as it was when written from the held result: those queries are only
    // compared.
    const struct
    {
        QString query;
        bool readsBack;
    } cases[] = {
        {QStringLiteral("Select * From Cells Order By Id"), false},
        {QStringLiteral("Select T, DT, M * 2 As Twice, Id From Cells Where Id > 2 Order By Id Desc"), false},
        {QStringLiteral("Select Id, I, B, M, D, F, T From Cells Order By Id"), false},
        {QStringLiteral("Select Id, I, B, M, D, F, T From Cells Where Id In (1, 2, 6, 7) Order By Id"), true},
        {QStringLiteral("Select DT From Cells Where Id In (1, 6, 8)"), true},
        {QStringLiteral("Select * From Cells Where Id < 0"), true},
    };
    for (const auto &[query, readsBack] : cases) {
        PacketTextWriter writer(AnswerHead, Headroom);
        const sql::SqlResult r = db->execute(query, {}, writer);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        ASSERT_TRUE(writer.started()) << query.toStdString();
        EXPECT_TRUE(r.rows.isEmpty());
        // The headroom is left for the transport to fill.
        const QByteArray written = writer.finish().sliced(Headroom);
        const QByteArray held = heldText(query).sliced(Headroom);
        EXPECT_TRUE(written == held) << query.toStdString() << ": " << firstDifference(written, held);

        if (!readsBack)
            continue;
        // And it reads back as the query's own rows.
        QJsonObject members;
        DataPacket back;
        bool found = false;
        QString error;
        ASSERT_TRUE(readPacketAnswer(written, &members, &back, &found, &error)) << error.toStdString();
        EXPECT_TRUE(found);
        EXPECT_EQ(members.value("id").toInt(), 7);
        EXPECT_EQ(back.rows, db->execute(query).rows) << query.toStdString();
    }
}

TEST_F(PacketTextWriterTest, ResultsTypedOnlyByTheirValuesStayInTheResult)
{
    PacketTextWriter writer(AnswerHead, Headroom);
    const sql::SqlResult r = db->execute(QStringLiteral("Select Id, DT + 1 As Later From Cells"), {}, writer);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_FALSE(writer.started());
    EXPECT_EQ(r.rows.size(), qsizetype(std::size(StoredRows)));

    // A batch's rows, too, come back in its result.
    PacketTextWriter batchWriter(AnswerHead, Headroom);
    const sql::SqlResult batch =
        db->execute(QStringLiteral("Select Id From Cells; Select T From Cells"), {}, batchWriter);
    ASSERT_TRUE(batch.ok) << batch.error.toStdString();
    EXPECT_FALSE(batchWriter.started());
    EXPECT_EQ(batch.rows.size(), qsizetype(std::size(StoredRows)));
}

TEST_F(PacketTextWriterTest, AFailureAfterSomeRowsIsTheStatementsFailure)
{
    ASSERT_TRUE(db->executeNative(QStringLiteral("INSERT INTO Cells (Id, I) VALUES (100, -9223372036854775808)")).ok);
    PacketTextWriter writer(AnswerHead, Headroom);
    const sql::SqlResult r = db->execute(QStringLiteral("Select Id, Abs(I) As A From Cells Order By Id"), {}, writer);
    EXPECT_TRUE(writer.started()); // the rows before the failing one were handed over
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("overflow"), Qt::CaseInsensitive)) << r.error.toStdString();
}

TEST_F(PacketTextWriterTest, RoomForTheExpectedSizeIsChargedAtOnceAndChangesNoText)
{
    const QString query = QStringLiteral("Select * From Cells Order By Id");
    const QByteArray held = heldText(query).sliced(Headroom); // the headroom is the transport's
    const qint64 totalLimit = CallMemory::totalLimit();
    const qint64 userLimit = CallMemory::userLimit();
    constexpr qint64 MiB = CallMemory::MiB;
    const struct
    {
        const char *name;
        qint64 expected;
        qint64 userLimit; // 0: none
        bool charged; // the room taken from the call's memory before any row
    } cases[] = {
        {"none expected", 0, 0, false},
        {"less than the first buffer", 1000, 0, false},
        {"a large answer", 2 * MiB, 0, true},
        {"more than the user's calls may hold", 2 * MiB, 3 * MiB, false},
    };
    for (const auto &c : cases) {
        CallMemory::setLimits(0, c.userLimit);
        CallMemory::Claim claim(1);
        const CallMemory::Scope scope(&claim);
        PacketTextWriter writer(AnswerHead, Headroom, 0, c.expected);
        if (c.charged)
            EXPECT_GE(claim.bytes(), 2 * c.expected) << c.name;
        else
            EXPECT_EQ(claim.bytes(), 0) << c.name;
        const sql::SqlResult r = db->execute(query, {}, writer);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_TRUE(writer.refusal().isEmpty()) << c.name;
        // All but the rows', the packet's and the answer's ends.
        EXPECT_EQ(writer.size(), Headroom + held.size() - 3) << c.name;
        const QByteArray written = writer.finish().sliced(Headroom);
        EXPECT_TRUE(written == held) << c.name << ": " << firstDifference(written, held);
    }
    CallMemory::setLimits(totalLimit, userLimit);
}
