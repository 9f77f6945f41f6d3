// Remote calls of the client proxies, failures raised.
#include "ProxyCall.h"

#include "DataModule.h"
#include "RemoteCallError.h"

namespace proxy {

remote::CallResult invoke(remote::RemoteConnection &connection, const QString &method,
                          const QVariantList &params)
{
    if (DM && DM->Conn() == &connection)
        DM->RestoreSession(); // a connection lost since the last call comes back logged in
    remote::CallResult r = connection.call(method, params);
    if (!r.ok)
        throw RemoteCallError(r.error.isEmpty() ? method + QStringLiteral(" failed") : r.error);
    return r;
}

} // namespace proxy
