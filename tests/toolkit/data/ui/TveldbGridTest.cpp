// The Vel data grid and its totals footer over a small client dataset:
// column and row colours, shared widths, the saved layout, dropped files, the
// keyboard layout by column, the totals column rule and the footer's totals
// and placement.
#include "tests/support/TestSupport.h"

#include "toolkit/GridColumnStream.h"
#include "toolkit/GridIndicator.h"
#include "toolkit/GridText.h"
#include "toolkit/RecordingMessageService.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/core/IniFile.h"
#include "toolkit/data/ui/TveldbGrid.h"
#include "toolkit/data/ui/TveldbGridFooter.h"

#include "platform/base/ProgramHome.h"
#include "platform/base/SilentAbort.h"
#include "platform/dataset/CurrencyField.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/IntegerDateField.h"
#include "platform/dataset/IntegerField.h"
#include "platform/dataset/StringField.h"
#include "platform/os/KeyboardLayouts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QHeaderView>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QUrl>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>

namespace {

class VelGridTest : public ::testing::Test
{
protected:
    // The fields are added before CreateDataSet and the rows only after it, and the grid gets its
    // columns before its data source. Tests that need a footer add it in the derived fixture.
    void SetUp() override
    {
        ProgramHome::set(home.path(), QStringLiteral("Prog"));
        ds.Add<IntegerField>(QStringLiteral("Id"));
        auto &remark = ds.Add<StringField>(QStringLiteral("Remark"), 30);
        // The display widths 30 and 10 matter beyond looks: the AutoSize test expects the free
        // width to be shared in the ratio 3 to 1.
        remark.SetDisplayWidth(30);
        auto &user = ds.Add<StringField>(QStringLiteral("UserName"), 10);
        user.SetDisplayWidth(10);
        ds.Add<CurrencyField>(QStringLiteral("Amount"));
        auto &risky = ds.Add<IntegerField>(QStringLiteral("Risky"));
        risky.SetFieldKind(FieldKind::Calculated);
        // The calculated field fails on the record whose Id equals failOn. The value 0 switches
        // this off, as the Ids start at 1.
        ds.OnCalcFields = [this](ClientDataSet &d) {
            if (failOn != 0 && d.FieldByName(QStringLiteral("Id")).AsInteger() == failOn)
                throw std::runtime_error("no value");
            d.FieldByName(QStringLiteral("Risky")).SetAsInteger(1);
        };
        ds.CreateDataSet();
        // With the null as zero the amounts add up to 10 + 2.5 + 7.5 + 1 = 21, and the Ids 1 to 5
        // to 15. The footer tests rely on both sums.
        const QVariant amounts[] = {QVariant(10), QVariant(), QVariant(2.5), QVariant(7.5), QVariant(1)};
        for (int i = 0; i < 5; ++i) {
            ds.Append();
            ds.FieldByName(QStringLiteral("Id")).SetAsInteger(i + 1);
            ds.FieldByName(QStringLiteral("Remark")).SetAsString(QStringLiteral("r%1").arg(i + 1));
            ds.FieldByName(QStringLiteral("Amount")).SetAsVariant(amounts[i]);
            ds.Post();
        }
        // Appending leaves the dataset on the last record, so it is moved back to give the tests a
        // known start.
        ds.First();
        source.SetDataSet(&ds);

        // The object names of form and grid make up the section "UserLog.grdLog" under which the
        // saved layout is kept.
        form.setObjectName(QStringLiteral("UserLog"));
        grid = new TveldbGrid(&form);
        grid->setObjectName(QStringLiteral("grdLog"));
        for (const char *name : {"Id", "Remark", "UserName", "Amount"}) {
            GridColumn &column = grid->AddColumn();
            // Both languages start on the same field, so a change of direction swaps the field
            // only in a test that sets the two apart.
            column.FieldName_a = column.FieldName_e = QString::fromLatin1(name);
        }
        // AddColumn hands out a column whose field names are set afterwards, so the grid is told
        // of the change once all of them are filled in.
        grid->ColumnsChanged();
        grid->SetDataSource(&source);
        grid->setGeometry(0, 0, 600, 220);
    }

