// The sessions of periodic lines as the server plans and counts them, driven
// through the client's proxy against the application server on loopback:
// the dates come from the server's clock in its working calendar whatever a
// client sends, a completed line whose quantity is raised opens again with
// its new session planned, and two clients raising and completing one line
// at once never leave it completed with a session still planned.
#include "client/FreshServerClient.h"
#include "client/core/RemoteCallError.h"
#include "client/services/MoneyServiceClient.h"
#include "domain/billing/InvoiceLines.h"
#include "domain/billing/InvoiceTotals.h"
#include "platform/remote/RemoteConnection.h"
#include "server/core/ServerCalendar.h"
#include "toolkit/core/CalendarDays.h"
#include "server/core/WriteTransaction.h"
#include "toolkit/core/UrlLetters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <atomic>
#include <thread>

using namespace billing;
using finance::MoneyRefusal;

namespace {

// Tests how the server dates, stores and counts the sessions of a periodic invoice line. The
// fixture fixes the server's clock and opens a connection of its own on the database file, so that
// writes go through the client's calls while the checks read the stored rows directly. A test
// usually saves an invoice, completes sessions or raises the quantity, then compares the rows of
// Bills_C with the counters in Bills_b. A raise must be built from the rows as they stand at that
// moment, because the request carries the values it expects to replace. The last test runs a
// raising and a completing client in two threads and checks the totals once both have ended.
constexpr int Service = 940;
const QString FollowUp = QStringLiteral("FollowUp_PeriodicProcs");

class PeriodicSessionsOnServer : public FreshServerClient
{
protected:
    void SetUp() override
    {
        // A fatal assertion in the base only returns from the base's own function, so the failure
        // has to be asked for here before anything is stored.
        FreshServerClient::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(store({
            "Insert Into Customers (Cust_id, File_type, File_id, Cust_name) Values (1001, 1, 1, 'A')",
            "Insert Into Proc_b (Proc_id, Group_id, Name_a, Name_e) Values (940, 2, 'أ', 'A')",
        }));
        QString error;
        db = sql::SqlConnection::open(databaseFile, &error);
        ASSERT_TRUE(db) << error.toStdString();
        // This moment is what the expected rows are written from: 27 February 2025 at 9:05 appears
        // in them as 20250227 and 905.
        setClock(QDate(2025, 2, 27), QTime(9, 5));
    }
    void TearDown() override
    {
        // The clock is set outside the fixture object and would outlast the test, so it is cleared
        // here.
        servercalendar::SetClock(nullptr);
        FreshServerClient::TearDown();
    }
    static void setClock(QDate day, QTime time)
    {
        // The day and time are captured by value because the function is called later, after
        // setClock has returned.
        servercalendar::SetClock([day, time] { return QDateTime(day, time); });
    }

