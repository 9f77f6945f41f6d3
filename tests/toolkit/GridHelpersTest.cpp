// The grid helpers of the client's screens: finding a column by field name,
// check-mark columns and the form colours of Qal grids and Vel panels.
#include "toolkit/GridColumnModel.h"
#include "toolkit/GridHelpers.h"
#include "toolkit/SymbolFont.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelPanel.h"

#include "platform/dataset/BooleanField.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/IntegerField.h"

#include <gtest/gtest.h>

namespace {

// Four columns over three fields and two rows, the first paid and the second not. PROC_ID is shown
// twice, in columns 1 and 3, so that a search by name has to choose between them.
class GridHelpersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ds.Add<IntegerField>(QStringLiteral("Id"));
        ds.Add<IntegerField>(QStringLiteral("PROC_ID"));
        ds.Add<BooleanField>(QStringLiteral("Paid"));
        ds.CreateDataSet();
        for (bool paid : {true, false}) {
            ds.Append();
            ds.FieldByName(QStringLiteral("Paid")).SetAsBoolean(paid);
            ds.Post();
        }
        // Appending leaves the last row current, so the cursor goes back to the first before the
        // grid is connected.
        ds.First();
        source.SetDataSet(&ds);
        grid = new TqalDBGrid(&form);
        for (const char *name : {"Id", "PROC_ID", "Paid", "PROC_ID"}) {
            GridColumn &column = grid->AddColumn();
            // Both languages use the same field, so switching the grid's direction changes fonts
            // but not which field a column shows.
            column.FieldName_a = column.FieldName_e = QString::fromLatin1(name);
        }
        // The columns were filled through plain references, which the grid cannot notice, so it
        // has to be told once they are complete.
        grid->ColumnsChanged();
        grid->SetDataSource(&source);
    }

    // Members are destroyed in reverse order: the form takes its grid with it first, then the
    // source goes and the data set last. Moving ds below the form would leave the grid connected
    // to a data set already gone.
    ClientDataSet ds;
    DataSource source;
    QWidget form;
    TqalDBGrid *grid = nullptr;
};

