// Converts shortcut numbers and key events to key combinations.
#include "ShortCut.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace ShortCut {

namespace {

// Translates whole ranges by their offset, which works because Qt numbers digits, letters and
// function keys consecutively: 0x74 is 4 above 0x70 and becomes Key_F1 + 4, F5.
Qt::Key keyOfCode(int code)
{
    if (code >= 0x30 && code <= 0x39)
        return Qt::Key(Qt::Key_0 + (code - 0x30));
    if (code >= 0x41 && code <= 0x5A)
        return Qt::Key(Qt::Key_A + (code - 0x41));
    if (code >= 0x70 && code <= 0x87)
        return Qt::Key(Qt::Key_F1 + (code - 0x70));
    // Pad digits share the main digits' keys: 0x65 and 0x35 both give Key_5.
    if (code >= 0x60 && code <= 0x69) // the number pad's digits
        return Qt::Key(Qt::Key_0 + (code - 0x60));
    switch (code) {
    case 0x08:
        return Qt::Key_Backspace;
    case 0x09:
        return Qt::Key_Tab;
    case 0x0D:
        return Qt::Key_Return;
    case 0x1B:
        return Qt::Key_Escape;
    case 0x20:
        return Qt::Key_Space;
    case 0x21:
        return Qt::Key_PageUp;
    case 0x22:
        return Qt::Key_PageDown;
    case 0x23:
        return Qt::Key_End;
    case 0x24:
        return Qt::Key_Home;
    case 0x25:
        return Qt::Key_Left;
    case 0x26:
        return Qt::Key_Up;
    case 0x27:
        return Qt::Key_Right;
    case 0x28:
        return Qt::Key_Down;
    case 0x2D:
        return Qt::Key_Insert;
    case 0x2E:
        return Qt::Key_Delete;
    case 0x6A:
        return Qt::Key_Asterisk;
    case 0x6B:
        return Qt::Key_Plus;
    case 0x6D:
        return Qt::Key_Minus;
    case 0x6F:
        return Qt::Key_Slash;
    default:
        return Qt::Key_unknown;
    }
}

// The number pad's operator keys, told apart from the main keys' "+", "-",
// "*" and "/" by the keypad modifier.
bool isPadOperator(int code)
{
    return code == 0x6A || code == 0x6B || code == 0x6D || code == 0x6F;
}

// Takes Qt keys where isPadOperator takes Windows codes; the two lists must name the same four
// keys. It is also true for the main keyboard's "+", so the caller still needs the event's keypad
// modifier.
bool isPadOperatorKey(int key)
{
    return key == Qt::Key_Asterisk || key == Qt::Key_Plus || key == Qt::Key_Minus || key == Qt::Key_Slash;
}

} // namespace

QKeyCombination fromWin(int shortCut)
{
    // The low byte is the key and the higher bits are modifiers: 0x4045 splits into 0x45, Key_E,
    // and 0x4000, giving Ctrl+E.
    const Qt::Key key = keyOfCode(shortCut & 0xFF);
    // The modifiers of an unknown code are dropped too, so isNone recognises the result.
    if (shortCut == 0 || key == Qt::Key_unknown)
        return QKeyCombination(Qt::Key_unknown);
    Qt::KeyboardModifiers modifiers;
    if (shortCut & Shift)
        modifiers |= Qt::ShiftModifier;
    if (shortCut & Ctrl)
        modifiers |= Qt::ControlModifier;
    if (shortCut & Alt)
        modifiers |= Qt::AltModifier;
    if (isPadOperator(shortCut & 0xFF))
        modifiers |= Qt::KeypadModifier;
    return QKeyCombination(modifiers, key);
}

QString text(QKeyCombination key)
{
    if (isNone(key))
        return QString();
    return QKeySequence(key).toString(QKeySequence::PortableText);
}

QKeyCombination ofEvent(const QKeyEvent *event)
{
    // Other modifiers are masked out so that an event can equal a fromWin result. A pad 5 loses
    // its keypad flag here, just as fromWin(0x65) sets none.
    Qt::KeyboardModifiers modifiers = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // The pad's "+" and "-" are keys of their own (Prior, Next); the main
    // keyboard's are typed.
    if (isPadOperatorKey(event->key()))
        modifiers |= event->modifiers() & Qt::KeypadModifier;
    return QKeyCombination(modifiers, Qt::Key(event->key()));
}

bool isNone(QKeyCombination key)
{
    // Both values mean no key: fromWin answers Key_unknown, while Qt key events can carry 0 for
    // input without a known key, such as composed text.
    return key.key() == Qt::Key_unknown || key.key() == 0;
}

} // namespace ShortCut
