// The server-side rights check: voucher types map to their screens' keys, a
// user's administrative and screen rights are read once and bound to it,
// unlisted keys are allowed, and a user whose rights could not be read or
// were never bound may do nothing guarded.
#include "server/security/UserRights.h"

#include "platform/remote/Session.h"
#include "platform/sql/SqlConnection.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(UserRights, VoucherTypesMapToTheirScreens)
{
    // Types 0 to 4 are the known ones. The neighbours on both sides, 5 and -1, must give the empty
    // key, so a number out of range is answered and never mapped to some other voucher's screen.
    const std::pair<int, const char *> cases[] = {{0, "Voucher_Collect"},
                                                  {1, "Voucher_Outlay"},
                                                  {2, "Voucher_Adjust"},
                                                  {3, "Voucher_Deposit"},
                                                  {4, "Voucher_Draw"},
                                                  {5, ""},
                                                  {-1, ""}};
    for (const auto &[type, key] : cases)
        EXPECT_EQ(UserRights::VoucherScreenKey(type).toStdString(), key) << type;
}

TEST(UserRights, RightsOfTheUserDecide)
{
    testsupport::TempHome home;
    QString error;
    auto conn = sql::SqlConnection::open(home.file(QStringLiteral("r.db")), &error, true);
    ASSERT_TRUE(conn) << error.toStdString();
    ASSERT_TRUE(conn->execute(QStringLiteral("Create Table secUsersList (User_id Integer Not Null, Sec_ID Smallint "
                                             "Not Null, Sec_name VarChar(50) Not Null, Features Integer Default 0)"))
                    .ok);
    ASSERT_TRUE(conn->execute(QStringLiteral("Create Table secUsers (User_id Integer Not Null, Features Integer)")).ok);
    // User 9 gets no row in either table; the cases below use him as the user nobody has entered.
    ASSERT_TRUE(conn->execute(QStringLiteral("Insert Into secUsers Values (2, 48), (3, 0)")).ok);
    // User 2 may open and edit collections but not delete them; user 3 may delete them.
    ASSERT_TRUE(conn->execute(QStringLiteral("Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values "
                                             "(2, 1, 'Voucher_Collect', 5), (2, 2, 'Recalculatecustomerledger', 1), "
                                             "(3, 1, 'voucher_collect', 8)"))
                    .ok);
    struct Case
    {
        qint64 user;
        const char *key, *action;
        bool allowed;
    };
    // Features is read as bits: 5 is 1 + 4, open and edit, so Delete (8) is refused to user 2.
    // User 3's key is stored in lower case and still matches. Listing counts per user:
    // Voucher_Collect is listed for 2 and 3, yet user 9, without a row, may delete.
    const Case cases[] = {
        {2, "Voucher_Collect", "Delete", false},
        {2, "Voucher_Collect", "Edit", true},
        {3, "Voucher_Collect", "Delete", true},
        {2, "Recalculatecustomerledger", "Edit", false},
        {2, "Voucher_Draw", "Delete", true},
        {9, "Voucher_Collect", "Delete", true},
        {2, "", "Delete", true},
    };
    // Binds afresh on each call, so the user returned carries the rights as the tables hold them
    // at that moment.
    const auto bound = [&](qint64 id) {
        remote::SessionUser user;
        user.id = id;
        QString error;
        EXPECT_TRUE(UserRights::Bind(*conn, &user, &error)) << error.toStdString();
        return user;
    };
    for (const auto &c : cases)
        EXPECT_EQ(UserRights::Allows(bound(c.user), QString::fromLatin1(c.key), QString::fromLatin1(c.action)),
                  c.allowed)
            << c.user << " " << c.key << " " << c.action;
    EXPECT_EQ(UserRights::AdminFeatures(bound(2)), 48);
    EXPECT_EQ(UserRights::AdminFeatures(bound(9)), 0) << "no such user";

    // This copy is bound before the update. 15 is 1 + 2 + 4 + 8, so a check that read the table
    // again would now allow the delete.
    const remote::SessionUser two = bound(2);
    ASSERT_TRUE(conn->execute(QStringLiteral("Update secUsersList Set Features = 15")).ok);
    EXPECT_FALSE(UserRights::Allows(two, QStringLiteral("Voucher_Collect"), QStringLiteral("Delete")))
        << "the rights bound at login decide until the next login";

    // An unbound user differs from one bound without rows: user 2 was allowed this same key and
    // action above because his rights had been read and did not list it.
    EXPECT_FALSE(UserRights::Allows(remote::SessionUser{}, QStringLiteral("Voucher_Draw"), QStringLiteral("Delete")))
        << "rights never bound allow nothing";
    ASSERT_TRUE(conn->execute(QStringLiteral("Drop Table secUsersList")).ok);
    // The copy starts with rights already bound, so a failed Bind must take the old ones away:
    // Voucher_Draw turns from allowed to refused, and the administrative features fall from 48 to
    // 0 although secUsers is still there.
    remote::SessionUser user = two;
    error.clear();
    EXPECT_FALSE(UserRights::Bind(*conn, &user, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(UserRights::Allows(user, QStringLiteral("Voucher_Draw"), QStringLiteral("Delete")))
        << "rights that cannot be read allow nothing";
    EXPECT_EQ(UserRights::AdminFeatures(user), 0);
}

} // namespace
