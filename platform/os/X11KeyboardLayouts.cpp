// XKB group switching. The X11 headers come last: their macros clash with Qt's names.
#include "X11KeyboardLayouts.h"

#include <QGuiApplication>

#ifdef HALVORAN_HAVE_XKB
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XKBstr.h>
#endif

int X11KeyboardLayouts::groupOf(const QStringList &groupNames, Language language)
{
    const QLatin1String prefix = language == Language::Arabic ? QLatin1String("Arabic") : QLatin1String("English");
    for (int i = 0; i < groupNames.size(); ++i) {
        // The first matching group wins, whatever follows the prefix: "English (US)" matches. The
        // test for Unknown is needed because its prefix falls to "English" above.
        if (language != Language::Unknown && groupNames[i].startsWith(prefix, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

X11KeyboardLayouts::X11KeyboardLayouts(void *display, int arabicGroup, int englishGroup)
    : m_display(display), m_arabicGroup(arabicGroup), m_englishGroup(englishGroup)
{}

#ifdef HALVORAN_HAVE_XKB

std::unique_ptr<X11KeyboardLayouts> X11KeyboardLayouts::open()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    // A connection of its own, apart from Qt's; it has to be closed on each way out until an
    // object takes it over.
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    QStringList names;
    if (XkbDescPtr keyboard = XkbAllocKeyboard()) {
        if (XkbGetNames(display, XkbGroupNamesMask, keyboard) == Success && keyboard->names) {
            for (int group = 0; group < XkbNumKbdGroups; ++group) {
                const Atom atom = keyboard->names->groups[group];
                char *name = atom ? XGetAtomName(display, atom) : nullptr;
                // A group without a name still adds an empty entry, so that an index in the list
                // stays the group's number: with "English", nothing, "Arabic", Arabic is group 2.
                names.append(name ? QString::fromUtf8(name) : QString());
                if (name)
                    XFree(name);
            }
        }
        XkbFreeKeyboard(keyboard, 0, True);
    }
    const int arabic = groupOf(names, Language::Arabic);
    const int english = groupOf(names, Language::English);
    // Names that could not be read end here too, since the list is then empty and both searches
    // give -1.
    if (arabic < 0 || english < 0) {
        XCloseDisplay(display);
        return nullptr;
    }
    // The object owns the connection from here and its destructor closes it. The constructor is
    // private, so std::make_unique could not call it.
    return std::unique_ptr<X11KeyboardLayouts>(new X11KeyboardLayouts(display, arabic, english));
}

X11KeyboardLayouts::~X11KeyboardLayouts()
{
    XCloseDisplay(static_cast<Display *>(m_display));
}

bool X11KeyboardLayouts::activate(const QString &layoutName, QString *error)
{
    const Language language = languageOf(layoutName);
    if (language == Language::Unknown) {
        if (error)
            *error = QStringLiteral("Unknown keyboard layout: ") + layoutName;
        return false;
    }
    auto *display = static_cast<Display *>(m_display);
    const int group = language == Language::Arabic ? m_arabicGroup : m_englishGroup;
    if (!XkbLockGroup(display, XkbUseCoreKbd, unsigned(group))) {
        if (error)
            *error = QStringLiteral("The keyboard group could not be locked");
        return false;
    }
    // Xlib buffers requests, and nothing else here sends on this connection, so without the flush
    // the switch could stay in the buffer.
    XFlush(display);
    // Set only once the lock request went through; after a failure active() keeps the earlier
    // name.
    m_active = layoutName;
    return true;
}

#else

// Built without XKB there are never X11 layouts, so KeyboardLayouts::current() takes the recording
// ones.
std::unique_ptr<X11KeyboardLayouts> X11KeyboardLayouts::open()
{
    return nullptr;
}

X11KeyboardLayouts::~X11KeyboardLayouts() = default;

bool X11KeyboardLayouts::activate(const QString &layoutName, QString *error)
{
    if (error)
        *error = QStringLiteral("No X11 keyboard: ") + layoutName;
    return false;
}

#endif
