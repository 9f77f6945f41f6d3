// The money saves through the client's proxy against the application server
// on loopback: a cash invoice priced by the server's tax base and rounding
// with its first payment, exact in the database; the refusal texts a screen
// shows; clients saving at once; and the class refusing anonymous sessions
// and requests that are no JSON object.
#include "client/FreshServerClient.h"
#include "client/core/RemoteCallError.h"
#include "client/services/MoneyServiceClient.h"
#include "client/services/MoneyStamps.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Field.h"
#include "domain/billing/InvoiceLines.h"
#include "platform/remote/RemoteConnection.h"

#include <atomic>
#include <thread>

using namespace billing;

namespace {

Currency money(const QVariant &v)
{
    return v.metaType() == QMetaType::fromType<Currency>() ? v.value<Currency>() : Currency::fromUnits(v.toLongLong());
}

class MoneyServiceOnServer : public FreshServerClient
{
protected:
    void SetUp() override
    {
        FreshServerClient::SetUp();
        ASSERT_NO_FATAL_FAILURE(store({
            "Insert Into Customers (Cust_id, File_type, File_id, Cust_name) Values (1001, 1, 1, 'A')",
            "Insert Into Proc_b (Proc_id, Group_id, Name_a, Name_e) Values (940, 2, 'أ', 'A'), (941, 2, 'ب', 'B')",
            "Delete From Settings Where Setting_id In (156, 270, 271, 272)",
            "Insert Into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) Values "
            "(156, 'RoundingNormalInvoice', '3', 0, 0), "
            "(270, 'Calculate_the_tax_on_the_price_before_deduction', 'True', 0, 0)",
        }));
        QString error;
        db = sql::SqlConnection::open(home.file(QStringLiteral("Data/HalvoranDB.db")), &error);
        ASSERT_TRUE(db) << error.toStdString();
    }

    static InvoiceSaveRequest checkTwo()
    {
        InvoiceSaveRequest r;
        r.header.billDate = 20240310;
        r.header.doctorId = 1;
        r.header.clinicId = 1;
        r.header.custId = 1001;
        LineChange a, b;
        a.line.procId = 940;
        a.line.unitPrice = 100;
        a.line.patDisc = ClassLineDiscount(100, 10, 1);
        a.line.vatRatio = 15;
        b.line.procId = 941;
        b.line.unitPrice = 35;
        b.line.vatRatio = 15;
        r.lines = {a, b};
        return r;
    }
    QVector<QVariant> row(const char *tsql)
    {
        return db->execute(QString::fromUtf8(tsql)).rows.value(0);
    }
    remote::ConnectionSettings loopback() const
    {
        remote::ConnectionSettings s;
        s.kind = remote::ConnectionKind::Network;
        s.host = QStringLiteral("127.0.0.1");
        s.tcpPort = server->tcpPort();
        s.timeoutMs = 30000;
        return s;
    }

