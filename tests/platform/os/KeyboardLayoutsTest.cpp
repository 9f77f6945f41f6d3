// Keyboard layout names, the recording stand-in, the layouts chosen offscreen
// and the XKB group lookup.
#include "platform/os/KeyboardLayouts.h"
#include "platform/os/X11KeyboardLayouts.h"

#include <gtest/gtest.h>

namespace {

// The names are hexadecimal, and the language is in the low ten bits: 0409 and 0809 both give 09,
// while 0401 and 0C01 both give 01. 040C gives 0C, which is neither language, and text that is
// empty or not hexadecimal must come out as Unknown, too.
TEST(KeyboardLayouts, LanguageOfWindowsLayoutNames)
{
    struct Case
    {
        const char *name;
        KeyboardLayouts::Language language;
    } cases[] = {{"00000401", KeyboardLayouts::Language::Arabic},  {"00000409", KeyboardLayouts::Language::English},
                 {"00000809", KeyboardLayouts::Language::English}, // English (United Kingdom)
                 {"00000C01", KeyboardLayouts::Language::Arabic}, // Arabic (Egypt)
                 {"0000040C", KeyboardLayouts::Language::Unknown}, {"", KeyboardLayouts::Language::Unknown},
                 {"arabic", KeyboardLayouts::Language::Unknown}};
    for (const Case &c : cases)
        EXPECT_EQ(KeyboardLayouts::languageOf(QString::fromLatin1(c.name)), c.language) << c.name;
}

TEST(KeyboardLayouts, RecordingStandInRecordsAndRefusesUnknownNames)
{
    RecordingKeyboardLayouts layouts;
    EXPECT_TRUE(layouts.activate(QStringLiteral("00000401")));
    EXPECT_TRUE(layouts.activate(QStringLiteral("00000409")));
    QString error;
    EXPECT_FALSE(layouts.activate(QStringLiteral("0000040C"), &error));
    EXPECT_EQ(error, QStringLiteral("Unknown keyboard layout: 0000040C"));
    // The refused name is not recorded and does not replace the active layout, which stays the
    // last one accepted.
    EXPECT_EQ(layouts.activations(), (QStringList{QStringLiteral("00000401"), QStringLiteral("00000409")}));
    EXPECT_EQ(layouts.active(), QStringLiteral("00000409"));
}

TEST(KeyboardLayouts, OffscreenUsesTheStandInAndInstalledLayoutsWin)
{
    EXPECT_EQ(X11KeyboardLayouts::open(), nullptr);
    EXPECT_NE(dynamic_cast<RecordingKeyboardLayouts *>(&KeyboardLayouts::current()), nullptr);
    RecordingKeyboardLayouts mine;
    KeyboardLayouts *before = KeyboardLayouts::install(&mine);
    EXPECT_EQ(&KeyboardLayouts::current(), &mine);
    // install() hands back the layouts in force before, and they must be put back before mine goes
    // out of scope, or current() would refer to a destroyed object.
    KeyboardLayouts::install(before);
    EXPECT_NE(&KeyboardLayouts::current(), &mine);
}

// The result is the index of the group: 0 for English, 1 for Arabic, and -1 when no name fits.
// Empty names stand for unused groups and must not match.
TEST(KeyboardLayouts, XkbGroupsAreFoundByName)
{
    const QStringList groups = {QStringLiteral("English (US)"), QStringLiteral("Arabic"), QString(), QString()};
    EXPECT_EQ(X11KeyboardLayouts::groupOf(groups, KeyboardLayouts::Language::English), 0);
    EXPECT_EQ(X11KeyboardLayouts::groupOf(groups, KeyboardLayouts::Language::Arabic), 1);
    EXPECT_EQ(X11KeyboardLayouts::groupOf({QStringLiteral("German")}, KeyboardLayouts::Language::Arabic), -1);
}

} // namespace
