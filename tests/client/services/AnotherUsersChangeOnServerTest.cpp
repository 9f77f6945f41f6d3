// Two clients on the application server change the same row: a voucher's
// remarks, an invoice's follow-up date (money saves with the stamps the
// screens read) and a clinics-list row (a provider save). The second save,
// made on what it read before the first, is refused with "Record changed or
// deleted by another user" in the interface language, and the first change
// stays; a change of another field of the row is not refused.
#include "client/FreshServerClient.h"
#include "client/core/CommonClient.h"
#include "client/core/MethodAdminClient.h"
#include "client/services/MoneyServiceClient.h"
#include "client/services/MoneyStamps.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DatabaseError.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/ProviderClientLink.h"
#include "platform/remote/RemoteConnection.h"
#include "toolkit/core/UrlLetters.h"
#include "toolkit/core/VelLetters.h"

#include <functional>

using namespace billing;

namespace {

// Written out here in both languages and not taken from the client, so that a changed wording
// there fails the tests.
const QString changedText = QStringLiteral("Record changed or deleted by another user");
const QString changedTextArabic = QStringLiteral("تم تغيير السجل أو حذفه من قبل مستخدم آخر");

// Holds a second logged-in connection beside the data module's own. The pattern in the tests is
// the same: both clients read the row, the first saves, and then the second saves from its
// outdated copy.
class AnotherUsersChange : public FreshServerClient
{
protected:
    void SetUp() override
    {
        FreshServerClient::SetUp();
        // A fatal failure in the base SetUp returns only from that function. Without this check
        // the code below would go on to use a server that may not be running.
        if (HasFatalFailure())
            return;
        // The customer and the procedure that newInvoice() refers to by number.
        ASSERT_NO_FATAL_FAILURE(store({
            "Insert Into Customers (Cust_id, File_type, File_id, Cust_name) Values (1001, 1, 1, 'A')",
            "Insert Into Proc_b (Proc_id, Group_id, Name_a, Name_e) Values (940, 2, 'أ', 'A')",
        }));
        remote::ConnectionSettings s;
        s.kind = remote::ConnectionKind::Network;
        s.host = QStringLiteral("127.0.0.1");
        s.tcpPort = server->tcpPort();
        s.timeoutMs = 10000;
        second = std::make_unique<remote::RemoteConnection>(s);
        QString error;
        ASSERT_TRUE(second->open(&error)) << error.toStdString();
        // The second connection logs in on its own before it is used for reads and saves. Name and
        // password travel as encoded letters.
        ASSERT_TRUE(second
                        ->call(QStringLiteral("TUserSecurity.Login_User"),
                               {Vel::EncodeUrlLetters(u"Admin"), Vel::EncodeUrlLetters(u"s3cret")})
                        .result.toBool());
        secondLink = std::make_unique<ProviderClientLink>(*second);
    }

