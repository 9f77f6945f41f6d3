// The server-side rights check: voucher types map to their screens' keys, the
// session user's rights are read from secUsersList, unlisted keys are allowed
// and unreadable rights allow nothing.
#include "server/UserRights.h"

#include "platform/sql/SqlConnection.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Types 0 to 4 have a screen; 5 and -1, just past either end, must give an empty key. The next
// test shows what Allows makes of such a key: it is allowed.
TEST(UserRights, VoucherTypesMapToTheirScreens)
{
    const std::pair<int, const char *> cases[] = {{0, "Voucher_Collect"}, {1, "Voucher_Outlay"},
                                                  {2, "Voucher_Adjust"},  {3, "Voucher_Deposit"},
                                                  {4, "Voucher_Draw"},    {5, ""},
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
    // User 2 may open and edit collections but not delete them; user 3 may delete them.
    ASSERT_TRUE(conn->execute(QStringLiteral("Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values "
                                             "(2, 1, 'Voucher_Collect', 5), (2, 2, 'Recalculatecustomerledger', 1), "
                                             "(3, 1, 'voucher_collect', 8)"))
                    .ok);
    struct Case {
        qint64 user;
        const char *key, *action;
        bool allowed;
    };
    // User 2's value of 5 permits Edit but not Delete, and a value of 1 does not permit Edit.
    // Voucher_Draw has no row for user 2, and user 9 has no rows at all, so Delete is allowed to
    // both, although other users' rows do list Voucher_Collect. The empty key is allowed too.
    const Case cases[] = {
        {2, "Voucher_Collect", "Delete", false}, {2, "Voucher_Collect", "Edit", true},
        {3, "Voucher_Collect", "Delete", true},  {2, "Recalculatecustomerledger", "Edit", false},
        {2, "Voucher_Draw", "Delete", true},     {9, "Voucher_Collect", "Delete", true},
        {2, "", "Delete", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UserRights::Allows(*conn, c.user, QString::fromLatin1(c.key), QString::fromLatin1(c.action)),
                  c.allowed)
            << c.user << " " << c.key << " " << c.action;

    // The connection stays open, so just the reading of the rights fails. Voucher_Draw is asked
    // again because user 2 was allowed it above while the table existed: the refusal now shows
    // that a failed read is kept apart from a key without a row.
    ASSERT_TRUE(conn->execute(QStringLiteral("Drop Table secUsersList")).ok);
    EXPECT_FALSE(UserRights::Allows(*conn, 2, QStringLiteral("Voucher_Draw"), QStringLiteral("Delete")))
        << "rights that cannot be read allow nothing";
}

} // namespace
