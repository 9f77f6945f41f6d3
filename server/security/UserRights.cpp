// Reading the rights of a user and binding them to its session.
#include "server/security/UserRights.h"

#include "common/AdminRights.h"
#include "common/Permissions.h"
#include "platform/remote/Session.h"
#include "platform/sql/SqlConnection.h"

namespace UserRights {

namespace {

// Carries a user's rights from secUsers and secUsersList into the attributes of its session user
// and answers later checks from there, without asking the database again. Bind reads both tables
// and passes the result to BindValues, which stores it under these two keys; the query functions
// only read the attributes back. The screen key functions turn a voucher or bill type into the key
// that Allows takes.
const QString FeaturesKey = QStringLiteral("features");
const QString RightsKey = QStringLiteral("screenRights");

} // namespace

QString VoucherScreenKey(int transType)
{
    // Indexed by transType, so the order is part of the meaning: 3 gives "Voucher_Deposit". A name
    // added at the end widens the accepted range by itself, through std::size.
    static const char *const keys[] = {"Voucher_Collect", "Voucher_Outlay", "Voucher_Adjust", "Voucher_Deposit",
                                       "Voucher_Draw"};
    if (transType < 0 || transType >= int(std::size(keys)))
        return {};
    return QString::fromLatin1(keys[transType]);
}

QString InvoiceScreenKey(int billType, bool periodic)
{
    if (billType == 1)
        return periodic ? QStringLiteral("Edit_Normal_PeriodicProcs") : QStringLiteral("Edit_Normal_Invoice");
    if (billType == 2)
        return periodic ? QStringLiteral("Edit_InsurPeriodic_Invoice") : QStringLiteral("Edit_Invoice");
    // Allows lets an empty key pass, so a bill type other than 1 and 2 is not guarded.
    return {};
}

QString RecalcScreenKey()
{
    return QStringLiteral("Recalculatecustomerledger");
}

bool Load(sql::SqlConnection &conn, qint64 userId, UserPrivilegeList *rights, QString *error)
{
    // Emptied before the query, so that a failed read leaves no entries of an earlier load.
    rights->clear();
    const sql::SqlResult r = conn.execute(
        QStringLiteral("Select Sec_name, Features From secUsersList Where User_id = ? Order By Sec_ID"), {userId});
    if (!r.ok) {
        *error = r.error;
        return false;
    }
    for (const auto &row : r.rows) {
        // One bit for each action: Features 5 is 1 + 4, which grants operate and edit but neither
        // add nor delete. A NULL reads as 0 and grants none.
        const qint64 bits = row.value(1).toLongLong();
        TzSecUsersFormPreviliges p;
        p.ScreenKey = row.value(0).toString();
        p.CanOperate = bits & 1;
        p.CanAdd = bits & 2;
        p.CanEdit = bits & 4;
        p.CanDel = bits & 8;
        rights->append(p);
    }
    return true;
}

void BindValues(remote::SessionUser *user, int features, const UserPrivilegeList &rights)
{
    // Must be stored before MayEditUsers is called below, because that reads the value back from
    // *user.
    user->attributes.insert(FeaturesKey, features);
    user->attributes.insert(RightsKey, QVariant::fromValue(rights));
    // Who manages the accounts keeps places for his calls however busy the server is.
    user->administrator = MayEditUsers(*user);
}

bool Bind(sql::SqlConnection &conn, remote::SessionUser *user, QString *error)
{
    // Both old values go first. When a read below fails, the missing rights attribute makes Allows
    // refuse each guarded key instead of using outdated rights.
    user->attributes.remove(FeaturesKey);
    user->attributes.remove(RightsKey);
    const sql::SqlResult features =
        conn.execute(QStringLiteral("Select Features From secUsers Where User_id = ?"), {user->id});
    if (!features.ok) {
        *error = features.error;
        return false;
    }
    UserPrivilegeList rights;
    if (!Load(conn, user->id, &rights, error))
        return false;
    // An id without a row in secUsers gets 0, no administrative rights.
    BindValues(user, features.rows.isEmpty() ? 0 : features.rows[0].value(0).toInt(), rights);
    return true;
}

int AdminFeatures(const remote::SessionUser &user)
{
    return user.attributes.value(FeaturesKey).toInt();
}

bool MayEditUsers(const remote::SessionUser &user)
{
    // Either bit is enough; with nothing bound AdminFeatures gives 0 and the answer is false.
    return (AdminFeatures(user) & (AdminRightBits::CanEditPerm | AdminRightBits::CanAddUser)) != 0;
}

UserPrivilegeList ScreenRights(const remote::SessionUser &user)
{
    return user.attributes.value(RightsKey).value<UserPrivilegeList>();
}

bool Allows(const remote::SessionUser &user, const QString &key, const QString &action)
{
    if (key.isEmpty())
        return true;
    // Tests for the attribute, not for an empty list: a bound list without entries is valid and
    // allows the keys it does not mention, while a missing one means that nothing was bound.
    if (!user.attributes.contains(RightsKey))
        return false;
    return HasPermission(ScreenRights(user), key, action);
}

} // namespace UserRights
