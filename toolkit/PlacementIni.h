// The placement values of the program's settings file, read and written through
// the toolkit's ini routines: each call opens the file, reads or
// writes one value and closes it again, so values written are read back at once.
#pragma once

#include <QString>

namespace PlacementIni {

QString read(const QString &section, const QString &key, const QString &defaultValue);
void write(const QString &section, const QString &key, const QString &value);
int readInt(const QString &section, const QString &key, int defaultValue);
// Booleans are stored as "True" or "False".
bool readBool(const QString &section, const QString &key, bool defaultValue);

} // namespace PlacementIni
