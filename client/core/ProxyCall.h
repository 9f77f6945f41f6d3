// The one way the client proxies call a server method: "Class.Method" with
// its parameters by position; a call that fails raises RemoteCallError with
// the failure's text.
#pragma once

#include "platform/remote/RemoteConnection.h"

namespace proxy {

remote::CallResult invoke(remote::RemoteConnection &connection, const QString &method, const QVariantList &params = {});

// Where a save's request id travels.
enum class RequestIdIn {
    FirstParameter, // the field "requestId" of the JSON object whose text is the first parameter
    LastParameter, // one parameter more, after the save's own
};

// A save sent under a new request id (a UUID text, put where `where` says);
// when no answer comes back it is sent once more under the same id, the
// session logged in again first, so the server makes the save once. When
// that answer is lost too (the connection closed, or an HTTP request got no
// answer) SaveUnanswered is raised with its text in the interface language,
// a server's refusal as it came (RemoteCallError); the next save of the same
// method that is the same save (the user presses Save again) goes as it
// went then, under the same id: it is never made twice. The same save is one
// with the same parameters, or, when `sameSave` is given, one with the same
// `sameSave` (the parameters without what may differ between two presses of
// Save, such as the clock's fields).
remote::CallResult invokeSaveOnce(remote::RemoteConnection &connection, const QString &method, QVariantList params,
                                  RequestIdIn where = RequestIdIn::FirstParameter, const QByteArray &sameSave = {});

} // namespace proxy
