// The readers of a call's arguments that the services share. The dispatcher
// has already held every argument to the type its method declares, so a
// value read here is of that type or null (a parameter sent as null, read
// as 0 as every other numeric reader of the server reads it).
#pragma once

#include "platform/base/Currency.h"
#include "platform/remote/Call.h"

#include <QString>

namespace CallArgs {

// An integer parameter.
int Int(const remote::Call &call, int index);
// A currency parameter.
Currency Money(const remote::Call &call, int index);
// The right a save of a master row takes: Add for a new row (old number
// below 1), Edit for a saved one.
const QString &SaveAction(int oldId);

} // namespace CallArgs