    std::unique_ptr<sql::SqlConnection> db;
};

TEST_F(MoneyServiceOnServer, ACashInvoiceAndItsFirstPaymentAreExactInTheDatabase)
{
    InvoiceSaveRequest r = checkTwo();
    r.firstPayment = 147;
    r.payDate = 20240310;
    const InvoiceSaveAnswer refused = SaveInvoice(r);
    EXPECT_EQ(refused.refusal, finance::MoneyRefusal::AmountTooHigh);
    EXPECT_EQ(MoneyAnswerText(refused.refusal, refused.message, false),
              QStringLiteral("The amount paid is greater than required amount."));
    EXPECT_EQ(MoneyAnswerText(refused.refusal, refused.message, true),
              QStringLiteral("المبلغ المدفوع أكبر من المبلغ المطلوب."));
    EXPECT_EQ(row("Select Count(*) From Bills_a").value(0).toInt(), 0) << "nothing of the refused save stays";

    r.firstPayment = 146;
    const InvoiceSaveAnswer a = SaveInvoice(r);
    ASSERT_TRUE(a.ok()) << a.message.toStdString();
    EXPECT_EQ(a.billId, 1);
    EXPECT_EQ(a.receiptId, 1);
    const auto bill = row("Select Total_Cost, Pat_disc, VAT_B, Amount, Receipt_id From Bills_a");
    EXPECT_EQ(money(bill[0]), Currency(156));
    EXPECT_EQ(money(bill[1]), Currency(10));
    EXPECT_EQ(money(bill[2]), *Currency::parse(u"20.25"));
    EXPECT_EQ(money(bill[3]), Currency(146));
    EXPECT_EQ(bill[4].toInt(), 1);
    const auto lines = db->execute(QStringLiteral("Select Row_id, VAT_B, Followup_done From Bills_b Order By 1")).rows;
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(money(lines[0][1]), Currency(15));
    EXPECT_EQ(money(lines[1][1]), *Currency::parse(u"5.25"));
    const auto month = row("Select Trans_debits, Trans_credits From Cust_ledger Where Cust_id = 1001");
    EXPECT_EQ(money(month[0]), Currency(146));
    EXPECT_EQ(money(month[1]), Currency(146));
    EXPECT_EQ(money(row("Select Trans_debits From Cash_ledger")[0]), Currency(146));
    const auto voucher = row("Select Trans_type, Credits, Pay_method, Bill_id From Vouchers");
    EXPECT_EQ(voucher[0].toInt(), 0);
    EXPECT_EQ(money(voucher[1]), Currency(146));
    EXPECT_EQ(voucher[2].toInt(), 0);
    EXPECT_EQ(voucher[3].toInt(), 1);

    // A database failure reads as "Error: " and the server's text.
    EXPECT_EQ(MoneyAnswerText(finance::MoneyRefusal::Failure, QStringLiteral("disk I/O error"), true),
              QStringLiteral("Error: disk I/O error"));
}

TEST_F(MoneyServiceOnServer, AScreenStampsWhatItReadAndSeesAnotherUsersChange)
{
    ASSERT_TRUE(SaveInvoice(checkTwo()).ok());
    ClientDataSet headerData, linesData;
    ClientDataSet *header = &headerData;
    ClientDataSet *lines = &linesData;
    OpenRemoteDataSet(header, QStringLiteral("Edit_Normal_Invoicedb1"),
                      QStringLiteral("Select * From Bills_a Where Bill_type = 1 And Bill_id = 1"));
    OpenRemoteDataSet(lines, QStringLiteral("Edit_Normal_Invoicedb2"),
                      QStringLiteral("Select * From Bills_b Where Bill_type = 1 And Bill_id = 1 Order By Row_id"));
    ASSERT_TRUE(header->Active() && lines->Active());

    // The user changes the doctor and the second line's price in the form.
    header->Edit();
    header->FieldByName(QStringLiteral("Doctor_id")).SetAsInteger(2);
    lines->Last();
    lines->Edit();
    lines->FieldByName(QStringLiteral("Unit_price")).SetAsCurrency(40);
    const InvoiceStamp stamp = InvoiceStampOf(*header);
    EXPECT_EQ(stamp.doctorId, 1) << "the stamp is what was read";
    EXPECT_EQ(stamp.totalCost, Currency(156));
    EXPECT_EQ(stamp.custId, 1001);
    const LineStamp lineStamp = LineStampOf(*lines);
    EXPECT_EQ(lineStamp.unitPrice, Currency(35));
    EXPECT_EQ(lineStamp.vatB, *Currency::parse(u"5.25"));

    InvoiceSaveRequest r = checkTwo();
    r.lines.clear();
    r.header.billId = 1;
    r.header.doctorId = 2;
    r.original = stamp;
    LineChange price;
    price.kind = LineChange::Update;
    price.original = lineStamp;
    price.line.rowId = 2;
    price.line.procId = 941;
    price.line.unitPrice = 40;
    price.line.vatRatio = 15;
    r.lines = {price};
    const InvoiceSaveAnswer a = SaveInvoice(r);
    ASSERT_TRUE(a.ok()) << a.message.toStdString();
    EXPECT_EQ(a.totalCost, Currency(161)) << "140 and 21 of VAT";

    // The form did not reopen: its stamp is now stale.
    EXPECT_EQ(SaveInvoice(r).refusal, finance::MoneyRefusal::RecordChanged);
}

TEST_F(MoneyServiceOnServer, EightClientsSavingAtOnceTakeDistinctNumbers)
{
    constexpr int Clients = 8;
    constexpr int Each = 4;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < Clients; ++c)
        threads.emplace_back([&] {
            remote::RemoteConnection conn(loopback());
            QString error;
            if (!conn.open(&error) ||
                !conn.call(QStringLiteral("TUserSecurity.Login_User"),
                           {Vel::EncodeUrlLetters(u"Admin"), Vel::EncodeUrlLetters(u"s3cret")})
                     .result.toBool()) {
                failures += Each;
                return;
            }
            TMoneyServiceClient money(conn);
            for (int i = 0; i < Each; ++i) {
                InvoiceSaveRequest r = checkTwo();
                r.firstPayment = 46;
                r.payDate = 20240310;
                try {
                    if (!money.SaveInvoice(r).ok())
                        ++failures;
                } catch (const RemoteCallError &) {
                    ++failures;
                }
            }
        });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    const auto ids = [&](const char *tsql) {
        QList<int> out;
        for (const auto &r : db->execute(QString::fromUtf8(tsql)).rows)
            out << r.value(0).toInt();
        return out;
    };
    QList<int> expected;
    for (int i = 1; i <= Clients * Each; ++i)
        expected << i;
    EXPECT_EQ(ids("Select Bill_id From Bills_a Order By 1"), expected);
    EXPECT_EQ(ids("Select Trans_id From Vouchers Where Trans_type = 0 Order By 1"), expected);
    EXPECT_EQ(ids("Select Count(*) From Bills_b Group By Bill_id Having Count(*) <> 2"), QList<int>());
    const auto patient = row("Select Debits, Credits From Customers Where Cust_id = 1001");
    EXPECT_EQ(money(patient[0]), Currency(100 * Clients * Each)) << "146 owed and 46 paid on each invoice";
}

TEST_F(MoneyServiceOnServer, AnonymousSessionsAndMalformedRequestsAreRefused)
{
    remote::RemoteConnection anonymous(loopback());
    QString error;
    ASSERT_TRUE(anonymous.open(&error)) << error.toStdString();
    const remote::CallResult before = anonymous.call(QStringLiteral("TMoneyService.SaveInvoice"), {QStringLiteral("{}")});
    EXPECT_FALSE(before.ok);
    EXPECT_TRUE(before.error.startsWith(QStringLiteral("Login required"))) << before.error.toStdString();

    const remote::CallResult malformed = DM->Conn()->call(QStringLiteral("TMoneyService.SaveVoucher"),
                                                          {QStringLiteral("[1, 2]")});
    EXPECT_FALSE(malformed.ok);
    EXPECT_TRUE(malformed.error.contains(QStringLiteral("JSON object"))) << malformed.error.toStdString();

    // A request the server reads but refuses comes back as a refusal.
    finance::VoucherSaveRequest v;
    v.voucher.transType = 9;
    const finance::VoucherSaveAnswer a = SaveVoucher(v);
    EXPECT_EQ(a.refusal, finance::MoneyRefusal::BadRequest);
    EXPECT_EQ(MoneyAnswerText(a.refusal, a.message, false), QStringLiteral("Error: Unknown voucher kind 9"));
}

} // namespace
