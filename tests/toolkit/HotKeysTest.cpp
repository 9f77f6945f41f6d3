// Hot keys through the form's dispatcher: the last loaded button first, a
// disabled button passing the key on, a hidden button still reached, the form's
// own key handler at the end, a modal result closing its dialog, and the
// shortcut shown as the hint; a key on the form after typing in its box.
#include "support/TestSupport.h"
#include "toolkit/HotKeyDispatcher.h"
#include "toolkit/PopupUnder.h"
#include "toolkit/ShortCut.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelIconButton.h"
#include "toolkit/TvelSpeedButton.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Sends simulated key presses into forms that hold hot-key buttons and checks who received each
// one. The fixture works in a fixed order: buttons with their keys, then the form's key handler,
// then Loaded(), then show and focus. Buttons append their names to clicks and the handler appends
// key codes to formKeys, so a test presses a key and compares both lists, and at times the box's
// text. Later tests build small forms of their own for dialogs, the number pad, focus and popup
// menus, while the shortcut numbers are checked without a form.
struct HotKeyForm
{
    HotKeyForm()
    {
        form.setObjectName(QStringLiteral("Reservations"));
        fx = new TvelForm(&form);
        edit = new QLineEdit(&form);
        // This button and the next share a key so that creation order decides between them: the
        // later one is expected to be asked first.
        first = button(QStringLiteral("BtnFirst"), 0x74); // F5
        second = button(QStringLiteral("BtnSecond"), 0x74); // F5, loaded later
        disabled = button(QStringLiteral("BtnDisabled"), 0x75); // F6
        disabled->setEnabled(false);
        hidden = button(QStringLiteral("BtnHidden"), 0x7B); // F12
        hidden->setVisible(false);
        ctrlE = button(QStringLiteral("BtnEdit"), ShortCut::Ctrl | 0x45);
        // Records every key that gets past the buttons and claims F6 alone by returning true.
        // Other keys get false, which lets a plain E or a digit still be typed into the box.
        fx->setOnKeyDown([this](QKeyEvent *event) {
            formKeys.append(event->key());
            return event->key() == Qt::Key_F6;
        });
        fx->Loaded();
        form.show();
        edit->setFocus();
    }
    TvelSpeedButton *button(const QString &name, int key)
    {
        auto *b = new TvelSpeedButton(&form);
        b->setObjectName(name);
        b->setHotKey(key);
        // The name is captured by value because the lambda outlives this call. The captured this
        // stays valid since the QWidget member makes the fixture impossible to copy or move.
        QObject::connect(b, &TvelSpeedButton::Click, b, [this, name] { clicks.append(name); });
        return b;
    }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The key starts at the box, where a user's typing would land, and not at the form, so the
        // way from a focused child to the buttons is covered too.
        QTest::keyClick(edit, Qt::Key(key), modifiers);
    }

    // Held by value, so it goes away with the fixture and takes its child box along; that is why
    // the raw pointers below are never deleted.
    QWidget form;
    TvelForm *fx;
    QLineEdit *edit;
    TvelSpeedButton *first, *second, *disabled, *hidden, *ctrlE;
    QStringList clicks;
    QList<int> formKeys;
};

TEST(HotKeys, ChainRunsFromTheLastLoadedButton)
{
    HotKeyForm f;
    const QList<QWidget *> chain = HotKeyDispatcher::of(&f.form)->chain();
    // Exactly the creation order reversed, with the disabled and the hidden button still in it.
    // The outer parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(chain, (QList<QWidget *>{f.ctrlE, f.hidden, f.disabled, f.second, f.first}));
}

TEST(HotKeys, KeysReachTheirButtons)
{
    // Each row lists the three traces a press can leave, and an empty field asserts that nothing
    // happened there. F5 has an empty formKeys because the click keeps the key from the form;
    // Shift+F5 matches no button, so both Shift and F5 show up in formKeys.
    struct Case
    {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
        QStringList clicks;
        QList<int> formKeys;
        QString editText;
    } cases[] = {
        {"LaterButtonWins", Qt::Key_F5, Qt::NoModifier, {QStringLiteral("BtnSecond")}, {}, {}},
        {"HiddenButtonStillClicked", Qt::Key_F12, Qt::NoModifier, {QStringLiteral("BtnHidden")}, {}, {}},
        {"DisabledPassesToTheForm", Qt::Key_F6, Qt::NoModifier, {}, {Qt::Key_F6}, {}},
        // The modifier keys themselves reach the form's handler first.
        {"CtrlShortcut", Qt::Key_E, Qt::ControlModifier, {QStringLiteral("BtnEdit")}, {Qt::Key_Control}, {}},
        {"PlainLetterIsTyped", Qt::Key_E, Qt::NoModifier, {}, {Qt::Key_E}, QStringLiteral("e")},
        {"ShiftChangesTheKey", Qt::Key_F5, Qt::ShiftModifier, {}, {Qt::Key_Shift, Qt::Key_F5}, {}},
    };
    for (const Case &c : cases) {
        // A fresh form for each row, so clicks, keys and text start empty.
        HotKeyForm f;
        f.press(c.key, c.modifiers);
        EXPECT_EQ(f.clicks, c.clicks) << c.name;
        EXPECT_EQ(f.formKeys, c.formKeys) << c.name;
        EXPECT_EQ(f.edit->text(), c.editText) << c.name;
    }
}

