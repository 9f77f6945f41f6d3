// Stand-in open procedures for the main-window tests, registered under the
// real procedure names once per test program. Each records its name when it
// runs and, when asked, opens a plain screen of that name inside the main
// window. The registry outlives every test, so the record does too.
#pragma once

#include "client/core/CommandRegistry.h"
#include "client/core/ScreenHost.h"

#include <QStringList>
#include <QWidget>

namespace probes {

inline QStringList &ran()
{
    static QStringList names;
    return names;
}

inline bool &opensScreens()
{
    static bool opens = false;
    return opens;
}

// Registers each name (once per program) as a probe.
inline void registerProbes(const QStringList &names)
{
    static QStringList done;
    for (const QString &name : names) {
        if (done.contains(name))
            continue;
        done << name;
        RegisterCommand(name, [name] {
            ran() << name;
            if (opensScreens())
                OpenSingleScreen(name, [] { return new QWidget; });
        });
    }
}

} // namespace probes
