// The data-aware check boxes, state panel, fixed drop list and label over the
// in-memory form: states read from Boolean and text fields, toggles refused
// while the field may not be edited, the field written on leaving, the panel
// by its rule, the drop list storing the code and showing the name of the
// interface language, and the label's field by direction.
#include "DataFormFixture.h"

#include "platform/dataset/BooleanField.h"
#include "toolkit/TqalDBCheckBox.h"
#include "toolkit/TveldbCheckBox.h"
#include "toolkit/TveldbFixedDropList.h"
#include "toolkit/TveldbPanel.h"
#include "toolkit/TveldbText.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>

namespace {

TEST_F(DataForm, ACheckBoxReadsItsTextFieldByTheValueLists)
{
    struct Case
    {
        const char *name;
        bool checked;
    };
    const Case cases[] = {{"yes", true}, {"Y", true}, {"no", false}, {"maybe", false}, {"", false}};
    TveldbCheckBox box;
    box.setValueChecked(QStringLiteral("Yes;Y"));
    box.setValueUnchecked(QStringLiteral("No;N"));
    box.setDataSource(&source);
    box.setDataField(QStringLiteral("Name"));
    for (const Case &c : cases) {
        ds.Edit();
        field("Name").SetAsString(QString::fromLatin1(c.name));
        EXPECT_EQ(box.isChecked(), c.checked) << c.name;
    }
}

template <class Box>
void togglesAndWrites(DataForm &f)
{
    auto *box = new Box(&f.form);
    box->setValueChecked(QStringLiteral("Y"));
    box->setValueUnchecked(QStringLiteral("N"));
    box->setDataSource(&f.source);
    box->setDataField(QStringLiteral("Name"));
    f.form.layout()->addWidget(box);
    f.showForm();
    box->setFocus();

    f.field("Name").SetReadOnly(true);
    box->click();
    EXPECT_FALSE(box->isChecked()) << "a field that may not be edited";
    EXPECT_EQ(f.ds.State(), DataSetState::Browse);

    f.field("Name").SetReadOnly(false);
    box->click();
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(f.ds.State(), DataSetState::Edit);
    f.spare->setFocus();
    EXPECT_EQ(f.field("Name").AsString(), QStringLiteral("Y"));
    f.ds.Post();
    box->click();
    f.ds.Post(); // posting writes the pending state too
    EXPECT_EQ(f.field("Name").AsString(), QStringLiteral("N"));
}

TEST_F(DataForm, TheVelCheckBoxTogglesOnlyAnEditableFieldAndWritesIt)
{
    togglesAndWrites<TveldbCheckBox>(*this);
}

TEST_F(DataForm, TheQalCheckBoxTogglesOnlyAnEditableFieldAndWritesIt)
{
    togglesAndWrites<TqalDBCheckBox>(*this);
}

TEST(DataPanel, EnabledByItsRule)
{
    using W = TxEnabledWhenType;
    using S = DataSetState;
    struct Case
    {
        W when;
        S state;
        bool records, enabled;
    };
    const Case cases[] = {
        {W::txAllways, S::Inactive, false, true},        {W::txEditing, S::Edit, true, true},
        {W::txEditing, S::Insert, false, true},          {W::txEditing, S::Browse, true, false},
        {W::txBrowsing, S::Browse, false, true},         {W::txBrowsing, S::Edit, true, false},
        {W::txBrowsingNotEmpty, S::Browse, true, true},  {W::txBrowsingNotEmpty, S::Browse, false, false},
        {W::txBrowsingNotEmpty, S::Insert, true, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TveldbPanel::EnabledIn(c.when, c.state, c.records), c.enabled) << int(c.when) << int(c.state);
}

TEST_F(DataForm, APanelFollowsTheStateOfItsSource)
{
    TveldbPanel panel;
    panel.setEnabledWhen(TxEnabledWhenType::txEditing);
    EXPECT_FALSE(panel.isEnabled()) << "disabled without a source";
    panel.setDataSource(&source);
    EXPECT_FALSE(panel.isEnabled());
    ds.Edit();
    EXPECT_TRUE(panel.isEnabled());
    ds.Cancel();
    EXPECT_FALSE(panel.isEnabled());
}

TEST_F(DataForm, AFixedDropListStoresTheCodeAndShowsTheNameOfTheLanguage)
{
    auto *list = new TveldbFixedDropList(&form);
    list->setItems_a({QStringLiteral("ذكر"), QStringLiteral("أنثى")});
    list->setItems_e({QStringLiteral("Male"), QStringLiteral("Female")});
    list->setValues({QStringLiteral("1"), QStringLiteral("2")});
    list->setDataSource(&source);
    list->setDataField(QStringLiteral("Days"));
    ds.Edit();
    field("Days").SetAsInteger(2);
    EXPECT_EQ(list->currentText(), QStringLiteral("Female"));
    list->setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(list->currentText(), QStringLiteral("أنثى"));
    ds.Post();

    list->setCurrentIndex(0);
    emit list->activated(0);
    EXPECT_EQ(ds.State(), DataSetState::Edit);
    EXPECT_EQ(field("Days").AsInteger(), 1);
    EXPECT_EQ(list->currentText(), QStringLiteral("ذكر"));

    field("Days").SetAsInteger(5);
    EXPECT_EQ(list->currentIndex(), -1) << "a code with no item shows none";
}

// A name typed into a drop list, as a receptionist types it: each key to
// the widget that has the focus (the open list takes it after the first
// key). Tab, Enter or a click elsewhere takes the item the text names (the
// one it begins, else the one holding it) and writes its code; a text that
// names none changes nothing.
TEST_F(DataForm, AFixedDropListTakesTheNameTyped)
{
    auto *list = new TveldbFixedDropList(&form);
    list->setItems_e({QStringLiteral("Internal"), QStringLiteral("Dental"), QStringLiteral("Dr Laila Hassan")});
    list->setItems_a({QStringLiteral("الباطنة"), QStringLiteral("الأسنان"), QStringLiteral("د. ليلى حسن")});
    list->setValues({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    list->setDataSource(&source);
    list->setDataField(QStringLiteral("Days"));
    form.layout()->addWidget(list);
    showForm();
    const struct
    {
        const char *typed;
        Qt::Key end;
        int code;
    } cases[] = {
        {"Dental", Qt::Key_Tab, 2}, {"dent", Qt::Key_Return, 2},   {"Laila", Qt::Key_Tab, 3}, {"inter", Qt::Key_Tab, 1},
        {"Zzz", Qt::Key_Escape, 1}, {"Laila", Qt::Key_unknown, 3}, // the list closed, then another control clicked
    };
    for (const auto &c : cases) {
        // The window is active again once the list closed.
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        spare->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        list->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(list->hasFocus()) << c.typed;
        for (const QChar ch : QString::fromUtf8(c.typed)) {
            QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : list;
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(target, &press);
        }
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : list;
        if (c.end != Qt::Key_unknown) {
            QTest::keyClick(target, c.end);
        } else {
            list->hidePopup();
            form.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
            QTest::mouseClick(spare, Qt::LeftButton);
            spare->setFocus(Qt::MouseFocusReason);
        }
        QApplication::processEvents();
        EXPECT_EQ(field("Days").AsInteger(), c.code) << c.typed;
    }
    EXPECT_EQ(list->currentText(), QStringLiteral("Dr Laila Hassan"));
}

TEST(DataDropList, BooleanFieldsCompareAsMinusOneAndZero)
{
    ClientDataSet ds;
    auto &flag = ds.Add<BooleanField>(QStringLiteral("Paid"));
    ds.CreateDataSet();
    ds.Append();
    EXPECT_EQ(TveldbFixedDropList::fieldValue(flag), QString());
    flag.SetAsBoolean(true);
    EXPECT_EQ(TveldbFixedDropList::fieldValue(flag), QStringLiteral("-1"));
    flag.SetAsBoolean(false);
    EXPECT_EQ(TveldbFixedDropList::fieldValue(flag), QStringLiteral("0"));
}

TEST_F(DataForm, ALabelShowsTheFieldOfItsDirection)
{
    TveldbText label;
    label.setDataSource(&source);
    label.setDataField_a(QStringLiteral("Visit"));
    label.setDataField_e(QStringLiteral("Name"));
    EXPECT_EQ(label.GetLabelText(), QStringLiteral("Salem"));
    ds.Next();
    EXPECT_EQ(label.text(), QStringLiteral("Huda"));
    label.setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(label.text(), QStringLiteral("31/12/2023"));
    label.setDataField_a(QString());
    EXPECT_EQ(label.text(), QString());
}

} // namespace