    // A new cash periodic invoice with one line of `qty` sessions.
    static InvoiceSaveRequest periodicInvoice(int qty)
    {
        InvoiceSaveRequest r;
        r.header.billDate = 20250227;
        r.header.billTime = 905;
        r.header.doctorId = 1;
        r.header.clinicId = 1;
        r.header.custId = 1001;
        r.header.isPeriodic = true;
        LineChange line;
        line.line.procId = Service;
        line.line.qty = qty;
        line.line.unitPrice = 100;
        r.lines = {line};
        return r;
    }
    // The stored invoice and its line 1 with the quantity `qty`, as a screen
    // that read them now would send it.
    InvoiceSaveRequest raised(int billId, int qty) const
    {
        // The stamp below is filled by column position, from Cust_id at 1 to Deleted at 9, so a
        // change to the order of this select must be made there too.
        const auto h = db->execute(QStringLiteral("Select Bill_date, Cust_id, Doctor_id, Clinic_id, Total_Cost, "
                                                  "Co_disc, Pat_disc, Amount, Receipt_id, Deleted From Bills_a Where "
                                                  "Bill_type = 1 And Bill_id = ?"),
                                   {billId})
                           .rows.value(0);
        const auto l = db->execute(QStringLiteral("Select Proc_id, Qty, Unit_price, Co_disc, Pat_disc, VAT_B From "
                                                  "Bills_b Where Bill_type = 1 And Bill_id = ? And Row_id = 1"),
                                   {billId})
                           .rows.value(0);
        // The header keeps the date and time of periodicInvoice even after a test has moved the
        // clock, so a new session dated by the clock can be told from one dated by the invoice.
        InvoiceSaveRequest r = periodicInvoice(qty);
        r.header.billId = billId;
        r.original = InvoiceStamp{WriteTransaction::MoneyOf(h.value(1)).units(),
                                  h.value(2).toInt(),
                                  h.value(3).toInt(),
                                  WriteTransaction::MoneyOf(h.value(4)),
                                  WriteTransaction::MoneyOf(h.value(5)),
                                  WriteTransaction::MoneyOf(h.value(6)),
                                  WriteTransaction::MoneyOf(h.value(7)),
                                  h.value(8).toInt(),
                                  h.value(9).toBool(),
                                  std::nullopt};
        LineChange &c = r.lines[0];
        // The line carries the new quantity while its original carries the stored one: raised(1,
        // 3) on a line of two sends 3 with an original of 2.
        c.kind = LineChange::Update;
        c.line.rowId = 1;
        c.original = {l.value(0).toInt(),
                      l.value(1).toInt(),
                      WriteTransaction::MoneyOf(l.value(2)),
                      WriteTransaction::MoneyOf(l.value(3)),
                      WriteTransaction::MoneyOf(l.value(4)),
                      WriteTransaction::MoneyOf(l.value(5))};
        return r;
    }
    // Row_id, Bill_date, Bill_time and Status of the line's sessions.
    QVector<QVector<QVariant>> sessions(int billId) const
    {
        // The order by Row_id lets a test find a session by its place: index 2 is session 3.
        return db
            ->execute(QStringLiteral("Select Row_id, Bill_date, Bill_time, Status From Bills_C Where "
                                     "Bill_type = 1 And Bill_id = ? And Proc_Row_id = 1 Order By Row_id"),
                      {billId})
            .rows;
    }
    QVector<QVariant> counters(int billId) const
    {
        return db
            ->execute(QStringLiteral("Select Qty, Completed_Num, IsCompleted From Bills_b Where Bill_type = 1 "
                                     "And Bill_id = ? And Row_id = 1"),
                      {billId})
            .rows.value(0);
    }

    std::unique_ptr<sql::SqlConnection> db;
};

TEST_F(PeriodicSessionsOnServer, TheServerPlansTheSessionsByItsOwnClockWhateverTheClientSends)
{
    // A client that still sends its own dates and time is not listened to.
    QJsonObject request = toJson(periodicInvoice(3));
    // Qt's JSON values are copies, so the changed line must be put back into the array and the
    // array into the request, or the extra fields would never be sent.
    QJsonArray lines = request.value(QStringLiteral("lines")).toArray();
    QJsonObject line = lines[0].toObject();
    line.insert(QStringLiteral("sessionDates"), QJsonArray{20990101, 20990101, 20990101});
    line.insert(QStringLiteral("sessionTime"), 2359);
    lines[0] = line;
    request.insert(QStringLiteral("lines"), lines);
    // The call is made by name with the edited JSON, since SaveInvoice would take the typed
    // request and not the altered text.
    const remote::CallResult r =
        DM->Conn()->call(QStringLiteral("TMoneyService.SaveInvoice"),
                         {QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact))});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // One session a day from the clock's day; 2025 is not a leap year, so the third falls on 1
    // March.
    EXPECT_EQ(sessions(1), (QVector<QVector<QVariant>>{{1, 20250227, 905, SessionPlanned},
                                                       {2, 20250228, 905, SessionPlanned},
                                                       {3, 20250301, 905, SessionPlanned}}));
    EXPECT_EQ(counters(1), (QVector<QVariant>{3, 0, 0}));

    // In the Hijri calendar with its adjustment, stepping over a 29-day month.
    ASSERT_NO_FATAL_FAILURE(store({"Delete From Settings Where Setting_id In (146, 147)",
                                   "Insert Into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) "
                                   "Values (146, 'UseHijri', 'True', 0, 0), (147, 'iHijriAdjust', '1', 0, 0)"}));
    // The clock goes back a day because the adjustment adds one: 26 February then reads as the
    // 29th of the Hijri month, and the second session has to cross into the next.
    setClock(QDate(2025, 2, 26), QTime(9, 5));
    const int hijriToday = Vel::HijriDayOf(20250226, 1);
    ASSERT_EQ(hijriToday, 14460829) << "the 29th, last day of Sha'ban, with the adjustment's day";
    InvoiceSaveRequest hijri = periodicInvoice(2);
    hijri.header.billDate = hijriToday;
    hijri.header.iAdjust = 1;
    const InvoiceSaveAnswer a = SaveInvoice(hijri);
    ASSERT_TRUE(a.ok()) << a.message.toStdString();
    // The sum replaces month and day in the yyyymmdd number: 14460829 - 829 + 901 = 14460901, the
    // first of the ninth month. Adding one to the number would give the 30th, which this month
    // does not have.
    EXPECT_EQ(sessions(a.billId), (QVector<QVector<QVariant>>{{1, hijriToday, 905, SessionPlanned},
                                                              {2, hijriToday - 829 + 901, 905, SessionPlanned}}));
}

