// Screen rights of the session's user, read from secUsersList.
#include "server/UserRights.h"

#include "client/shared/Permissions.h"
#include "platform/sql/SqlConnection.h"

namespace UserRights {

// Maps voucher types to screen keys and tests a user's rights on a key. Allows loads the rights
// from the database at every call and passes them to HasPermission, so a changed right counts from
// the next check on.
QString VoucherScreenKey(int transType)
{
    static const char *const keys[] = {"Voucher_Collect", "Voucher_Outlay", "Voucher_Adjust", "Voucher_Deposit",
                                       "Voucher_Draw"};
    if (transType < 0 || transType >= int(std::size(keys)))
        return {};
    return QString::fromLatin1(keys[transType]);
}

QString RecalcScreenKey()
{
    return QStringLiteral("Recalculatecustomerledger");
}

bool Load(sql::SqlConnection &conn, qint64 userId, UserPrivilegeList *rights, QString *error)
{
    rights->clear();
    const sql::SqlResult r =
        conn.execute(QStringLiteral("Select Sec_name, Features From secUsersList Where User_id = ? Order By Sec_ID"),
                     {userId});
    if (!r.ok) {
        *error = r.error;
        return false;
    }
    for (const auto &row : r.rows) {
        // The bits add up: 7 is 1 + 2 + 4, which gives operate, add and edit without delete.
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

bool Allows(sql::SqlConnection &conn, qint64 userId, const QString &key, const QString &action)
{
    // VoucherScreenKey gives an empty key for a type out of range; it is allowed here without a
    // query.
    if (key.isEmpty())
        return true;
    UserPrivilegeList rights;
    QString error;
    return Load(conn, userId, &rights, &error) && HasPermission(rights, key, action);
}

} // namespace UserRights
