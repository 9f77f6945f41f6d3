// The Qal data grid over a small client dataset: language switches, the keys
// of its own hook, the wheel, the cell-colour hook as seen on a grabbed image,
// and the column total.
#include "toolkit/GridColumnModel.h"
#include "toolkit/GridColumnStream.h"
#include "toolkit/GridIndicator.h"
#include "toolkit/RecordingMessageService.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/VelDialogs.h"

#include "platform/dataset/CurrencyField.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/IntegerField.h"
#include "platform/dataset/StringField.h"

#include <QApplication>
#include <QComboBox>
#include <QDataStream>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <algorithm>
#include <stdexcept>

namespace {

// Drives a TqalDBGrid with synthetic Qt events and direct calls, then checks the dataset, the
// columns and grabbed images. The fixture binds one grid through a DataSource to a client dataset
// of four records; its helpers send keys and clicks and read back the current or selected records.
// Grid and dataset share one cursor, so a test places it with SetRecNo or First and reads RecNo
// after the event. sendEvent returns once the event is handled, which lets the next line check the
// result. Tests that need other fields or columns build their own dataset and grid.
class QalGridTest : public ::testing::Test
{
protected:
    // Fills the dataset before binding it, then describes the columns, calls ColumnsChanged so the
    // grid takes them up, and sets the data source last. No language is set here, so a test that
    // depends on Arabic calls SetBiDiMode itself.
    void SetUp() override
    {
        ds.Add<IntegerField>(QStringLiteral("Id"));
        ds.Add<StringField>(QStringLiteral("Name_a"), 20);
        ds.Add<StringField>(QStringLiteral("Name_e"), 20);
        ds.Add<CurrencyField>(QStringLiteral("Amount"));
        ds.CreateDataSet();
        // The second record's amount is null, so the column total has a gap to step over: 10.25 +
        // 5.5 + 4 = 19.75.
        const QVariant amounts[] = {QVariant(10.25), QVariant(), QVariant(5.5), QVariant(4)};
        for (int i = 0; i < 4; ++i) {
            ds.Append();
            ds.FieldByName(QStringLiteral("Id")).SetAsInteger(i + 1);
            ds.FieldByName(QStringLiteral("Name_a")).SetAsString(QStringLiteral("اسم %1").arg(i + 1));
            ds.FieldByName(QStringLiteral("Name_e")).SetAsString(QStringLiteral("Name %1").arg(i + 1));
            ds.FieldByName(QStringLiteral("Amount")).SetAsVariant(amounts[i]);
            ds.Post();
        }
        // Appending leaves the cursor on the last record. Tests that check for RecNo 1 after
        // painting count on this step back to the first.
        ds.First();
        source.SetDataSet(&ds);

        GridColumn &id = grid.AddColumn();
        id.FieldName_a = id.FieldName_e = QStringLiteral("Id");
        GridColumn &name = grid.AddColumn();
        name.FieldName_a = QStringLiteral("Name_a");
        name.FieldName_e = QStringLiteral("Name_e");
        name.Caption_a = QStringLiteral("الاسم");
        name.Caption_e = QStringLiteral("Name");
        name.Font_a = QFont(QStringLiteral("Arial"), 12);
        name.Font_e = QFont(QStringLiteral("Tahoma"), 9);
        name.TitleFont_a = QFont(QStringLiteral("Arial"), 11);
        // The hidden column keeps its place in the collection as index 2, so the visible columns
        // are 0, 1 and 3. It shares the field Name_e with column 1 in English.
        GridColumn &hidden = grid.AddColumn();
        hidden.FieldName_a = hidden.FieldName_e = QStringLiteral("Name_e");
        hidden.Visible = false;
        GridColumn &amount = grid.AddColumn();
        amount.FieldName_a = amount.FieldName_e = QStringLiteral("Amount");
        grid.ColumnsChanged();
        grid.SetDataSource(&source);
        grid.resize(500, 200);
    }

    // Sends the key press straight to the grid, so it arrives whether or not the grid has the
    // focus. No release follows.
    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(&grid, &event);
    }

    // Reads the field from the dataset's current record. Ids equal record numbers until a test
    // deletes or inserts something.
    int currentId() const { return ds.FieldByName(QStringLiteral("Id")).AsInteger(); }

    // The record numbers (1-based) of the selected rows, in row order.
    QList<int> selectedRecNos() const
    {
        // Grid rows count from 0 and record numbers from 1, hence the + 1 on each selected row.
        QList<int> recNos;
        for (int row = 0; row < ds.RowCount(); ++row)
            if (grid.IsRowSelected(row))
                recNos << row + 1;
        return recNos;
    }

    // Sends a press and its release to the same point. The target must be a viewport, the header's
    // or the grid's, with the point in its coordinates, because that is where item views take
    // mouse events.
    void click(QWidget *target, const QPoint &at, Qt::MouseButton button)
    {
        QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), button, button, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        // On release the button is named as the cause but is no longer among those held down, so
        // the buttons argument is NoButton.
        QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), button, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    }

    // Gives a point in the coordinates of the header's viewport, to be used with click() on that
    // viewport.
    QPoint titleCentre(int column) const
    {
        QHeaderView *header = grid.horizontalHeader();
        return QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    }

    // Members are destroyed in reverse order, so the grid goes first, then the source, then the
    // dataset both refer to. Keep this order.
    ClientDataSet ds;
    DataSource source;
    TqalDBGrid grid;
};

