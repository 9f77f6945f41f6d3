// What the connection setup dialog does behind its controls: fills its boxes
// from section "Connection", and on Ok takes the ports, host and path of the
// checked kind, tries a connection with them and, only when it succeeds,
// writes all five keys back. The dialog itself stays a thin screen over it.
#pragma once

#include "DataModule.h"

#include <QString>

struct ConnectionSetupFields
{
    int kind = coLocal; // the checked option
    int tcpLocal = 0; // xTCP1
    int tcpNetwork = 0; // xTCP2
    QString hostNetwork; // xHost2
    int httpWeb = 0; // xHTTP
    QString hostWeb; // xHost3
    QString path; // xPath
};

class ConnectionSetup
{
public:
    // The boxes as the ini gives them; the data module's ports follow the ini.
    static ConnectionSetupFields Fill(TDM &dm);
    // Ok: true when the connection test passed and the ini was written;
    // false and *error (the test's own text) otherwise, the ini untouched.
    static bool Accept(TDM &dm, const ConnectionSetupFields &fields, QString *error);
};
