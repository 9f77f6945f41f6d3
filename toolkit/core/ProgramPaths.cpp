// Program paths over the program home; see ProgramPaths.h.
#include "ProgramPaths.h"

#include "platform/base/ProgramHome.h"

namespace Vel {

QString AppPath()
{
    QString path = ProgramHome::path();
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

QString ReportsPath()
{
    return AppPath() + QStringLiteral("Reports/");
}

QString IniFileName()
{
    return ProgramHome::iniFile();
}

QString AppName()
{
    return ProgramHome::programName();
}

QString LogFileName()
{
    return ProgramHome::logFile();
}

} // namespace Vel
