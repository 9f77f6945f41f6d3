// Single ini values of the program's settings file.
#include "PlacementIni.h"

#include "platform/base/ProgramHome.h"

#include <QSettings>

namespace PlacementIni {

QString read(const QString &section, const QString &key, const QString &defaultValue)
{
    QSettings ini(ProgramHome::iniFile(), QSettings::IniFormat);
    return ini.value(section + QLatin1Char('/') + key, defaultValue).toString();
}

void write(const QString &section, const QString &key, const QString &value)
{
    QSettings ini(ProgramHome::iniFile(), QSettings::IniFormat);
    ini.setValue(section + QLatin1Char('/') + key, value);
}

int readInt(const QString &section, const QString &key, int defaultValue)
{
    bool ok = false;
    const int value = read(section, key, QString()).trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

bool readBool(const QString &section, const QString &key, bool defaultValue)
{
    const QString text = read(section, key, QString());
    if (text.isEmpty())
        return defaultValue;
    return text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

} // namespace PlacementIni
