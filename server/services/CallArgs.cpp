// The services' argument readers; see CallArgs.h.
#include "server/services/CallArgs.h"

namespace CallArgs {

// Reads call arguments as the plain values services use and picks the right a save needs.
int Int(const remote::Call &call, int index)
{
    return int(call.argInt(index));
}

Currency Money(const remote::Call &call, int index)
{
    // A null argument does not hold a Currency, so it takes the default value.
    const QVariant v = call.arg(index);
    return v.userType() == qMetaTypeId<Currency>() ? v.value<Currency>() : Currency();
}

const QString &SaveAction(int oldId)
{
    static const QString add = QStringLiteral("Add");
    static const QString edit = QStringLiteral("Edit");
    return oldId < 1 ? add : edit;
}

} // namespace CallArgs
