// A reception login shared by eight workstations against the application
// server on loopback: each saves cash invoices and opens each one as the
// invoice editor does (its header and its lines through providers, the
// count of its vouchers), all eight at once. The opens passing the user's
// statements at once wait their turn and run: none is refused.
#include "client/FreshServerClient.h"

#include "client/billing/Edit_Normal_InvoiceRules.h"
#include "client/core/MethodAdminClient.h"
#include "client/core/RemoteCallError.h"
#include "client/services/MoneyServiceClient.h"
#include "domain/billing/InvoiceLines.h"
#include "platform/remote/DataPacket.h"
#include "platform/remote/ProviderClient.h"
#include "platform/remote/RemoteConnection.h"
#include "server/security/PasswordHash.h"
#include "toolkit/core/UrlLetters.h"
#include "toolkit/core/VelLetters.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

using namespace billing;

namespace {

constexpr int Reception = 70; // no administrative right: no place kept for him

// A cash invoice of two lines with a first payment.
InvoiceSaveRequest invoice()
{
    InvoiceSaveRequest r;
    r.header.billDate = 20240310;
    r.header.doctorId = 1;
    r.header.clinicId = 1;
    r.header.custId = 1001;
    LineChange a, b;
    a.line.procId = 940;
    a.line.unitPrice = 100;
    b.line.procId = 941;
    b.line.unitPrice = 35;
    r.lines = {a, b};
    r.firstPayment = 50;
    r.payDate = 20240310;
    return r;
}

class SharedLoginInvoices : public FreshServerClient
{
protected:
    void SetUp() override
    {
        FreshServerClient::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(store({
            "Insert Into Customers (Cust_id, File_type, File_id, Cust_name) Values (1001, 1, 1, 'A')",
            "Insert Into Proc_b (Proc_id, Group_id, Name_a, Name_e) Values (940, 2, 'أ', 'A'), (941, 2, 'ب', 'B')",
            QStringLiteral("Insert Into secUsers (User_id, Parent_id, User_name, User_pass, Features) Values "
                           "(%1, 1, 'reception', '%2', 0)")
                .arg(Reception)
                .arg(PasswordHash::make(QStringLiteral("pw-desk"), 1000)),
            QStringLiteral("Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values "
                           "(%1, 1, 'Edit_Normal_Invoice', 15)")
                .arg(Reception),
        }));
    }
};

// One workstation of the shared login on a connection of its own.
class Workstation
{
public:
    explicit Workstation(const remote::ConnectionSettings &settings) : m_connection(settings) {}

    // Empty once logged in, else why not.
    QString logIn()
    {
        QString error;
        if (!m_connection.open(&error))
            return error;
        const remote::CallResult r =
            m_connection.call(QStringLiteral("TUserSecurity.Login_User"),
                              {Vel::EncodeUrlLetters(u"reception"), Vel::EncodeUrlLetters(u"pw-desk")});
        return r.ok && r.result.toBool() ? QString() : QStringLiteral("login refused: ") + r.error;
    }
    // Saves a new invoice; its number, or 0 and *why.
    int save(QString *why)
    {
        try {
            const InvoiceSaveAnswer answer = TMoneyServiceClient(m_connection).SaveInvoice(invoice());
            if (answer.ok())
                return answer.billId;
            *why = QStringLiteral("save refused: ") + answer.message;
        } catch (const RemoteCallError &e) {
            *why = QStringLiteral("save failed: ") + QString::fromUtf8(e.what());
        }
        return 0;
    }
    // Opens invoice `billId` as the editor does; empty when its header, both
    // lines and its one voucher were read, else what went wrong.
    QString open(int billId)
    {
        try {
            TMethodAdminClient admin(m_connection);
            const auto rows = [&](const QString &provider, const QString &sql, QString *error) {
                remote::DataPacket packet;
                if (!admin.SetProviderSQLEncr(Vel::EncodeLetters(provider).text, Vel::EncodeUrlLetters(sql),
                                              QString())) {
                    *error = provider + QStringLiteral(" not set: ") + admin.ErrorMessage();
                    return qsizetype(-1);
                }
                return remote::ProviderClient(m_connection).open(provider, &packet, error) ? packet.rows.size()
                                                                                           : qsizetype(-1);
            };
            QString error;
            const qsizetype headers = rows(QStringLiteral("db1"), InvoiceHeaderSql(CashBill, billId), &error);
            if (headers != 1)
                return QStringLiteral("header of %1: %2 rows %3").arg(billId).arg(headers).arg(error);
            const qsizetype lines = rows(QStringLiteral("db2"), InvoiceLinesSql(CashBill, billId), &error);
            if (lines != 2)
                return QStringLiteral("lines of %1: %2 rows %3").arg(billId).arg(lines).arg(error);
            const int vouchers = admin.DCount(Vel::EncodeLetters(u"Vouchers").text,
                                              Vel::EncodeUrlLetters(InvoiceVouchersCriteria(CashBill, billId)));
            if (vouchers != 1)
                return QStringLiteral("vouchers of %1: %2 %3").arg(billId).arg(vouchers).arg(admin.ErrorMessage());
        } catch (const RemoteCallError &e) {
            return QStringLiteral("open of %1 failed: %2").arg(billId).arg(QString::fromUtf8(e.what()));
        }
        return QString();
    }

private:
    remote::RemoteConnection m_connection;
};

} // namespace

TEST_F(SharedLoginInvoices, EightWorkstationsSaveAndOpenInvoicesAtOnceAndNoneIsRefused)
{
    constexpr int Workstations = 8;
    constexpr int Rounds = 5;
    // Each round's opens start together: eight at once, twice the user's
    // statements at once, so that half of them find no place free.
    std::barrier together(Workstations);
    std::mutex mutex;
    QStringList failures;
    const auto failed = [&](const QString &why) {
        std::lock_guard lock(mutex);
        failures << why;
    };
    std::atomic<int> opened{0};
    std::atomic<bool> done{false};
    std::atomic<int> mostWaiting{0};
    std::thread watch([&] {
        while (!done) {
            mostWaiting = std::max(mostWaiting.load(), server->clientCallsWaiting());
            QThread::usleep(200);
        }
    });
    std::vector<std::thread> threads;
    for (int w = 0; w < Workstations; ++w)
        threads.emplace_back([&] {
            Workstation station(loopback(60000));
            const QString login = station.logIn();
            if (!login.isEmpty())
                failed(login);
            for (int round = 0; round < Rounds; ++round) {
                QString why;
                const int billId = login.isEmpty() ? station.save(&why) : 0;
                if (login.isEmpty() && billId == 0)
                    failed(why);
                together.arrive_and_wait();
                if (billId == 0)
                    continue;
                const QString opening = station.open(billId);
                if (opening.isEmpty())
                    ++opened;
                else
                    failed(opening);
            }
        });
    for (std::thread &t : threads)
        t.join();
    done = true;
    watch.join();
    std::printf("most calls waiting for a place at once: %d\n", mostWaiting.load());
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(opened.load(), Workstations * Rounds);
    QString error;
    const std::unique_ptr<sql::SqlConnection> db = sql::SqlConnection::open(databaseFile, &error);
    ASSERT_TRUE(db) << error.toStdString();
    EXPECT_EQ(db->execute(QStringLiteral("Select Count(*), Count(Distinct Bill_id) From Bills_a Where User_id = ?"),
                          {Reception})
                  .rows.value(0),
              (QVector<QVariant>{Workstations * Rounds, Workstations * Rounds}));
}
