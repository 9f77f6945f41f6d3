// The edits and lookup combos: typing filters of the number edits, number
// texts with "." and Arabic-Indic digits, the exit check shown once with the
// focus kept, the edit button, and the lookup combos' values, keys and
// language switch.
#include "support/TestSupport.h"
#include "toolkit/NumberText.h"
#include "toolkit/RecordingMessageService.h"
#include "toolkit/TqalLookupCombo.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelCustomLookupCombo.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelEditButton.h"
#include "toolkit/TvelForm.h"
#include "toolkit/core/VelDates.h"
#include "toolkit/core/VelLanguage.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Drives real widgets and compares the text, value or focus they end up with. Most checks are
// tables: a local array of cases goes through one loop, which streams the input text so that a
// failure names its row. The typing cases go through a parameterised suite instead, so each row is
// a test of its own. Tests that move the focus between controls first show the form and wait until
// its window is active, because focus is only handed over reliably there.
struct TypingCase
{
    // Becomes the last part of the generated test name, so it must be unique in the suite and hold
    // only letters and digits.
    const char *name;
    TxDataEntry entry;
    const char *typed;
    const char *shown;
};

class TypingTest : public ::testing::TestWithParam<TypingCase>
{};

// QTest types Latin characters only; Arabic-Indic ones go as plain key events.
void typeInto(QWidget *widget, const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClicks(widget, QString(c));
            continue;
        }
        // The key code is 0, so the character reaches the widget only through the event's text.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        // Delivery is synchronous: the edit has handled the character before the next one is sent.
        QCoreApplication::sendEvent(widget, &press);
    }
}

TEST_P(TypingTest, RefusesWhatCannotBelongToTheNumber)
{
    const TypingCase &c = GetParam();
    TvelEdit edit;
    edit.setDataEntry(c.entry);
    typeInto(&edit, QString::fromUtf8(c.typed));
    EXPECT_EQ(edit.text(), QString::fromUtf8(c.shown));
}

