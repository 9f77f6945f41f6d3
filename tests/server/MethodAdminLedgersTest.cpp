// The ledger and voucher methods over the wire: postings and balances in
// exact money, and the rights of the logged-in user guarding voucher deletion
// and the ledger rebuild.
#include "support/TestSupport.h"
#include "platform/base/Currency.h"
#include "platform/base/ProgramHome.h"
#include "platform/remote/RemoteConnection.h"
#include "platform/remote/RemoteServer.h"
#include "platform/remote/ServerClass.h"
#include "platform/sql/SqlConnection.h"
#include "server/MethodAdmin.h"
#include "server/UserSecurity.h"
#include "toolkit/core/UrlLetters.h"

#include <gtest/gtest.h>

using namespace remote;

namespace {

const char schema[] = R"(
Create Table Customers (Cust_id Money Not Null Primary Key, Company_id Smallint Default 0, Debits Money Default 0, Credits Money Default 0);
Create Table Bills_a (Bill_type Smallint Not Null, Bill_id Integer Not Null, Bill_date Integer, Cust_id Money Default 0,
  Doctor_id Smallint Default 0, Clinic_id Smallint Default 0, Total_Cost Money Default 0, Co_disc Money Default 0,
  Pat_disc Money Default 0, Amount Money Default 0, Deleted Bit Default 0, Primary Key (Bill_type, Bill_id));
Create Table Vouchers (Trans_type Smallint Not Null, Trans_id Integer Not Null, Trans_date Integer, Doctor_id Smallint Default 0,
  Clinic_id Smallint Default 0, Cust_id Money Default 0, Bill_type Smallint Default 0, Bill_id Integer Default 0,
  Debits Money Default 0, Credits Money Default 0, Pay_method Smallint Default 0, Deleted Bit Default 0, Primary Key (Trans_type, Trans_id));
Create Table Cust_ledger (Cust_id Money Not Null, Year_id Smallint Not Null, Month_id Smallint Not Null,
  Start_debits Money Default 0, Start_credits Money Default 0, Trans_debits Money Default 0, Trans_credits Money Default 0,
  End_debits Money Default 0, End_credits Money Default 0, Primary Key (Cust_id, Year_id, Month_id));
Create Table Cash_ledger (Year_id Smallint Not Null, Month_id Smallint Not Null,
  Start_debits Money Default 0, Start_credits Money Default 0, Trans_debits Money Default 0, Trans_credits Money Default 0,
  End_debits Money Default 0, End_credits Money Default 0, Primary Key (Year_id, Month_id));
Create Table secUsersList (User_id Integer Not Null, Sec_ID Smallint Not Null, Sec_name VarChar(50) Not Null,
  Features Integer Default 0, Primary Key (User_id, Sec_ID));
Insert Into Customers (Cust_id) Values (1);
Insert Into secUsersList Values (7, 1, 'Voucher_Collect', 7);
Insert Into secUsersList Values (7, 2, 'Recalculatecustomerledger', 1);
)";

class LedgerMethods : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProgramHome::set(home.path(), QStringLiteral("HalvoranSvr"));
        const QString file = home.file(QStringLiteral("Clinic.db"));
        QString error;
        db = sql::SqlConnection::open(file, &error, true);
        ASSERT_TRUE(db) << error.toStdString();
        ASSERT_TRUE(db->executeBatch(QString::fromUtf8(schema)).ok);

        TUserSecurity::SetAccountCheck([](TvelAdoConnection &, const QString &name, const QString &, SessionUser *user) {
            user->id = 7;
            user->name = name;
            return true;
        });
        auto classes = std::make_shared<ServerClassRegistry>();
        TMethodAdmin::Publish(*classes);
        TUserSecurity::Publish(*classes);
        server = std::make_unique<RemoteServer>(classes, [file](QString *why) -> std::shared_ptr<sql::SqlConnection> {
            return sql::SqlConnection::open(file, why);
        });
        ASSERT_TRUE(server->start({}, &error)) << error.toStdString();

        ConnectionSettings s;
        s.kind = ConnectionKind::Network;
        s.host = QStringLiteral("127.0.0.1");
        s.tcpPort = server->tcpPort();
        s.httpPort = server->httpPort();
        s.timeoutMs = 10000;
        client = std::make_unique<RemoteConnection>(s);
        ASSERT_TRUE(client->open(&error)) << error.toStdString();
        ASSERT_TRUE(call("TUserSecurity.Login_User", {Vel::EncodeUrlLetters(QStringLiteral("clerk")),
                                                       Vel::EncodeUrlLetters(QStringLiteral("pw"))})
                        .toBool());
    }

    void TearDown() override
    {
        client.reset();
        server.reset();
        TUserSecurity::SetAccountCheck(nullptr);
    }

    QVariant call(const char *method, const QVariantList &params = {})
    {
        const CallResult r = client->call(QString::fromLatin1(method), params);
        EXPECT_TRUE(r.ok) << method << ": " << r.error.toStdString();
        return r.result;
    }
    static Currency money(const QVariant &v) { return v.value<Currency>(); }
    static QVariant cash(int units) { return QVariant::fromValue(Currency(units)); }
    bool deleted(int type, int id)
    {
        return db->execute(QStringLiteral("Select Deleted From Vouchers Where Trans_type = ? And Trans_id = ?"),
                           {type, id})
            .rows.value(0)
            .value(0)
            .toBool();
    }

    testsupport::TempHome home;
    std::unique_ptr<sql::SqlConnection> db;
    std::unique_ptr<RemoteServer> server;
    std::unique_ptr<RemoteConnection> client;
};

