// The diagnostics day lists' decisions without a window beyond the shared
// union (client/services/DiagnosticsUnion.h): the key that finds a row again
// after a refresh. A record is voided by the server (TDiagnosticsService's
// VoidRecord).
#pragma once

#include "client/services/DiagnosticsUnion.h"

#include <QString>

// The key fields that find a row of a union list again after a refresh: its
// kind and number, since the kinds number their records apart.
inline QString DiagnosticsRowKey()
{
    return QStringLiteral("T_type;Trans_ID");
}
