// TUserSecurity's account methods: the logged-in user's own account texts,
// name and deletion checks, a user's administrative rights and clearing the
// user log. Reading or storing another user's account or password,
// overriding a group's members and copying document permissions need the
// right to edit users (edit permissions or add users) bound to the session
// at login; clearing the log needs the bound view-user-log right. A password
// arrives in the URL-then-letter-pair form and is stored only as its salted
// hash, made here.
#include "server/security/UserSecurity.h"

#include "common/AdminRights.h"
#include "platform/remote/Call.h"
#include "platform/sql/SqlConnection.h"
#include "server/security/UserAccounts.h"
#include "server/security/UserRights.h"
#include "toolkit/core/UrlLetters.h"

using remote::Call;
using remote::ValueType;

namespace {

// Answers the session's account calls by handing them to a UserAccounts object made for the single
// call. Each handler first sets a refusal or blank answer, then runs its body through onAccounts,
// which supplies the database, the trusted scope and the error text. Bodies that need a right
// check the values bound to the session before they use UserAccounts, and the client can fetch the
// reason of a failure with ErrorMessage. PublishAccounts ties the remote names and argument types
// to the handlers.
const char NoPermission[] = "You do not have permission to do this task";

} // namespace

// Runs `body` with the accounts of this session's database. When the database cannot be had,
// `body` is not run at all, so a caller must have set its failing answer beforehand. The message
// is cleared on entry, which keeps the reason of an earlier call from being reported for this one.
template <typename F>
void TUserSecurity::onAccounts(Call &call, F &&body)
{
    m_errorMsg.clear();
    QString error;
    sql::SqlConnection *db = call.session().database(&error);
    if (!db) {
        m_errorMsg = error;
        return;
    }
    // Has to be in place before `body` runs and lasts until this method returns; without it the
    // statements of UserAccounts would meet the guard on the security tables.
    sql::SqlConnection::TrustedScope trusted(*db);
    UserAccounts accounts(*db);
    body(accounts);
    // A reason set by `body` itself, such as a missing permission, takes precedence; the one from
    // UserAccounts only fills an empty message.
    if (m_errorMsg.isEmpty())
        m_errorMsg = accounts.error();
}

// The id comes from the session and only the name from the client, so another user's name matches
// nothing and both texts stay blank. The texts are sent plain, unlike those of GetUserInfo.
void TUserSecurity::GetAccountInfo(Call &call)
{
    call.setArg(1, QString());
    call.setArg(2, QString());
    onAccounts(call, [&](UserAccounts &accounts) {
        // Only the logged-in user's own account is answered here.
        if (const auto texts = accounts.AccountInfo(call.session().user().id, call.argText(0))) {
            call.setArg(1, texts->userText);
            call.setArg(2, texts->rightsText);
        }
    });
}

// The id is passed along so that a user's own name does not count as taken: user 7 may keep its
// name. False can also mean that the database could not be opened, with the reason in m_errorMsg.
void TUserSecurity::IsUserNameValid(Call &call)
{
    call.setResult(false);
    onAccounts(call, [&](UserAccounts &accounts) {
        call.setResult(accounts.IsUserNameValid(call.argInt(0), call.argText(1)));
    });
}

// Only answers the question and deletes nothing here. The preset false also stands when the
// database cannot be opened.
void TUserSecurity::CanDeleteUser(Call &call)
{
    call.setResult(false);
    onAccounts(
        call, [&](UserAccounts &accounts) { call.setResult(accounts.CanDeleteUser(call.argInt(0), call.argBool(1))); });
}

void TUserSecurity::GetUserMainPerm(Call &call)
{
    // Overwrites what the client sent in this in-out argument, so a failed call reads as no rights
    // and not as the client's own number.
    call.setArg(1, 0);
    onAccounts(call, [&](UserAccounts &accounts) { call.setArg(1, accounts.UserMainPerm(call.argInt(0))); });
}

void TUserSecurity::CLearUserLog(Call &call)
{
    call.setResult(false);
    onAccounts(call, [&](UserAccounts &accounts) {
        // Tests the caller's bound rights, not the rights of an id sent with the call. Returning
        // here leaves the preset false and the log untouched.
        if (!(UserRights::AdminFeatures(call.session().user()) & AdminRightBits::CanViewUserLog)) {
            m_errorMsg = QString::fromLatin1(NoPermission);
            return;
        }
        call.setResult(accounts.ClearUserLog(int(call.argInt(1)), int(call.argInt(2))));
    });
}

// Call it inside the body given to onAccounts: a reason set before that would be erased when
// onAccounts clears the message.
bool TUserSecurity::mayEditUsers(Call &call)
{
    if (UserRights::MayEditUsers(call.session().user()))
        return true;
    m_errorMsg = QString::fromLatin1(NoPermission);
    return false;
}

