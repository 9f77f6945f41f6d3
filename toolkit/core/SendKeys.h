// The key-text reader of the keystroke player: turns a key text such as
// "%{DOWN}" or "+(abc)~" into the key events to synthesise. "+", "^" and "%"
// hold Shift, Ctrl and Alt down until the next key (inside "(" ... ")" until
// the ")"); "~" is Enter; "{NAME}" or "{NAME n}" a named key (n times); "{{}"
// and "{}}" type the braces; any other character is typed with the keyboard
// layout. The platform layer plays the steps and shows their messages in a box
// captioned "SendKeys".
#pragma once

#include <QList>
#include <QString>

namespace Qal {

struct SendKeyStep
{
    enum class Kind {
        Press, // a modifier key goes down
        Release, // a modifier key goes up
        Tap, // a key down and up, with the extended-key flag when set
        TypeChar, // a character typed with the layout's key and modifier state
        ToggleNumLock, // flips the Num Lock state
        Message // a message for the user ("Invalid Key Name", "No Close")
    };
    Kind kind = Kind::Tap;
    int virtualKey = 0;
    bool extended = false;
    QChar character;
    QString message;

    friend bool operator==(const SendKeyStep &, const SendKeyStep &) = default;
};

struct SendKeysPlan
{
    QList<SendKeyStep> steps;
    // True when the whole text was read; false for an empty text and after "No Close".
    bool complete = false;
};

// The virtual-key code of a key name ("DOWN" is 40), or -1.
int SendKeysVirtualKey(QStringView name);
// True for the keys sent with the extended-key flag (codes 33..40, 45, 46).
bool IsExtendedKey(int virtualKey);
// Reads the key text. Modifiers still down at the end (or at "No Close") are released.
SendKeysPlan ParseSendKeys(QStringView keys);

} // namespace Qal
