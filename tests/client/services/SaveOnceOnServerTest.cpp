// Money saves made once against the application server on loopback, through
// a proxy that can lose the server's answers: the same invoice with its first
// payment and the same collecting voucher sent twice, and sent again after
// the answer was lost between the server's commit and the client, are saved
// once and answered alike, with ledgers a rebuild gives; an id reused for
// another request is refused, after the rights (a user without the right is
// told that); clients sending one request at once make one
// save; the client's save functions send a lost save again under its id and
// a later save of the same input reuses it; the record table is the
// server's own.
#include "client/SeededClient.h"
#include "client/core/CommonClient.h"
#include "client/core/RemoteCallError.h"
#include "client/services/MoneyServiceClient.h"
#include "platform/remote/RemoteConnection.h"
#include "platform/sql/SqlConnection.h"
#include "server/money/Ledgers.h"
#include "server/security/PasswordHash.h"
#include "server/core/SaveRequests.h"
#include "support/AnswerDroppingProxy.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QUuid>

#include <functional>
#include <thread>

using namespace billing;

namespace {

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// One save as a test sends it: its method and the request under an id.
struct SaveCase
{
    const char *name;
    const char *method;
    std::function<QJsonObject(TMoneyServiceClient &, const QString &id)> send;
};

InvoiceSaveRequest invoiceWithPayment()
{
    InvoiceSaveRequest r;
    r.header.billDate = 20240310;
    r.header.doctorId = 1;
    r.header.clinicId = 1;
    r.header.custId = 1001;
    LineChange line;
    line.line.procId = 940;
    line.line.unitPrice = 100;
    r.lines = {line};
    r.firstPayment = 60;
    r.payDate = 20240310;
    return r;
}

finance::VoucherSaveRequest collecting()
{
    finance::VoucherSaveRequest v;
    v.voucher.transType = finance::Collecting;
    v.voucher.transDate = 20240311;
    v.voucher.billType = 1;
    v.voucher.billId = 1;
    v.voucher.credits = 25;
    v.voucher.remarks = QStringLiteral("دفعة");
    return v;
}

const SaveCase saveCases[] = {
    {"an invoice with its first payment", "TMoneyService.SaveInvoice",
     [](TMoneyServiceClient &c, const QString &id) { return toJson(c.SaveInvoice(invoiceWithPayment(), id)); }},
    {"a collecting voucher", "TMoneyService.SaveVoucher",
     [](TMoneyServiceClient &c, const QString &id) { return finance::toJson(c.SaveVoucher(collecting(), id)); }},
};

class SaveOnceOnServer : public testsupport::SeededDatabaseTest
{
protected:
    void SetUp() override
    {
        serverOptions.allowPlain = true; // the proxy talks plain to the server
        StartServer();
        if (HasFatalFailure())
            return;
        proxy = std::make_unique<testsupport::AnswerDroppingProxy>(server->tcpPort());
        ASSERT_GT(proxy->port(), 0);
        testsupport::ConnectAsAdmin(dm, proxy->port(), 10000, messages);
        for (const char *s : {"Insert Into Customers (Cust_id, File_type, File_id, Cust_name) Values (1001, 1, 1, 'A')",
                              "Insert Into Proc_b (Proc_id, Group_id, Name_a, Name_e) Values (940, 2, 'أ', 'A')"})
            ASSERT_TRUE(RemoteExec(QString::fromUtf8(s))) << s;
        QString error;
        db = sql::SqlConnection::open(databaseFile, &error);
        ASSERT_TRUE(db) << error.toStdString();
    }

