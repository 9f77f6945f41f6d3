// The ledger and voucher methods over the wire: postings and balances in
// exact money, and the rights of the logged-in user guarding voucher deletion
// and the ledger rebuild.
#include "support/RightsBoundServer.h"
#include "support/TestSupport.h"
#include "platform/base/Currency.h"
#include "platform/base/ProgramHome.h"
#include "platform/remote/RemoteConnection.h"
#include "platform/remote/ServerClass.h"
#include "platform/sql/SqlConnection.h"
#include "server/MethodAdmin.h"
#include "server/SchemaPieces.h"
#include "toolkit/core/UrlLetters.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace remote;

namespace {

const QStringList ledgerTables = {"Customers", "Bills_a", "Vouchers", "Cust_ledger", "Cash_ledger", "secUsers",
                                  "secUsersList"};
// User 7 is what the callback given to server.start answers for whatever name it gets. Features is
// a set of bits: the tests refuse a delete with 7 and allow it with 15, so 8 is the delete right,
// and they refuse the rebuild with 1 and allow it with 5, so 4 is the edit right.
const char rows[] = R"(
Insert Into Customers (Cust_id, File_type, File_id) Values (1, 1, 1);
Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values (7, 1, 'Voucher_Collect', 7);
Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values (7, 2, 'Recalculatecustomerledger', 1);
)";

class LedgerMethods : public ::testing::Test
{
protected:
    // The tables and rows are written before the login, because the login binds the rights the
    // tables hold at that moment. A right changed afterwards counts only after another login.
    void SetUp() override
    {
        ProgramHome::set(home.path(), QStringLiteral("HalvoranSvr"));
        const QString file = home.file(QStringLiteral("Clinic.db"));
        QString error;
        db = sql::SqlConnection::open(file, &error, true);
        ASSERT_TRUE(db) << error.toStdString();
        // Only the tables listed in ledgerTables are created, so a method under test that needs
        // another one will not find it until it is added there.
        const QString tables = SchemaPieces().tablesBatch(ledgerTables);
        ASSERT_FALSE(tables.isEmpty());
        ASSERT_TRUE(db->executeBatch(tables).ok);
        ASSERT_TRUE(db->executeBatch(QString::fromUtf8(rows)).ok);

        ASSERT_TRUE(server.start(file, [](const QString &) { return 7; }, &error)) << error.toStdString();
        client = server.connect({}, 10000);
        ASSERT_TRUE(login());
    }

    // Logs the clerk in, binding the rights the tables hold now.
    bool login()
    {
        return call("TUserSecurity.Login_User",
                    {Vel::EncodeUrlLetters(QStringLiteral("clerk")), Vel::EncodeUrlLetters(QStringLiteral("pw"))})
            .toBool();
    }

    void TearDown() override
    {
        // The connection is dropped while its server still runs, and the server stops before the
        // members, the home directory among them, are destroyed.
        client.reset();
        server.stop();
    }

    QVariant call(const char *method, const QVariantList &params = {})
    {
        // A failed call is recorded as a test failure, but its result is still returned. A method
        // that refuses is something else: the call is ok and its result is False, which is what
        // the tests of the rights look at.
        const CallResult r = client->call(QString::fromLatin1(method), params);
        EXPECT_TRUE(r.ok) << method << ": " << r.error.toStdString();
        return r.result;
    }
    static Currency money(const QVariant &v) { return v.value<Currency>(); }
    static QVariant cash(int units) { return QVariant::fromValue(Currency(units)); }
    bool deleted(int type, int id)
    {
        // Trans_type and Trans_id together name a voucher. When no row matches, the value is an
        // invalid QVariant and the answer is false, the same as for a voucher that is not deleted.
        return db->execute(QStringLiteral("Select Deleted From Vouchers Where Trans_type = ? And Trans_id = ?"),
                           {type, id})
            .rows.value(0)
            .value(0)
            .toBool();
    }

    testsupport::TempHome home;
    std::unique_ptr<sql::SqlConnection> db;
    testsupport::RightsBoundServer server;
    std::unique_ptr<RemoteConnection> client;
};

TEST_F(LedgerMethods, PostingsAndBalancesTravelAsExactMoney)
{
    // fromRaw counts in ten-thousandths, so 1000050 is 100.0050, an amount that a rounding to two
    // decimals on the way would spoil.
    EXPECT_TRUE(call("TMethodAdmin.UpdateCustLedger", {cash(1), 20240315, QVariant::fromValue(Currency::fromRaw(1000050)), cash(0)}).toBool());
    EXPECT_EQ(money(call("TMethodAdmin.CustBalance", {cash(1), 2024, 3})), Currency::fromRaw(1000050));
    EXPECT_EQ(money(call("TMethodAdmin.CustBalancef", {cash(1), 20240301})), Currency::fromRaw(1000050));
    EXPECT_TRUE(call("TMethodAdmin.UpdateCashLedger", {20240301, cash(40), cash(0)}).toBool());
    // The box holds 40 from March 1, so paying out 41 on the 2nd would leave -1. The refusal must
    // change nothing, and CashAmount still gives 40.
    EXPECT_FALSE(call("TMethodAdmin.UpdateCashLedger", {20240302, cash(0), cash(41)}).toBool())
        << "cash cannot end the month below zero";
    EXPECT_EQ(money(call("TMethodAdmin.CashAmount")), Currency(40));
}