TEST_F(PeriodicSessionsOnServer, ACompletedLineRaisedOpensWithItsNewSessionPlanned)
{
    ASSERT_TRUE(SaveInvoice(periodicInvoice(2)).ok());
    for (int session : {1, 2})
        ASSERT_TRUE(CompleteSession({CashBill, 1, 1, session, 20250227, 1000, FollowUp}).ok());
    EXPECT_EQ(counters(1), (QVector<QVariant>{2, 2, 1}));

    // The clock is moved away from the invoice's own date and time, so the third session's
    // 20250304 and 1140 can only have come from the clock.
    setClock(QDate(2025, 3, 4), QTime(11, 40));
    const InvoiceSaveAnswer a = SaveInvoice(raised(1, 3));
    ASSERT_TRUE(a.ok()) << a.message.toStdString();
    EXPECT_EQ(counters(1), (QVector<QVariant>{3, 2, 0})) << "open again, two of three given";
    EXPECT_EQ(sessions(1).value(2), (QVector<QVariant>{3, 20250304, 1140, SessionPlanned}));
    // Three sessions at a unit price of 100, with no discount.
    EXPECT_EQ(a.totalCost, Currency(300)) << "charged for the three";

    // The new session can be given, and then the line is completed.
    const SessionAnswer done = CompleteSession({CashBill, 1, 1, 3, 20250304, 1200, FollowUp});
    ASSERT_TRUE(done.ok()) << done.message.toStdString();
    EXPECT_TRUE(done.changed);
    EXPECT_EQ(counters(1), (QVector<QVariant>{3, 3, 1}));

    // Fewer than were given is refused, nothing written.
    const InvoiceSaveAnswer fewer = SaveInvoice(raised(1, 2));
    EXPECT_EQ(fewer.refusal, MoneyRefusal::QtyBelowCompleted);
    EXPECT_EQ(MoneyAnswerText(fewer.refusal, fewer.message, true),
              QStringLiteral("لا يمكن أن تقل الكمية عن عدد الجلسات التي تمت."));
    EXPECT_EQ(counters(1), (QVector<QVariant>{3, 3, 1}));
}