    // The members are destroyed from the last to the first: the form goes first and takes its
    // child grid with it, while the source and the dataset the grid uses still exist. The program
    // home is the last to go.
    testsupport::TempHome home;
    int failOn = 0;
    ClientDataSet ds;
    DataSource source;
    QWidget form;
    TveldbGrid *grid = nullptr;
};

TEST_F(VelGridTest, ColumnsAlternateWhiteAndGreyAndTitlesAlternateTheirColours)
{
    struct Case
    {
        int column;
        QColor cell;
        QColor title;
    };
    const Case cases[] = {
        {0, QColor(255, 255, 255), QColor(250, 240, 200)},
        {1, QColor(236, 232, 224), QColor(230, 220, 180)},
        {2, QColor(255, 255, 255), QColor(250, 240, 200)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TveldbGrid::defaultColumnColor(c.column), c.cell) << c.column;
        EXPECT_EQ(TveldbGrid::defaultTitleColor(c.column), c.title) << c.column;
    }
    // A new title is centred 8-point "Microsoft Sans Serif", bold in English.
    const GridColumn &column = grid->Columns(0);
    EXPECT_EQ(column.TitleAlignment, Qt::AlignHCenter | Qt::AlignVCenter);
    EXPECT_EQ(column.TitleFont_a.family(), QStringLiteral("Microsoft Sans Serif"));
    EXPECT_EQ(column.TitleFont_a.pointSize(), 8);
    EXPECT_FALSE(column.TitleFont_a.bold());
    EXPECT_TRUE(column.TitleFont_e.bold());
    EXPECT_EQ(column.Font_e.family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(column.Font_e.pointSize(), 10);
}

TEST_F(VelGridTest, RowBiColorShadesTheOddRecordsOnTheImage)
{
    grid->Set_RowBiColor(true);
    form.show();
    // A selected row would be painted in the selection colour and spoil the comparison of pixels.
    grid->selectionModel()->clearSelection();
    const QImage image = grid->viewport()->grab().toImage();
    for (int row = 0; row < 4; ++row) {
        for (int column : {0, 1}) {
            const QRect cell = grid->visualRect(grid->model()->index(row, column));
            const QColor base = TveldbGrid::defaultColumnColor(column);
            // Shading takes 16 off each channel: the white of column 0 becomes (239, 239, 239),
            // and (236, 232, 224) of column 1 becomes (220, 216, 208). Row index 0 is record 1, so
            // the even indexes are the shaded ones.
            const QColor shaded(base.red() - 16, base.green() - 16, base.blue() - 16);
            // The pixel is taken close to the right edge of the cell at half its height, where the
            // short texts leave the background visible.
            EXPECT_EQ(image.pixelColor(cell.right() - 2, cell.center().y()), row % 2 == 0 ? shaded : base)
                << row << "," << column;
        }
    }
}

TEST_F(VelGridTest, AutoSizeColumnsShareTheFreeWidthByDisplayWidth)
{
    RecordingMessageService boxes;
    form.show();
    grid->Columns(1).AutoSize = true;
    grid->Columns(2).AutoSize = true;
    // The width is changed by the difference between the wanted and the present free width, so the
    // test does not depend on how wide headers and frames are.
    grid->resize(grid->width() + 400 - grid->FreeWidth(), grid->height());
    ASSERT_EQ(grid->FreeWidth(), 400);
    grid->SetupColumnsWidths();
    // 400 pixels shared by display widths 30 and 10 give 400 * 30 / 40 = 300 and 400 * 10 / 40 =
    // 100.
    EXPECT_EQ(grid->Columns(1).Width(), 300);
    EXPECT_EQ(grid->Columns(2).Width(), 100);
    EXPECT_EQ(grid->columnWidth(1), 300);

    // No room at all, or less than none: narrow but positive widths, no box.
    for (int free : {0, -150}) {
        // The same correction brings the free width to 0 and then to -150, where a plain share
        // would be zero or negative.
        grid->resize(grid->width() + free - grid->FreeWidth(), grid->height());
        grid->SetupColumnsWidths();
        EXPECT_GT(grid->Columns(1).Width(), 0) << free;
        EXPECT_GT(grid->Columns(2).Width(), 0) << free;
    }
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(VelGridTest, SavedLayoutWritesEveryColumnAndReadsItBack)
{
    grid->Set_SaveLayout(true);
    const int widths[] = {40, 120, 70, 90};
    for (int i = 0; i < 4; ++i)
        grid->Columns(i).SetWidth(widths[i]);
    // A hidden column is stored as -1 in place of its width of 70.
    grid->Columns(2).Visible = false;
    // Disabling the source is what writes the layout, and enabling it again is what reads it, so
    // the file can be checked and changed in between.
    source.SetEnabled(false);
    IniFile ini(ProgramHome::iniFile());
    const QString section = QStringLiteral("UserLog.grdLog");
    const char *expected[] = {"40", "120", "-1", "90"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ini.readText(section, QStringLiteral("Column_%1").arg(i)).value_or(QString()),
                  QString::fromLatin1(expected[i]))
            << i;

    ASSERT_TRUE(ini.writeText(section, QStringLiteral("Column_1"), QStringLiteral("150")));
    // An entry that is no number is passed over, and the column keeps the 90 it had.
    ASSERT_TRUE(ini.writeText(section, QStringLiteral("Column_3"), QStringLiteral("not a number")));
    source.SetEnabled(true);
    EXPECT_EQ(grid->Columns(1).Width(), 150);
    EXPECT_EQ(grid->columnWidth(1), 150);
    EXPECT_EQ(grid->Columns(3).Width(), 90);
}

TEST_F(VelGridTest, DroppedFilesReachTheFormJoinedByBars)
{
    int count = 0;
    QString names;
    grid->_OnDropFile = [&](TveldbGrid &, int n, const QString &joined) {
        count = n;
        names = joined;
    };
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a")), QUrl::fromLocalFile(QStringLiteral("/tmp/b")),
                  QUrl::fromLocalFile(QStringLiteral("/tmp/c"))});
    // The text beside the URLs must not turn up among the names or in the count.
    data.setText(QStringLiteral("not a file"));
    grid->DropMimeData(data);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(names, QStringLiteral("/tmp/a|/tmp/b|/tmp/c"));

    // Each name is cut to 254 characters before the names are joined: 300 times x becomes 254, and
    // the bar and the second name still follow in full.
    grid->DropFiles({QString(300, u'x'), QStringLiteral("b")});
    EXPECT_EQ(names, QString(254, u'x') + QStringLiteral("|b"));
}

TEST_F(VelGridTest, ANumericColumnSwitchesToEnglishAndLeavingItReturnsToTheStartingLayout)
{
    RecordingKeyboardLayouts layouts;
    // install returns the layouts that were in place. They are put back at the end, because the
    // recorder lives on this test's stack.
    KeyboardLayouts *installed = KeyboardLayouts::install(&layouts);
    // This is the starting layout that the grid has to return to when the numeric column is left.
    layouts.activate(QStringLiteral("00000401"));
    grid->Columns(2).Keyboard = TxColumnKeyboard::kxSystem;
    grid->SetSelectedIndex(2);
    // The count is taken after the first selection, so mid(before) holds just the activations
    // caused by the two moves that follow.
    const qsizetype before = layouts.activations().size();
    grid->SetSelectedIndex(3); // Amount: a number
    grid->SetSelectedIndex(2); // back to a text column of the system layout
    EXPECT_EQ(layouts.activations().mid(before), (QStringList{QStringLiteral("00000409"), QStringLiteral("00000401")}));
    EXPECT_EQ(layouts.active(), QStringLiteral("00000401"));
    KeyboardLayouts::install(installed);
}

TEST_F(VelGridTest, TotalsOnlyForNumericColumnsOfAGridWithAFooter)
{
    RecordingMessageService boxes;
    // No footer is attached, so the request for a numeric column is dropped without a box or an
    // exception. The text column below is refused with both, so its type is judged even when there
    // is no footer.
    grid->SetTotalValue(3, true);
    EXPECT_FALSE(grid->Columns(3).TotalValue);
    EXPECT_THROW(grid->SetTotalValue(1, true), SilentAbort);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Only the following field types can have total: Smallint, Integer, "
                                               "Word, Float, Currency, BCD, AutoInc and LargeInt."));
    EXPECT_FALSE(grid->Columns(1).TotalValue);
}

