// The dental laboratory transactions saved over the wire by the real
// server: the checks in their order (a tooth, a patient, a laboratory, a
// doctor, a technician, each given and existing), the number taken at saving
// and kept by an edit, the cost stored exactly, the rights of the user
// logged in for adding, editing and deleting, a malformed request failing the
// call, and two clients adding at once keeping numbers of their own.
#include "support/RightsBoundServer.h"
#include "support/SeededDatabaseCopy.h"
#include "support/TestSupport.h"

#include <tuple>

#include "domain/diagnostics/DentalLabTransaction.h"
#include "platform/remote/RemoteConnection.h"
#include "toolkit/data/TvelAdoConnection.h"

#include <gtest/gtest.h>
#include <set>
#include <thread>

using namespace diagnostics;

namespace {

// Saves and deletes dental laboratory transactions through remote connections to a server running
// on a copied database. The rows a transaction refers to are inserted before the server starts; a
// test then takes the valid transaction from complete, changes what it wants to examine and sends
// it with save or remove. Business refusals come back inside a DiagnosticsAnswer, while requests
// that cannot be read properly fail the call. The user name given to connect decides the rights:
// "clerk" is user 7, any other name user 2.
class DentalLabService : public testsupport::SeededDatabaseCopy<DentalLabService>
{
protected:
    void SetUp() override
    {
        CopyDatabase(QStringLiteral("HalvoranSvr"));
        // CopyDatabase can fail fatally without leaving SetUp, so the state is checked before
        // anything is inserted or the server is started.
        if (HasFatalFailure())
            return;
        // A patient, a doctor, a laboratory and a technician; the seeded
        // teeth. User 7 may open and add dental transactions only.
        run("Insert Into Customers (Cust_id, File_type, File_id, Cust_name, Cust_name_e) Values (501, 1, 501, 'سالم', 'Salem');"
            "Insert Into Doctors (Doctor_id, Name_a, Name_e) Values (5, 'د. منى', 'Dr. Mona');"
            "Insert Into DentalLab (Lab_id, Name_a, Name_e) Values (1, 'مختبر', 'Smile Lab');"
            "Insert Into Technicians (Techn_id, Name_a, Name_e) Values (1, 'فني', 'Tech');"
            "Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values (7, 1, 'Dental_Trans', 3)");
        QString error;
        ASSERT_TRUE(server.start(
            file, [](const QString &name) { return name == QLatin1String("clerk") ? 7 : 2; }, &error))
            << error.toStdString();
    }
    void TearDown() override { server.stop(); }
    // Each call makes another connection with its own login, which is how a test acts as several
    // users or clients at once.
    std::unique_ptr<remote::RemoteConnection> connect(const char16_t *user)
    {
        return server.connect(QString::fromUtf16(user));
    }
    // Expects the call to succeed even where the save is refused, because a refusal is part of the
    // answer. A request meant to fail the call must use c.call directly. EXPECT is used since
    // ASSERT needs a function returning void.
    static DiagnosticsAnswer save(remote::RemoteConnection &c, const DentalLabTransaction &t)
    {
        const remote::CallResult r =
            c.call(QStringLiteral("TDentalLabService.SaveTransaction"), {DentalLabTransactionToJson(t)});
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        return DiagnosticsAnswerFromJson(r.result.toString());
    }
    static DiagnosticsAnswer remove(remote::RemoteConnection &c, int transId)
    {
        const remote::CallResult r = c.call(QStringLiteral("TDentalLabService.DeleteTransaction"), {transId});
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        return DiagnosticsAnswerFromJson(r.result.toString());
    }