// One client raises the quantity of a line one by one while another
// completes its planned sessions: whatever the order the server takes them
// in, the line never ends completed with a session still planned, and its
// counters are those of its stored sessions.
TEST_F(PeriodicSessionsOnServer, RaisesAndCompletionsAtOnceKeepTheLineTrue)
{
    ASSERT_TRUE(SaveInvoice(periodicInvoice(1)).ok());
    // The line starts at 1 and is raised to each quantity from 2 to 13, so it should end with 13
    // sessions.
    constexpr int Raises = 12;
    // Each thread opens and logs in a connection of its own; false means that either step failed.
    const auto login = [&](remote::RemoteConnection &conn) {
        QString error;
        return conn.open(&error)
               && conn.call(QStringLiteral("TUserSecurity.Login_User"),
                            {Vel::EncodeUrlLetters(u"Admin"), Vel::EncodeUrlLetters(u"s3cret")})
                      .result.toBool();
    };
    remote::ConnectionSettings loopback;
    loopback.kind = remote::ConnectionKind::Network;
    loopback.host = QStringLiteral("127.0.0.1");
    loopback.tcpPort = server->tcpPort();
    loopback.timeoutMs = 30000;
    std::atomic<bool> raising{true};
    std::atomic<int> failures{0}, completions{0};
    std::thread raiser([&] {
        remote::RemoteConnection conn(loopback);
        if (!login(conn)) {
            ++failures;
            // The completer leaves its loop only when this is false, so it must be cleared on a
            // failed login too, or the join would wait for ever.
            raising = false;
            return;
        }
        TMoneyServiceClient money(conn);
        for (int qty = 2; qty <= Raises + 1; ++qty) {
            // A raise that met a completion's change of the header is tried again.
            for (int attempt = 0; attempt < 20; ++attempt) {
                // The rows are read again on each attempt, so a retry carries the header as the
                // completion left it. Any refusal other than RecordChanged counts as a failure.
                const InvoiceSaveAnswer a = money.SaveInvoice(raised(1, qty));
                if (a.ok())
                    break;
                if (a.refusal != MoneyRefusal::RecordChanged) {
                    ++failures;
                    break;
                }
            }
        }
        raising = false;
    });
    std::thread completer([&] {
        remote::RemoteConnection conn(loopback);
        if (!login(conn)) {
            ++failures;
            return;
        }
        TMoneyServiceClient money(conn);
        QString error;
        // The completer reads through its own connection because the raiser is using the fixture's
        // at the same time.
        const std::unique_ptr<sql::SqlConnection> reader = sql::SqlConnection::open(databaseFile, &error);
        if (!reader) {
            ++failures;
            return;
        }
        for (;;) {
            // Min over no rows still returns one row holding null, which here means that no
            // session is planned at the moment.
            const QVariant next =
                reader->execute(QStringLiteral("Select Min(Row_id) From Bills_C Where Bill_id = 1 And Status = 0"))
                    .rows.value(0)
                    .value(0);
            if (next.isNull()) {
                // Raises may land between the query and this test, so the loop can end with
                // sessions still planned. The closing checks allow for that by counting planned
                // and completed ones together.
                if (!raising)
                    break;
                std::this_thread::yield();
                continue;
            }
            // An exception leaving a thread's function would end the whole process, so it is
            // turned into a counted failure.
            try {
                const SessionAnswer a = money.CompleteSession({CashBill, 1, 1, next.toInt(), 20250227, 1000, FollowUp});
                // A session counts only when the answer says it was changed. One that was refused
                // stays planned and is picked up again by the next query.
                if (a.ok() && a.changed)
                    ++completions;
            } catch (const RemoteCallError &) {
                ++failures;
                return;
            }
        }
    });
    // Both threads must have ended before the rows are counted, or the figures could change
    // between two queries.
    raiser.join();
    completer.join();
    EXPECT_EQ(failures.load(), 0);

    const auto count = [&](int status) {
        return db->execute(QStringLiteral("Select Count(*) From Bills_C Where Bill_id = 1 And Status = ?"), {status})
            .rows.value(0)
            .value(0)
            .toInt();
    };
    const QVector<QVariant> line = counters(1);
    EXPECT_EQ(line.value(0).toInt(), Raises + 1);
    // With 12 given and 1 planned, for example, Completed_Num must be 12 and IsCompleted false;
    // with 13 given it must be true.
    EXPECT_EQ(line.value(1).toInt(), count(SessionCompleted));
    EXPECT_EQ(count(SessionCompleted) + count(SessionPlanned), Raises + 1) << "one session for each of the quantity";
    EXPECT_EQ(line.value(2).toBool(), count(SessionPlanned) == 0) << "completed exactly when nothing is planned";
    // The completions the client was told of must match the stored ones, so none was lost or
    // reported twice.
    EXPECT_EQ(count(SessionCompleted), completions.load());
}

} // namespace
