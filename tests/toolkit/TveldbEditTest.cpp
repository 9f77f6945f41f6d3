// The data-aware edit over an in-memory dataset: typing starts the edit (or
// is refused), Esc brings the field back, leaving writes the field, the date
// field's typed forms and the number picture shown while the edit is idle,
// and the alignment taken on entry staying with the edit.
#include "DataFormFixture.h"

#include "platform/base/SilentAbort.h"
#include "platform/dataset/CurrencyField.h"
#include "platform/os/KeyboardLayouts.h"
#include "toolkit/core/VelLanguage.h"
#include "toolkit/TveldbEditButton.h"

#include <QSignalSpy>

namespace {

// The first key moves the dataset from Browse to Edit, but the text stays in the control until the
// focus leaves. Leaving writes the field without posting, so the state is still Edit at the end.
TEST_F(DataForm, TypingStartsTheEditAndLeavingWritesTheField)
{
    showForm();
    name->setFocus();
    ASSERT_EQ(ds.State(), DataSetState::Browse);
    // With the text selected, Omar replaces Salem instead of being added to it.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Omar"));
    EXPECT_EQ(ds.State(), DataSetState::Edit);
    EXPECT_EQ(field("Name").AsString(), QStringLiteral("Salem")) << "written only on leaving";
    spare->setFocus();
    EXPECT_EQ(field("Name").AsString(), QStringLiteral("Omar"));
    EXPECT_EQ(ds.State(), DataSetState::Edit);
}

TEST_F(DataForm, EscBringsTheFieldValueBack)
{
    showForm();
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("xyz"));
    ASSERT_NE(name->text(), QStringLiteral("Salem"));
    QTest::keyClick(name, Qt::Key_Escape);
    EXPECT_EQ(name->text(), QStringLiteral("Salem"));
    // Leaving after Esc must not write the abandoned text, so the field is checked once more after
    // the focus has moved.
    spare->setFocus();
    EXPECT_EQ(field("Name").AsString(), QStringLiteral("Salem"));
}

TEST_F(DataForm, RefusedEditsLeaveTheTextAlone)
{
    // Each case names one way to forbid editing and carries the call that sets it up on the form.
    struct Case
    {
        const char *name;
        std::function<void(DataForm &)> refuse;
    };
    const Case cases[] = {
        {"read-only dataset", [](DataForm &f) { f.ds.SetReadOnly(true); }},
        {"read-only field", [](DataForm &f) { f.field("Name").SetReadOnly(true); }},
        {"no auto edit", [](DataForm &f) { f.source.SetAutoEdit(false); }},
        {"before-edit refuses", [](DataForm &f) { f.ds.BeforeEdit = [](ClientDataSet &) { throw SilentAbort(); }; }},
    };
    showForm();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one form, so whatever the previous case forbade is allowed again before
        // the next refusal is set. Otherwise a later case could pass because of an earlier one.
        ds.SetReadOnly(false);
        field("Name").SetReadOnly(false);
        source.SetAutoEdit(true);
        ds.BeforeEdit = nullptr;
        c.refuse(*this);
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("Q"));
        EXPECT_EQ(name->text(), QStringLiteral("Salem"));
        EXPECT_EQ(ds.State(), DataSetState::Browse);
    }
    // SilentAbort from BeforeEdit ends the attempt without a message, as do the other three
    // refusals.
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(DataForm, ShowsTheFieldOfTheCurrentRecord)
{
    EXPECT_EQ(name->text(), QStringLiteral("Salem"));
    ds.Next();
    EXPECT_EQ(name->text(), QStringLiteral("Huda"));
    EXPECT_EQ(visit->text(), QStringLiteral("31/12/2023"));
    ds.Edit();
    // A value set by code shows at once, with no change of focus or record.
    field("Name").SetAsString(QStringLiteral("Mona"));
    EXPECT_EQ(name->text(), QStringLiteral("Mona"));
    // A closed dataset has no record to show, so the edit goes empty instead of keeping Mona.
    ds.Close();
    EXPECT_EQ(name->text(), QString());
}

// The stored form is year * 10000 + month * 100 + day: 5.3.2024 gives 20240000 + 300 + 5 =
// 20240305, shown again as 05/03/2024 with zeros filled in.
struct DateCase
{
    const char *typed;
    int stored;
    const char *shown;
};

class TypedDates : public DataForm, public ::testing::WithParamInterface<DateCase>
{};

TEST_P(TypedDates, AreStoredAsIntegerDates)
{
    const DateCase &c = GetParam();
    showForm();
    visit->setFocus();
    visit->selectAll();
    // The old date is cleared first, so the typed characters make up the whole text. It is read as
    // a date when the focus moves to the spare edit.
    QTest::keyClick(visit, Qt::Key_Delete);
    QTest::keyClicks(visit, QString::fromUtf8(c.typed));
    spare->setFocus();
    EXPECT_EQ(field("Visit").AsInteger(), c.stored);
    EXPECT_EQ(visit->text(), QString::fromUtf8(c.shown));
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText().toStdString();
}