    // A connection of its own through the proxy, logged in.
    std::unique_ptr<remote::RemoteConnection> login(const QString &name = QStringLiteral("Admin"),
                                                    const QString &password = QStringLiteral("s3cret"))
    {
        remote::ConnectionSettings s;
        s.kind = remote::ConnectionKind::Network;
        s.host = QStringLiteral("127.0.0.1");
        s.tcpPort = proxy->port();
        s.timeoutMs = 10000;
        auto conn = std::make_unique<remote::RemoteConnection>(s);
        QString error;
        EXPECT_TRUE(conn->open(&error)) << error.toStdString();
        relogin(*conn, name, password);
        return conn;
    }
    static void relogin(remote::RemoteConnection &conn, const QString &name = QStringLiteral("Admin"),
                        const QString &password = QStringLiteral("s3cret"))
    {
        const remote::CallResult r = conn.call(QStringLiteral("TUserSecurity.Login_User"),
                                               {Vel::EncodeUrlLetters(name), Vel::EncodeUrlLetters(password)});
        EXPECT_TRUE(r.ok && r.result.toBool()) << r.error.toStdString();
    }
    // The invoice a voucher case pays on, saved without a payment.
    void prepare(const SaveCase &c)
    {
        if (QLatin1String(c.method).endsWith(QLatin1String("SaveVoucher"))) {
            InvoiceSaveRequest bill = invoiceWithPayment();
            bill.firstPayment = 0;
            ASSERT_TRUE(SaveInvoice(bill).ok());
        }
    }
    int count(const char *tsql) { return db->execute(QString::fromUtf8(tsql)).rows.value(0).value(0).toInt(); }
    // What the invoice holds as paid.
    Currency paid()
    {
        const QVariant v =
            db->execute(QStringLiteral("Select Amount From Bills_a Where Bill_id = 1")).rows.value(0).value(0);
        return v.metaType() == QMetaType::fromType<Currency>() ? v.value<Currency>()
                                                               : Currency::fromUnits(v.toLongLong());
    }
    // What one save leaves, whichever case: one invoice, one collecting
    // voucher, the invoice's paid amount and one record of the request.
    void expectSavedOnce(const SaveCase &c, const QJsonObject &answer)
    {
        EXPECT_EQ(count("Select Count(*) From Bills_a"), 1) << c.name;
        EXPECT_EQ(count("Select Count(*) From Vouchers"), 1) << c.name;
        EXPECT_EQ(count("Select Count(*) From Bills_b"), 1) << c.name;
        const bool voucher = QLatin1String(c.method).endsWith(QLatin1String("SaveVoucher"));
        EXPECT_EQ(paid(), Currency(voucher ? 25 : 60)) << c.name;
        EXPECT_EQ(count("Select Count(*) From Save_Requests"), voucher ? 2 : 1) << c.name;
        const auto stored = db->execute(QStringLiteral("Select Answer From Save_Requests Where Method = ?"),
                                        {QString::fromLatin1(c.method)});
        ASSERT_EQ(stored.rows.size(), 1) << c.name;
        EXPECT_EQ(QJsonDocument::fromJson(stored.rows[0][0].toString().toUtf8()).object(), answer) << c.name;
        expectLedgersAsRebuilt();
    }
    void expectLedgersAsRebuilt()
    {
        const auto ledgers = [&] {
            const auto rows = [&](const char *tsql) { return db->execute(QString::fromUtf8(tsql)).rows; };
            return rows("Select Cust_id, Year_id, Month_id, End_debits, End_credits From Cust_ledger Where "
                        "End_debits <> 0 Or End_credits <> 0 Order By 1, 2, 3")
                   + rows("Select Year_id, Month_id, End_debits, End_credits From Cash_ledger Where End_debits <> 0 "
                          "Or End_credits <> 0 Order By 1, 2")
                   + rows("Select Cust_id, Debits, Credits From Customers Order By 1");
        };
        const auto before = ledgers();
        Ledgers rebuild(*db);
        ASSERT_TRUE(rebuild.RecalcCustLedger(0)) << rebuild.error().toStdString();
        EXPECT_EQ(ledgers(), before);
    }

