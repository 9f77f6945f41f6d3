// "HalvoranSvr --help" (or -h): prints on standard output how the program is
// started and its options, and ends with exit status 0, before anything is
// read, made or served: no settings file, database, log or certificate is
// touched, wherever it is run.
#pragma once

#include <QStringList>

class QTextStream;

// True when the arguments ask for the options ("--help", "-help", "-h", "-?").
bool IsHelpCommand(const QStringList &arguments);

// The text printed: the usage line and every option with what it does.
QString ServerOptionsText();

// Prints the options; the exit status (0).
int RunHelpCommand(QTextStream &output);