TEST_F(VelGridTest, ALanguageSwitchSwapsFieldsTitlesFontsAndAlignments)
{
    GridColumn &remark = grid->Columns(1);
    // Column 1 now has a different field, title, font and alignment for each language, so each of
    // the swaps can be seen on its own.
    remark.FieldName_a = QStringLiteral("UserName");
    remark.Caption_a = QStringLiteral("ملاحظة");
    remark.Caption_e = QStringLiteral("Remark");
    remark.Font_a = QFont(QStringLiteral("Arial"), 12);
    remark.Align_a = TextAlignment::RightJustify;
    GridColumn &id = grid->Columns(0);
    id.FieldName_a.clear(); // no Arabic field: the column keeps the one it has
    // Only the English title is set. In the right-to-left case the title is still "No", so an
    // empty Arabic title falls back on it.
    id.Caption_e = QStringLiteral("No");
    struct Case
    {
        bool rtl;
        const char *remarkField;
        const char *remarkTitle;
        const char *font;
        TextAlignment align;
        const char *idTitle;
    };
    // The third case repeats the first, to show that switching back restores the English values
    // and that the Arabic ones did not overwrite them.
    const Case cases[] = {
        {false, "Remark", "Remark", "Tahoma", TextAlignment::LeftJustify, "No"},
        {true, "UserName", "ملاحظة", "Arial", TextAlignment::RightJustify, "No"},
        {false, "Remark", "Remark", "Tahoma", TextAlignment::LeftJustify, "No"},
    };
    for (const Case &c : cases) {
        grid->SetBiDiMode(c.rtl);
        EXPECT_EQ(remark.FieldName, QString::fromUtf8(c.remarkField)) << c.rtl;
        EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), QString::fromUtf8(c.remarkTitle));
        EXPECT_EQ(remark.Font.family(), QString::fromUtf8(c.font)) << c.rtl;
        EXPECT_EQ(remark.Alignment, c.align) << c.rtl;
        EXPECT_EQ(id.FieldName, QStringLiteral("Id")) << c.rtl;
        EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), QString::fromUtf8(c.idTitle));
    }
}