    // The row as each client reads it: the first through the data module,
    // the second through its own connection.
    void readBoth(ClientDataSet &first, ClientDataSet &other, const QString &provider, const QString &sql)
    {
        // Both reads are done before either client saves. This is what makes the second copy
        // outdated later, so a test must not save between them.
        ClientDataSet *f = &first;
        OpenRemoteDataSet(f, provider, sql);
        ASSERT_TRUE(first.Active() && !first.IsEmpty());
        const TextResult name = Vel::EncodeLetters(provider);
        ASSERT_TRUE(name.ok());
        // Gives the provider its query over the second connection. It has to come before Open,
        // which names only the provider and not the SQL.
        ASSERT_TRUE(TMethodAdminClient(*second).SetProviderSQLEncr(name.text, Vel::EncodeUrlLetters(sql), QString()));
        // The set gets a bare pointer to the link. The tests keep their sets as locals, which are
        // gone before the fixture releases the link.
        other.SetRemoteServer(secondLink.get());
        other.SetProviderName(provider);
        other.Open();
        ASSERT_TRUE(other.Active() && !other.IsEmpty());
    }
    // Declared before the link made from it, so the link is destroyed first.
    std::unique_ptr<remote::RemoteConnection> second;
    std::unique_ptr<ProviderClientLink> secondLink;
};

// Checks the refusal's kind before its wording, as the same kind has to give the text in either
// language. The flag of MoneyAnswerText selects Arabic.
void expectRefusedAsChanged(finance::MoneyRefusal refusal, const QString &message)
{
    EXPECT_EQ(refusal, finance::MoneyRefusal::RecordChanged);
    EXPECT_EQ(MoneyAnswerText(refusal, message, false), changedText);
    EXPECT_EQ(MoneyAnswerText(refusal, message, true), changedTextArabic);
}

// Has no bill id, so saving it as it stands makes a new invoice. With an id and no lines it serves
// as the base of a header edit.
InvoiceSaveRequest newInvoice()
{
    InvoiceSaveRequest r;
    r.header.billDate = 20240310;
    r.header.doctorId = 1;
    r.header.clinicId = 1;
    r.header.custId = 1001;
    r.header.followupDate = 20240315;
    LineChange line;
    line.line.procId = 940;
    line.line.unitPrice = 100;
    r.lines = {line};
    return r;
}

TEST_F(AnotherUsersChange, AVouchersRemarksAreNotOverwritten)
{
    // The voucher below collects on invoice 1, the number the first invoice gets on a fresh
    // server.
    ASSERT_TRUE(SaveInvoice(newInvoice()).ok());
    finance::VoucherSaveRequest v;
    v.voucher.transType = finance::Collecting;
    v.voucher.transDate = 20240311;
    v.voucher.billType = 1;
    v.voucher.billId = 1;
    v.voucher.credits = 25;
    v.voucher.remarks = QStringLiteral("read by both");
    ASSERT_TRUE(SaveVoucher(v).ok());

    ClientDataSet mine, theirs;
    const QString sql = QStringLiteral("Select * From Vouchers Where Trans_type = 0 And Trans_id = 1");
    ASSERT_NO_FATAL_FAILURE(readBoth(mine, theirs, QStringLiteral("VoucherForm"), sql));
    // Set only after the first save: without an id the voucher was added as new, and with it the
    // later saves change the stored one.
    v.voucher.transId = 1;

    // Each client edits the remarks of what it read; the first saves.
    struct Edit
    {
        ClientDataSet *read;
        remote::RemoteConnection *conn;
        const char *remarks;
    };
    const Edit first{&mine, DM->Conn(), "first"}, late{&theirs, second.get(), "second"};
    // Both saves start from the same voucher and differ only in the remarks and the stamp. The
    // stamp comes from the set that client read, never from a new read, which would hide the
    // other's change.
    const auto save = [&](const Edit &e) {
        finance::VoucherSaveRequest r = v;
        r.voucher.remarks = QString::fromLatin1(e.remarks);
        r.original = VoucherStampOf(*e.read);
        return TMoneyServiceClient(*e.conn).SaveVoucher(r);
    };
    ASSERT_TRUE(save(first).ok());
    // The late stamp still carries the remarks "read by both", while the row now says "first".
    const finance::VoucherSaveAnswer refused = save(late);
    expectRefusedAsChanged(refused.refusal, refused.message);
    EXPECT_EQ(RemoteDLookup(QStringLiteral("Vouchers"), QStringLiteral("Remarks"),
                            QStringLiteral("Trans_type = 0 And Trans_id = 1"))
                  .toString(),
              QStringLiteral("first"));
    // Still 25, so the edits neither added a second voucher nor touched the amount.
    EXPECT_EQ(RemoteDSum(QStringLiteral("Vouchers"), QStringLiteral("Credits"), QString()), Currency(25));
}

TEST_F(AnotherUsersChange, AnInvoicesHeaderFieldsAreNotOverwritten)
{
    // Each field a screen lets the user change: the first client's value, the late client's.
    struct Case
    {
        const char *column;
        // Writes the first client's value or the late one's into the header. The two differ in
        // each case, so the stored value tells whose save won.
        std::function<void(InvoiceHeader &, bool first)> set;
        QVariant kept;
    };
    const Case cases[] = {
        {"Followup_date", [](InvoiceHeader &h, bool first) { h.followupDate = first ? 20240320 : 20240325; }, 20240320},
        {"Approval_id", [](InvoiceHeader &h, bool first) { h.approvalId = first ? "A-1" : "B-2"; }, "A-1"},
        {"Duty_type", [](InvoiceHeader &h, bool first) { h.dutyType = first ? 2 : 3; }, 2},
        {"Claim_Type", [](InvoiceHeader &h, bool first) { h.claimType = first ? 1 : 2; }, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.column);
        // A new invoice for each field, so a change made in one case cannot cause the refusal in
        // the next.
        const InvoiceSaveAnswer made = SaveInvoice(newInvoice());
        ASSERT_TRUE(made.ok()) << made.message.toStdString();
        const QString where = QStringLiteral("Bill_type = 1 And Bill_id = %1").arg(made.billId);
        ClientDataSet mine, theirs;
        ASSERT_NO_FATAL_FAILURE(readBoth(mine, theirs, QStringLiteral("Edit_Normal_Invoicedb1"),
                                         QStringLiteral("Select * From Bills_a Where ") + where));
        const auto save = [&](ClientDataSet &read, remote::RemoteConnection &conn, bool first) {
            InvoiceSaveRequest r = newInvoice();
            // Only the header is edited. The line left by newInvoice() would otherwise be sent
            // again as a change.
            r.lines.clear();
            r.header.billId = made.billId;
            // newInvoice() sets no duty type, so it is carried over from the row as read.
            // Otherwise the save would change this field too, whatever field the case is about. It
            // stands before set, which replaces it in the Duty_type case.
            r.header.dutyType = read.FieldByName(QStringLiteral("Duty_type")).AsInteger();
            c.set(r.header, first);
            r.original = InvoiceStampOf(read);
            return TMoneyServiceClient(conn).SaveInvoice(r);
        };
        const InvoiceSaveAnswer a = save(mine, *DM->Conn(), true);
        ASSERT_TRUE(a.ok()) << a.message.toStdString();
        const InvoiceSaveAnswer refused = save(theirs, *second, false);
        expectRefusedAsChanged(refused.refusal, refused.message);
        // Compared as text, since the kept values are numbers in some cases and letters in others.
        EXPECT_EQ(RemoteDLookup(QStringLiteral("Bills_a"), QString::fromLatin1(c.column), where).toString(),
                  c.kept.toString());
    }
}

TEST_F(AnotherUsersChange, AClinicsListRowIsNotOverwritten)
{
    const QString provider = QStringLiteral("List_Clinic");
    const QString sql = QStringLiteral("Select * From LClinic Order By Item_id");
    struct Case
    {
        const char *theirField; // the field the second client changes after the first saved Name_e
        bool refused;
    };
    // The order matters. The refused case must run first, because the other leaves "theirs" in
    // Name_a, and the last check expects that text to be absent after a refusal.
    const Case cases[] = {{"Name_e", true}, {"Name_a", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.theirField);
        // New sets for each case, read after the previous case's saves. The second round therefore
        // starts from a Name_e that already ends in " (mine)" and adds another.
        ClientDataSet mine, theirs;
        ASSERT_NO_FATAL_FAILURE(readBoth(mine, theirs, provider, sql));
        const QString before = mine.FieldByName(QStringLiteral("Name_e")).AsString();
        // A set opens on its first row, which by the query's order is the clinic with Item_id 1
        // that the lookups below read.
        mine.Edit();
        mine.FieldByName(QStringLiteral("Name_e")).SetAsString(before + QStringLiteral(" (mine)"));
        mine.Post();
        ASSERT_TRUE(ApplyAndRefresh(mine, provider)) << messages.lastText().toStdString();

        theirs.Edit();
        theirs.FieldByName(QString::fromLatin1(c.theirField)).SetAsString(QStringLiteral("theirs"));
        // Post keeps the edit in the client's own set. Nothing reaches the server until
        // ApplyUpdates.
        theirs.Post();
        if (c.refused) {
            try {
                theirs.ApplyUpdates(0);
                // Reached only when no exception came, which would mean that the first client's
                // name was overwritten.
                ADD_FAILURE() << "the late change was applied";
            } catch (const DatabaseError &e) {
                EXPECT_EQ(e.message(), changedText);
            }
        } else {
            // Returns the number of rows in error. The second set still holds the old Name_e, but
            // only the changed Name_a may be written.
            EXPECT_EQ(theirs.ApplyUpdates(0), 0);
        }
        // Holds in both cases: the late save either fails as a whole or leaves this field alone.
        EXPECT_EQ(RemoteDLookup(QStringLiteral("LClinic"), QStringLiteral("Name_e"), QStringLiteral("Item_id = 1"))
                      .toString(),
                  before + QStringLiteral(" (mine)"));
        EXPECT_EQ(
            RemoteDLookup(QStringLiteral("LClinic"), QStringLiteral("Name_a"), QStringLiteral("Item_id = 1")).toString()
                == QStringLiteral("theirs"),
            !c.refused);
    }
}

} // namespace
