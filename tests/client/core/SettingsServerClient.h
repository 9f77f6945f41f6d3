// The client on the real server (FreshServerClient) with what the settings
// tests read back: the client's log file and single rows of table Settings.
#pragma once

#include "client/FreshServerClient.h"

#include <QFile>

class SettingsServerClient : public FreshServerClient
{
protected:
    // The client's log file as it stands.
    static QString clientLog()
    {
        QFile f(ProgramHome::logFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // The stored value of a settings row, "<none>" when the row is missing.
    static QString stored(int id, int user)
    {
        const QString where = QStringLiteral("Setting_id = %1 And User_ID = %2 And Dept_ID = 0").arg(id).arg(user);
        if (RemoteDCount(QStringLiteral("Settings"), where) == 0)
            return QStringLiteral("<none>");
        return RemoteDLookup(QStringLiteral("Settings"), QStringLiteral("Setting_value"), where).toString();
    }
};