TEST_F(VelGridTest, RecordNumbersStandBesideTheIndicatorUnderTheirTitle)
{
    // The indicator is switched off first, so the test can show that asking for record numbers
    // brings it back by itself.
    grid->SetOptions(grid->Options() & ~dgIndicator);
    auto *header = qobject_cast<GridIndicatorHeader *>(grid->verticalHeader());
    ASSERT_NE(header, nullptr);
    EXPECT_FALSE(header->isVisibleTo(grid));
    grid->Set_ViewRecordNo(true);
    EXPECT_TRUE(grid->Options() & dgIndicator);
    EXPECT_TRUE(header->isVisibleTo(grid));
    // The header is the 11 pixels of the indicator plus the numbers, which are 48 wide until
    // another width is set.
    EXPECT_EQ(header->width(), 11 + 48);
    // The width asked for is kept within 20 to 200: 10 is raised to 20, 500 is lowered to 200 and
    // 60 stays.
    for (auto [asked, kept] : {std::pair{10, 20}, std::pair{500, 200}, std::pair{60, 60}}) {
        grid->Set_ViewRecNoWidth(asked);
        EXPECT_EQ(grid->_ViewRecNoWidth(), kept);
        EXPECT_EQ(header->width(), 11 + kept);
    }

    // Record numbers, a record being inserted counting as the record count + 1.
    ds.SetRecNo(3);
    ds.Insert();
    // The new row stands before record 3, at row index 2, and counts as 5 + 1 = 6. The rows below
    // it keep the numbers 3, 4 and 5 of their own records.
    const int numbers[] = {1, 2, 6, 3, 4, 5};
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(grid->RecordNumberOf(row), numbers[row]) << row;
    EXPECT_EQ(header->kindOf(2), GridIndicatorKind::Insert);
    ds.Cancel();

    // The title stands in the grid's corner, in the grid's direction.
    form.show();
    for (bool rtl : {false, true}) {
        grid->SetBiDiMode(rtl);
        EXPECT_EQ(header->recordNumberTitle(), rtl ? QStringLiteral("م") : QStringLiteral("No."));
        // The corner of a Qt table view is a button that is its direct child and has no accessor,
        // so it is looked up by type.
        auto *corner = grid->findChild<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(corner, nullptr);
        const QImage image = corner->grab().toImage();
        const QRect numbers = header->recordNumberArea(corner->rect());
        // Every pixel that differs from the top left one counts as ink and has to lie in the
        // numbers' area. The count guards against a blank corner, which would pass the position
        // check.
        int ink = 0;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (image.pixelColor(x, y) != image.pixelColor(0, 0)) {
                    ++ink;
                    EXPECT_TRUE(numbers.contains(x, y)) << rtl << " ink outside the numbers at " << x;
                }
        EXPECT_GT(ink, 0) << rtl;
    }
}

