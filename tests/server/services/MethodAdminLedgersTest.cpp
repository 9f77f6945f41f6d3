// The ledger and voucher methods over the wire: balances in exact money, no
// posting on a client's word, and the rights of the logged-in user guarding
// voucher deletion and the ledger rebuild.
#include "support/RightsBoundServer.h"
#include "support/TestSupport.h"
#include "platform/base/Currency.h"
#include "platform/base/ProgramHome.h"
#include "platform/remote/RemoteConnection.h"
#include "platform/remote/ServerClass.h"
#include "platform/sql/SqlConnection.h"
#include "server/money/Ledgers.h"
#include "server/services/MethodAdmin.h"
#include "server/database/SchemaPieces.h"
#include "toolkit/core/UrlLetters.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace remote;

namespace {

// SchemaPieces builds the batch that creates the test database from these names, so a table that a
// tested method reads or writes has to be listed here.
const QStringList ledgerTables = {"Customers", "Bills_a",      "Vouchers",     "Cust_ledger", "Cash_ledger",
                                  "secUsers",  "secUsersList", "Reservations", "Settings"};
// Both rights start one bit short of what the tests need. Features 7 is 1+2+4 and lacks the 8 that
// voucher deletion asks for; Features 1 lacks the 4 that the rebuild asks for. The tests raise
// them to 15 and 5 and log in again.
const char rows[] = R"(
Insert Into Customers (Cust_id, File_type, File_id) Values (1, 1, 1);
Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values (7, 1, 'Voucher_Collect', 7);
Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values (7, 2, 'Recalculatecustomerledger', 1);
)";

// Each test gets a fresh database in a temporary home, a running server on that file and a client
// already logged in. Tests prepare and inspect rows through db and act through the client, so a
// result is checked both as the answer on the wire and as what was stored.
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
        const QString tables = SchemaPieces().tablesBatch(ledgerTables);
        ASSERT_FALSE(tables.isEmpty());
        ASSERT_TRUE(db->executeBatch(tables).ok);
        ASSERT_TRUE(db->executeBatch(QString::fromUtf8(rows)).ok);

        // The server works on the same file that db holds open, which lets a test change rows by
        // SQL and have the server see them. The lambda ignores its argument and answers 7, the
        // User_id of the rights inserted above, so those rows decide what the session may do.
        ASSERT_TRUE(server.start(
            file, [](const QString &) { return 7; }, &error))
            << error.toStdString();
        client = server.connect({}, 10000);
        // Login comes last because it binds the rights found in the tables at that moment; the
        // rows must already be there.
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
        // The clock is static and outlives the fixture, so a time fixed by one test would
        // otherwise leak into the next.
        TMethodAdmin::SetClock(nullptr);
        client.reset();
        server.stop();
    }

    // Expects the remote call itself to succeed. A method that refuses its task still passes here,
    // since it answers false as a normal result; a test that expects the call to fail has to use
    // client->call directly.
    QVariant call(const char *method, const QVariantList &params = {})
    {
        const CallResult r = client->call(QString::fromLatin1(method), params);
        EXPECT_TRUE(r.ok) << method << ": " << r.error.toStdString();
        return r.result;
    }
    // Posts as the money methods do inside their saves.
    void post(qint64 cust, int date, Currency debits, Currency credits, bool cash = false)
    {
        // The ASSERT macros leave this helper but not the test that called it, so callers wrap it
        // in ASSERT_NO_FATAL_FAILURE to stop there too.
        Ledgers ledgers(*db);
        ASSERT_TRUE(ledgers.UpdateCustLedger(cust, date, debits, credits)) << ledgers.error().toStdString();
        if (cash) {
            // The amounts change places on purpose: a credit to the customer is money coming into
            // the box. Posting credits of 25 with cash set takes the customer to -25 and the cash
            // to +25.
            ASSERT_TRUE(ledgers.UpdateCashLedger(date, credits, debits)) << ledgers.error().toStdString();
        }
    }
    static Currency money(const QVariant &v) { return v.value<Currency>(); }
    // Also used to pass customer ids, which these methods are given as Currency values.
    static QVariant cash(int units) { return QVariant::fromValue(Currency(units)); }
    bool deleted(int type, int id)
    {
        // A missing row yields an empty value and so false, the same answer as a voucher that is
        // present and not deleted.
        return db
            ->execute(QStringLiteral("Select Deleted From Vouchers Where Trans_type = ? And Trans_id = ?"), {type, id})
            .rows.value(0)
            .value(0)
            .toBool();
    }

    // Members are destroyed in reverse order, so the temporary home, declared first, goes after
    // the connection and server that use files in it.
    testsupport::TempHome home;
    std::unique_ptr<sql::SqlConnection> db;
    testsupport::RightsBoundServer server;
    std::unique_ptr<RemoteConnection> client;
};

