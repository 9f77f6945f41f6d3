// The program's folders and file names as the toolkit names them, taken from
// the program's home folder (platform/base/ProgramHome.h): the folder with a
// trailing separator, its Reports folder, and the ini and log files named
// after the program.
#pragma once

#include <QString>

namespace Vel {

// The program's folder, ending in "/".
QString AppPath();
// AppPath() + "Reports/".
QString ReportsPath();
// "<home>/<Program>.ini".
QString IniFileName();
// The program's name without folder and extension.
QString AppName();
// "<home>/<Program>.LOG".
QString LogFileName();

} // namespace Vel