TEST(VelGridTextTest, CellTextsBreakIntoLinesAtSemicolonsAndBars)
{
    struct Case
    {
        const char *text;
        QStringList lines;
    };
    // A separator at the very start adds no line, while one in the middle or at the end leaves an
    // empty one: "a;;b" gives three lines and "a|" gives two. Empty text gives no lines at all,
    // not one empty line.
    const Case cases[] = {
        {"plain", {"plain"}}, {"a;b|c", {"a", "b", "c"}}, {";a", {"a"}}, {"a;;b", {"a", "", "b"}},
        {"a|", {"a", ""}},    {"a\nb", {"a", "b"}},       {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GridTextLines(QString::fromUtf8(c.text)), c.lines) << c.text;
}

TEST(VelGridTextTest, LinesAreWrittenFromTheTopRightJustifiedThreePixelsInside)
{
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.setFont(QFont(QStringLiteral("Tahoma"), 10));
    const int lineHeight = painter.fontMetrics().height();
    // The 3 and the 2 are the distances kept from the side and from the top of the rectangle. The
    // two lines differ in length, so text that is not right justified would end at different
    // places.
    GridWriteText(painter, QRect(10, 5, 100, 70), 3, 2, QStringLiteral("WW;WWWW"), TextAlignment::RightJustify);
    painter.end();
    int right = -1;
    // Holds the pixel rows with dark pixels, each once and from top to bottom, so first and last
    // are the ends of the written text.
    QList<int> rowsWithInk;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).lightness() < 128) {
                right = std::max(right, x);
                if (rowsWithInk.isEmpty() || rowsWithInk.last() != y)
                    rowsWithInk << y;
            }
    ASSERT_FALSE(rowsWithInk.isEmpty());
    // The rectangle covers x from 10 to 109, so 3 pixels inside it the last column is 106. The
    // lower bound of 104 leaves two pixels for the space a glyph may keep at its side.
    EXPECT_LE(right, 10 + 100 - 3 - 1);
    EXPECT_GE(right, 10 + 100 - 3 - 3);
    // Ink has to start within the first line, which begins at 5 + 2 = 7, and to end within the
    // second, so exactly two line heights are used.
    EXPECT_GE(rowsWithInk.first(), 5 + 2);
    EXPECT_LT(rowsWithInk.first(), 5 + 2 + lineHeight);
    EXPECT_GE(rowsWithInk.last(), 5 + 2 + lineHeight); // the second line lies below the first
    EXPECT_LT(rowsWithInk.last(), 5 + 2 + 2 * lineHeight);
}