TEST_F(LedgerMethods, BalancesTravelAsExactMoney)
{
    ASSERT_NO_FATAL_FAILURE(post(1, 20240315, Currency::fromRaw(1000050), Currency()));
    EXPECT_EQ(money(call("TMethodAdmin.CustBalance", {cash(1), 2024, 3})), Currency::fromRaw(1000050));
    // Asking with 1 March still finds the posting of 15 March, so the day does not cut the balance
    // off within its month.
    EXPECT_EQ(money(call("TMethodAdmin.CustBalancef", {cash(1), 20240301})), Currency::fromRaw(1000050));
    ASSERT_TRUE(Ledgers(*db).UpdateCashLedger(20240301, Currency(40), Currency()));
    EXPECT_EQ(money(call("TMethodAdmin.CashAmount")), Currency(40));
}

// The ledgers follow the money methods' postings alone: the methods that
// posted an amount a client named are no longer published.
TEST_F(LedgerMethods, NoMethodPostsAnAmountAClientNames)
{
    const struct
    {
        const char *method;
        QVariantList params;
    } retired[] = {
        {"TMethodAdmin.UpdateCustLedger", {cash(1), 20240315, cash(5000), cash(0)}},
        {"TMethodAdmin.UpdateCustLedgerF", {cash(1), cash(1), 20240315, 20240315, cash(5000), cash(0), false}},
        {"TMethodAdmin.UpdateCashLedger", {20240315, cash(1000000), cash(0)}},
        {"TMethodAdmin.UpdateCashLedgerF", {20240315, 20240315, cash(1000000), cash(0), false}},
    };
    for (const auto &r : retired) {
        // Goes around the call helper, because here the failure of the call is the expected
        // outcome.
        const CallResult answer = client->call(QString::fromLatin1(r.method), r.params);
        EXPECT_FALSE(answer.ok) << r.method;
        EXPECT_EQ(answer.error, QStringLiteral("Unknown method: ") + QString::fromLatin1(r.method));
    }
    EXPECT_EQ(db->execute(QStringLiteral("Select Count(*) From Cust_ledger")).rows.value(0).value(0).toInt(), 0);
    EXPECT_EQ(db->execute(QStringLiteral("Select Count(*) From Cash_ledger")).rows.value(0).value(0).toInt(), 0);
    EXPECT_EQ(money(call("TMethodAdmin.CashAmount")), Currency(0));
}

TEST_F(LedgerMethods, DeletingAVoucherNeedsTheDeleteRightOfItsScreen)
{
    ASSERT_TRUE(db->execute(QStringLiteral("Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Cust_id, Credits) "
                                           "Values (0, 5, 20240301, 1, 25)"))
                    .ok);
    // The voucher row was inserted by plain SQL, which posts nothing; this adds the matching
    // ledger amounts so that the deletion has something to take back.
    ASSERT_NO_FATAL_FAILURE(post(1, 20240301, Currency(), Currency(25), true));

    EXPECT_FALSE(call("TMethodAdmin.DeleteVoucher", {0, 5}).toBool());
    EXPECT_FALSE(deleted(0, 5));
    EXPECT_EQ(call("TMethodAdmin.ErrorMessage").toString().toStdString(), "You do not have permission to do this task");
    EXPECT_EQ(money(call("TMethodAdmin.CashAmount")), Currency(25));

    ASSERT_TRUE(
        db->execute(QStringLiteral("Update secUsersList Set Features = 15 Where Sec_name = 'Voucher_Collect'")).ok);
    EXPECT_FALSE(call("TMethodAdmin.DeleteVoucher", {0, 5}).toBool()) << "the rights bound at login still decide";
    ASSERT_TRUE(login()) << "a second login binds the new rights";
    EXPECT_TRUE(call("TMethodAdmin.DeleteVoucher", {0, 5}).toBool());
    EXPECT_TRUE(deleted(0, 5));
    EXPECT_EQ(money(call("TMethodAdmin.CashAmount")), Currency(0));
    EXPECT_EQ(money(call("TMethodAdmin.CustBalance", {cash(1), 0, 0})), Currency(0));
    EXPECT_FALSE(call("TMethodAdmin.DeleteVoucher", {0, 5}).toBool()) << "a deleted voucher stays deleted once";
    // A second reversal would have left the cash at -25.
    EXPECT_EQ(money(call("TMethodAdmin.CashAmount")), Currency(0));
}