// The cases cover five separators, a leap day and one-digit parts. 30-2-1445 is accepted while the
// next test refuses 30.2.2024, so the last day allowed in a month depends on the year.
INSTANTIATE_TEST_SUITE_P(
    DataAwareEdit, TypedDates,
    ::testing::Values(DateCase{"31/12/2023", 20231231, "31/12/2023"}, DateCase{"5.3.2024", 20240305, "05/03/2024"},
                      DateCase{"5-3-2024", 20240305, "05/03/2024"}, DateCase{"29:2:2024", 20240229, "29/02/2024"},
                      DateCase{"1\\1\\2000", 20000101, "01/01/2000"}, DateCase{"30-2-1445", 14450230, "30/02/1445"}));

// A refused date leaves the field at its old value and the typed text in the edit, so the user can
// correct it there.
TEST_F(DataForm, AWrongDateIsShownAndKeepsTheFocus)
{
    showForm();
    visit->setFocus();
    visit->selectAll();
    QTest::keyClick(visit, Qt::Key_Delete);
    QTest::keyClicks(visit, QStringLiteral("30.2.2024"));
    spare->setFocus();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Invalid date value."));
    EXPECT_EQ(field("Visit").AsInteger(), 20240305);
    // The focus may come back only after events have run, so the test waits for it instead of
    // checking at once.
    ASSERT_TRUE(testsupport::waitFor([&] { return visit->hasFocus(); }));
    EXPECT_EQ(visit->text(), QStringLiteral("30.2.2024"));
}

// The letters are dropped before an edit begins, which is why the dataset is still in Browse
// afterwards.
TEST_F(DataForm, LettersNeverGoIntoADateField)
{
    showForm();
    visit->setFocus();
    QTest::keyClicks(visit, QStringLiteral("ab"));
    EXPECT_EQ(visit->text(), QStringLiteral("05/03/2024"));
    EXPECT_EQ(ds.State(), DataSetState::Browse);
}

TEST_F(DataForm, ANumberPictureShowsWhileTheEditIsIdle)
{
    // The picture applies only while the edit lacks the focus: 20240305 shows as 2024-03-05, turns
    // to plain digits on entry and goes back to the picture on leaving.
    field("Days").SetDisplayFormat(QStringLiteral("####-##-##"));
    ds.Edit();
    field("Days").SetAsInteger(20240305);
    EXPECT_EQ(days->text(), QStringLiteral("2024-03-05"));
    showForm();
    days->setFocus();
    EXPECT_EQ(days->text(), QStringLiteral("20240305")) << "the edit text while editing";
    spare->setFocus();
    EXPECT_EQ(days->text(), QStringLiteral("2024-03-05"));
}

TEST_F(DataForm, EnteringAlignsTheEditNotTheSharedField)
{
    // A second edit on the same field shows whether aligning one of them leaks into the other
    // through the field.
    TveldbEdit *twin = bound(QStringLiteral("Name"));
    form.layout()->addWidget(twin);
    field("Name").SetAlignment(TextAlignment::Center);
    showForm();
    // Moving the focus away first makes the next setFocus a real entry, made after the direction
    // was changed.
    spare->setFocus();
    name->setLayoutDirection(Qt::RightToLeft);
    name->setFocus();
    // AlignAbsolute keeps Qt from mirroring left and right in a right-to-left widget, so this is
    // the physical right side. The field's Center gives way in the edit but stays set on the
    // field.
    EXPECT_EQ(name->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight | Qt::AlignAbsolute);
    EXPECT_EQ(field("Name").Alignment(), TextAlignment::Center);
    twin->setFocus();
    EXPECT_EQ(twin->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft | Qt::AlignAbsolute);
    EXPECT_EQ(field("Name").Alignment(), TextAlignment::Center);
}

TEST_F(DataForm, TheEditButtonEditsItsFieldAndRaisesItsClick)
{
    auto *picker = new TveldbEditButton(&form);
    picker->setDataSource(&source);
    picker->setDataField(QStringLiteral("Name"));
    form.layout()->addWidget(picker);
    QSignalSpy clicks(picker, &TveldbEditButton::OnButtonClick);
    showForm();
    EXPECT_EQ(picker->text(), QStringLiteral("Salem"));
    picker->setFocus();
    QTest::keyClicks(picker, QStringLiteral("a"));
    spare->setFocus();
    // Where the typed letter lands is not fixed here, so the field is compared with the edit's own
    // text and then with the old value.
    EXPECT_EQ(field("Name").AsString(), picker->text());
    EXPECT_NE(field("Name").AsString(), QStringLiteral("Salem"));
    picker->ButtonClick();
    EXPECT_EQ(clicks.count(), 1);
    // A disabled button edit raises no signal even when ButtonClick is called directly, so the
    // count stays at one.
    picker->setEnabled(false);
    picker->ButtonClick();
    EXPECT_EQ(clicks.count(), 1);
}