TEST_F(LedgerMethods, PostingsAndBalancesTravelAsExactMoney)
{
    EXPECT_TRUE(call("TMethodAdmin.UpdateCustLedger", {cash(1), 20240315, QVariant::fromValue(Currency::fromRaw(1000050)), cash(0)}).toBool());
    EXPECT_EQ(money(call("TMethodAdmin.CustBalance", {cash(1), 2024, 3})), Currency::fromRaw(1000050));
    EXPECT_EQ(money(call("TMethodAdmin.CustBalancef", {cash(1), 20240301})), Currency::fromRaw(1000050));
    EXPECT_TRUE(call("TMethodAdmin.UpdateCashLedger", {20240301, cash(40), cash(0)}).toBool());
    EXPECT_FALSE(call("TMethodAdmin.UpdateCashLedger", {20240302, cash(0), cash(41)}).toBool())
        << "cash cannot end the month below zero";
    EXPECT_EQ(money(call("TMethodAdmin.CashAmount")), Currency(40));
}

TEST_F(LedgerMethods, DeletingAVoucherNeedsTheDeleteRightOfItsScreen)
{
    ASSERT_TRUE(db->execute(QStringLiteral("Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Cust_id, Credits) "
                                           "Values (0, 5, 20240301, 1, 25)"))
                    .ok);
    EXPECT_TRUE(call("TMethodAdmin.UpdateCustLedger", {cash(1), 20240301, cash(0), cash(25)}).toBool());
    EXPECT_TRUE(call("TMethodAdmin.UpdateCashLedger", {20240301, cash(25), cash(0)}).toBool());

    EXPECT_FALSE(call("TMethodAdmin.DeleteVoucher", {0, 5}).toBool());
    EXPECT_FALSE(deleted(0, 5));
    EXPECT_EQ(call("TMethodAdmin.ErrorMessage").toString().toStdString(), "You do not have permission to do this task");
    EXPECT_EQ(money(call("TMethodAdmin.CashAmount")), Currency(25));

    ASSERT_TRUE(db->execute(QStringLiteral("Update secUsersList Set Features = 15 Where Sec_name = 'Voucher_Collect'")).ok);
    EXPECT_TRUE(call("TMethodAdmin.DeleteVoucher", {0, 5}).toBool());
    EXPECT_TRUE(deleted(0, 5));
    EXPECT_EQ(money(call("TMethodAdmin.CashAmount")), Currency(0));
    EXPECT_EQ(money(call("TMethodAdmin.CustBalance", {cash(1), 0, 0})), Currency(0));
    EXPECT_FALSE(call("TMethodAdmin.DeleteVoucher", {0, 5}).toBool()) << "a deleted voucher stays deleted once";
    EXPECT_EQ(money(call("TMethodAdmin.CashAmount")), Currency(0));
}

TEST_F(LedgerMethods, RebuildNeedsTheEditRightOfItsScreen)
{
    EXPECT_TRUE(call("TMethodAdmin.UpdateCustLedger", {cash(1), 20240315, cash(9), cash(0)}).toBool());
    EXPECT_FALSE(call("TMethodAdmin.RecalcCustLedger", {cash(0), QVariant()}).toBool());
    EXPECT_EQ(money(call("TMethodAdmin.CustBalance", {cash(1), 0, 0})), Currency(9)) << "nothing was rebuilt";
    ASSERT_TRUE(db->execute(QStringLiteral("Update secUsersList Set Features = 5 Where Sec_name = 'Recalculatecustomerledger'")).ok);
    EXPECT_TRUE(call("TMethodAdmin.RecalcCustLedger", {cash(0), QVariant()}).toBool());
    EXPECT_EQ(money(call("TMethodAdmin.CustBalance", {cash(1), 0, 0})), Currency(0)) << "no invoice or voucher stands behind the posting";
}

} // namespace