    RecordingMessageService messages;
    TDM dm;
    std::unique_ptr<testsupport::AnswerDroppingProxy> proxy;
    std::unique_ptr<sql::SqlConnection> db;
};

class EachSave : public SaveOnceOnServer, public ::testing::WithParamInterface<SaveCase>
{};

TEST_P(EachSave, SentTwiceIsMadeOnceAndAnsweredAlike)
{
    const SaveCase &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(prepare(c));
    TMoneyServiceClient money(*DM->Conn());
    const QString id = newId();
    const QJsonObject first = c.send(money, id);
    ASSERT_EQ(first.value(QLatin1String("refusal")).toString(), QStringLiteral("None"))
        << QJsonDocument(first).toJson().toStdString();
    const QJsonObject second = c.send(money, id);
    EXPECT_EQ(second, first);
    expectSavedOnce(c, first);

    // A new id is a new save.
    const QJsonObject other = c.send(money, newId());
    EXPECT_NE(other, first);
}

TEST_P(EachSave, SentAgainAfterItsAnswerWasLostIsAnsweredFromTheRecord)
{
    const SaveCase &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(prepare(c));
    auto conn = login();
    TMoneyServiceClient money(*conn);
    const QString id = newId();
    proxy->dropAnswersOf(QString::fromLatin1(c.method));
    EXPECT_THROW(c.send(money, id), RemoteCallError);
    EXPECT_EQ(proxy->dropped(), 1);
    const int vouchers = count("Select Count(*) From Vouchers");
    EXPECT_GE(vouchers, 1) << "the server saved before the answer was lost";

    // The connection comes back as a new session: log in and send it again.
    relogin(*conn);
    const QJsonObject again = c.send(money, id);
    EXPECT_EQ(again.value(QLatin1String("refusal")).toString(), QStringLiteral("None"));
    EXPECT_EQ(c.send(money, id), again);
    expectSavedOnce(c, again);
}

INSTANTIATE_TEST_SUITE_P(Saves, EachSave, ::testing::ValuesIn(saveCases), [](const auto &info) {
    return QLatin1String(info.param.method).endsWith(QLatin1String("Voucher")) ? std::string("Voucher")
                                                                               : std::string("Invoice");
});

TEST_F(SaveOnceOnServer, AnIdUsedForAnotherRequestIsRefusedAndChangesNothing)
{
    TMoneyServiceClient money(*DM->Conn());
    const QString id = newId();
    ASSERT_TRUE(money.SaveInvoice(invoiceWithPayment(), id).ok());
    InvoiceSaveRequest changed = invoiceWithPayment();
    changed.firstPayment = 50;
    struct Case
    {
        const char *what;
        std::function<finance::MoneyRefusal()> send;
    };
    const Case cases[] = {
        {"another body", [&] { return money.SaveInvoice(changed, id).refusal; }},
        {"another method", [&] { return money.SaveVoucher(collecting(), id).refusal; }},
        {"the id in capitals is the same id", [&] { return money.SaveInvoice(changed, id.toUpper()).refusal; }},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(k.send(), finance::MoneyRefusal::BadRequest);
    }
    // A user without the cash invoice's right is told that, not that the id
    // was used; one with it, that it was.
    const struct
    {
        int user;
        const char *name;
        int features;
        finance::MoneyRefusal refusal;
    } others[] = {{5, "NoCash", 0, finance::MoneyRefusal::NoPermission},
                  {6, "Cashier", 15, finance::MoneyRefusal::BadRequest}};
    for (const auto &o : others) {
        SCOPED_TRACE(o.name);
        ASSERT_TRUE(db->execute(QStringLiteral("Insert Into secUsers (User_id, Parent_id, User_name, User_pass, "
                                               "Features) Values (?, 1, ?, ?, 0)"),
                                {o.user, QString::fromLatin1(o.name), PasswordHash::make(QStringLiteral("pw"), 1000)})
                        .ok);
        ASSERT_TRUE(db->execute(QStringLiteral("Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) "
                                               "Values (?, 1, 'Edit_Normal_Invoice', ?)"),
                                {o.user, o.features})
                        .ok);
        const std::unique_ptr<remote::RemoteConnection> conn = login(QString::fromLatin1(o.name), QStringLiteral("pw"));
        EXPECT_EQ(TMoneyServiceClient(*conn).SaveInvoice(invoiceWithPayment(), id).refusal, o.refusal);
    }
    EXPECT_EQ(count("Select Count(*) From Bills_a"), 1);
    EXPECT_EQ(count("Select Count(*) From Vouchers"), 1);
    EXPECT_EQ(paid(), Currency(60));

    const remote::CallResult notAnId = DM->Conn()->call(QStringLiteral("TMoneyService.SaveInvoice"),
                                                        {QStringLiteral(R"({"requestId": "twice", "header": {}})")});
    EXPECT_FALSE(notAnId.ok);
    EXPECT_TRUE(notAnId.error.contains(QStringLiteral("requestId"))) << notAnId.error.toStdString();
}

TEST_F(SaveOnceOnServer, ClientsSendingOneRequestAtOnceMakeOneSave)
{
    constexpr int Clients = 6;
    const QString shared = newId();
    std::vector<QJsonObject> answers(Clients);
    std::vector<std::thread> threads;
    for (int i = 0; i < Clients; ++i)
        threads.emplace_back([&, i] {
            auto conn = login();
            TMoneyServiceClient money(*conn);
            // Half send the shared request; the others one each of their own.
            answers[i] = toJson(money.SaveInvoice(invoiceWithPayment(), i % 2 == 0 ? shared : newId()));
        });
    for (auto &t : threads)
        t.join();
    for (int i = 0; i < Clients; i += 2)
        EXPECT_EQ(answers[i], answers[0]) << i;
    EXPECT_EQ(count("Select Count(*) From Bills_a"), 1 + Clients / 2);
    EXPECT_EQ(count("Select Count(*) From Vouchers"), 1 + Clients / 2);
    EXPECT_EQ(count("Select Count(Distinct Bill_id) From Bills_a"), 1 + Clients / 2);
    expectLedgersAsRebuilt();
}

TEST_F(SaveOnceOnServer, TheClientSendsALostSaveAgainUnderItsId)
{
    ASSERT_NO_FATAL_FAILURE(prepare(saveCases[1]));
    const finance::VoucherSaveRequest request = collecting();

    // One answer lost: the save function logs in again and sends it once more.
    proxy->dropAnswersOf(QStringLiteral("TMoneyService.SaveVoucher"), 1);
    const finance::VoucherSaveAnswer a = SaveVoucher(request);
    EXPECT_TRUE(a.ok()) << a.message.toStdString();
    EXPECT_EQ(a.transId, 1);
    EXPECT_EQ(proxy->dropped(), 1);
    EXPECT_EQ(count("Select Count(*) From Vouchers Where Trans_type = 0"), 1);

    // Both answers lost: the user is told, and saving the same input again
    // is answered from the record instead of making a second voucher.
    finance::VoucherSaveRequest next = request;
    next.voucher.credits = 10;
    proxy->dropAnswersOf(QStringLiteral("TMoneyService.SaveVoucher"), 2);
    try {
        SaveVoucher(next);
        ADD_FAILURE() << "no answer came back, yet the save answered";
    } catch (const SaveUnanswered &e) {
        EXPECT_EQ(e.message(), UnansweredSaveText(false));
    }
    EXPECT_EQ(proxy->dropped(), 3);
    EXPECT_EQ(count("Select Count(*) From Vouchers Where Trans_type = 0"), 2);
    // Pressed again a minute later: the clock's field differs, the save is the same.
    finance::VoucherSaveRequest again = next;
    again.voucher.transTime = next.voucher.transTime + 1;
    const finance::VoucherSaveAnswer b = SaveVoucher(again);
    EXPECT_TRUE(b.ok()) << b.message.toStdString();
    EXPECT_EQ(b.transId, 2);
    EXPECT_EQ(count("Select Count(*) From Vouchers Where Trans_type = 0"), 2);
    EXPECT_EQ(paid(), Currency(35));
    // A different input afterwards is a new save.
    EXPECT_EQ(SaveVoucher(request).transId, 3);
    expectLedgersAsRebuilt();
    EXPECT_NE(UnansweredSaveText(true), UnansweredSaveText(false));
}

TEST_F(SaveOnceOnServer, TheRecordOfAnsweredSavesIsTheServersOwn)
{
    TMoneyServiceClient money(*DM->Conn());
    ASSERT_TRUE(money.SaveInvoice(invoiceWithPayment(), newId()).ok());
    for (const char *s :
         {"Select * From Save_Requests", "Delete From Save_Requests", "Update Save_Requests Set Answer = '{}'",
          "Insert Into Save_Requests (Request_id) Values ('x')", "Drop Table Save_Requests"})
        EXPECT_FALSE(RemoteExec(QString::fromUtf8(s))) << s;
    EXPECT_EQ(count("Select Count(*) From Save_Requests"), 1);
}

TEST_F(SaveOnceOnServer, RecordsOlderThanTheKeptDaysGoAsNewOnesAreMade)
{
    TMoneyServiceClient money(*DM->Conn());
    const QString old = newId();
    ASSERT_TRUE(money.SaveInvoice(invoiceWithPayment(), old).ok());
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    ASSERT_TRUE(db->execute(QStringLiteral("Update Save_Requests Set Saved_at = ?"),
                            {now - qint64(SaveRequests::KeepDays) * 86400 - 60})
                    .ok);
    const QString recent = newId();
    ASSERT_TRUE(money.SaveInvoice(invoiceWithPayment(), recent).ok());
    const auto ids = db->execute(QStringLiteral("Select Request_id From Save_Requests")).rows;
    ASSERT_EQ(ids.size(), 1);
    EXPECT_EQ(ids[0][0].toString(), recent);
}

} // namespace