TEST_F(LedgerMethods, DeletingAVoucherThatDoesNotExistSaysSoInTheLogAndErrorMessage)
{
    ASSERT_TRUE(
        db->execute(QStringLiteral("Update secUsersList Set Features = 15 Where Sec_name = 'Voucher_Collect'")).ok);
    ASSERT_TRUE(login());
    // Removed after the login, so that the file holds just what the following calls write. The
    // pattern below is anchored at both ends and therefore demands a single entry.
    QFile::remove(ProgramHome::logFile());
    EXPECT_FALSE(call("TMethodAdmin.DeleteVoucher", {0, 404}).toBool());
    EXPECT_EQ(call("TMethodAdmin.ErrorMessage").toString().toStdString(), "Incorrect voucher information.");
    QFile log(ProgramHome::logFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The line carries its time and the user whose call wrote it.
    const QString line = QString::fromUtf8(log.readAll()).trimmed();
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^\\[(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d)\\] \\[clerk\\] "
                                          "DeleteVoucher\r\nIncorrect voucher information\\.$"))
            .match(line);
    ASSERT_TRUE(m.hasMatch()) << line.toStdString();
    const QDateTime written = QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    EXPECT_LE(qAbs(written.secsTo(QDateTime::currentDateTime())), 120);
}

TEST_F(LedgerMethods, RebuildNeedsTheEditRightOfItsScreen)
{
    // Posted without any bill or voucher behind it, so a rebuild from the documents must bring the
    // 9 down to 0, while a refused one leaves it standing.
    ASSERT_NO_FATAL_FAILURE(post(1, 20240315, Currency(9), Currency()));
    EXPECT_FALSE(call("TMethodAdmin.RecalcCustLedger", {cash(0), QVariant()}).toBool());
    EXPECT_EQ(money(call("TMethodAdmin.CustBalance", {cash(1), 0, 0})), Currency(9)) << "nothing was rebuilt";
    ASSERT_TRUE(
        db->execute(QStringLiteral("Update secUsersList Set Features = 5 Where Sec_name = 'Recalculatecustomerledger'"))
            .ok);
    ASSERT_TRUE(login());
    EXPECT_TRUE(call("TMethodAdmin.RecalcCustLedger", {cash(0), QVariant()}).toBool());
    EXPECT_EQ(money(call("TMethodAdmin.CustBalance", {cash(1), 0, 0})), Currency(0))
        << "no invoice or voucher stands behind the posting";
}