TEST_F(VelGridTest, TitleClicksOnlyWithTitleClickInTheOptions)
{
    form.show();
    QList<int> clicked;
    grid->OnTitleClick = [&](GridEngine &, int column) { clicked << column; };
    QWidget *titles = grid->horizontalHeader()->viewport();
    // Press and release are sent straight to the header's viewport, the widget that receives mouse
    // events in a Qt scroll area. The point lies 5 pixels inside the section, and sendEvent
    // returns only after the handler has run.
    auto clickTitle = [&](int column) {
        const QPoint at(grid->horizontalHeader()->sectionViewportPosition(column) + 5, 5);
        QMouseEvent press(QEvent::MouseButtonPress, at, titles->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(titles, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, titles->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(titles, &release);
    };
    clickTitle(2);
    grid->SetOptions(grid->Options() & ~dgTitleClick);
    // The click on title 1 comes after the option is removed, so only the 2 from the earlier click
    // is left in the list.
    clickTitle(1);
    EXPECT_EQ(clicked, QList<int>{2});
}

TEST_F(VelGridTest, ColumnsGoToAFileAndComeBackWithEveryStoredProperty)
{
    GridColumn &remark = grid->Columns(1);
    remark.Caption_a = QStringLiteral("ملاحظة");
    // The bar in the caption is stored as it stands and turns into a line break only in the
    // header's text, which the last check of this test expects.
    remark.Caption_e = QStringLiteral("Remark|text");
    // The values differ between the two languages, so a property that was lost or written under
    // the other language's name shows up in the comparison.
    remark.TitleFont_a = QFont(QStringLiteral("Arial"), 13);
    remark.TitleFont_e = QFont(QStringLiteral("Courier"), 7);
    remark.TitleAlignment = Qt::AlignHCenter | Qt::AlignVCenter;
    remark.TitleColor = QColor(1, 2, 3);
    remark.Color = QColor(200, 100, 50);
    remark.SetWidth(77);
    remark.ReadOnly = true;
    remark.ButtonStyle = TColumnButtonStyle::cbsEllipsis;
    remark.FieldName_a = QStringLiteral("UserName");
    remark.Align_a = TextAlignment::Center;
    remark.Align_e = TextAlignment::RightJustify;
    remark.Font_a = QFont(QStringLiteral("Arial"), 11);
    remark.Font_e = QFont(QStringLiteral("Verdana"), 9);
    remark.Keyboard = TxColumnKeyboard::kxArabic;
    remark.AutoSize = true;
    grid->Columns(2).Visible = false;
    // The flag is set directly on the column, because SetTotalValue drops the request on a grid
    // without a footer.
    grid->Columns(3).TotalValue = true;
    const QString file = home.path() + QStringLiteral("/columns.dat");
    ASSERT_TRUE(grid->SaveToFile(file));

    // The copy has no columns and no data source of its own, so whatever is found in it came from
    // the file. It is a child of the form but is destroyed first, which also takes it off the
    // form.
    TveldbGrid copy(&form);
    ASSERT_TRUE(copy.LoadFromFile(file));
    ASSERT_EQ(copy.ColumnCount(), 4);
    const GridColumn &back = copy.Columns(1);
    EXPECT_EQ(back.Caption_a, remark.Caption_a);
    EXPECT_EQ(back.Caption_e, remark.Caption_e);
    EXPECT_EQ(back.TitleFont_a, remark.TitleFont_a);
    EXPECT_EQ(back.TitleFont_e, remark.TitleFont_e);
    EXPECT_EQ(back.TitleAlignment, remark.TitleAlignment);
    EXPECT_EQ(back.TitleColor, remark.TitleColor);
    EXPECT_EQ(back.Color, remark.Color);
    EXPECT_EQ(back.Width(), 77);
    EXPECT_TRUE(back.ReadOnly);
    EXPECT_EQ(back.ButtonStyle, TColumnButtonStyle::cbsEllipsis);
    EXPECT_EQ(back.FieldName_a, QStringLiteral("UserName"));
    EXPECT_EQ(back.FieldName_e, QStringLiteral("Remark"));
    EXPECT_EQ(back.Align_a, TextAlignment::Center);
    EXPECT_EQ(back.Align_e, TextAlignment::RightJustify);
    EXPECT_EQ(back.Font_a, remark.Font_a);
    EXPECT_EQ(back.Font_e, remark.Font_e);
    EXPECT_EQ(back.Keyboard, TxColumnKeyboard::kxArabic);
    EXPECT_TRUE(back.AutoSize);
    // What was never assigned stays derived.
    EXPECT_FALSE(copy.Columns(0).WidthAssigned());
    EXPECT_FALSE(copy.Columns(0).Color.has_value());
    EXPECT_FALSE(copy.Columns(2).Visible);
    EXPECT_TRUE(copy.Columns(3).TotalValue);
    // The columns read are applied in the grid's language at once.
    EXPECT_EQ(back.FieldName, QStringLiteral("Remark"));
    EXPECT_EQ(copy.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Remark\ntext"));
}

TEST_F(VelGridTest, AColumnsFileThatCannotBeReadChangesNothing)
{
    RecordingMessageService boxes;
    const QString good = home.path() + QStringLiteral("/good.dat");
    // A valid file is written first; the damaged contents below are made from its bytes, so each
    // differs from a readable file in one known way.
    ASSERT_TRUE(grid->SaveToFile(good));
    QFile goodFile(good);
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    const QByteArray bytes = goodFile.readAll();

    // The Qal grid stores its columns under other property names.
    TqalDBGrid qal;
    GridColumn &qalColumn = qal.AddColumn();
    qalColumn.FieldName_a = qalColumn.FieldName_e = QStringLiteral("Id");
    QByteArray qalBytes;
    {
        // The buffer writes directly into qalBytes. The inner block ends its life before those
        // bytes are used as a test case.
        QBuffer buffer(&qalBytes);
        buffer.open(QIODevice::WriteOnly);
        QString why;
        ASSERT_TRUE(TColumnsWrapper(qal).SaveToStream(buffer, &why)) << why.toStdString();
    }
    QByteArray flipped = bytes;
    // XOR with a value other than zero always changes the byte, whatever it was, so this content
    // surely differs from the good one.
    flipped[10] = char(flipped[10] ^ 0x55);
    struct Case
    {
        const char *what;
        // No value means that no file is written at all, while an empty array means a file of
        // length zero; the two are reported with different reasons.
        std::optional<QByteArray> content;
        const char *reason;
    };
    const Case cases[] = {
        {"missing", std::nullopt, "does not exist"},
        {"empty", QByteArray(), "not a stream of grid columns"},
        {"cut short", bytes.left(bytes.size() / 2), "damaged"},
        {"without its end", bytes.left(bytes.size() - 1), "end of the stream"},
        {"foreign", QByteArray("[Connection]\r\nHost=x\r\n"), "not a stream of grid columns"},
        {"flipped", flipped, "not a stream of grid columns"},
        {"of the Qal grid", qalBytes, "unknown property \"Title.Caption_a\""},
    };
    // The width is set after the good file was saved, so that file does not hold 55. A load that
    // applied some columns before failing would therefore be noticed.
    grid->Columns(1).SetWidth(55);
    for (const Case &c : cases) {
        const QString file = home.path() + QStringLiteral("/bad.dat");
        // The content of the case before is removed, so that the file of each case is its own or
        // is truly absent.
        QFile::remove(file);
        if (c.content) {
            // The file is closed when out leaves this block, which puts the bytes on disk before
            // LoadFromFile reads them.
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(*c.content);
        }
        const int before = boxes.count();
        EXPECT_FALSE(grid->LoadFromFile(file)) << c.what;
        // Each failure shows exactly one box, which names the grid's columns and the call before
        // the reason.
        ASSERT_EQ(boxes.count(), before + 1) << c.what;
        EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("grdLog.Columns.LoadFromFile: "))) << c.what;
        EXPECT_TRUE(boxes.lastText().contains(QString::fromUtf8(c.reason)))
            << c.what << ": " << boxes.lastText().toStdString();
        // The file of the other grid holds one column, so a load that had replaced the columns
        // would show here as a changed count.
        ASSERT_EQ(grid->ColumnCount(), 4) << c.what;
        EXPECT_EQ(grid->Columns(1).FieldName, QStringLiteral("Remark")) << c.what;
        EXPECT_EQ(grid->Columns(1).Width(), 55) << c.what;
    }
}

class VelFooterTest : public VelGridTest
{
protected:
    void SetUp() override
    {
        VelGridTest::SetUp();
        footer = new TveldbGridFooter(&form);
        // The footer is attached before the totals are asked for, because SetTotalValue leaves the
        // flag off on a grid without one.
        grid->Set_Footer(footer);
        grid->SetTotalValue(3, true);
        grid->SetTotalValue(0, true);
        grid->RecalcFooter();
        form.resize(700, 300);
        // The form is shown because the tests look at the visibility and the placement of the
        // footer's parts, and a child is visible only if its parents are.
        form.show();
    }

    TveldbGridFooter *footer = nullptr;
};

TEST_F(VelFooterTest, APostRecomputesTheTotalsOnceAndKeepsTheRecord)
{
    EXPECT_EQ(footer->label(3)->text(), QStringLiteral("21.00")) << "a money column's total shows its halalas";
    EXPECT_EQ(footer->label(0)->text(), QStringLiteral("15"));
    // The spy is made after the fixture's own RecalcFooter, so it counts only the runs caused by
    // this test.
    QSignalSpy runs(footer, &TveldbGridFooter::totalsCalculated);
    ds.SetRecNo(2);
    ds.Edit();
    ds.FieldByName(QStringLiteral("Amount")).SetAsFloat(4);
    // Changing the field does not start a run; the totals follow when the record is posted.
    EXPECT_EQ(runs.size(), 0);
    ds.Post();
    EXPECT_EQ(runs.size(), 1);
    // Record 2 had a null amount, so posting 4 raises the total from 21 to 25. Deleting that
    // record below brings it back to 21.
    EXPECT_EQ(footer->label(3)->text(), QStringLiteral("25.00"));
    // The run visits all the records to add them up, so it has to return to the one it started
    // from and enable the controls again.
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_FALSE(ds.ControlsDisabled());

    ds.Delete();
    EXPECT_EQ(runs.size(), 2);
    EXPECT_EQ(footer->label(3)->text(), QStringLiteral("21.00"));
}

TEST_F(VelFooterTest, ADisplayFormatShapesTheTotal)
{
    ds.FieldByName(QStringLiteral("Amount")).SetDisplayFormat(QStringLiteral("#,##0.00"));
    grid->RecalcFooter();
    EXPECT_EQ(footer->label(3)->text(), QStringLiteral("21.00"));
}

TEST_F(VelFooterTest, MoneyTotalsKeepTheirHalalas)
{
    // The amounts are given as text, as they would be typed. The cases cover a half, a sum with a
    // half, hundredths below one, and thousands separators: 1000000 + 0.5 gives "1,000,000.50".
    const struct
    {
        const char *amounts[2];
        const char *total;
    } cases[] = {
        {{"103.5", "0"}, "103.50"},
        {{"103.5", "115"}, "218.50"},
        {{"0.05", "0.01"}, "0.06"},
        {{"1000000", "0.5"}, "1,000,000.50"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.total);
        // All five records are written for each case, the last three with 0, so nothing from the
        // starting amounts or the case before is left in the sum.
        for (int row = 1; row <= 5; ++row) {
            ds.SetRecNo(row);
            ds.Edit();
            ds.FieldByName(QStringLiteral("Amount"))
                .SetAsString(row <= 2 ? QString::fromLatin1(c.amounts[row - 1]) : QStringLiteral("0"));
            ds.Post();
        }
        EXPECT_EQ(footer->label(3)->text(), QString::fromLatin1(c.total));
    }
}

TEST_F(VelFooterTest, AFailingTotalsRunLeavesTheRecordAndTheControlsAsTheyWere)
{
    // The calculation of Risky now throws on record 4, so the run fails midway, away from both the
    // first record and the one it has to return to.
    failOn = 4;
    GridColumn &column = grid->AddColumn();
    column.FieldName_a = column.FieldName_e = QStringLiteral("Risky");
    grid->ColumnsChanged();
    // The footer was built for four columns and needs a label for the new one before its total can
    // be worked out.
    footer->BuildColumns();
    ds.SetRecNo(2);
    grid->Columns(4).TotalValue = true;
    // The exception from the calculated field must not get out of this call. The position, the
    // controls and the busy flag are restored on the failing path as well.
    grid->RecalcFooter();
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_FALSE(ds.ControlsDisabled());
    EXPECT_FALSE(grid->BusyCalc());
}

TEST_F(VelFooterTest, TotalsStandUnderTheirColumnsInBothDirections)
{
    grid->Columns(3).Align_a = TextAlignment::LeftJustify;
    for (bool rtl : {false, true}) {
        form.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        grid->SetBiDiMode(rtl);
        // The wider column moves the ones after it, so the labels fit only if Arrange reads the
        // present sections again.
        grid->setColumnWidth(1, 150);
        footer->Arrange();
        QHeaderView *header = grid->horizontalHeader();
        for (int i = 0; i < 4; ++i) {
            // The section is measured in the header's viewport and the label in the footer, so
            // both are converted to the form's coordinates before they are compared.
            const int sectionX = header->viewport()->mapTo(&form, QPoint(header->sectionViewportPosition(i), 0)).x();
            const QRect label = footer->label(i)->geometry().translated(footer->pos());
            // Each label starts 1 pixel inside its section and is 4 pixels narrower: under the
            // column set to 150 it is 146 wide.
            EXPECT_EQ(label.left(), sectionX + 1) << rtl << " column " << i;
            EXPECT_EQ(label.width(), header->sectionSize(i) - 4) << rtl << " column " << i;
        }
        // QRect::bottom() is the last row of pixels inside the grid, so one more means directly
        // below it with no gap.
        EXPECT_EQ(footer->geometry().top(), grid->geometry().bottom() + 1);
        // The vertical flags are masked out. A column justified to the left in Arabic is expected
        // to carry AlignRight while the direction is right to left.
        const Qt::Alignment amountAlign =
            footer->label(3)->alignment() & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter);
        EXPECT_EQ(int(amountAlign), int(rtl ? Qt::AlignRight : Qt::AlignLeft)) << rtl;
    }
}