TEST_F(GridHelpersTest, FindGridColumnTellsNoMatchFromTheFirstColumn)
{
    struct Case
    {
        const char *list;
        int index;
    };
    // PROC_ID matches columns 1 and 3 and the answer is 3. In "Missing|Id" the second entry would
    // match column 0, but it is not tried, and the answer must be -1 so that a caller cannot take
    // it for the first column.
    const Case cases[] = {
        {"Proc_id", 3}, // the last matching column, ignoring case
        {"id|Proc_id", 0}, // only the first entry counts: the first column
        {"Paid", 2},       {"Missing|Id", -1}, // no match is not the first column
        {"", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FindGridColumn(*grid, QString::fromLatin1(c.list)), c.index) << c.list;
}

TEST_F(GridHelpersTest, CheckColumnsShowMarksInWingdings)
{
    // The names are compared without regard to case, and an entry that matches no column is passed
    // over without an error.
    SetCheckColumns(*grid, QStringLiteral("paid|Nothing"));
    EXPECT_EQ(grid->model()->index(0, 2).data().toString(), QStringLiteral("P"));
    EXPECT_EQ(grid->model()->index(1, 2).data().toString(), QStringLiteral("O"));
    const GridColumn &paid = grid->Columns(2);
    EXPECT_EQ(paid.Font.family(), QStringLiteral("Wingdings 2"));
    EXPECT_TRUE(paid.Font.bold());
    EXPECT_EQ(paid.Font.pointSize(), 14);
    EXPECT_EQ(paid.TitleFont, grid->Columns(0).TitleFont) << "the title is read as a word, like the others";
    EXPECT_EQ(paid.FontColor, QColor(Qt::red));
    EXPECT_NE(grid->Columns(0).Font.family(), QStringLiteral("Wingdings 2"));
    // The screens switch the grid's language after marking their columns.
    for (bool rightToLeft : {true, false, true}) {
        // A column keeps a font for each language, so a mark font set for only one of them would
        // be lost at a switch. Going to and fro also shows that a switch does not put the old font
        // back.
        grid->SetBiDiMode(rightToLeft);
        EXPECT_EQ(grid->Columns(2).Font.family(), QStringLiteral("Wingdings 2")) << rightToLeft;
        EXPECT_NE(grid->Columns(0).Font.family(), QStringLiteral("Wingdings 2")) << rightToLeft;
    }
}

// Screens mark their check columns while the dataset is still closed, and
// their datasets make the field anew at each opening: the marks hold all
// the same, and never fall back to the field's "True" and "False".
TEST(CheckColumnsTest, MarksHoldForAFieldMadeAfterTheColumnWasMarked)
{
    remote::DataPacket packet;
    remote::PacketColumn id, active;
    id.name = QStringLiteral("Id");
    id.type = QStringLiteral("INT");
    active.name = QStringLiteral("Is_active");
    active.type = QStringLiteral("BIT");
    packet.columns = {id, active};
    // The third row has no value at all. It must show an empty cell, since a cross would claim
    // that the answer was no.
    packet.rows = {{qlonglong(1), true}, {qlonglong(2), false}, {qlonglong(3), QVariant()}};
    ClientDataSet ds;
    DataSource source(&ds);
    QWidget form;
    auto *grid = new TqalDBGrid(&form);
    for (const char *name : {"Id", "Is_active"}) {
        GridColumn &column = grid->AddColumn();
        column.FieldName_a = column.FieldName_e = QString::fromLatin1(name);
    }
    grid->ColumnsChanged();
    grid->SetDataSource(&source);
    // At this moment the data set has no fields, so the marks can be tied only to the column and
    // its field name.
    SetCheckColumns(*grid, QStringLiteral("Is_active"));
    for (const char *opening : {"first", "again"}) {
        SCOPED_TRACE(opening);
        ds.SetData(packet);
        const QString shown[] = {QStringLiteral("P"), QStringLiteral("O"), QString()};
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(grid->model()->index(row, 1).data().toString(), shown[row]) << row;
        EXPECT_EQ(grid->model()->index(0, 0).data().toString(), QStringLiteral("1")) << "other columns as before";
        // The first row is current after the data is set, and its value is true. Other users of
        // the field, outside this grid, still read the word.
        EXPECT_EQ(ds.FieldByName(QStringLiteral("Is_active")).DisplayText(), QStringLiteral("True"))
            << "the marks are the column's, the field keeps its texts";
    }
}

TEST(SymbolFontTest, WingdingsLettersHaveUnicodeTwins)
{
    struct Case
    {
        const char *family;
        QString text;
        QString twin;
    };
    // The font name is matched without regard to case, letters with no twin stay as they are (the
    // x in PxO), and in a plain font a P remains a P.
    const Case cases[] = {
        {"Wingdings 2", QStringLiteral("P"), QString(QChar(0x2714))},
        {"wingdings 2", QStringLiteral("O"), QString(QChar(0x2718))},
        {"Wingdings 2", QStringLiteral("PxO"), QString(QChar(0x2714)) + u'x' + QChar(0x2718)},
        {"Wingdings 2", QString(), QString()},
        {"Tahoma", QStringLiteral("P"), QStringLiteral("P")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SymbolTextAsUnicode(QString::fromLatin1(c.family), c.text), c.twin)
            << c.family << c.text.toStdString();
}

TEST(SymbolFontTest, AMissingSymbolFontDrawsTheTwinsInThePlainFontAtItsSizeAndWeight)
{
    QFont symbols(QStringLiteral("Wingdings 2"), 14);
    symbols.setBold(true);
    const DrawableText drawn = DrawableSymbolText(symbols, QStringLiteral("P"));
    if (!SymbolFontMissing(symbols)) {
        EXPECT_EQ(drawn.text, QStringLiteral("P"));
        EXPECT_EQ(drawn.font, symbols);
        return;
    }
    EXPECT_EQ(drawn.text, QString(QChar(0x2714)));
    EXPECT_NE(drawn.font.family(), QStringLiteral("Wingdings 2"));
    EXPECT_TRUE(drawn.font.bold());
    EXPECT_EQ(drawn.font.pointSize(), 14);

    const QFont plain(QStringLiteral("Tahoma"), 9);
    EXPECT_FALSE(SymbolFontMissing(plain));
    EXPECT_EQ(DrawableSymbolText(plain, QStringLiteral("P")).text, QStringLiteral("P"));
}

TEST_F(GridHelpersTest, ColorFormGridsColoursGridsByColumnPositionAndPanels)
{
    // Made before the call, because ColorFormGrids() is given only the form and colours the grids
    // and panels it finds there.
    auto *panel = new TvelPanel(&form);
    ColorFormGrids(&form);
    EXPECT_EQ(grid->Color(), QColor(0xDD, 0xEE, 0xE1));
    struct Case
    {
        int column;
        QColor cell;
        QColor title;
    };
    // The colours alternate with the column's position, starting at 0, so columns 0 and 2 agree
    // and column 1 differs, whatever fields they show.
    const Case cases[] = {
        {0, QColor(0xEC, 0xE8, 0xE0), QColor(0xE6, 0xDC, 0xB4)},
        {1, QColor(0xF0, 0xF0, 0xF0), QColor(0xFA, 0xF0, 0xC8)},
        {2, QColor(0xEC, 0xE8, 0xE0), QColor(0xE6, 0xDC, 0xB4)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(grid->Columns(c.column).Color, c.cell) << c.column;
        EXPECT_EQ(grid->Columns(c.column).TitleColor, c.title) << c.column;
    }
    EXPECT_TRUE(panel->GradFill());
}

} // namespace