TEST(DataAwareEditKeyboard, OnlyMoneyAndFractionsSwitchToEnglish)
{
    RecordingKeyboardLayouts layouts;
    // install returns the layouts in use before, which are put back at the end so later tests do
    // not use this local object.
    KeyboardLayouts *before = KeyboardLayouts::install(&layouts);
    ClientDataSet ds;
    ds.Add<CurrencyField>(QStringLiteral("Fee"));
    ds.Add<IntegerField>(QStringLiteral("Days"));
    ds.CreateDataSet();
    DataSource source(&ds);
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    TveldbEdit *edits[2];
    for (int i = 0; i < 2; ++i) {
        edits[i] = new TveldbEdit(&form);
        edits[i]->setDataSource(&source);
        edits[i]->setDataField(i == 0 ? QStringLiteral("Fee") : QStringLiteral("Days"));
        layout->addWidget(edits[i]);
    }
    auto *spare = new TvelEdit(&form);
    layout->addWidget(spare);
    Vel::SetAppRightToLeft(false);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    spare->setFocus();
    // Forgets any switches made while the form was shown, so only those caused by the focus moves
    // below are counted.
    layouts.clear();
    edits[1]->setFocus();
    spare->setFocus();
    EXPECT_TRUE(layouts.activations().isEmpty()) << "an integer field";
    // In a right-to-left program, entering the money field switches to the English layout, and
    // leaving it adds a second switch to the other one.
    Vel::SetAppRightToLeft(true);
    edits[0]->setFocus();
    EXPECT_EQ(layouts.activations(), QStringList{QStringLiteral("00000409")});
    spare->setFocus();
    EXPECT_EQ(layouts.activations(), (QStringList{QStringLiteral("00000409"), QStringLiteral("00000401")}));
    Vel::SetAppRightToLeft(false);
    KeyboardLayouts::install(before);
}

// A money box showing zero, as a new voucher's amount: whether it is entered
// by mouse (the cursor put before the zero) or by Tab, the typed figure
// replaces the zero; a box holding another amount takes typed digits where
// the cursor stands.
TEST(DataAwareEditTyping, TheFirstDigitReplacesAZeroAmount)
{
    struct Case
    {
        const char *name;
        const char *amount; // null: the field stays empty
        bool byTab;
        const char *typed;
        const char *stored;
    };
    // A typed 50 put before a zero that stayed would read 500, hence the expected 50.00. With 12,
    // a click leaves the cursor in front, so 1 gives 112.00; Tab into 103.5 lets the 9 replace it
    // all, giving 9.00.
    const Case cases[] = {
        {"zero, clicked", "0", false, "50", "50.00"},
        {"zero, tabbed", "0", true, "75.5", "75.50"},
        {"zero, clicked, a point first", "0", false, ".5", "0.50"},
        {"empty, clicked", nullptr, false, "40", "40.00"},
        {"an amount, tabbed", "103.5", true, "9", "9.00"},
        {"an amount, clicked", "12", false, "1", "112.00"},
    };
    RecordingMessageService boxes; // a refused text says so without blocking
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own dataset and form, so no amount, focus or cursor position carries
        // over.
        ClientDataSet ds;
        ds.Add<CurrencyField>(QStringLiteral("Amount")).SetDisplayFormat(QStringLiteral("#,0.00"));
        ds.CreateDataSet();
        ds.Append();
        if (c.amount)
            ds.FieldByName(QStringLiteral("Amount"))
                .SetAsCurrency(Currency::parse(QString::fromLatin1(c.amount)).value());
        DataSource source(&ds);
        QWidget form;
        auto *layout = new QVBoxLayout(&form);
        // Qt's default Tab order follows the order of creation, so this edit must be made before
        // the amount for Tab to lead into it.
        auto *before = new TvelEdit(&form);
        auto *amount = new TveldbEdit(&form);
        amount->setDataSource(&source);
        amount->setDataField(QStringLiteral("Amount"));
        auto *after = new TvelEdit(&form);
        for (QWidget *w : std::initializer_list<QWidget *>{before, amount, after})
            layout->addWidget(w);
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        if (c.byTab) {
            before->setFocus();
            QTest::keyClick(before, Qt::Key_Tab);
            ASSERT_TRUE(amount->hasFocus());
        } else {
            // Clicks four pixels from the left edge, ahead of the text. The cursor check below
            // makes sure of this, since the clicked cases depend on typing at position 0.
            QTest::mouseClick(amount, Qt::LeftButton, {}, QPoint(4, amount->height() / 2));
            ASSERT_TRUE(amount->hasFocus());
            ASSERT_EQ(amount->cursorPosition(), 0);
        }
        QTest::keyClicks(amount, QString::fromLatin1(c.typed));
        // Tab leaves the box, which writes the amount, so both the field and the idle edit can
        // then be checked in the display format.
        QTest::keyClick(amount, Qt::Key_Tab);
        EXPECT_EQ(ds.FieldByName(QStringLiteral("Amount")).DisplayText(), QString::fromLatin1(c.stored));
        EXPECT_EQ(amount->text(), QString::fromLatin1(c.stored));
    }
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText().toStdString();
}

} // namespace
