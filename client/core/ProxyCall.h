// The one way the client proxies call a server method: "Class.Method" with
// its parameters by position; a call that fails raises RemoteCallError with
// the failure's text.
#pragma once

#include "platform/remote/RemoteConnection.h"

namespace proxy {

remote::CallResult invoke(remote::RemoteConnection &connection, const QString &method,
                          const QVariantList &params = {});

} // namespace proxy
