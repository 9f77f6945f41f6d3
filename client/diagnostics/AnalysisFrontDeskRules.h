// The diagnostics day lists' decisions without a window beyond the shared
// union (client/services/DiagnosticsUnion.h): the statement that voids a
// record of a kind, and the key that finds a row again after a refresh.
#pragma once

#include "client/services/DiagnosticsUnion.h"

#include <QString>

// The void of one record of the kind (T_type): only while it is not voided,
// and an analysis only of its own kind, so a record of another kind with the
// same number is never touched. Empty for a value of no kind.
QString DiagnosticsVoidSql(int tType, int transId);

// The key fields that find a row of a union list again after a refresh: its
// kind and number, since the kinds number their records apart.
inline QString DiagnosticsRowKey() { return QStringLiteral("T_type;Trans_ID"); }