TEST_F(VelFooterTest, SeparatorLinesStandJustLeftOfEachTotal)
{
    // The lines are switched on first and then off, so the second pass proves that lines already
    // shown are hidden again. Their place is checked only while they are shown.
    for (bool on : {true, false}) {
        footer->Set_Separtor(on);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(footer->line(i)->isVisible(), on) << i;
            if (!on)
                continue;
            EXPECT_EQ(footer->line(i)->x(), footer->label(i)->x() - 3) << i;
            EXPECT_EQ(footer->line(i)->height(), footer->label(i)->height()) << i;
        }
    }
}

TEST_F(VelFooterTest, TotalsTakeTheFootersTextStyleAndMoveWithTheirColumns)
{
    footer->setTextStyle(TxTextStyle::TxShadow);
    // The style is set on the footer itself, but the shade and the shadow position on its caption
    // label; the totals have to take all three from there.
    footer->captionLabel()->setTextShade(Qt::blue);
    footer->captionLabel()->setTextShadowPos(3);
    grid->RecalcFooter();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(footer->label(i)->TextStyle(), TxTextStyle::TxShadow) << i;
        EXPECT_EQ(footer->label(i)->TextShade(), QColor(Qt::blue)) << i;
        EXPECT_EQ(footer->label(i)->TextShadowPos(), 3) << i;
    }

    grid->horizontalHeader()->moveSection(3, 1);
    // After the move the column numbers follow the order on screen: Amount goes from 3 to 1 and
    // takes its total along, while Id stays at 0.
    EXPECT_EQ(grid->Columns(1).FieldName, QStringLiteral("Amount"));
    EXPECT_EQ(footer->label(1)->text(), QStringLiteral("21.00"));
    EXPECT_EQ(footer->label(0)->text(), QStringLiteral("15"));
    // sectionViewportPosition expects a logical index, so asking for 1 gives the place of Amount
    // only because the move renumbered the columns.
    const QPoint section = grid->horizontalHeader()->viewport()->mapTo(
        &form, QPoint(grid->horizontalHeader()->sectionViewportPosition(1), 0));
    EXPECT_EQ(footer->label(1)->geometry().translated(footer->pos()).left(), section.x() + 1);
}

TEST_F(VelFooterTest, AnEmptyDatasetShowsZero)
{
    // Each delete changes the totals, and the last one leaves no record to visit. The label must
    // then show a zero and not the total of the last record.
    while (!ds.IsEmpty())
        ds.Delete();
    EXPECT_EQ(footer->label(3)->text(), QStringLiteral("0.00")) << "a money column";
}

} // namespace
