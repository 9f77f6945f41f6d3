// Account and user-log calls of the administration screens.
#include "client/admin/AdminCalls.h"

#include "client/core/DataModule.h"
#include "client/core/ProxyCall.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/UrlLetters.h"

#include <functional>
#include <stdexcept>

namespace {

// Sends account and user-log changes to the server and turns each outcome into a bool, with an
// error box when it fails. The public functions hand their call as a lambda to done(), which runs
// it at once inside a try block. A missing connection is thrown here as an exception, so it ends
// in the same box as a transport failure. The connection is looked up through the shared DM at
// each call and not kept.
TUserSecurityClient &security()
{
    if (!DM || !DM->UserSecurityClient())
        throw std::runtime_error("Not connected to the server");
    return *DM->UserSecurityClient();
}

void showFailure(const QString &reason)
{
    ShowError(QStringLiteral("Error: ") + reason);
}

// Runs the call; a false answer shows the server's text (or `fallback`), a
// failed call the transport's reason.
bool done(const std::function<bool()> &call, const std::function<QString()> &serverText, const QString &fallback)
{
    try {
        if (call())
            return true;
        // Asked only after a false answer. A blank text gives way to the fallback, so a refused
        // log clearing without a reason shows "Error: The log was not cleared".
        const QString text = serverText();
        showFailure(text.isEmpty() ? fallback : text);
    } catch (const std::exception &e) {
        showFailure(QString::fromStdString(e.what()));
    }
    return false;
}

} // namespace

QString UserSecurityErrorText()
{
    try {
        // A failure while fetching the reason is swallowed and gives "", which makes done() show
        // its fallback instead of a second error.
        if (DM && DM->Conn())
            return proxy::invoke(*DM->Conn(), QStringLiteral("TUserSecurity.ErrorMessage")).result.toString();
    } catch (const std::exception &) {
    }
    return QString();
}

bool SaveAccountOnServer(int userId, const QString &userText, const QString &rightsText)
{
    return done(
        [&] {
            return security().UpdateAccountInfo(userId, Vel::EncodeUrlLetters(userText),
                                                rightsText.isEmpty() ? QString() : Vel::EncodeUrlLetters(rightsText));
        },
        UserSecurityErrorText, QStringLiteral("The account was not saved"));
}

bool StoreUserPassword(int userId, const QString &password)
{
    return done([&] { return security().SetUserPassword(userId, Vel::EncodeUrlLetters(password)); },
                UserSecurityErrorText, QStringLiteral("The password was not saved"));
}

bool OverrideMembersRights(int groupId)
{
    return done([&] { return security().OverrideChildrenPremissions(groupId, 0); }, UserSecurityErrorText,
                QStringLiteral("The members' rights were not changed"));
}

bool ClearUserLogOnServer(int userId, int from, int to)
{
    return done([&] { return security().CLearUserLog(userId, from, to); }, UserSecurityErrorText,
                QStringLiteral("The log was not cleared"));
}