TEST_F(LedgerMethods, DeletingAVoucherNeedsTheDeleteRightOfItsScreen)
{
    ASSERT_TRUE(db->execute(QStringLiteral("Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Cust_id, Credits) "
                                           "Values (0, 5, 20240301, 1, 25)"))
                    .ok);
    // The voucher row was inserted directly, so its postings are made by hand: a credit of 25 to
    // the patient and a debit of 25 to the cash box. Deleting the voucher has to take back these
    // two, which brings both balances to 0.
    EXPECT_TRUE(call("TMethodAdmin.UpdateCustLedger", {cash(1), 20240301, cash(0), cash(25)}).toBool());
    EXPECT_TRUE(call("TMethodAdmin.UpdateCashLedger", {20240301, cash(25), cash(0)}).toBool());

    EXPECT_FALSE(call("TMethodAdmin.DeleteVoucher", {0, 5}).toBool());
    EXPECT_FALSE(deleted(0, 5));
    EXPECT_EQ(call("TMethodAdmin.ErrorMessage").toString().toStdString(), "You do not have permission to do this task");
    EXPECT_EQ(money(call("TMethodAdmin.CashAmount")), Currency(25));

    ASSERT_TRUE(db->execute(QStringLiteral("Update secUsersList Set Features = 15 Where Sec_name = 'Voucher_Collect'")).ok);
    EXPECT_FALSE(call("TMethodAdmin.DeleteVoucher", {0, 5}).toBool()) << "the rights bound at login still decide";
    ASSERT_TRUE(login()) << "a second login binds the new rights";
    EXPECT_TRUE(call("TMethodAdmin.DeleteVoucher", {0, 5}).toBool());
    EXPECT_TRUE(deleted(0, 5));
    EXPECT_EQ(money(call("TMethodAdmin.CashAmount")), Currency(0));
    EXPECT_EQ(money(call("TMethodAdmin.CustBalance", {cash(1), 0, 0})), Currency(0));
    EXPECT_FALSE(call("TMethodAdmin.DeleteVoucher", {0, 5}).toBool()) << "a deleted voucher stays deleted once";
    EXPECT_EQ(money(call("TMethodAdmin.CashAmount")), Currency(0));
}

TEST_F(LedgerMethods, DeletingAVoucherThatDoesNotExistSaysSoInTheLogAndErrorMessage)
{
    ASSERT_TRUE(db->execute(QStringLiteral("Update secUsersList Set Features = 15 Where Sec_name = 'Voucher_Collect'")).ok);
    ASSERT_TRUE(login());
    // With the old log removed, the whole file is the output of this call and can be compared in
    // full: the method's name, CR LF and the message.
    QFile::remove(ProgramHome::logFile());
    EXPECT_FALSE(call("TMethodAdmin.DeleteVoucher", {0, 404}).toBool());
    EXPECT_EQ(call("TMethodAdmin.ErrorMessage").toString().toStdString(), "Incorrect voucher information.");
    QFile log(ProgramHome::logFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(log.readAll()).trimmed().toStdString(), "DeleteVoucher\r\nIncorrect voucher information.");
}

TEST_F(LedgerMethods, RebuildNeedsTheEditRightOfItsScreen)
{
    // The posting of 9 has no document behind it. A balance of 9 therefore proves that the refused
    // rebuild left the ledger alone, and 0 that the permitted one computed it again from the
    // documents.
    EXPECT_TRUE(call("TMethodAdmin.UpdateCustLedger", {cash(1), 20240315, cash(9), cash(0)}).toBool());
    EXPECT_FALSE(call("TMethodAdmin.RecalcCustLedger", {cash(0), QVariant()}).toBool());
    EXPECT_EQ(money(call("TMethodAdmin.CustBalance", {cash(1), 0, 0})), Currency(9)) << "nothing was rebuilt";
    ASSERT_TRUE(db->execute(QStringLiteral("Update secUsersList Set Features = 5 Where Sec_name = 'Recalculatecustomerledger'")).ok);
    ASSERT_TRUE(login());
    EXPECT_TRUE(call("TMethodAdmin.RecalcCustLedger", {cash(0), QVariant()}).toBool());
    EXPECT_EQ(money(call("TMethodAdmin.CustBalance", {cash(1), 0, 0})), Currency(0)) << "no invoice or voucher stands behind the posting";
}

} // namespace
