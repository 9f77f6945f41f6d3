// Layout names, the recording stand-in and the choice of layouts in use.
#include "KeyboardLayouts.h"

#include "X11KeyboardLayouts.h"

#include <memory>

namespace {
// Not owned; while it is null, current() falls back to its own choice.
KeyboardLayouts *installedLayouts = nullptr;
}

KeyboardLayouts::Language KeyboardLayouts::languageOf(const QString &layoutName)
{
    bool ok = false;
    const uint id = layoutName.trimmed().toUInt(&ok, 16);
    if (!ok)
        return Language::Unknown;
    // "00000401" gives 0x401 & 0x3FF = 0x01, Arabic, and "00000409" gives 0x09. The bits above
    // tell regional variants apart, so "00000809" counts as English too.
    switch (id & 0x3FF) { // the primary language of the layout's language identifier
    case 0x01:
        return Language::Arabic;
    case 0x09:
        return Language::English;
    default:
        return Language::Unknown;
    }
}

KeyboardLayouts &KeyboardLayouts::current()
{
    if (installedLayouts)
        return *installedLayouts;
    // Chosen once, at the first call that finds nothing installed, and kept until the program
    // ends.
    static std::unique_ptr<KeyboardLayouts> chosen = [] {
        std::unique_ptr<KeyboardLayouts> x11 = X11KeyboardLayouts::open();
        return x11 ? std::move(x11) : std::unique_ptr<KeyboardLayouts>(new RecordingKeyboardLayouts);
    }();
    return *chosen;
}

KeyboardLayouts *KeyboardLayouts::install(KeyboardLayouts *layouts)
{
    // Answering the old pointer lets a caller put it back afterwards.
    KeyboardLayouts *previous = installedLayouts;
    installedLayouts = layouts;
    return previous;
}

bool RecordingKeyboardLayouts::activate(const QString &layoutName, QString *error)
{
    // A refused name is not recorded, so active() still answers the last accepted one.
    if (languageOf(layoutName) == Language::Unknown) {
        if (error)
            *error = QStringLiteral("Unknown keyboard layout: ") + layoutName;
        return false;
    }
    m_activations.append(layoutName);
    return true;
}
