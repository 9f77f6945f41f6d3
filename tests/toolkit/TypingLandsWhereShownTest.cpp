// The one rule of the toolkit's boxes, lists and grids, driven with keys and
// clicks as a person gives them: a date box entered by a click or by Tab
// takes a typed date in place of the one shown; a drop list with its list
// open takes the name typed, whatever row the mouse passes over; a grid's
// new row is left by Tab or Enter only once no blank column is left
// unvisited; a read-only grid takes no typing; a lookup cell opened on a
// new row chooses nothing by itself.
#include "DataFormFixture.h"

#include "support/UserInput.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TveldbFixedDropList.h"

#include "platform/dataset/StringField.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

namespace {

using userinput::press;
using userinput::type;

TEST_F(DataForm, ADateBoxEnteredByAClickOrTabTakesTheDateTypedOverIt)
{
    auto *typedDate = new TvelEdit(&form);
    typedDate->setDateBox(true);
    form.layout()->addWidget(typedDate);
    showForm();
    const struct
    {
        const char *what;
        QLineEdit *box;
        bool byClick;
        const char *typed, *shown;
    } cases[] = {
        {"the bound date clicked", visit, true, "01/12/2026", "01/12/2026"},
        {"the bound date entered by Tab", visit, false, "02/12/2026", "02/12/2026"},
        {"a date box of its own clicked", typedDate, true, "03/12/2026", "03/12/2026"},
        // Any other box keeps the caret where the click put it.
        {"a name clicked", name, true, "a", "Salema"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        typedDate->setText(QStringLiteral("17/12/2026"));
        spare->setFocus(Qt::OtherFocusReason);
        if (c.byClick) {
            userinput::click(c.box);
        } else {
            // The control before the box in the tab chain, then Tab.
            QWidget *before = c.box->previousInFocusChain();
            before->setFocus(Qt::OtherFocusReason);
            press(Qt::Key_Tab);
        }
        ASSERT_TRUE(c.box->hasFocus());
        type(QString::fromUtf8(c.typed));
        EXPECT_EQ(c.box->text(), QString::fromUtf8(c.shown));
        press(Qt::Key_Tab);
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText().toStdString();
        if (ds.State() == DataSetState::Edit)
            ds.Cancel();
    }
    // A date typed over the bound one reaches its field.
    spare->setFocus(Qt::OtherFocusReason);
    userinput::click(visit);
    type(QStringLiteral("01/12/2026"));
    press(Qt::Key_Tab);
    EXPECT_EQ(field("Visit").AsInteger(), 20261201);
}

// The drop list of a form, its list opened with the mouse over a chosen name.
class OpenDropList : public DataForm
{
protected:
    void SetUp() override
    {
        DataForm::SetUp();
        list = new TveldbFixedDropList(&form);
        list->setItems_e({QStringLiteral("Internal medicine"), QStringLiteral("Dental"), QStringLiteral("Dermatology"),
                          QStringLiteral("Dental surgery")});
        list->setItems_a({QStringLiteral("الباطنة"), QStringLiteral("الأسنان"), QStringLiteral("الجلدية"),
                          QStringLiteral("جراحة الأسنان")});
        list->setValues({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
        list->setDataSource(&source);
        list->setDataField(QStringLiteral("Days"));
        form.layout()->addWidget(list);
    }

    // The list shows the current row's name and is opened by a click on its arrow.
    void openByMouse()
    {
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        if (ds.State() != DataSetState::Browse)
            ds.Cancel();
        ds.Edit(); // Internal medicine, kept by the dataset's row
        field("Days").SetAsInteger(1);
        ds.Post();
        userinput::click(list, QPoint(list->width() - 6, list->height() / 2));
        ASSERT_TRUE(list->view()->isVisible());
        ASSERT_EQ(list->currentIndex(), 0);
    }

    TveldbFixedDropList *list = nullptr;
};

TEST_F(OpenDropList, TakesTheNameTypedWhateverRowTheMousePassesOver)
{
    showForm();
    const struct
    {
        const char *what;
        const char *typed;
        bool mouseOverFirstRow;
        Qt::Key end;
        int code;
        const char *shown;
    } cases[] = {
        {"Enter", "Dental", false, Qt::Key_Return, 2, "Dental"},
        {"Enter, the mouse resting on the first row", "Dental", true, Qt::Key_Return, 2, "Dental"},
        {"Tab, the mouse resting on the first row", "Dental", true, Qt::Key_Tab, 2, "Dental"},
        {"a part of a name", "surg", true, Qt::Key_Return, 4, "Dental surgery"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(openByMouse());
        type(QString::fromUtf8(c.typed));
        if (c.mouseOverFirstRow)
            userinput::hover(list->view(), 0);
        press(c.end);
        EXPECT_FALSE(list->view()->isVisible());
        EXPECT_EQ(list->currentText(), QString::fromUtf8(c.shown));
        EXPECT_EQ(field("Days").AsInteger(), c.code);
        spare->setFocus(Qt::OtherFocusReason);
        if (ds.State() == DataSetState::Edit)
            ds.Post();
        EXPECT_EQ(field("Days").AsInteger(), c.code) << "posted";
    }
}

// A list that shows each name after its code ("42: Internal"): the name
// typed is matched before any name merely holding it.
TEST_F(OpenDropList, ANameTypedIsFoundBehindItsCode)
{
    list->setItems_e({QStringLiteral("1: Internal medicine"), QStringLiteral("2: Dental"),
                      QStringLiteral("3: Dermatology"), QStringLiteral("42: Internal")});
    list->setValues({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("42")});
    showForm();
    const struct
    {
        const char *typed;
        int code;
    } cases[] = {{"Internal", 42}, {"derm", 3}, {"medicine", 1}, {"42", 42}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_NO_FATAL_FAILURE(openByMouse());
        type(QString::fromLatin1(c.typed));
        press(Qt::Key_Return);
        EXPECT_EQ(field("Days").AsInteger(), c.code);
        spare->setFocus(Qt::OtherFocusReason);
        if (ds.State() == DataSetState::Edit)
            ds.Post();
    }
}

// Typed into the closed list of a new row (nothing shown yet), the name
// opens the list, its first key (a capital typed with Shift) kept, and the
// list's opening chooses nothing; Tab takes the name typed.
TEST_F(OpenDropList, ANameTypedIntoTheClosedListIsTakenWhole)
{
    list->setItems_e({QStringLiteral("1: Internal medicine"), QStringLiteral("2: Dental"),
                      QStringLiteral("3: Dermatology"), QStringLiteral("42: Internal")});
    list->setValues({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("42")});
    showForm();
    ds.Edit();
    field("Days").Clear();
    spare->setFocus(Qt::OtherFocusReason);
    list->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(list->currentText(), QString());
    QTest::keyClick(userinput::keyTarget(), 'I', Qt::ShiftModifier); // a capital, as a keyboard types it
    type(QStringLiteral("nternal"));
    EXPECT_EQ(list->lineEdit()->text(), QStringLiteral("Internal"));
    EXPECT_EQ(field("Days").AsInteger(), 0) << "opening the list chose nothing";
    press(Qt::Key_Tab);
    EXPECT_EQ(field("Days").AsInteger(), 42);
    EXPECT_EQ(list->currentText(), QStringLiteral("42: Internal"));
}

TEST_F(OpenDropList, ARowChosenWithTheArrowsAfterTypingIsTaken)
{
    showForm();
    ASSERT_NO_FATAL_FAILURE(openByMouse());
    type(QStringLiteral("Dental"));
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_EQ(list->currentText(), QStringLiteral("Dermatology"));
    EXPECT_EQ(field("Days").AsInteger(), 3);
}

// A grid over names in both languages, a date and a lookup of clinics, in
// a form with a box after it.
class GridEntry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clinics.Add<IntegerField>(QStringLiteral("Item_id"));
        clinics.Add<StringField>(QStringLiteral("Name_e"), 20);
        clinics.CreateDataSet();
        for (const auto &[id, name] : {std::pair{1, "Internal medicine"}, std::pair{2, "Dental"}}) {
            clinics.Append();
            clinics.FieldByName(QStringLiteral("Item_id")).SetAsInteger(id);
            clinics.FieldByName(QStringLiteral("Name_e")).SetAsString(QString::fromLatin1(name));
            clinics.Post();
        }
        rows.Add<IntegerField>(QStringLiteral("Item_id"));
        rows.Add<StringField>(QStringLiteral("Name_a"), 20);
        rows.Add<StringField>(QStringLiteral("Name_e"), 20);
        rows.Add<IntegerField>(QStringLiteral("Clinic_id"));
        rows.Add<StringField>(QStringLiteral("Clinic"), 20)
            .SetLookup(&clinics, QStringLiteral("Clinic_id"), QStringLiteral("Item_id"), QStringLiteral("Name_e"));
        rows.CreateDataSet();
        rows.Append();
        rows.FieldByName(QStringLiteral("Item_id")).SetAsInteger(1);
        rows.FieldByName(QStringLiteral("Name_a")).SetAsString(QStringLiteral("مصر"));
        rows.FieldByName(QStringLiteral("Name_e")).SetAsString(QStringLiteral("Egypt"));
        rows.FieldByName(QStringLiteral("Clinic_id")).SetAsInteger(1);
        rows.Post();
        rows.AfterPost = [this](ClientDataSet &) { ++posts; };
        source.SetDataSet(&rows);

        auto *layout = new QVBoxLayout(&form);
        const struct
        {
            const char *field;
            bool readOnly;
        } columns[] = {{"Item_id", true}, {"Name_a", false}, {"Name_e", false}, {"Clinic", false}};
        for (const auto &c : columns) {
            GridColumn &column = grid->AddColumn();
            column.FieldName_a = column.FieldName_e = QString::fromLatin1(c.field);
            column.ReadOnly = c.readOnly;
            column.SetWidth(120);
        }
        grid->ColumnsChanged();
        grid->SetDataSource(&source);
        layout->addWidget(grid);
        layout->addWidget(after);
        form.resize(600, 300);
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    void TearDown() override { grid->SetDataSource(nullptr); }

    // A new row at the end, the current cell in the column given.
    void addRowAt(int column)
    {
        grid->setFocus(Qt::OtherFocusReason);
        rows.Append();
        grid->SetSelectedIndex(column);
    }
    QString text(const char *field) const { return rows.FieldByName(QString::fromLatin1(field)).AsString(); }

    ClientDataSet clinics, rows;
    DataSource source;
    QWidget form;
    TqalDBGrid *grid = new TqalDBGrid(&form);
    QLineEdit *after = new QLineEdit(&form);
    int posts = 0;
};

TEST_F(GridEntry, TabAndEnterLeaveANewRowOnlyOnceNoBlankColumnIsLeftUnvisited)
{
    // A new row comes with its clinic; its names are blank.
    rows.OnNewRecord = [](ClientDataSet &d) { d.FieldByName(QStringLiteral("Clinic_id")).SetAsInteger(2); };
    const struct
    {
        const char *what;
        int startColumn;
        Qt::Key key;
        const char *first, *second;
        const char *nameA, *nameE;
    } cases[] = {
        {"started in the Arabic name, Tab", 1, Qt::Key_Tab, "الهند", "India", "الهند", "India"},
        {"started in the English name, Tab", 2, Qt::Key_Tab, "India", "الهند", "الهند", "India"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        posts = 0;
        addRowAt(c.startColumn);
        type(QString::fromUtf8(c.first));
        press(c.key);
        EXPECT_EQ(posts, 0) << "a name still blank keeps the row";
        EXPECT_EQ(rows.State(), DataSetState::Insert);
        EXPECT_EQ(grid->SelectedIndex(), 3 - c.startColumn) << "the other name, past the clinic chosen";
        type(QString::fromUtf8(c.second));
        press(c.key); // no blank column left unvisited: the row is left
        EXPECT_EQ(posts, 1);
        if (rows.State() == DataSetState::Insert)
            rows.Cancel(); // the next new row, untouched
        rows.Last();
        EXPECT_EQ(text("Name_a"), QString::fromUtf8(c.nameA));
        EXPECT_EQ(text("Name_e"), QString::fromUtf8(c.nameE));
        EXPECT_EQ(text("Clinic"), QStringLiteral("Dental"));
    }
}

// Enter goes on to the next column as it always has; past the row's last
// column a new row goes back to a name still blank instead of being saved.
TEST_F(GridEntry, EnterPastTheLastColumnOfANewRowGoesToTheBlankName)
{
    rows.OnNewRecord = [](ClientDataSet &d) { d.FieldByName(QStringLiteral("Clinic_id")).SetAsInteger(2); };
    addRowAt(2);
    type(QStringLiteral("Peru"));
    press(Qt::Key_Return);
    EXPECT_EQ(grid->SelectedIndex(), 3) << "the next column";
    press(Qt::Key_Return);
    EXPECT_EQ(posts, 0) << "the Arabic name is still blank";
    EXPECT_EQ(grid->SelectedIndex(), 1);
    type(QStringLiteral("بيرو"));
    for (const int column : {2, 3}) {
        press(Qt::Key_Return);
        EXPECT_EQ(grid->SelectedIndex(), column);
    }
    press(Qt::Key_Return);
    EXPECT_EQ(posts, 1);
    if (rows.State() == DataSetState::Insert)
        rows.Cancel();
    rows.Last();
    EXPECT_EQ(text("Name_a"), QStringLiteral("بيرو"));
    EXPECT_EQ(text("Name_e"), QStringLiteral("Peru"));
}

TEST_F(GridEntry, TypingIntoAReadOnlyGridChangesNothing)
{
    grid->SetReadOnly(true);
    grid->SetOptions(grid->Options() | dgRowSelect);
    userinput::clickCell(grid, 0, 2);
    ASSERT_TRUE(grid->hasFocus());
    type(QStringLiteral("Dental"));
    EXPECT_EQ(rows.State(), DataSetState::Browse);
    EXPECT_EQ(text("Name_e"), QStringLiteral("Egypt"));
    EXPECT_EQ(grid->findChild<QLineEdit *>(), nullptr) << "no editor opened";
}

TEST_F(GridEntry, ALookupCellOfANewRowChoosesNothingUntilTheUserDoes)
{
    addRowAt(1);
    type(QStringLiteral("كندا"));
    press(Qt::Key_Tab);
    type(QStringLiteral("Canada"));
    userinput::clickCell(grid, rows.CurrentRow(), 3);
    userinput::doubleClickCell(grid, rows.CurrentRow(), 3); // the cell's editor opens
    auto *box = grid->findChild<QComboBox *>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentIndex(), -1);
    userinput::click(after); // leaving the cell without a choice
    EXPECT_TRUE(rows.FieldByName(QStringLiteral("Clinic_id")).IsNull());
    EXPECT_EQ(text("Clinic"), QString());
}

} // namespace