    testsupport::RightsBoundServer server;
};

// A transaction the server accepts as it stands: its patient, doctor, laboratory and technician
// are the rows of SetUp, and the tooth is a seeded one. transId is left alone, which makes it an
// addition; setting it makes the same data an edit. The remarks mix Arabic, a line break and Latin
// text to test that they are stored unchanged.
DentalLabTransaction complete()
{
    DentalLabTransaction t;
    t.transDate = 20260315;
    t.transTime = 1045;
    t.custId = 501;
    t.refDoctorId = 5;
    t.labId = 1;
    t.technId = 1;
    t.toothId = 12;
    t.remarks = QStringLiteral("تاج خزفي\nshade A2");
    t.cost = *Currency::parse(QStringLiteral("12.50"));
    return t;
}

TEST_F(DentalLabService, ASaveIsCheckedInTheScreensOrderAndRefusedWithTheFirstMissing)
{
    auto c = connect(u"Admin");
    using R = DiagnosticsRefusal;
    // Several cases break two fields at once to fix the order of the checks. "no patient" also
    // clears the laboratory, for example, and the answer must still name the patient. A number
    // that refers to no row gets the same refusal as no choice at all.
    const struct
    {
        const char *what;
        std::function<void(DentalLabTransaction &)> change;
        R refusal;
        const char *english;
    } cases[] = {
        {"nothing chosen",
         [](DentalLabTransaction &t) {
             t = DentalLabTransaction();
             // An emptied transaction needs a valid date again, because a date of 0 fails the
             // whole call before the tooth is looked at. This is a Hijri day, so it shows as well
             // that such dates are accepted.
             t.transDate = 14480829;
         },
         R::DentalToothMissing, "Please choose the tooth."},
        {"no tooth", [](DentalLabTransaction &t) { t.toothId = 0; }, R::DentalToothMissing, "Please choose the tooth."},
        {"no patient",
         [](DentalLabTransaction &t) {
             t.custId = 0;
             t.labId = 0;
         },
         R::DentalPatientMissing, "Please choose the patient."},
        {"no laboratory",
         [](DentalLabTransaction &t) {
             t.labId = 0;
             t.refDoctorId = 0;
         },
         R::DentalLabMissing, "Please choose the dental laboratory."},
        {"no doctor",
         [](DentalLabTransaction &t) {
             t.refDoctorId = 0;
             t.technId = 0;
         },
         R::DentalDoctorMissing, "Please choose the doctor."},
        {"no technician", [](DentalLabTransaction &t) { t.technId = 0; }, R::DentalTechnicianMissing,
         "Please choose the technician."},
        {"a tooth that is not in the list", [](DentalLabTransaction &t) { t.toothId = 99; }, R::DentalToothMissing,
         "Please choose the tooth."},
        {"a patient that does not exist", [](DentalLabTransaction &t) { t.custId = 999; }, R::DentalPatientMissing,
         "Please choose the patient."},
        {"a laboratory that does not exist", [](DentalLabTransaction &t) { t.labId = 4; }, R::DentalLabMissing,
         "Please choose the dental laboratory."},
        {"a technician that does not exist", [](DentalLabTransaction &t) { t.technId = 4; }, R::DentalTechnicianMissing,
         "Please choose the technician."},
        {"a cost below 0", [](DentalLabTransaction &t) { t.cost = -Currency::fromUnits(1); }, R::DentalCostInvalid,
         "The cost cannot be below 0."},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        // Starts from a fresh valid transaction each time, so the only faults are those the case
        // makes.
        DentalLabTransaction t = complete();
        k.change(t);
        const DiagnosticsAnswer a = save(*c, t);
        EXPECT_EQ(a.refusal, k.refusal);
        EXPECT_EQ(DiagnosticsAnswerText(a, false), QString::fromUtf8(k.english));
        // Only the presence of the Arabic text is checked; the English wording is compared
        // exactly.
        EXPECT_FALSE(DiagnosticsAnswerText(a, true).isEmpty());
    }
    // A day that is not in its calendar or a time that is no time of day
    // fails the call, naming the value.
    for (const auto &[date, time, named] :
         {std::tuple{20260230, 1045, "Trans_date"}, std::tuple{14480830, 1045, "Trans_date"},
          std::tuple{0, 1045, "Trans_date"}, std::tuple{20260315, -5, "Trans_Time"},
          std::tuple{20260315, 1260, "Trans_Time"}}) {
        // Dates are whole days in either calendar: 14480829 was accepted above, while 14480830 is
        // refused because that month ends on the 29th. Times are hours and minutes in one number,
        // so 1045 is 10:45 and 1260 fails for its 60 minutes.
        DentalLabTransaction t = complete();
        t.transDate = date;
        t.transTime = time;
        const remote::CallResult r =
            c->call(QStringLiteral("TDentalLabService.SaveTransaction"), {DentalLabTransactionToJson(t)});
        EXPECT_FALSE(r.ok) << date << " " << time;
        EXPECT_TRUE(r.error.contains(QLatin1String(named))) << r.error.toStdString();
    }
    // Covers both loops: no refused or failed save may have left a row.
    EXPECT_EQ(count("DentalLabTrans"), 0);
}

TEST_F(DentalLabService, ANewTransactionIsNumberedAtSavingWithItsCostExact)
{
    auto c = connect(u"Admin");
    const DiagnosticsAnswer first = save(*c, complete());
    ASSERT_TRUE(first.ok()) << first.message.toStdString();
    // The table starts empty, so the first number is 1 and the next 2.
    EXPECT_EQ(first.id, 1);
    EXPECT_EQ(value("Select Cost From DentalLabTrans Where Trans_Id = 1").value<Currency>(),
              *Currency::parse(QStringLiteral("12.5")));
    EXPECT_EQ(value("Select Remarks From DentalLabTrans Where Trans_Id = 1").toString(), complete().remarks);
    // The transaction names no user. The 2 is the number Admin was given at login, so it is taken
    // from the session.
    EXPECT_EQ(value("Select User_ID From DentalLabTrans Where Trans_Id = 1").toInt(), 2);
    EXPECT_EQ(save(*c, complete()).id, 2);

    DentalLabTransaction edited = complete();
    edited.transId = 1;
    // Four decimals on a seven-digit amount are more than a single-precision float can hold, so
    // equality after the round trip shows that nothing was rounded on the way.
    edited.cost = *Currency::parse(QStringLiteral("1234567.8901"));
    EXPECT_EQ(save(*c, edited).id, 1);
    EXPECT_EQ(value("Select Cost From DentalLabTrans Where Trans_Id = 1").value<Currency>(), edited.cost);
    // The edit changed row 1 in place; an edit stored as an addition would give three rows.
    EXPECT_EQ(count("DentalLabTrans"), 2);

    EXPECT_TRUE(remove(*c, 2).ok());
    EXPECT_EQ(remove(*c, 2).refusal, DiagnosticsRefusal::RecordMissing);
    // Number 2 has just been deleted. An edit of it must be refused, not turned into an insert, or
    // a stale screen could bring a deleted transaction back.
    edited.transId = 2;
    EXPECT_EQ(save(*c, edited).refusal, DiagnosticsRefusal::RecordMissing) << "an edit of a deleted one";
    EXPECT_EQ(count("DentalLabTrans"), 1);
}

TEST_F(DentalLabService, TheRightsOfTheUserLoggedInGuardEachChange)
{
    auto clerk = connect(u"clerk");
    // The clerk's right to add is proved first, so the refusals that follow are about editing and
    // deleting and not about the screen as a whole.
    const DiagnosticsAnswer added = save(*clerk, complete());
    ASSERT_TRUE(added.ok()) << added.message.toStdString();
    DentalLabTransaction edited = complete();
    edited.transId = added.id;
    edited.cost = Currency::fromUnits(99);
    EXPECT_EQ(save(*clerk, edited).refusal, DiagnosticsRefusal::NoPermission);
    EXPECT_EQ(remove(*clerk, added.id).refusal, DiagnosticsRefusal::NoPermission);
    // The refusal must come before the write: the cost is still 12.5 and not the 99 that was sent.
    EXPECT_EQ(value("Select Cost From DentalLabTrans Where Trans_Id = 1").value<Currency>(), complete().cost);

    // The clerk may add, and a Trans_Id of 0 asks for that, so rights do not stop this request. It
    // fails because the other fields are absent, and they are not filled in with defaults.
    const remote::CallResult malformed =
        clerk->call(QStringLiteral("TDentalLabService.SaveTransaction"), {QStringLiteral("{\"Trans_Id\": 0}")});
    EXPECT_FALSE(malformed.ok);
    EXPECT_TRUE(malformed.error.contains(QStringLiteral("is missing"))) << malformed.error.toStdString();
}

TEST_F(DentalLabService, ClientsAddingAtOnceEachKeepTheirs)
{
    constexpr int perClient = 12;
    // One vector for each thread, written by that thread alone and read only after both joins, so
    // no lock is needed.
    std::vector<int> ids[2];
    // Each client has a connection, and so a session, of its own, made on its thread.
    const auto work = [&](int side) {
        const auto c = connect(u"Admin");
        for (int i = 0; i < perClient; ++i) {
            // The side and the running number in the remarks make each row traceable to the client
            // that sent it.
            DentalLabTransaction t = complete();
            t.remarks = QStringLiteral("client %1 work %2").arg(side).arg(i);
            ids[side].push_back(save(*c, t).id);
        }
    };
    std::thread a(work, 0);
    std::thread b(work, 1);
    a.join();
    b.join();
    std::set<int> distinct;
    for (int side = 0; side < 2; ++side) {
        for (int id : ids[side])
            EXPECT_GT(id, 0);
        // Inserting into a set drops repeats. If both clients had been given the same number, the
        // size would fall below 2 * 12 = 24.
        distinct.insert(ids[side].begin(), ids[side].end());
    }
    EXPECT_EQ(distinct.size(), size_t(2 * perClient));
    // Distinct answers alone would not show that the rows exist. Finding all 12 of client 1 by
    // their remarks shows that none was lost or overwritten by the other client.
    EXPECT_EQ(count("DentalLabTrans", "Remarks Like 'client 1 work %'"), perClient);
}

} // namespace
