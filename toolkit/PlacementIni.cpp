// Single ini values of the program's settings file, through the toolkit's ini routines.
#include "PlacementIni.h"

#include "toolkit/core/IniFile.h"

namespace PlacementIni {

QString read(const QString &section, const QString &key, const QString &defaultValue)
{
    return Vel::IniReadValue(section, key, defaultValue).toString();
}

void write(const QString &section, const QString &key, const QString &value)
{
    Vel::IniWriteValue(section, key, value);
}

int readInt(const QString &section, const QString &key, int defaultValue)
{
    bool ok = false;
    // The empty default makes a missing key fail the conversion just as "12px" does, so both give
    // defaultValue, while a stored "0" is returned as 0.
    const int value = read(section, key, QString()).trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

bool readBool(const QString &section, const QString &key, bool defaultValue)
{
    const QString text = read(section, key, QString());
    if (text.isEmpty())
        return defaultValue;
    // Once some text is stored, defaultValue no longer counts: "true" in any case is true, and
    // anything else, such as "1" or "yes", is false.
    return text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

} // namespace PlacementIni