// A key sent to the form itself right after typing in its box (the form
// holding the focus once the box is done) is a new key, not the box's last
// one offered again to its parent.
TEST(HotKeys, AKeyOnTheFormAfterTypingInItsBoxIsTakenOnce)
{
    HotKeyForm f;
    QTest::keyClicks(f.edit, QStringLiteral("25"));
    QTest::keyClick(&f.form, Qt::Key_F12);
    EXPECT_EQ(f.clicks, QStringList{QStringLiteral("BtnHidden")});
    // The digits passed the handler on their way into the box. F12 is missing because the hidden
    // button took it, and the single entry in clicks shows it was offered only once.
    EXPECT_EQ(f.formKeys, (QList<int>{Qt::Key_2, Qt::Key_5}));
    EXPECT_EQ(f.edit->text(), QStringLiteral("25"));
}

TEST(HotKeys, DialogOverTheFormDoesNotReachTheFormsButtons)
{
    HotKeyForm f;
    // The form is its parent, yet a dialog is a window of its own. Declared after f, it is
    // destroyed first; the other way round the form would delete an object that lives on the
    // stack.
    QDialog dialog(&f.form);
    auto *field = new QLineEdit(&dialog);
    dialog.show();
    QTest::keyClick(field, Qt::Key_F5);
    EXPECT_TRUE(f.clicks.isEmpty());
    EXPECT_TRUE(f.formKeys.isEmpty());
}

TEST(HotKeys, SecondButtonDisabledLetsTheFirstTakeTheKey)
{
    HotKeyForm f;
    // Switched off after Loaded() has run, so the enabled state has to be looked at when the key
    // arrives.
    f.second->setEnabled(false);
    f.press(Qt::Key_F5);
    EXPECT_EQ(f.clicks, QStringList{QStringLiteral("BtnFirst")});
}

TEST(HotKeys, HintShowsTheKeyOnlyWhenBlank)
{
    TvelSpeedButton plain, withHint;
    plain.setHotKey(0x74);
    EXPECT_EQ(plain.toolTip(), QStringLiteral("F5"));
    // The hint is set before the key, and this is the only order the test covers.
    withHint.setHint_e(QStringLiteral("Save"));
    withHint.setHotKey(ShortCut::Ctrl | 0x45);
    EXPECT_EQ(withHint.toolTip(), QStringLiteral("Save"));
    TvelSpeedButton ctrl;
    ctrl.setHotKey(ShortCut::Ctrl | 0x45);
    EXPECT_EQ(ctrl.toolTip(), QStringLiteral("Ctrl+E"));
}

TEST(HotKeys, ShortCutNumbers)
{
    struct Case
    {
        int number;
        QKeyCombination key;
        const char *text;
    } cases[] = {
        {0x74, QKeyCombination(Qt::Key_F5), "F5"},
        {0x7B, QKeyCombination(Qt::Key_F12), "F12"},
        {ShortCut::Ctrl | 0x45, QKeyCombination(Qt::ControlModifier, Qt::Key_E), "Ctrl+E"},
        {ShortCut::Shift | 0x2E, QKeyCombination(Qt::ShiftModifier, Qt::Key_Delete), "Shift+Del"},
        {ShortCut::Alt | 0x31, QKeyCombination(Qt::AltModifier, Qt::Key_1), "Alt+1"},
        {0x1B, QKeyCombination(Qt::Key_Escape), "Esc"},
        {0x6B, QKeyCombination(Qt::KeypadModifier, Qt::Key_Plus), "Num++"},
        {0x6D, QKeyCombination(Qt::KeypadModifier, Qt::Key_Minus), "Num+-"},
        {0, QKeyCombination(Qt::Key_unknown), ""},
    };
    // Each row goes through two steps, number to Qt key and Qt key to text: Ctrl | 0x45 becomes
    // Ctrl with Key_E, then "Ctrl+E". Zero stands for no key and gives an empty text. "Num++" is
    // the prefix "Num+" followed by the plus key itself.
    for (const Case &c : cases) {
        EXPECT_EQ(ShortCut::fromWin(c.number), c.key) << c.number;
        EXPECT_EQ(ShortCut::text(ShortCut::fromWin(c.number)), QString::fromLatin1(c.text)) << c.number;
    }
}

