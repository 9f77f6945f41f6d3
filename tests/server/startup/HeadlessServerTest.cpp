// Whether a start of the server has a display to show its windows on, from
// its arguments and environment: without one it loads no widget library.
#include "server/startup/HeadlessServer.h"

#include <QMap>
#include <gtest/gtest.h>

TEST(ServerHasDisplay, ThePlatformAskedForAndTheDisplayVariablesDecide)
{
    const struct
    {
        QStringList arguments;
        QMap<QString, QString> environment;
        bool display;
    } cases[] = {
        {{}, {}, false},
        {{}, {{"DISPLAY", ":0"}}, true},
        {{}, {{"WAYLAND_DISPLAY", "wayland-0"}}, true},
        {{}, {{"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "offscreen"}}, false},
        {{}, {{"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "minimal"}}, false},
        {{}, {{"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "offscreen:fontengine=freetype"}}, false},
        // A platform named is one the program is to show its windows on.
        {{}, {{"QT_QPA_PLATFORM", "xcb"}}, true},
        {{"-platform", "offscreen"}, {{"DISPLAY", ":0"}}, false},
        {{"--platform", "minimal"}, {{"WAYLAND_DISPLAY", "wayland-0"}}, false},
        // The argument wins over the variable, either way.
        {{"-platform", "xcb"}, {{"QT_QPA_PLATFORM", "offscreen"}, {"DISPLAY", ":0"}}, true},
        {{"-platform", "offscreen"}, {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":0"}}, false},
        // "offscreen" as the value of another option is not the platform.
        {{"--home", "offscreen"}, {{"DISPLAY", ":0"}}, true},
    };
    for (const auto &c : cases) {
        QStringList arguments{QStringLiteral("HalvoranSvr")};
        arguments += c.arguments;
        SCOPED_TRACE(arguments.join(u' ').toStdString() + " / "
                     + QStringList(c.environment.keys()).join(u' ').toStdString());
        const auto environment = [&c](const char *name) { return c.environment.value(QString::fromLatin1(name)); };
        EXPECT_EQ(ServerHasDisplay(arguments, environment), c.display);
    }
}