// A refused character is dropped and typing goes on, so "-5-6" loses its second minus and ends as
// "-56", and "1,5" ends as "15", not 1.5. Arabic-Indic digits and the Arabic decimal separator are
// accepted but show up as Latin digits and a point.
INSTANTIATE_TEST_SUITE_P(TvelEdit, TypingTest,
                         ::testing::Values(TypingCase{"IntegerDigits", TxDataEntry::DeInteger, "12a3", "123"},
                                           TypingCase{"IntegerMinusFirstOnly", TxDataEntry::DeInteger, "-5-6", "-56"},
                                           TypingCase{"IntegerNoPoint", TxDataEntry::DeInteger, "1.5", "15"},
                                           TypingCase{"FloatOnePoint", TxDataEntry::DeFloat, "1.2.5", "1.25"},
                                           TypingCase{"FloatNoComma", TxDataEntry::DeFloat, "1,5", "15"},
                                           TypingCase{"FloatMinus", TxDataEntry::DeFloat, "-0.5", "-0.5"},
                                           TypingCase{"ArabicIndicDigits", TxDataEntry::DeInteger, "١٢٣", "123"},
                                           TypingCase{"ArabicDecimalSeparator", TxDataEntry::DeFloat, "٣٫٥", "3.5"},
                                           TypingCase{"AnythingGoes", TxDataEntry::DeAnything, "a-1.,b", "a-1.,b"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(NumberText, ParsesWithPointWhateverTheLocale)
{
    // The default locale belongs to the whole process, so it is saved here and put back at the
    // end; otherwise later tests would run in German. German writes the decimal point as a comma,
    // so a parser that followed the locale would accept "1,5" and fail that row.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German));
    struct Case
    {
        const char *text;
        // No value means the text is not a number, which keeps "" and "-" apart from a real 0.
        std::optional<double> number;
    } cases[] = {{"1.5", 1.5},        {"-2.25", -2.25}, {"٣٫٥", 3.5}, {"1,5", std::nullopt}, {"-", std::nullopt},
                 {".", std::nullopt}, {"12.", 12.0},    {" 7 ", 7.0}, {"1e5", std::nullopt}, {"", std::nullopt}};
    for (const Case &c : cases)
        EXPECT_EQ(NumberText::toDouble(QString::fromUtf8(c.text)), c.number) << c.text;
    // No group separators either: German formatting would give "1.234.567,5".
    EXPECT_EQ(NumberText::fromDouble(1234567.5), QStringLiteral("1234567.5"));
    // The largest 64-bit value still parses; one more gives no value instead of wrapping or being
    // cut to the limit.
    EXPECT_EQ(NumberText::toInt64(QStringLiteral("9223372036854775807")), std::optional<qint64>(INT64_MAX));
    EXPECT_EQ(NumberText::toInt64(QStringLiteral("9223372036854775808")), std::nullopt);
    QLocale::setDefault(before);
}

TEST(TvelEdit, TypedAccessors)
{
    TvelEdit edit;
    struct Case
    {
        // Text that is not a whole 32-bit number reads as 0 through AsInteger: "2.5" is not
        // rounded to 2, and 3000000000 is above 2147483647, while AsFloat still returns both.
        const char *text;
        qint32 asInteger;
        double asFloat;
    } cases[] = {{"", 0, 0.0},    {"12a", 0, 0.0},  {"42", 42, 42.0},
                 {"2.5", 0, 2.5}, {"٤٢", 42, 42.0}, {"3000000000", 0, 3e9}};
    for (const Case &c : cases) {
        edit.setText(QString::fromUtf8(c.text));
        EXPECT_EQ(edit.AsInteger(), c.asInteger) << c.text;
        EXPECT_DOUBLE_EQ(edit.AsFloat(), c.asFloat) << c.text;
    }
    // The sum is 0.30000000000000004 as a double, so the text must be rounded to come out as
    // "0.3".
    edit.setAsFloat(0.1 + 0.2);
    EXPECT_EQ(edit.text(), QStringLiteral("0.3"));
    edit.setText(QStringLiteral("  "));
    EXPECT_TRUE(edit.IsEmpty());
}

TEST(TvelEdit, AsDateReadsAndWritesDayMonthYear)
{
    TvelEdit edit;
    struct Case
    {
        const char *text;
        int intDate; // 0: no date
    } cases[] = {{"", 0}, {"5/3/2024", 20240305}, {"29-02-2024", 20240229}, {"30/02/2024", 0}, {"abc", 0}};
    // The expected number is year * 10000 + month * 100 + day: 5/3/2024 gives 20240000 + 300 + 5 =
    // 20240305. 29 February passes because 2024 is a leap year; 30 February gives no date and does
    // not roll over into March.
    for (const Case &c : cases) {
        edit.setText(QString::fromLatin1(c.text));
        EXPECT_EQ(Vel::DateToIntDate(edit.AsDate()), c.intDate) << c.text;
    }
    edit.setAsDate(Vel::IntDateToDate(20240305));
    EXPECT_EQ(edit.text(), QStringLiteral("05-03-2024"));
    // Date 0 stands for no date and empties the edit.
    edit.setAsDate(0);
    EXPECT_TRUE(edit.text().isEmpty());
}

TEST(TvelEdit, FixedSizesAndDisabledColour)
{
    TvelEdit edit;
    for (int size = 1; size <= 6; ++size) {
        edit.setFixedSizeIndex(size);
        // The fixed size must win over this resize. Index 1 gives a width of 101, index 2 gives
        // 205 and index 6 gives 621, all 21 high.
        edit.resize(50, 50);
        EXPECT_EQ(edit.size(), QSize(101 + 104 * (size - 1), 21)) << size;
    }
    edit.setEnabled(false);
    EXPECT_EQ(edit.palette().color(QPalette::Disabled, QPalette::Base), QColor(0xF0, 0xF0, 0xF0));
}

TEST(TvelEdit, FailedExitCheckShowsOnceAndKeepsTheFocus)
{
    struct Case
    {
        TxDataEntry entry;
        // The long row has twenty digits, beyond the 64-bit range. Empty text may be left without
        // a box.
        const char *text;
        bool refused;
    } cases[] = {{TxDataEntry::DeFloat, "-", true},
                 {TxDataEntry::DeInteger, "99999999999999999999", true},
                 {TxDataEntry::DeFloat, "2.5", false},
                 {TxDataEntry::DeInteger, "", false}};
    for (const Case &c : cases) {
        // A new recorder and form for each case start the box count at zero.
        RecordingMessageService boxes;
        QWidget form;
        auto *edit = new TvelEdit(&form);
        auto *other = new TvelEdit(&form);
        other->move(0, 30);
        edit->setDataEntry(c.entry);
        edit->setText(QString::fromLatin1(c.text));
        QSignalSpy exits(edit, &TvelEdit::Exit);
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        edit->setFocus();
        other->setFocus();
        // Lets posted events run before the counts are read, so a late second box or focus change
        // would be noticed.
        QTest::qWait(20);
        EXPECT_EQ(boxes.count(), c.refused ? 1 : 0) << c.text;
        EXPECT_EQ(edit->hasFocus(), c.refused) << c.text;
        EXPECT_EQ(exits.count(), 1) << c.text; // the exit event still fires
        EXPECT_EQ(boxes.lastText(), c.refused ? QStringLiteral("Incorrect number.") : QString()) << c.text;
    }
}

TEST(TvelEditButton, ButtonRunsTheHandlerOnlyWhileEnabled)
{
    QWidget form;
    auto *edit = new TvelEditButton(&form);
    int clicks = 0;
    QObject::connect(edit, &TvelEditButton::OnButtonClick, edit, [&](TvelEditButton *sender) {
        EXPECT_EQ(sender, edit);
        ++clicks;
    });
    form.show();
    edit->button()->click();
    EXPECT_EQ(clicks, 1);
    edit->setEnabled(false);
    // Called directly because a disabled button ignores click() by itself, which would not show
    // that the edit also refuses.
    edit->ButtonClick();
    EXPECT_EQ(clicks, 1);
    // The button starts 18 pixels from the right edge and the text margin is 20, which leaves a
    // gap of 2. Right to left, both move to the left side.
    EXPECT_EQ(edit->button()->x(), edit->width() - 18);
    EXPECT_EQ(edit->textMargins(), QMargins(0, 0, 20, 0)) << "no text under the button";
    edit->setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(edit->button()->x(), 0);
    EXPECT_EQ(edit->textMargins(), QMargins(20, 0, 0, 0));
    edit->setHotKey(0x73);
    EXPECT_EQ(edit->button()->toolTip(), QStringLiteral("F4"));
}

TEST(LookupCombo, DataReadsTheFirstMatchingItemAndWritesByValue)
{
    TqalLookupCombo combo;
    // Items and values are paired by position. The third text equals the first apart from case, so
    // selecting index 2 reads back C1, not C3.
    combo.addItems({QStringLiteral("1: Cash"), QStringLiteral("2: Card"), QStringLiteral("1: cash")});
    combo.setValues({QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("C3")});
    combo.setCurrentIndex(2);
    EXPECT_EQ(combo.Data(), QStringLiteral("C1")); // the first of two equal texts
    combo.setData(QStringLiteral("c2"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("2: Card"));
    // A value that is not in the list clears the text, and the combo then counts as blank.
    combo.setData(QStringLiteral("-1"));
    EXPECT_EQ(combo.currentText(), QString());
    EXPECT_TRUE(combo.DataIsBlank());
    // With no values left, a selected item yields an empty string.
    combo.setValues({});
    combo.setCurrentIndex(1);
    EXPECT_EQ(combo.Data(), QString());
    combo.Clear();
    EXPECT_EQ(combo.count(), 0);
}

TEST(LookupCombo, KeysWhileTheListIsClosed)
{
    QWidget form;
    // Qt's tab order follows the order of creation, so these three must be made in this sequence
    // for Down and Up to land on the edits after and before the combo.
    auto *before = new TvelEdit(&form);
    auto *combo = new TqalLookupCombo(&form);
    auto *after = new TvelEdit(&form);
    combo->addItems({QStringLiteral("Alpha"), QStringLiteral("Beta")});
    combo->setValues({QStringLiteral("A"), QStringLiteral("B")});
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_TRUE(after->hasFocus());
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Up);
    EXPECT_TRUE(before->hasFocus());

    combo->setFocus();
    combo->setData(QStringLiteral("B"));
    // Attached after setData so that only changes caused by Backspace are counted.
    QSignalSpy changes(combo, &LookupComboBase::Change);
    QTest::keyClick(combo, Qt::Key_Backspace);
    EXPECT_EQ(combo->currentText(), QString());
    EXPECT_EQ(combo->Data(), QString());
    EXPECT_GE(changes.count(), 1);

    // A letter typed while the list is closed opens it.
    QTest::keyClick(combo, Qt::Key_B);
    EXPECT_TRUE(combo->view()->isVisible());
    combo->hidePopup();
}

TEST(LookupCombo, LimitToListKeepsTheFocusOnAnUnknownText)
{
    QWidget form;
    auto *combo = new TqalLookupCombo(&form);
    auto *after = new TvelEdit(&form);
    combo->addItems({QStringLiteral("Alpha")});
    combo->setLimitToList(true);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    combo->setFocus();
    // Sets a text that matches no item, which the limit must not let the user leave behind.
    combo->setEditText(QStringLiteral("Gamma"));
    after->setFocus();
    EXPECT_TRUE(testsupport::waitFor([&] { return combo->hasFocus(); }, 500));
    // Empty text is let through although it is no item, so the user can always get out of the
    // combo.
    combo->setEditText(QString());
    after->setFocus();
    QTest::qWait(20);
    EXPECT_TRUE(after->hasFocus());
}

TEST(LookupCombo, VelComboKeepsItsValueAcrossALanguageSwitch)
{
    QWidget form;
    // Fixes the starting direction, so the first expected text does not depend on the
    // application's default.
    form.setLayoutDirection(Qt::LeftToRight);
    TvelForm fx(&form);
    auto *combo = new TvelCustomLookupCombo(&form);
    // Both item lists share one list of values by position. F is the second value, so the switch
    // swaps only the text shown at that position and Data stays F.
    combo->setItems_a({QStringLiteral("ذكر"), QStringLiteral("أنثى")});
    combo->setItems_e({QStringLiteral("Male"), QStringLiteral("Female")});
    combo->setValues({QStringLiteral("M"), QStringLiteral("F")});
    combo->setData(QStringLiteral("F"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("Female"));
    fx.setLanguage(Qt::RightToLeft);
    EXPECT_EQ(combo->currentText(), QStringLiteral("أنثى"));
    EXPECT_EQ(combo->Data(), QStringLiteral("F"));
    fx.setLanguage(Qt::LeftToRight);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Female"));
}

} // namespace