// The number pad's minus and plus are the keys of Prior and Next; the main
// keyboard's minus and plus are typed into the box that has the focus.
TEST(HotKeys, TheNumberPadsMinusAndPlusAreKeysOfTheirOwn)
{
    QWidget form;
    auto *fx = new TvelForm(&form);
    auto *edit = new QLineEdit(&form);
    QStringList clicks;
    for (const auto &[name, code] : {std::pair{"BtnPrior", 0x6D}, std::pair{"BtnNext", 0x6B}}) {
        auto *b = new TvelSpeedButton(&form);
        b->setObjectName(QString::fromLatin1(name));
        b->setHotKey(code);
        QObject::connect(b, &TvelSpeedButton::Click, b, [&clicks, name] { clicks << QString::fromLatin1(name); });
    }
    fx->Loaded();
    form.show();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Minus, Qt::KeypadModifier);
    QTest::keyClick(edit, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(clicks, (QStringList{QStringLiteral("BtnPrior"), QStringLiteral("BtnNext")}));
    EXPECT_EQ(edit->text(), QString());
    // The same characters without the keypad modifier are plain text: all three land in the box
    // and the click count stays at 2.
    QTest::keyClicks(edit, QStringLiteral("-5+"));
    EXPECT_EQ(edit->text(), QStringLiteral("-5+"));
    EXPECT_EQ(clicks.size(), 2);
}

TEST(HotKeys, BitBtnWithModalResultClosesItsDialog)
{
    QDialog dialog;
    new TvelForm(&dialog);
    auto *edit = new QLineEdit(&dialog);
    auto *ok = new TvelBitBtn(&dialog);
    ok->setModalResult(QDialog::Accepted);
    ok->setHotKey(0x77); // F8
    // open() returns at once, unlike exec(), so the key can be sent from the next line.
    dialog.open();
    QTest::keyClick(edit, Qt::Key_F8);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(HotKeys, CancelButtonRejectsItsDialog)
{
    QDialog dialog;
    new TvelForm(&dialog);
    auto *edit = new QLineEdit(&dialog);
    auto *cancel = new TvelBitBtn(&dialog);
    cancel->setModalResult(TvelBitBtn::mrCancel);
    cancel->setHotKey(QKeyCombination(Qt::Key_Escape));
    // Rejected is 0, which is also the result of a dialog that has not been closed yet, so the
    // signal is needed to show that a rejection took place.
    bool rejected = false;
    QObject::connect(&dialog, &QDialog::rejected, [&] { rejected = true; });
    dialog.open();
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(rejected);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(HotKeys, BitBtnWithoutKeyStaysOutOfTheChain)
{
    QWidget form;
    new TvelForm(&form);
    auto *noKey = new TvelBitBtn(&form);
    auto *withKey = new TvelIconButton(&form);
    withKey->setHotKey(0x70);
    // Has no key either, yet it is expected in the chain, unlike the TvelBitBtn above.
    auto *speed = new TvelSpeedButton(&form);
    TvelForm::of(&form)->Loaded();
    EXPECT_EQ(HotKeyDispatcher::of(&form)->chain(), (QList<QWidget *>{speed, withKey}));
    (void)noKey;
}

TEST(HotKeys, SpeedButtonTakesTheFocusOffTheEditBeforeItsClick)
{
    QWidget form;
    new TvelForm(&form);
    auto *edit = new QLineEdit(&form);
    auto *button = new TvelSpeedButton(&form);
    // Starts as true so that the test also fails if the click never reaches the handler.
    bool editHadFocusAtClick = true;
    QObject::connect(button, &TvelSpeedButton::Click, button, [&] { editHadFocusAtClick = edit->hasFocus(); });
    form.show();
    form.activateWindow();
    // hasFocus() is true only in the active window, so the window must be active before the focus
    // can be checked.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());
    button->click();
    EXPECT_FALSE(editHadFocusAtClick);
}

TEST(HotKeys, ButtonWithPopupMenuOpensItInsteadOfClicking)
{
    QWidget form;
    new TvelForm(&form);
    auto *button = new TvelBitBtn(&form);
    QMenu menu;
    menu.addAction(QStringLiteral("One"));
    button->setPopupMenu(&menu);
    QSignalSpy clicks(button, &TvelBitBtn::Click);
    // The menu has no parent to inherit a direction from, so the right-to-left layout checked
    // below must be handed to it when it opens.
    form.setLayoutDirection(Qt::RightToLeft);
    form.show();
    button->click();
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_TRUE(testsupport::waitFor([&] { return menu.isVisible(); }));
    EXPECT_EQ(menu.layoutDirection(), Qt::RightToLeft);
    menu.close();
}

TEST(HotKeys, PopupPointLinesUpWithTheButton)
{
    const QRect button(100, 200, 80, 24);
    // QRect's bottom is 200 + 24 - 1 = 223, the button's last row of pixels. Left to right, x is
    // the left edge, 100; right to left it is 100 + 80 = 180, one past QRect's right() of 179.
    EXPECT_EQ(PopupUnderPoint(button, false), QPoint(100, 223));
    EXPECT_EQ(PopupUnderPoint(button, true), QPoint(180, 223));
}

} // namespace