TEST_F(QalGridTest, LanguageSwitchSwapsFieldsTitlesFontsAndAlignments)
{
    struct Case
    {
        bool rtl;
        const char *field;
        const char *caption;
        const char *font;
        TextAlignment align;
    };
    // Goes to Arabic, to English and back to Arabic, so that a switch which loses the other
    // language's settings shows up in the third case.
    const Case cases[] = {
        {true, "Name_a", "الاسم", "Arial", TextAlignment::RightJustify},
        {false, "Name_e", "Name", "Tahoma", TextAlignment::LeftJustify},
        {true, "Name_a", "الاسم", "Arial", TextAlignment::RightJustify},
    };
    for (const Case &c : cases) {
        grid.SetBiDiMode(c.rtl);
        const GridColumn &name = grid.Columns(1);
        EXPECT_EQ(name.FieldName, QString::fromUtf8(c.field));
        EXPECT_EQ(name.Caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(name.Font.family(), QString::fromUtf8(c.font));
        EXPECT_EQ(name.Alignment, c.align);
        EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal).toString(), QString::fromUtf8(c.caption));
        // Model row 2 is the third record, so the cell text must end in 3 and come from the field
        // of the current language.
        EXPECT_EQ(grid.model()->index(2, 1).data().toString(),
                  c.rtl ? QStringLiteral("اسم 3") : QStringLiteral("Name 3"));
    }
    // An English title is bold unless the form says otherwise; titles take
    // the grid's title font, not its cell font.
    grid.SetBiDiMode(false);
    EXPECT_TRUE(grid.Columns(1).TitleFont.bold());
    EXPECT_EQ(grid.Columns(0).TitleFont.family(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(grid.Columns(0).Font.family(), QStringLiteral("Tahoma"));
}

// An empty Arabic field name does not fall back to the English one: the column has no field and
// its cells give an invalid value. Switching back to English binds it again.
TEST_F(QalGridTest, AColumnWithoutAnArabicFieldIsUnboundInArabic)
{
    // Clearing the name alone does not touch the active FieldName; the SetBiDiMode call that
    // follows picks the new value up.
    grid.Columns(0).FieldName_a.clear();
    grid.SetBiDiMode(true);
    EXPECT_TRUE(grid.Columns(0).FieldName.isEmpty());
    EXPECT_FALSE(grid.model()->index(0, 0).data().isValid());
    grid.SetBiDiMode(false);
    EXPECT_EQ(grid.model()->index(0, 0).data().toString(), QStringLiteral("1"));
}

TEST_F(QalGridTest, EnterMovesToTheNextVisibleColumnThenTheNextRowAndAppendsAtTheEnd)
{
    grid.SetSelectedIndex(0);
    struct Step
    {
        int column;
        int id;
    };
    // Starting from column 0 of record 1, Enter goes to column 1, skips the hidden 2 to reach 3,
    // then wraps to column 0 of record 2.
    const Step steps[] = {{1, 1}, {3, 1}, {0, 2}};
    for (const Step &s : steps) {
        press(Qt::Key_Return);
        EXPECT_EQ(grid.SelectedIndex(), s.column);
        EXPECT_EQ(currentId(), s.id);
        EXPECT_FALSE(grid.Columns(grid.SelectedIndex()).Visible == false);
    }
    // Column 3 of the last record has neither a next visible column nor a next row, so Enter opens
    // a new record and returns to column 0.
    ds.Last();
    grid.SetSelectedIndex(3);
    press(Qt::Key_Return);
    EXPECT_EQ(ds.State(), DataSetState::Insert);
    // RowCount includes the new record although it has not been posted yet.
    EXPECT_EQ(ds.RowCount(), 5);
    EXPECT_EQ(grid.SelectedIndex(), 0);
}

// The grid's own handling runs first and sets the key to 0 when it has used it. The screen's
// handler is still called, so it must expect 0; a key the grid leaves alone, such as F5, arrives
// unchanged.
TEST_F(QalGridTest, TheScreensKeyHandlerSeesAConsumedEnterAsNothing)
{
    QList<int> seen;
    grid.OnKeyDown = [&](GridEngine &, int &key, Qt::KeyboardModifiers) { seen << key; };
    press(Qt::Key_Return);
    press(Qt::Key_F5);
    EXPECT_EQ(seen, (QList<int>{0, Qt::Key_F5}));
}

TEST_F(QalGridTest, DownOnTheLastRecordAppendsAndEscCancelsIt)
{
    ds.Last();
    press(Qt::Key_Down);
    EXPECT_EQ(ds.State(), DataSetState::Insert);
    EXPECT_EQ(ds.RowCount(), 5);
    // Esc drops the record that was never posted, so the count returns from 5 to 4.
    press(Qt::Key_Escape);
    EXPECT_EQ(ds.State(), DataSetState::Browse);
    EXPECT_EQ(ds.RowCount(), 4);
    // A read-only grid must not append when Down is pressed.
    grid.SetReadOnly(true);
    press(Qt::Key_Down);
    EXPECT_EQ(ds.RowCount(), 4);
}

TEST_F(QalGridTest, CtrlDeleteAsksFirstAndDeletesOnlyWhenAccepted)
{
    RecordingMessageService boxes;
    ds.SetRecNo(2);
    // The answer has to be queued before the key press, because the question is asked and answered
    // while the event is being handled.
    boxes.queueAnswer(MessageButton::Cancel);
    press(Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Delete record?"));
    EXPECT_EQ(ds.RecordCount(), 4);

    boxes.queueAnswer(MessageButton::Ok);
    press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(ds.RecordCount(), 3);
    // Record 2 was current, so its Id can no longer be found, which shows that the right record
    // went and not just one of the four.
    EXPECT_FALSE(ds.Locate(QStringLiteral("Id"), 2));
}

// Selected rows take precedence over the current record and bring a different question. No answer
// is queued here, so the deletion relies on the recorder's default answer accepting it.
TEST_F(QalGridTest, CtrlDeleteWithSelectedRowsDeletesThemAll)
{
    RecordingMessageService boxes;
    grid.SetOptions(grid.Options() | dgMultiSelect);
    // Selecting works on the current record, so the cursor has to visit each row first. Leaving
    // out record 2 makes it the one survivor.
    for (int recNo : {1, 3, 4}) {
        ds.SetRecNo(recNo);
        grid.SetCurrentRowSelected(true);
    }
    ASSERT_EQ(grid.SelectedRows().size(), 3u);
    press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Delete all selected records?"));
    ASSERT_EQ(ds.RecordCount(), 1);
    ds.First();
    EXPECT_EQ(currentId(), 2);
    // The selection has to be emptied along with the rows, or it would go on naming deleted
    // records.
    EXPECT_TRUE(grid.SelectedRows().empty());
}

TEST_F(QalGridTest, OneWheelTurnMovesExactlyOneRecord)
{
    struct Case
    {
        int delta;
        int before;
        int after;
    };
    // The size of the turn is ignored and its sign decides: -360 is three notches of 120, yet the
    // cursor goes from record 2 to 3 only. A negative delta moves down, a positive one up.
    const Case cases[] = {{-120, 1, 2}, {-360, 2, 3}, {120, 3, 2}, {480, 2, 1}};
    for (const Case &c : cases) {
        ds.SetRecNo(c.before);
        QWheelEvent wheel(QPointF(50, 50), grid.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, c.delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid.viewport(), &wheel);
        EXPECT_EQ(ds.RecNo(), c.after) << c.delta;
    }
    // The screen's handler is asked first; a turn it handles moves nothing.
    for (bool handled : {true, false}) {
        int asked = 0;
        // Returning true tells the grid the turn is dealt with. With true the cursor stays on
        // record 2, with false the grid goes on to record 3; either way the handler is asked once.
        grid.OnMouseWheelDown = [&](GridEngine &, Qt::KeyboardModifiers, const QPoint &) {
            ++asked;
            return handled;
        };
        ds.SetRecNo(2);
        QWheelEvent wheel(QPointF(50, 50), grid.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid.viewport(), &wheel);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(ds.RecNo(), handled ? 2 : 3);
    }
}

TEST_F(QalGridTest, TheCellColourHookSeesThePaintedRow)
{
    // Keeps the current cell in column 0, so the cells sampled in column 1 are not drawn as the
    // current one.
    grid.SetSelectedIndex(0);
    // The hook reads the dataset, not a row argument, so the grid must make the painted row's
    // values readable during the call. Ids 1 and 3 are odd, which colours rows 0 and 2.
    grid._OnCellColor = [&](GridEngine &, int column, QColor &, QColor &cell) {
        if (column == 1 && ds.FieldByName(QStringLiteral("Id")).AsInteger() % 2 == 1)
            cell = Qt::red;
    };
    grid.show();
    const QImage image = grid.viewport()->grab().toImage();
    for (int row = 0; row < 4; ++row) {
        const QRect cell = grid.visualRect(grid.model()->index(row, 1));
        // One pixel in from the left edge, at half height, is a spot where the cell's background
        // is expected, not its text.
        const QColor seen = image.pixelColor(cell.left() + 1, cell.center().y());
        if (row % 2 == 0)
            EXPECT_EQ(seen, QColor(Qt::red)) << row;
        else
            EXPECT_EQ(seen, grid.Color()) << row;
    }
    // Painting never moved the cursor.
    EXPECT_EQ(ds.RecNo(), 1);
}

TEST_F(QalGridTest, AFailingCellColourHookLeavesTheDefaultColours)
{
    // The colour is changed before the throw, so the test also proves that the half-finished
    // change is thrown away and that the exception does not escape from painting.
    grid._OnCellColor = [](GridEngine &, int, QColor &, QColor &cell) {
        cell = Qt::red;
        throw std::runtime_error("hook failed");
    };
    grid.show();
    const QImage image = grid.viewport()->grab().toImage();
    const QRect cell = grid.visualRect(grid.model()->index(2, 1));
    EXPECT_EQ(image.pixelColor(cell.left() + 1, cell.center().y()), grid.Color());
}

// The total has to visit the records, so the test starts on record 3 and checks that the cursor is
// back there and that the dataset's controls are enabled again.
TEST_F(QalGridTest, ColumnTotalSumsNumbersWithNullsAndKeepsTheRecord)
{
    ds.SetRecNo(3);
    EXPECT_DOUBLE_EQ(grid.ColumnTotal(3), 19.75);
    EXPECT_EQ(ds.RecNo(), 3);
    EXPECT_FALSE(ds.ControlsDisabled());
    struct Case
    {
        int column;
        double total;
    };
    // The Ids add up to 1 + 2 + 3 + 4 = 10. A text column and the indexes -1 and 9, outside the
    // four columns, give 0.
    const Case others[] = {{0, 10}, {1, 0}, {-1, 0}, {9, 0}};
    for (const Case &c : others)
        EXPECT_DOUBLE_EQ(grid.ColumnTotal(c.column), c.total) << c.column;
    EXPECT_EQ(ds.RecNo(), 3);
}

TEST_F(QalGridTest, TheIndicatorMarksTheCurrentAndTheSelectedRows)
{
    auto *indicator = qobject_cast<GridIndicatorHeader *>(grid.verticalHeader());
    ASSERT_NE(indicator, nullptr);
    grid.SetOptions(grid.Options() | dgMultiSelect);
    ds.SetRecNo(3);
    grid.SetCurrentRowSelected(true);
    ds.SetRecNo(2);
    grid.SetCurrentRowSelected(true);
    using K = GridIndicatorKind;
    // Records 2 and 3 are selected and 2 is current: row 1 is both and shows MultiArrow, row 2 is
    // just selected and shows MultiDot.
    const K browse[] = {K::None, K::MultiArrow, K::MultiDot, K::None};
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(indicator->kindOf(row), browse[row]) << row;
    // Record 1 is current but not selected, so it gets the plain arrow. From here the mark follows
    // the dataset's state.
    ds.SetRecNo(1);
    EXPECT_EQ(indicator->kindOf(0), K::Arrow);
    ds.Edit();
    EXPECT_EQ(indicator->kindOf(0), K::Edit);
    ds.Cancel();
    // Insert puts the new record before the current one. As record 1 was current, the new one is
    // row 0.
    ds.Insert();
    EXPECT_EQ(indicator->kindOf(0), K::Insert);
    ds.Cancel();

    // The arrow's rows grow to the full width at the middle and shrink again.
    const QImage arrow = GridIndicatorImage(K::Arrow);
    ASSERT_EQ(arrow.size(), QSize(6, 11));
    // The number of opaque pixels in each image row, counted from the left. Row 5 fills the full
    // width of 6; row 0 has just the pixel at x = 0.
    const int widths[] = {1, 2, 3, 4, 5, 6, 5, 4, 3, 2, 1};
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(arrow.pixelColor(x, y).alpha() == 255, x < widths[y]) << x << "," << y;
}

TEST_F(QalGridTest, ShiftSelectionGrowsFromItsAnchorAndShrinksBackTowardsIt)
{
    grid.SetOptions(grid.Options() | dgMultiSelect);
    ds.SetRecNo(2);
    struct Step
    {
        int key;
        bool shift;
        int recNo;
        QList<int> selected;
    };
    // Record 2 is the anchor. Going down to 4 selects 2 to 4, coming back takes rows off again,
    // and passing the anchor up to 1 selects 1 and 2. Down without Shift clears the selection and
    // leaves record 3 as the next anchor.
    const Step steps[] = {
        {Qt::Key_Down, true, 3, {2, 3}},
        {Qt::Key_Down, true, 4, {2, 3, 4}},
        {Qt::Key_Up, true, 3, {2, 3}},
        {Qt::Key_Up, true, 2, {2}},
        {Qt::Key_Up, true, 1, {1, 2}},
        {Qt::Key_Down, true, 2, {2}},
        {Qt::Key_Down, false, 3, {}},
        // After a plain move a new Shift run starts from where it is.
        {Qt::Key_Up, true, 2, {2, 3}},
    };
    for (const Step &step : steps) {
        press(step.key, step.shift ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(ds.RecNo(), step.recNo);
        EXPECT_EQ(selectedRecNos(), step.selected) << "arriving at " << step.recNo;
    }
}

TEST_F(QalGridTest, LeavingTheGridDropsAnUntouchedNewRecordOnlyWithCancelOnExit)
{
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    // Adding the grid to the layout makes it a child of the local form, although it is a member of
    // the fixture. It must be taken out again before the form is destroyed.
    layout->addWidget(&grid);
    auto *other = new QLineEdit(&form);
    layout->addWidget(other);
    form.show();
    // The option acts on a change of focus, and focus widgets are those of the active window, so
    // the form is made active first.
    QApplication::setActiveWindow(&form);
    struct Case
    {
        bool cancelOnExit;
        bool openEditor;
        bool typed;
        int rowsAfter;
    };
    // Five rows after leaving means the new record survived. That happens when a value was typed
    // or when dgCancelOnExit is off.
    const Case cases[] = {
        {true, false, false, 4},
        {true, true, false, 4}, // an editor opened and left as it was changes nothing
        {true, false, true, 5},
        {false, false, false, 5},
    };
    for (const Case &c : cases) {
        grid.SetOptions(c.cancelOnExit ? grid.Options() | dgCancelOnExit : grid.Options() & ~dgCancelOnExit);
        grid.setFocus();
        ds.Last();
        press(Qt::Key_Insert);
        ASSERT_EQ(ds.State(), DataSetState::Insert);
        // Writes the value through the field, which counts as a change to the record without
        // opening an editor.
        if (c.typed)
            ds.FieldByName(QStringLiteral("Id")).SetAsInteger(9);
        if (c.openEditor) {
            grid.SetSelectedIndex(1);
            grid.edit(grid.currentIndex());
            // The editor must really have the focus, so that the grid is left from its editor and
            // not from the grid widget itself.
            ASSERT_NE(QApplication::focusWidget(), &grid);
        }
        other->setFocus();
        EXPECT_EQ(ds.RowCount(), c.rowsAfter) << c.cancelOnExit << c.openEditor << c.typed;
        // A record that survived is cancelled here, so the next case starts with four rows again.
        if (ds.State() == DataSetState::Insert)
            ds.Cancel();
    }
    // A widget deletes its children, and the form is about to go out of scope. Without
    // setParent(nullptr) it would delete the grid, which the fixture destroys itself.
    layout->removeWidget(&grid);
    grid.setParent(nullptr);
}

// Left clicks raise the title or cell event, right clicks open the column's menu. Both come from
// the same press and release sent by click(), with only the button differing.
TEST_F(QalGridTest, ReleasingTheMouseRaisesTitleAndCellClicksAndColumnMenus)
{
    grid.show();
    QList<QString> clicks;
    grid.OnTitleClick = [&](GridEngine &, int column) { clicks << QStringLiteral("title %1").arg(column); };
    grid.OnCellClick = [&](GridEngine &, int column) { clicks << QStringLiteral("cell %1").arg(column); };
    click(grid.horizontalHeader()->viewport(), titleCentre(3), Qt::LeftButton);
    click(grid.viewport(), grid.visualRect(grid.model()->index(2, 1)).center(), Qt::LeftButton);
    EXPECT_EQ(clicks, (QList<QString>{QStringLiteral("title 3"), QStringLiteral("cell 1")}));
    // The click on row 2 also moved the cursor to the third record.
    EXPECT_EQ(ds.RecNo(), 3);

    auto *menu = new QMenu;
    grid.Columns(3).PopupMenu = menu;
    struct Case
    {
        QWidget *target;
        QPoint at;
        bool shown;
    };
    // The menu belongs to column 3 and opens from its title and from its cells, but not from a
    // cell of column 0. Visibility is read after click() returns, so the menu has to open without
    // waiting for a choice.
    const Case cases[] = {
        {grid.horizontalHeader()->viewport(), titleCentre(3), true},
        {grid.viewport(), grid.visualRect(grid.model()->index(1, 3)).center(), true},
        {grid.viewport(), grid.visualRect(grid.model()->index(1, 0)).center(), false},
    };
    for (const Case &c : cases) {
        click(c.target, c.at, Qt::RightButton);
        EXPECT_EQ(menu->isVisible(), c.shown);
        menu->hide();
    }
    EXPECT_EQ(clicks.size(), 2); // right clicks raise no click events
    // The column must notice that its menu was destroyed and hold null afterwards. The last right
    // click then finds no menu to open.
    delete menu;
    EXPECT_EQ(grid.Columns(3).PopupMenu, nullptr);
    click(grid.viewport(), grid.visualRect(grid.model()->index(1, 3)).center(), Qt::RightButton);
}

TEST_F(QalGridTest, DraggingATitleMovesTheColumnInTheCollection)
{
    QList<QPair<int, int>> moves;
    grid.OnColumnMoved = [&](GridEngine &, int from, int to) { moves << qMakePair(from, to); };
    grid.SetSelectedIndex(0);
    // Moves the section from visual place 0 to 3, as a drag would. The other three columns each
    // shift one place to the left.
    grid.horizontalHeader()->moveSection(0, 3);
    EXPECT_EQ(moves, (QList<QPair<int, int>>{{0, 3}}));
    // The first two entries are the same field: the Name column and the hidden column, now at 0
    // and 1. Id has gone to the end.
    const char *fields[] = {"Name_e", "Name_e", "Amount", "Id"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(grid.Columns(i).FieldName, QString::fromLatin1(fields[i])) << i;
        // The collection itself is reordered, so the header must not keep its own mapping as well:
        // each section's visual place equals its index again.
        EXPECT_EQ(grid.horizontalHeader()->visualIndex(i), i);
    }
    EXPECT_TRUE(grid.isColumnHidden(1));
    EXPECT_EQ(grid.SelectedIndex(), 3); // the current cell moved with its column
    EXPECT_EQ(grid.model()->index(0, 3).data().toString(), QStringLiteral("1"));
}

TEST_F(QalGridTest, ColumnAlignmentIsWhereTheEyeSeesItInEitherDirection)
{
    // Only the English alignment is set, since the Arabic one is already to the right by default.
    // Qt swaps left and right in a right-to-left layout, so a grid that passed the value on
    // unchanged would draw Arabic text on the left.
    grid.Columns(1).Align_e = TextAlignment::RightJustify;
    for (bool rtl : {false, true}) {
        // An Arabic program runs right-to-left as a whole.
        QApplication::setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        grid.SetBiDiMode(rtl);
        // A column of 200 pixels is wide enough for the short name to fit in its right half.
        grid.setColumnWidth(1, 200);
        grid.show();
        // Without a current cell there is no highlight or focus frame in the cell that the search
        // could take for dark text.
        grid.selectionModel()->clearCurrentIndex();
        const QImage image = grid.viewport()->grab().toImage();
        const QRect cell = grid.visualRect(grid.model()->index(0, 1));
        // Scans pixel columns from the left and stops at the first dark pixel. The break leaves
        // only the inner loop; the outer one ends because leftmostInk is no longer negative. It
        // stays -1 when nothing was drawn.
        int leftmostInk = -1;
        for (int x = cell.left(); x <= cell.right() && leftmostInk < 0; ++x)
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                if (image.pixelColor(x, y).lightness() < 100) {
                    leftmostInk = x;
                    break;
                }
        ASSERT_GE(leftmostInk, 0) << rtl;
        // Right-justified in both languages: the text starts in the right half.
        EXPECT_GT(leftmostInk, cell.center().x()) << rtl;
    }
    // The layout direction belongs to the whole application, so it is set back for the tests that
    // follow.
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

TEST_F(QalGridTest, TheColumnsEntryCarriesTheColumnsToAnotherGrid)
{
    // Just this column is given a width, so after reading, WidthAssigned must be true for index 1
    // and false for the others.
    grid.Columns(1).SetWidth(90);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        WriteColumnsEntry(out, grid);
    }
    TqalDBGrid other;
    QString why;
    {
        QDataStream in(bytes);
        ASSERT_TRUE(ReadColumnsEntry(in, other, &why)) << why.toStdString();
    }
    ASSERT_EQ(other.ColumnCount(), 4);
    for (int i = 0; i < 4; ++i) {
        const GridColumn &a = grid.Columns(i);
        const GridColumn &b = other.Columns(i);
        EXPECT_EQ(b.FieldName_a, a.FieldName_a) << i;
        EXPECT_EQ(b.FieldName_e, a.FieldName_e) << i;
        EXPECT_EQ(b.Caption_a, a.Caption_a) << i;
        EXPECT_EQ(b.Caption_e, a.Caption_e) << i;
        EXPECT_EQ(b.Font_a, a.Font_a) << i;
        EXPECT_EQ(b.TitleFont_a, a.TitleFont_a) << i;
        EXPECT_EQ(b.Visible, a.Visible) << i;
        EXPECT_EQ(b.WidthAssigned(), i == 1) << i;
    }
    EXPECT_EQ(other.Columns(1).Width(), 90);

    // A cut entry is refused whole: the grid keeps the columns it had.
    QDataStream cut(bytes.left(bytes.size() - 8));
    EXPECT_FALSE(ReadColumnsEntry(cut, other, &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(other.ColumnCount(), 4);
    EXPECT_EQ(other.Columns(3).FieldName, QStringLiteral("Amount"));
}

// The bar's value is a record number, not a pixel or row offset. It shows from the second record
// on, even while the rows still fit in the grid.
TEST(QalGridScrollBarTest, TheBarStandsForTheRecordsAndMovesThem)
{
    ClientDataSet ds;
    ds.Add<IntegerField>(QStringLiteral("Id"));
    ds.CreateDataSet();
    DataSource source(&ds);
    TqalDBGrid grid;
    GridColumn &id = grid.AddColumn();
    id.FieldName_a = id.FieldName_e = QStringLiteral("Id");
    grid.ColumnsChanged();
    grid.SetDataSource(&source);
    grid.resize(300, 200);
    grid.show();
    QScrollBar *bar = grid.RecordScrollBar();
    auto append = [&](int count) {
        for (int i = 0; i < count; ++i) {
            ds.Append();
            // The checks use record numbers, so the Id values do not matter here.
            ds.FieldByName(QStringLiteral("Id")).SetAsInteger(ds.RecordCount() + 1);
            ds.Post();
        }
    };
    EXPECT_FALSE(bar->isVisible());
    append(1);
    EXPECT_FALSE(bar->isVisible());
    append(1);
    EXPECT_TRUE(bar->isVisible());
    append(28);
    const int page = grid.VisibleRowCount();
    // More than 2 visible rows proves that two records fitted, and fewer than 20 leaves records
    // out of view among the 30.
    ASSERT_GT(page, 2);
    ASSERT_LT(page, 20);
    ds.First();
    EXPECT_EQ(bar->minimum(), 1);
    // The range runs page - 1 past the last record. With 8 visible rows it is 1 to 37 for 30
    // records, and value 30 still stands for the last one.
    EXPECT_EQ(bar->maximum(), 30 + page - 1);
    EXPECT_EQ(bar->pageStep(), page);
    EXPECT_EQ(bar->value(), 1);

    struct Step
    {
        QAbstractSlider::SliderAction action;
        int recNo;
    };
    // With 8 visible rows the steps reach records 9, 17, 9, 30 and 1. A single step goes to the
    // first record out of view, not to the next record.
    const Step steps[] = {
        {QAbstractSlider::SliderSingleStepAdd, page + 1}, // just below the shown rows
        {QAbstractSlider::SliderPageStepAdd, 2 * page + 1},
        {QAbstractSlider::SliderPageStepSub, page + 1},
        {QAbstractSlider::SliderToMaximum, 30},
        {QAbstractSlider::SliderToMinimum, 1},
    };
    for (const Step &step : steps) {
        bar->triggerAction(step.action);
        EXPECT_EQ(ds.RecNo(), step.recNo) << step.action;
        EXPECT_EQ(bar->value(), step.recNo) << step.action;
    }
    ds.SetRecNo(20);
    // rowAt counts from 0, so its result is also the record number just above: a top row of 12
    // shows record 13, and the step up goes to 12.
    const int top = grid.rowAt(0);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(ds.RecNo(), top); // just above the shown rows

    // The thumb goes to the record of its position when it is let go.
    for (int position : {12, 30 + page - 1}) {
        // Position 12 gives record 12. The end of the range lies past the last record and is
        // limited to 30.
        bar->setSliderDown(true);
        bar->setSliderPosition(position);
        bar->setSliderDown(false);
        EXPECT_EQ(ds.RecNo(), std::min(position, 30)) << position;
    }
    // Inserting keeps the bar where it was.
    ds.SetRecNo(5);
    // The new record takes the place of record 5, so the bar should still stand at 5.
    ds.Insert();
    EXPECT_EQ(bar->value(), 5);
    ds.Cancel();
}

// The visits store a clinic's key and show its name through a lookup field. Space opens the list
// on the name column, and choosing a name has to change the key behind it.
TEST(QalGridLookupTest, SpaceOnALookupColumnOpensItsListAndTheChoiceWritesTheKey)
{
    ClientDataSet clinics;
    clinics.Add<IntegerField>(QStringLiteral("Clinic_id"));
    clinics.Add<StringField>(QStringLiteral("Clinic_name"), 20);
    clinics.CreateDataSet();
    for (int id : {7, 8}) {
        clinics.Append();
        clinics.FieldByName(QStringLiteral("Clinic_id")).SetAsInteger(id);
        clinics.FieldByName(QStringLiteral("Clinic_name")).SetAsString(QStringLiteral("Clinic %1").arg(id));
        clinics.Post();
    }
    ClientDataSet visits;
    visits.Add<IntegerField>(QStringLiteral("Clinic"));
    auto &name = visits.Add<StringField>(QStringLiteral("ClinicName"), 20);
    // The name is found by matching Clinic in the visits with Clinic_id in the clinics. The lookup
    // is set before CreateDataSet builds the dataset.
    name.SetLookup(&clinics, QStringLiteral("Clinic"), QStringLiteral("Clinic_id"), QStringLiteral("Clinic_name"));
    visits.CreateDataSet();
    visits.Append();
    visits.FieldByName(QStringLiteral("Clinic")).SetAsInteger(7);
    visits.Post();
    DataSource source(&visits);

    TqalDBGrid grid;
    for (const char *field : {"Clinic", "ClinicName"}) {
        GridColumn &column = grid.AddColumn();
        column.FieldName_a = column.FieldName_e = QString::fromLatin1(field);
    }
    grid.ColumnsChanged();
    grid.SetDataSource(&source);
    QList<int> seen;
    grid.OnKeyDown = [&](GridEngine &, int &key, Qt::KeyboardModifiers) { seen << key; };

    struct Case
    {
        int column;
        bool consumed;
    };
    // On the plain key column Space passes through to the handler. On the lookup column the grid
    // uses it to open the list, so the handler sees 0.
    const Case cases[] = {{0, false}, {1, true}};
    for (const Case &c : cases) {
        grid.SetSelectedIndex(c.column);
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
        QApplication::sendEvent(&grid, &space);
        EXPECT_EQ(seen.last() == 0, c.consumed) << c.column;
    }
    auto *list = grid.findChild<QComboBox *>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(1), QStringLiteral("Clinic 8"));
    // Record 0 of the clinics has key 7, the one stored in the visit, so the list opens on the
    // present value.
    EXPECT_EQ(list->currentIndex(), 0);
    list->setCurrentIndex(1);
    // Changing the index from code does not commit the choice, so the test calls the delegate's
    // write step itself.
    grid.itemDelegate()->setModelData(list, grid.model(), grid.currentIndex());
    visits.Post();
    EXPECT_EQ(visits.FieldByName(QStringLiteral("Clinic")).AsInteger(), 8);
    EXPECT_EQ(visits.FieldByName(QStringLiteral("ClinicName")).AsString(), QStringLiteral("Clinic 8"));
}

// Both signs become a line break, also when mixed, and a caption with neither stays as it is.
// titleText is static, so no grid is needed.
TEST(QalGridTitleTest, BarsAndSemicolonsBreakTitlesIntoLines)
{
    struct Case
    {
        const char *caption;
        const char *shown;
    };
    const Case cases[] = {{"Total|Amount", "Total\nAmount"}, {"a;b|c", "a\nb\nc"}, {"Plain", "Plain"}};
    for (const Case &c : cases)
        EXPECT_EQ(GridColumnModel::titleText(QString::fromLatin1(c.caption)), QString::fromLatin1(c.shown))
            << c.caption;
}

} // namespace

// The column event can change the painter and then call DefaultDrawColumnCell to have the cell
// drawn with that change. Meanwhile the painted row's values are readable from the dataset, and
// the cursor is back on record 1 afterwards.
TEST_F(QalGridTest, TheDrawingEventsPaintAfterTheGridWithThePaintedRowCurrent)
{
    QList<int> idsSeen;
    grid.OnDrawColumnCell = [&](GridEngine &sender, QPainter &painter, const QRect &rect, int dataCol,
                                GridColumn &column, GridDrawState state) {
        if (dataCol != 1)
            return;
        const int id = ds.FieldByName(QStringLiteral("Id")).AsInteger();
        idsSeen << id;
        // The brush becomes the cell's background in the default drawing that follows, so only row
        // 2, with Id 3, turns blue.
        if (id == 3)
            painter.setBrush(QColor(Qt::blue));
        sender.DefaultDrawColumnCell(painter, rect, dataCol, column, state);
    };
    int dataCells = 0;
    grid.OnDrawDataCell = [&](GridEngine &, QPainter &, const QRect &, Field *, GridDrawState) { ++dataCells; };
    grid.show();
    const QImage image = grid.viewport()->grab().toImage();
    for (int row = 0; row < 4; ++row) {
        const QRect cell = grid.visualRect(grid.model()->index(row, 1));
        EXPECT_EQ(image.pixelColor(cell.left() + 1, cell.center().y()), row == 2 ? QColor(Qt::blue) : grid.Color())
            << row;
    }
    // Showing and grabbing can paint a row more than once and in any order, so the Ids are sorted
    // and repeats removed before comparing.
    std::sort(idsSeen.begin(), idsSeen.end());
    idsSeen.erase(std::unique(idsSeen.begin(), idsSeen.end()), idsSeen.end());
    EXPECT_EQ(idsSeen, (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(dataCells, 0) << "designed columns raise only the column event";
    EXPECT_EQ(ds.RecNo(), 1);

    // Without the grid's own drawing only the event paints: the other cells stay empty.
    grid.SetDefaultDrawing(false);
    // Replaces the first handler. Only column 0 is filled now, and column 1 must not even get the
    // grid's background colour.
    grid.OnDrawColumnCell = [](GridEngine &, QPainter &painter, const QRect &rect, int dataCol, GridColumn &,
                               GridDrawState) {
        if (dataCol == 0)
            painter.fillRect(rect, Qt::green);
    };
    const QImage own = grid.viewport()->grab().toImage();
    const QRect first = grid.visualRect(grid.model()->index(1, 0));
    const QRect second = grid.visualRect(grid.model()->index(1, 1));
    EXPECT_EQ(own.pixelColor(first.left() + 1, first.center().y()), QColor(Qt::green));
    EXPECT_NE(own.pixelColor(second.left() + 1, second.center().y()), grid.Color());
}

TEST_F(QalGridTest, AGridWithoutDesignedColumnsShowsOneColumnPerFieldAndRaisesTheDataCellEvent)
{
    TqalDBGrid plain;
    // Hidden before the grid is bound, so of the four fields only Id, Name_e and Amount become
    // columns.
    ds.FieldByName(QStringLiteral("Name_a")).SetVisible(false);
    plain.SetDataSource(&source);
    ASSERT_EQ(plain.ColumnCount(), 3);
    EXPECT_TRUE(plain.DefaultColumns());
    EXPECT_EQ(plain.Columns(0).FieldName, QStringLiteral("Id"));
    EXPECT_EQ(plain.Columns(1).FieldName, QStringLiteral("Name_e"));
    // A column made from a field has no caption of its own and shows the field's name.
    EXPECT_EQ(plain.Columns(2).EffectiveCaption(), QStringLiteral("Amount"));
    EXPECT_EQ(plain.model()->data(plain.model()->index(1, 1)).toString(), QStringLiteral("Name 2"));

    QList<QString> fieldsDrawn;
    plain.OnDrawDataCell = [&](GridEngine &, QPainter &, const QRect &, Field *field, GridDrawState) {
        fieldsDrawn << (field ? field->FieldName() : QString());
    };
    plain.resize(400, 200);
    plain.show();
    // The image is not needed; grabbing forces the cells to be painted at once, which raises the
    // event.
    plain.viewport()->grab();
    EXPECT_TRUE(fieldsDrawn.contains(QStringLiteral("Name_e")));

    // A designed column takes the place of the fields' columns.
    GridColumn &only = plain.AddColumn();
    only.FieldName_a = only.FieldName_e = QStringLiteral("Amount");
    plain.ColumnsChanged();
    EXPECT_EQ(plain.ColumnCount(), 1);
    EXPECT_FALSE(plain.DefaultColumns());
    // Opening the dataset again is when field columns could be rebuilt, so it must leave a
    // designed column alone.
    ds.Close();
    ds.Open();
    EXPECT_EQ(plain.ColumnCount(), 1) << "designed columns stay when the dataset opens again";
}

TEST_F(QalGridTest, MovingToAnotherColumnRaisesColExitThenColEnter)
{
    QStringList events;
    grid.OnColExit = [&](GridEngine &, int column) { events << QStringLiteral("exit %1").arg(column); };
    grid.OnColEnter = [&](GridEngine &, int column) { events << QStringLiteral("enter %1").arg(column); };
    grid.SetSelectedIndex(0);
    // The first selection may raise events of its own, depending on where the grid stood, so the
    // list starts empty from column 0.
    events.clear();
    grid.SetSelectedIndex(1);
    // Selecting the same column again must raise nothing, which is why the expected list has no
    // second pair for column 1.
    grid.SetSelectedIndex(1);
    grid.SetSelectedIndex(3);
    EXPECT_EQ(events, (QStringList{"exit 0", "enter 1", "exit 1", "enter 3"}));
}

TEST_F(QalGridTest, AFieldAskingForTheFocusSelectsItsColumnInTheGrid)
{
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *other = new QLineEdit(&form);
    // Created with the form as parent and deleted with it, before the fixture's dataset and source
    // go.
    auto *shown = new TqalDBGrid(&form);
    for (const char *name : {"Id", "Name_e", "Amount"}) {
        GridColumn &column = shown->AddColumn();
        column.FieldName_a = column.FieldName_e = QString::fromLatin1(name);
    }
    shown->ColumnsChanged();
    shown->SetDataSource(&source);
    layout->addWidget(other);
    layout->addWidget(shown);
    form.show();
    form.activateWindow();
    // The focus widget is known only for the active window, so the test waits until the form has
    // become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // Puts the focus elsewhere first, so finding it in the grid later can only come from the error
    // call.
    other->setFocus();
    // Must exist before ShowError, so that the message is recorded and no box waits for a user.
    RecordingMessageService boxes;
    ShowError(QStringLiteral("The amount is missing."), &ds.FieldByName(QStringLiteral("Amount")));
    EXPECT_EQ(boxes.lastText(), QStringLiteral("The amount is missing."));
    EXPECT_EQ(shown->SelectedIndex(), 2);
    QWidget *focused = QApplication::focusWidget();
    // Selecting the column may open an editor inside the grid, which then holds the focus, so a
    // child of the grid counts as well.
    EXPECT_TRUE(focused == shown || shown->isAncestorOf(focused)) << "the grid, or its editor, has the focus";
    // The fixture's own grid is bound to the same source but shows Name_e in English, so no column
    // has Name_a and the request is refused.
    EXPECT_FALSE(ds.FieldByName(QStringLiteral("Name_a")).FocusControl()) << "no column of the grid shows it";
}