void TUserSecurity::GetUserInfo(Call &call)
{
    call.setArg(1, QString());
    call.setArg(2, QString());
    onAccounts(call, [&](UserAccounts &accounts) {
        if (!mayEditUsers(call))
            return;
        if (const auto texts = accounts.UserInfo(call.argInt(0))) {
            // Sent in the encoded form that UpdateAccountInfo decodes, so a client must decode
            // these texts before showing them.
            call.setArg(1, Vel::EncodeUrlLetters(texts->userText));
            call.setArg(2, Vel::EncodeUrlLetters(texts->rightsText));
        }
    });
}

void TUserSecurity::UpdateAccountInfo(Call &call)
{
    call.setResult(false);
    onAccounts(call, [&](UserAccounts &accounts) {
        if (!mayEditUsers(call))
            return;
        const TextResult user = Vel::DecodeUrlLetters(call.argText(1));
        // The text as received is kept because blankness is judged on it and not on the decoded
        // text.
        const QString rightsWire = call.argText(2);
        const TextResult rights = Vel::DecodeUrlLetters(rightsWire);
        // The user text must decode, but the rights text only when it is not blank. When both are
        // bad, the user text's error is the one reported.
        if (!user.ok() || (!rightsWire.trimmed().isEmpty() && !rights.ok())) {
            m_errorMsg = user.ok() ? rights.error : user.error;
            return;
        }
        // Blank rights, for example two spaces, are passed on as an empty string, which stores the
        // user row and leaves the screen rights as they are.
        call.setResult(accounts.UpdateAccountInfo(call.argInt(0), user.text,
                                                  rightsWire.trimmed().isEmpty() ? QString() : rights.text));
    });
}

void TUserSecurity::SetUserPassword(Call &call)
{
    call.setResult(false);
    onAccounts(call, [&](UserAccounts &accounts) {
        if (!mayEditUsers(call))
            return;
        const TextResult password = Vel::DecodeUrlLetters(call.argText(1));
        // Stops before anything is hashed, so text that does not decode never replaces the stored
        // password.
        if (!password.ok()) {
            m_errorMsg = password.error;
            return;
        }
        call.setResult(accounts.SetPassword(call.argInt(0), password.text));
    });
}

void TUserSecurity::OverrideChildrenPremissions(Call &call)
{
    call.setResult(false);
    onAccounts(call, [&](UserAccounts &accounts) {
        // Needs no else branch: on refusal mayEditUsers has already set the reason and the result
        // is still the preset false.
        if (mayEditUsers(call))
            call.setResult(accounts.OverrideChildrenPremissions(call.argInt(0), int(call.argInt(1))));
    });
}

void TUserSecurity::CopyUserPermitions(Call &call)
{
    call.setResult(false);
    onAccounts(call, [&](UserAccounts &accounts) {
        // The source user comes first and the destination second; swapped, the permissions would
        // be copied the wrong way.
        if (mayEditUsers(call))
            call.setResult(accounts.CopyUserPermitions(call.argInt(0), call.argInt(1)));
    });
}

// The names are what clients call by, spelling included, and each argument list must agree with
// the positions its handler reads and sets. No access level is given here, unlike for Login_User,
// so these methods need a logged-in session.
void TUserSecurity::PublishAccounts(remote::ServerClassInfo &spec)
{
    using remote::in;
    using remote::inOut;
    using remote::out;
    const auto I = ValueType::Integer, T = ValueType::Text, B = ValueType::Boolean;
    spec.method(QStringLiteral("GetAccountInfo"), {in(T), out(T), out(T)}, ValueType::None,
                &TUserSecurity::GetAccountInfo)
        .method(QStringLiteral("IsUserNameValid"), {in(I), in(T)}, B, &TUserSecurity::IsUserNameValid)
        .method(QStringLiteral("CanDeleteUser"), {in(I), in(B)}, B, &TUserSecurity::CanDeleteUser)
        .method(QStringLiteral("GetUserMainPerm"), {in(I), inOut(I)}, ValueType::None, &TUserSecurity::GetUserMainPerm)
        .method(QStringLiteral("CLearUserLog"), {in(I), in(I), in(I)}, B, &TUserSecurity::CLearUserLog)
        .method(QStringLiteral("GetUserInfo"), {in(I), out(T), out(T)}, ValueType::None, &TUserSecurity::GetUserInfo)
        .method(QStringLiteral("UpdateAccountInfo"), {in(I), in(T), in(T)}, B, &TUserSecurity::UpdateAccountInfo)
        .method(QStringLiteral("SetUserPassword"), {in(I), in(T)}, B, &TUserSecurity::SetUserPassword)
        .method(QStringLiteral("OverrideChildrenPremissions"), {in(I), in(I)}, B,
                &TUserSecurity::OverrideChildrenPremissions)
        .method(QStringLiteral("CopyUserPermitions"), {in(I), in(I)}, B, &TUserSecurity::CopyUserPermitions);
}
