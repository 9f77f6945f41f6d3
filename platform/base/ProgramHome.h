// The program's home folder: where its settings file, log file, Temp folder and
// (for the server) Data and BackUp folders live. It is the folder given by
// "--home DIR" on the command line, else the HALVORAN_HOME environment variable,
// else the folder of the executable. Tests always set a temporary one.
#pragma once

#include <QString>
#include <QStringList>

namespace ProgramHome {

// Picks the home from the arguments and environment, creates it if needed, and
// names the program (used for "<Program>.ini" and "<Program>.LOG").
void init(const QStringList &arguments, const QString &programName);
// Sets the home folder and program name directly (tests, tools).
void set(const QString &folder, const QString &programName);

QString path();
QString programName();
// Absolute path of `relative` inside the home folder.
QString file(const QString &relative);
// "<home>/<Program>.ini", "<home>/<Program>.LOG".
QString iniFile();
QString logFile();
// "<home>/Temp", created on demand.
QString tempFolder();

// Value following `option` in `arguments` ("--home DIR" or "--home=DIR"), or empty.
QString optionValue(const QStringList &arguments, const QString &option);

} // namespace ProgramHome