// The clock stands at Thursday 7 January 2027, which is 29 Rajab 1448, or
// 30 Rajab with the adjustment 1; the working calendar switched to Hijri
// after Gregorian reservations were made.
TEST_F(LedgerMethods, ReservationsExpireBeforeTodayOfTheWorkingCalendar)
{
    TMethodAdmin::SetClock([] { return QDateTime(QDate(2027, 1, 7), QTime(9, 30)); });
    struct Booking
    {
        int date;
        int adjust;
        bool missed;
    };
    struct Case
    {
        int settingAdjust;
        std::vector<Booking> bookings;
    };
    // Each booking is judged by its own adjustment, not by the setting. In the second case today
    // is 14480729, yet the booking with that same number and adjustment 1 is missed, because under
    // that adjustment it means 6 January. Gregorian dates such as 20270106 are larger integers
    // than any Hijri one here, so comparing plain numbers would never expire them.
    const Case cases[] = {
        {1,
         {{14480730, 1, false},
          {14480801, 1, false},
          {14480729, 1, true},
          {14480730, 0, false},
          {20270106, 0, true},
          {20270107, 0, false},
          {20270110, 0, false}}},
        {0,
         {{14480729, 0, false},
          {14480730, 0, false},
          {14480728, 0, true},
          {14480729, 1, true},
          {20270106, 0, true},
          {20270107, 0, false}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.settingAdjust);
        // Both cases share one database, so the bookings and settings of the first must go before
        // the second writes its own.
        ASSERT_TRUE(db->execute(QStringLiteral("Delete From Reservations")).ok);
        ASSERT_TRUE(db->execute(QStringLiteral("Delete From Settings")).ok);
        ASSERT_TRUE(
            db->execute(QStringLiteral("Insert Into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, "
                                       "User_ID) Values (146, 'UseHijri', 'True', 0, 0), (147, "
                                       "'iHijriAdjust', ?, 0, 0)"),
                        {QString::number(c.settingAdjust)})
                .ok);
        int time = 900;
        for (const Booking &b : c.bookings)
            ASSERT_TRUE(
                db->execute(QStringLiteral("Insert Into Reservations (Clinic_id, Doctor_id, Trans_date, "
                                           "Trans_time, Cust_id, Status_id, iAdjust) Values (1, 1, ?, ?, 1, 1, ?)"),
                            {b.date, time++, b.adjust})
                    .ok);
        // Long past but with status 2 instead of 1. The time 800 lies outside the bookings' times,
        // which start at 900, so the last check can find this row by it.
        ASSERT_TRUE(
            db->execute(QStringLiteral("Insert Into Reservations (Clinic_id, Doctor_id, Trans_date, Trans_time, "
                                       "Cust_id, Status_id) Values (1, 1, 14480701, 800, 1, 2)"))
                .ok);
        call("TMethodAdmin.CheckReservations");
        for (const Booking &b : c.bookings) {
            // Date and adjustment together identify a booking, as no pair occurs twice within a
            // case.
            const int status = db->execute(QStringLiteral("Select Status_id From Reservations Where Trans_date = ? "
                                                          "And iAdjust = ?"),
                                           {b.date, b.adjust})
                                   .rows.value(0)
                                   .value(0)
                                   .toInt();
            EXPECT_EQ(status, b.missed ? 3 : 1) << b.date << " with adjustment " << b.adjust;
        }
        EXPECT_EQ(db->execute(QStringLiteral("Select Status_id From Reservations Where Trans_time = 800"))
                      .rows.value(0)
                      .value(0)
                      .toInt(),
                  2)
            << "a reservation already expired stays so";
    }
}

// A draw dated 6 Rajab 1448 (the day after a 1,000 collected in Gregorian
// December before the switch) sees the cash of the box.
TEST_F(LedgerMethods, TheCashOfAHijriDayCountsGregorianHistory)
{
    // Nothing is posted to the ledgers here, so the amounts expected below have to come from the
    // vouchers themselves.
    ASSERT_TRUE(db->execute(QStringLiteral("Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Cust_id, Credits, "
                                           "Pay_method, Deleted, iAdjust) Values (0, 1, 20261205, 1, 1000, 0, 0, 0), "
                                           "(4, 2, 14480707, 0, 0, 0, 0, 1)"))
                    .ok);
    ASSERT_TRUE(db->execute(QStringLiteral("Update Vouchers Set Debits = 400 Where Trans_id = 2")).ok);
    ASSERT_TRUE(db->execute(QStringLiteral("Insert Into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, "
                                           "User_ID) Values (146, 'UseHijri', 'True', 0, 0), (147, 'iHijriAdjust', "
                                           "'1', 0, 0)"))
                    .ok);
    // With the adjustment 1, 6 Rajab is 14 December and the draw of 7 Rajab 15 December.
    EXPECT_EQ(money(call("TMethodAdmin.CashAmountDate", {14480706})), Currency(1000));
    // 1000 collected on 5 December less the 400 drawn on this day.
    EXPECT_EQ(money(call("TMethodAdmin.CashAmountDate", {14480707})), Currency(600));
    // The day before the collection. Compared as plain integers, the draw's 14480707 would count
    // as earlier and give -400.
    EXPECT_EQ(money(call("TMethodAdmin.CashAmountDate", {20261204})), Currency(0));
    // Shows that the 0 just above is a real balance; a refused date also answers 0 but leaves a
    // message.
    EXPECT_TRUE(call("TMethodAdmin.ErrorMessage").toString().isEmpty());
    // A date that names no day is refused, never read as the integers before it.
    for (int noDay : {14480630, 20261301, 20270229, 0}) {
        EXPECT_EQ(money(call("TMethodAdmin.CashAmountDate", {noDay})), Currency(0)) << noDay;
        EXPECT_TRUE(call("TMethodAdmin.ErrorMessage").toString().contains(QStringLiteral("no day"))) << noDay;
    }
}

} // namespace
