// The reservations screen against the real server on loopback with a fixed
// clock: the save checks as a table, editing and deleting, the conversion
// into one invoice only, booking numbers taken by the server while clients
// add at once, bookings made on either calendar surviving the start-up
// expiry, the search page, print 423 and the screenshots of both pages; a
// reservation another user changed while the screen edited it is not
// overwritten; after Add the typing goes into the new booking's boxes.
#include "client/FreshServerClient.h"
#include "client/WorkArea.h"
#include "server/core/ServerCalendar.h"

#include "client/billing/BillingCommands.h"
#include "client/billing/ReservationCalls.h"
#include "client/billing/Reservations_Day.h"
#include "client/core/CommandRegistry.h"
#include "client/patients/Cust_Select.h"
#include "client/core/ReportLoader.h"
#include "client/core/ReservationExpiry.h"
#include "client/reports/PrintUnit.h"
#include "common/CurrentAccount.h"
#include "common/ReservationSave.h"
#include "common/ScreenRegistry.h"
#include "common/SetupData.h"
#include "platform/remote/RemoteConnection.h"
#include "platform/sql/SqlConnection.h"
#include "support/AnswerDroppingProxy.h"
#include "support/TestSupport.h"
#include "support/UserInput.h"
#include "toolkit/Guard.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TqalLookupCombo.h"
#include "toolkit/TvelCheckBox.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelPageControl.h"
#include "toolkit/TvelRadioButton.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/TveldbEdit.h"
#include "toolkit/TveldbFixedDropList.h"
#include "toolkit/TveldbSpeedButton.h"
#include "toolkit/core/HijriCalendar.h"
#include "toolkit/core/UrlLetters.h"
#include "toolkit/core/CalendarDays.h"
#include "toolkit/core/VelDates.h"
#include "toolkit/core/VelLanguage.h"

#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTest>
#include <QTimeEdit>
#include <QUuid>
#include <atomic>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

namespace {

constexpr int Today = 20250310;

class ReservationsOnServer : public FreshServerClient
{
protected:
    void SetUp() override
    {
        FreshServerClient::SetUp();
        if (HasFatalFailure())
            return;
        TResByDay::SetClock([] { return QDateTime(QDate(2025, 3, 10), QTime(10, 30)); });
        servercalendar::SetClock([] { return QDateTime(QDate(2025, 3, 10), QTime(10, 30)); });
        Vel::SetAppRightToLeft(false);
        UserPrivileges.clear();
        SetupData = TAppSetupDataRec();
        SetupData.SMSLang = 1;
        savedOutput = CurrentPrintOutput();
        savedEnv = CurrentReportEnvironment();
        CurrentPrintOutput().preview = [this](Report &r) { printed << r.prepared(); };
        ReportEnvironment &env = CurrentReportEnvironment();
        env.reportsPath = testsupport::sourcePath(QStringLiteral("reports")) + u'/';
        env.arabic = [] { return Vel::AppRightToLeft(); };
        env.printers = [] { return QStringList{QStringLiteral("Reports")}; };
        ASSERT_NO_FATAL_FAILURE(store({
            "Insert Into FileTypes Values (7, 'عام', 'General')",
            "Insert Into Customers (Cust_id, File_type, File_id, Cust_name, Cust_name_e, Phone, Is_active) Values "
            "(1001, 7, 12, 'أحمد علي', 'Ahmad Ali', '0551234, 0559876', 1), "
            "(1002, 7, 13, 'أوبراين', 'O''Brien', '-123', 1)",
            "Insert Into Doctors (Doctor_id, Name_a, Name_e) Values (4, 'د. سالم', 'Dr Salem'), (5, 'د. منى', 'Dr Mona')",
            "Insert Into LClinic (Item_id, Name_a, Name_e) Values (41, 'الأسنان', 'Dental'), (42, 'الباطنة', 'Internal')",
            "Insert Into Reservations (Booking_Id, Clinic_id, Doctor_id, Trans_date, Trans_time, Cust_id, Status_id) "
            "Values (1, 41, 4, 20250312, 900, 1001, 1), (2, 41, 5, 20250310, 900, 1002, 1)",
        }));
        QString error;
        db = sql::SqlConnection::open(databaseFile, &error);
        ASSERT_TRUE(db) << error.toStdString();
    }

    void TearDown() override
    {
        delete form;
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TResByDay::SetClock(nullptr);
        servercalendar::SetClock(nullptr);
        CurrentPrintOutput() = savedOutput;
        CurrentReportEnvironment() = savedEnv;
        Vel::SetAppRightToLeft(false);
        SetupData = TAppSetupDataRec();
        FreshServerClient::TearDown();
    }

    QVariant value(const QString &tsql) const
    {
        const sql::SqlResult r = db->execute(tsql);
        return r.rows.isEmpty() ? QVariant() : r.rows.first().value(0);
    }
    // A money column's whole units.
    qint64 money(const QString &tsql) const
    {
        const QVariant v = value(tsql);
        return v.metaType() == QMetaType::fromType<Currency>() ? v.value<Currency>().units() : v.toLongLong();
    }
    int count(const QString &where) const
    {
        return value(QStringLiteral("Select Count(*) From Reservations Where ") + where).toInt();
    }

    // The day page opened again, shown, in the interface's language.
    void reopenShownIn(bool arabic)
    {
        Vel::SetAppRightToLeft(arabic);
        delete form;
        form = nullptr;
        ASSERT_NO_FATAL_FAILURE(openForm());
        form->resize(1100, 620);
        form->show();
    }
    void openForm(int doctor = 0)
    {
        form = new TResByDay(doctor);
        ASSERT_TRUE(form->Open());
    }

    struct Booking
    {
        int doctor = 4, clinic = 41, date = 20250315, time = 1000;
        qint64 cust = 1001;
        int status = 1;
    };
    // Adds a reservation through the day page; the text of the refusal, empty
    // when it was saved.
    QString add(const Booking &b)
    {
        form->SetDay(b.date);
        messages.clear();
        form->btnAdd->click();
        ClientDataSet &set = form->db();
        if (set.State() != DataSetState::Insert)
            return QStringLiteral("not inserting: ") + messages.lastText();
        set.FieldByName(QStringLiteral("Doctor_id")).SetAsInteger(b.doctor);
        set.FieldByName(QStringLiteral("Clinic_id")).SetAsInteger(b.clinic);
        set.FieldByName(QStringLiteral("Trans_time")).SetAsInteger(b.time);
        set.FieldByName(QStringLiteral("Cust_id")).SetAsCurrency(Currency::fromUnits(b.cust));
        set.FieldByName(QStringLiteral("Status_id")).SetAsInteger(b.status);
        form->btnSave->click();
        if (set.State() == DataSetState::Browse)
            return QString();
        const QString refusal = messages.lastText();
        set.Cancel();
        return refusal.isEmpty() ? QStringLiteral("kept editing") : refusal;
    }

    std::unique_ptr<sql::SqlConnection> db;
    TResByDay *form = nullptr;
    PrintOutput savedOutput;
    ReportEnvironment savedEnv;
    QList<PreparedReport> printed;
};

TEST_F(ReservationsOnServer, SaveChecksTable)
{
    openForm();
    const int hijriFuture = Vel::SwapCalendar(20250314);
    const struct
    {
        const char *name;
        Booking booking;
        const char *refusal;
    } cases[] = {
        {"same doctor and time, other clinic",
         {4, 42, 20250312, 900},
         "There is a resrvation for the same doctor at the same time."},
        {"two doctors at one time", {5, 42, 20250312, 900}, ""},
        {"later today", {4, 41, Today, 1100}, ""},
        {"earlier today", {4, 41, Today, 1000}, "Incorrect Time"},
        {"yesterday", {4, 41, 20250309, 1200}, "Incorrect Date"},
        {"future Hijri day", {4, 41, hijriFuture, 1200}, ""},
        {"status 0", {4, 41, 20250320, 1200, 1001, 0}, "Incorrect [Status]."},
        {"unknown doctor", {99, 41, 20250320, 1200}, "Incorrect [Physician] data."},
        {"unknown patient", {4, 41, 20250320, 1200, 9999}, "Incorrect [Patient] data."},
    };
    for (const auto &c : cases) {
        const int before = count(QStringLiteral("1=1"));
        EXPECT_EQ(add(c.booking), QString::fromUtf8(c.refusal)) << c.name;
        EXPECT_EQ(count(QStringLiteral("1=1")), before + (*c.refusal ? 0 : 1)) << c.name;
    }
    // Saved rows were numbered by the server, after the seeded 1 and 2.
    EXPECT_EQ(
        money(QStringLiteral("Select Booking_Id From Reservations Where Doctor_id = 5 And Trans_date = 20250312")), 3);
    EXPECT_EQ(money(QStringLiteral("Select Booking_Id From Reservations Where Trans_date = %1").arg(hijriFuture)), 5);
}

TEST_F(ReservationsOnServer, EditKeepsTheNumberAndDeleteRemovesTheRow)
{
    openForm();
    form->SetDay(20250312);
    ASSERT_EQ(form->db().RecordCount(), 1);
    EXPECT_EQ(form->db().FieldByName(QStringLiteral("DoctorNameE")).AsString(), QStringLiteral("Dr Salem"));
    EXPECT_EQ(form->db().FieldByName(QStringLiteral("CustPhone")).AsString(), QStringLiteral("0551234, 0559876"));
    EXPECT_EQ(form->db().FieldByName(QStringLiteral("StatusTypeE")).AsString(), QStringLiteral("Reserved"));
    form->SetTime(1415);
    ASSERT_EQ(form->db().State(), DataSetState::Edit);
    form->btnSave->click();
    EXPECT_EQ(form->db().State(), DataSetState::Browse) << messages.lastText().toStdString();
    EXPECT_EQ(count(QStringLiteral("Booking_Id = 1 And Trans_time = 1415 And Clinic_id = 41")), 1);
    EXPECT_EQ(count(QStringLiteral("Trans_time = 900 And Trans_date = 20250312")), 0);

    messages.queueAnswer(MessageButton::No);
    form->btnDelete->click();
    EXPECT_EQ(count(QStringLiteral("Booking_Id = 1")), 1) << "No keeps it";
    messages.queueAnswer(MessageButton::Yes);
    form->btnDelete->click();
    EXPECT_EQ(count(QStringLiteral("Booking_Id = 1")), 0);
    EXPECT_TRUE(form->db().IsEmpty());
}

TEST_F(ReservationsOnServer, RightsRefuseAddEditAndDelete)
{
    openForm();
    TzSecUsersFormPreviliges openOnly;
    openOnly.ScreenKey = QStringLiteral("Reservations_Day");
    openOnly.CanOperate = true;
    UserPrivileges = {openOnly};
    form->SetDay(20250312);
    form->btnAdd->click();
    EXPECT_EQ(form->db().State(), DataSetState::Browse);
    EXPECT_EQ(messages.lastText(), QStringLiteral("You do not have permission to do this task"));
    messages.clear();
    RunGuarded([this] { form->ToInvoice(); });
    EXPECT_EQ(messages.lastText(), QStringLiteral("You do not have permission to do this task"));
    EXPECT_EQ(count(QStringLiteral("Booking_Id = 1 And Status_id = 1")), 1);
}

// "Res. to Invoice" opens the invoice made from the reservation and leaves
// the reservation as it is: the invoice's own save marks it. One already
// invoiced opens nothing, on either page; a user who may not open or add a
// cash invoice is refused before anything opens.
TEST_F(ReservationsOnServer, ConvertingOpensTheInvoiceAndLeavesTheReservationToIt)
{
    CommandRegistryScope scope;
    QStringList invoices;
    RegisterCommand(QStringLiteral("ShowEditNormalInvoiceForBooking"),
                    CommandTextProc([&](const QString &a) { invoices << a; }));
    openForm();
    form->SetDay(Today); // reservation 2: 9:00 today, already passed at 10:30
    ASSERT_EQ(form->db().RecordCount(), 1);
    EXPECT_TRUE(form->btnToInvoice->isEnabled());

    for (const char *refused : {"Open", "Add"}) {
        TzSecUsersFormPreviliges invoice;
        invoice.ScreenKey = QStringLiteral("Edit_Normal_Invoice");
        invoice.CanOperate = invoice.CanAdd = true;
        (QLatin1String(refused) == QLatin1String("Open") ? invoice.CanOperate : invoice.CanAdd) = false;
        UserPrivileges = {invoice};
        messages.clear();
        QTest::mouseClick(form->btnToInvoice, Qt::LeftButton);
        EXPECT_EQ(messages.lastText(), QStringLiteral("You do not have permission to do this task")) << refused;
        EXPECT_EQ(messages.count(), 1) << "refused before the question";
        EXPECT_TRUE(invoices.isEmpty()) << refused;
        EXPECT_EQ(count(QStringLiteral("Booking_Id = 2 And Status_id = 1")), 1) << refused;
    }
    UserPrivileges.clear();

    messages.queueAnswer(MessageButton::Yes);
    QTest::mouseClick(form->btnToInvoice, Qt::LeftButton);
    EXPECT_EQ(invoices, QStringList{QStringLiteral("5|1002|41|20250310|900")});
    EXPECT_EQ(count(QStringLiteral("Booking_Id = 2 And Status_id = 1")), 1) << "the invoice marks it, not this";
    EXPECT_FALSE(form->btnToInvoice->isEnabled());

    // Once its invoice marked it, a second F11, on the day page or the search
    // page, opens nothing.
    ASSERT_TRUE(db->execute(QStringLiteral("Update Reservations Set Status_id = 2 Where Booking_Id = 2")).ok);
    ASSERT_TRUE(form->LoadDay());
    EXPECT_FALSE(form->btnToInvoice->isEnabled());
    messages.queueAnswer(MessageButton::Yes);
    form->ToInvoice();
    form->Pages->setActivePageIndex(1);
    form->cbResNo->setChecked(true);
    form->xResFrom->setText(QStringLiteral("2"));
    form->xResTo->setText(QStringLiteral("2"));
    form->Search();
    ASSERT_EQ(form->result().RecordCount(), 1);
    messages.queueAnswer(MessageButton::Yes);
    form->SearchToInvoice();
    EXPECT_EQ(invoices.size(), 1);

    // The search page opens the invoice of a reserved one the same way.
    form->xResFrom->setText(QStringLiteral("1"));
    form->xResTo->setText(QStringLiteral("1"));
    form->Search();
    messages.queueAnswer(MessageButton::Yes);
    QTest::mouseClick(form->btnToInvoice2, Qt::LeftButton);
    EXPECT_EQ(invoices,
              (QStringList{QStringLiteral("5|1002|41|20250310|900"), QStringLiteral("4|1001|41|20250312|900")}));
    EXPECT_EQ(count(QStringLiteral("Booking_Id = 1 And Status_id = 1")), 1);
}

TEST_F(ReservationsOnServer, ClientsAddingAtOnceGetDistinctBookingNumbers)
{
    constexpr int Clients = 4, Each = 3;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < Clients; ++c)
        threads.emplace_back([&, c] {
            remote::ConnectionSettings s;
            s.kind = remote::ConnectionKind::Network;
            s.host = QStringLiteral("127.0.0.1");
            s.tcpPort = server->tcpPort();
            s.timeoutMs = 30000;
            remote::RemoteConnection conn(s);
            QString error;
            if (!conn.open(&error)
                || !conn.call(QStringLiteral("TUserSecurity.Login_User"),
                              {Vel::EncodeUrlLetters(u"Admin"), Vel::EncodeUrlLetters(u"s3cret")})
                        .result.toBool()) {
                failures += Each;
                return;
            }
            for (int i = 0; i < Each; ++i) {
                ReservationSaveRequest r;
                r.row.doctorId = 4;
                r.row.clinicId = 1;
                r.row.custId = 1001;
                r.row.statusId = 1;
                r.row.transDate = 20250320;
                r.row.transTime = 800 + c * 100 + i * 10;
                const ReservationAnswer a = ReservationAnswerFromJson(
                    conn.call(QStringLiteral("TReservationService.SaveReservation"), {ToJson(r)}).result.toString());
                if (!a.ok())
                    ++failures;
            }
        });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    QList<int> numbers;
    for (const auto &r : db->execute(QStringLiteral("Select Booking_Id From Reservations Where Trans_date = 20250320 "
                                                    "Order By Booking_Id"))
                             .rows)
        numbers << int(r.value(0).value<Currency>().units());
    QList<int> expected;
    for (int i = 3; i < 3 + Clients * Each; ++i)
        expected << i;
    EXPECT_EQ(numbers, expected);
}

// The day page edits reservation 1 while another user, on a connection of
// his own, changes the same reservation as he read it. The screen's save is
// refused with "Record changed or deleted by another user" in the interface
// language, stays in edit, and the other user's change stays.
TEST_F(ReservationsOnServer, AReservationAnotherUserChangedIsNotOverwritten)
{
    remote::ConnectionSettings s;
    s.kind = remote::ConnectionKind::Network;
    s.host = QStringLiteral("127.0.0.1");
    s.tcpPort = server->tcpPort();
    s.timeoutMs = 10000;
    remote::RemoteConnection other(s);
    QString error;
    ASSERT_TRUE(other.open(&error)) << error.toStdString();
    ASSERT_TRUE(other
                    .call(QStringLiteral("TUserSecurity.Login_User"),
                          {Vel::EncodeUrlLetters(u"Admin"), Vel::EncodeUrlLetters(u"s3cret")})
                    .result.toBool());
    const ReservationRow read{1, 41, 4, 20250312, 900, 1001, 1, 0};
    const struct
    {
        const char *what;
        std::function<void(ReservationRow &)> change;
        const char *kept; // the other user's reservation afterwards
    } cases[] = {
        {"another patient", [](ReservationRow &r) { r.custId = 1002; },
         "Booking_Id = 1 And Cust_id = 1002 And Trans_time = 900"},
        // A status is the server's to change (the start-up expiry, an
        // invoice made from the booking), never a save's: set here as they do.
        {"another status", nullptr, "Booking_Id = 1 And Status_id = 3 And Trans_time = 900"},
        {"another time", [](ReservationRow &r) { r.transTime = 1000; }, "Booking_Id = 1 And Trans_time = 1000"},
    };
    openForm();
    for (const bool arabic : {false, true})
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (arabic ? " (Arabic)" : ""));
            Vel::SetAppRightToLeft(arabic);
            ASSERT_TRUE(db->execute(QStringLiteral("Delete From Reservations Where Booking_Id = 1")).ok);
            ASSERT_TRUE(db->execute(QStringLiteral("Insert Into Reservations (Booking_Id, Clinic_id, Doctor_id, "
                                                   "Trans_date, Trans_time, Cust_id, Status_id) Values "
                                                   "(1, 41, 4, 20250312, 900, 1001, 1)"))
                            .ok);
            form->SetDay(20250312);
            ASSERT_EQ(form->db().RecordCount(), 1);
            form->SetTime(1415); // the screen's user moves it

            if (c.change) {
                ReservationSaveRequest theirs{read, read};
                c.change(theirs.row);
                const ReservationAnswer taken = ReservationAnswerFromJson(
                    other.call(QStringLiteral("TReservationService.SaveReservation"), {ToJson(theirs)})
                        .result.toString());
                ASSERT_TRUE(taken.ok()) << taken.message.toStdString();
            } else {
                ASSERT_TRUE(
                    db->execute(QStringLiteral("Update Reservations Set Status_id = 3 Where Booking_Id = 1")).ok);
            }

            messages.clear();
            QTest::mouseClick(form->btnSave, Qt::LeftButton);
            EXPECT_EQ(messages.lastText(), arabic ? QStringLiteral("تم تغيير السجل أو حذفه من قبل مستخدم آخر")
                                                  : QStringLiteral("Record changed or deleted by another user"));
            EXPECT_EQ(form->db().State(), DataSetState::Edit) << "the input stays";
            EXPECT_EQ(count(QString::fromLatin1(c.kept)), 1);
            EXPECT_EQ(count(QStringLiteral("Trans_time = 1415")), 0);
            form->db().Cancel();
        }
}

TEST_F(ReservationsOnServer, FutureBookingsOnEitherRadioSurviveTheExpiry)
{
    for (const bool useHijri : {false, true}) {
        SetupData.UseHijri = useHijri;
        delete form;
        form = nullptr;
        ASSERT_NO_FATAL_FAILURE(openForm());
        EXPECT_EQ(form->rbHijri->isChecked(), useHijri) << "starts in the working calendar";
        const int today = TodayIntDate(WorkingCalendar{useHijri, 0, false}, QDate(2025, 3, 10));
        EXPECT_EQ(form->Calendar().Day(), today);
        for (const bool radioHijri : {false, true}) {
            form->rbHijri->setChecked(radioHijri);
            form->rbGregorian->setChecked(!radioHijri);
            const int shown = form->Calendar().ShownDay();
            EXPECT_EQ(Vel::IsHijriIntDate(shown), radioHijri);
            const int cell = form->Calendar().Month().cellOfDay(Vel::IntDateDay(shown));
            ASSERT_GE(cell, 0);
            // Two (or three) days ahead, a button of the same shown week column.
            const int ahead = radioHijri ? 3 : 2;
            form->Calendar().PickDay(Vel::IntDateDay(shown) + ahead);
            const int day = form->Calendar().Day();
            ASSERT_EQ(Vel::IsHijriIntDate(day), useHijri) << "kept in the working calendar";
            messages.clear();
            form->btnAdd->click();
            // The passes book the same real days: each its own doctor, as a
            // doctor's slot is one per real day.
            form->db().FieldByName(QStringLiteral("Doctor_id")).SetAsInteger(useHijri ? 5 : 4);
            form->db().FieldByName(QStringLiteral("Clinic_id")).SetAsInteger(42);
            form->db().FieldByName(QStringLiteral("Cust_id")).SetAsCurrency(Currency::fromUnits(1002));
            form->btnSave->click();
            ASSERT_EQ(form->db().State(), DataSetState::Browse) << messages.lastText().toStdString();
            ExpireReservations();
            EXPECT_EQ(count(QStringLiteral("Trans_date = %1 And Status_id = 1 And Clinic_id = 42").arg(day)), 1)
                << useHijri << radioHijri;
            form->SetDay(day);
            EXPECT_TRUE(form->db().Locate(QStringLiteral("Clinic_id"), 42)) << useHijri << radioHijri;
            form->SetDay(today);
        }
    }
    ExpireReservations();
    EXPECT_EQ(count(QStringLiteral("Trans_date = 20250309 And Status_id = 1")), 0);
}

TEST_F(ReservationsOnServer, SearchPageFindsDeletesAndClears)
{
    openForm();
    form->Pages->setActivePageIndex(1);
    messages.clear();
    form->xPatient->setText(QString());
    RunGuarded([this] { form->Search(); });
    EXPECT_EQ(messages.lastText(), QStringLiteral("Please Select less data periods"));

    form->xPatient->setText(QStringLiteral("O'Bri"));
    form->Search();
    ASSERT_TRUE(form->result().Active());
    ASSERT_EQ(form->result().RecordCount(), 1);
    EXPECT_EQ(form->result().FieldByName(QStringLiteral("Booking_Id")).AsInteger(), 2);
    EXPECT_EQ(form->result().FieldByName(QStringLiteral("Transtime")).AsString().trimmed().isEmpty(), false);
    EXPECT_EQ(form->LCount->text(), QStringLiteral("1"));
    form->xPatient->setText(QStringLiteral("50%"));
    form->Search();
    EXPECT_EQ(form->result().RecordCount(), 0);

    form->SearchPickPatient(1001);
    EXPECT_EQ(form->xPatient->text(), QStringLiteral("Ahmad Ali"));
    form->Search();
    ASSERT_EQ(form->result().RecordCount(), 1);
    messages.queueAnswer(MessageButton::Yes);
    form->SearchDelete();
    EXPECT_EQ(count(QStringLiteral("Booking_Id = 1")), 0);
    EXPECT_EQ(form->result().RecordCount(), 0);

    form->cbDate->setChecked(true);
    form->SearchPickDate(true, 20250301);
    EXPECT_EQ(form->xDateFrom->text(), QStringLiteral("01/03/2025"));
    form->SearchClear();
    EXPECT_FALSE(form->cbDate->Checked());
    EXPECT_EQ(form->xPatient->text(), QStringLiteral("0"));
    EXPECT_FALSE(form->result().Active());
}

TEST_F(ReservationsOnServer, Print423ShowsTheDayAndTheSearch)
{
    openForm();
    form->SetDay(20250312);
    form->PrintDay();
    ASSERT_EQ(printed.size(), 1);
    QStringList texts;
    for (const auto &page : printed.first().pages)
        texts << page.texts();
    const QString all = texts.join(u'|');
    EXPECT_TRUE(all.contains(QStringLiteral("Dr Salem"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Ahmad Ali")));
    EXPECT_TRUE(all.contains(QStringLiteral("Dental")));
    // The day in the form the screens show it.
    EXPECT_TRUE(all.contains(QStringLiteral("12/03/2025"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("2025/03/12")));
    EXPECT_FALSE(all.contains(QStringLiteral("O'Brien"))) << "another day";
    EXPECT_TRUE(all.contains(LongDateText(20250312, 0, false, WorkingCalendar(), false)));

    form->Pages->setActivePageIndex(1);
    form->cbDate->setChecked(true);
    form->SearchPickDate(true, 20250301);
    form->SearchPrint();
    ASSERT_EQ(printed.size(), 2);
    texts.clear();
    for (const auto &page : printed.last().pages)
        texts << page.texts();
    const QString search = texts.join(u'|');
    EXPECT_TRUE(search.contains(QStringLiteral("Date From 01/03/2025"))) << search.toStdString();
    EXPECT_TRUE(search.contains(QStringLiteral("O'Brien")));
    EXPECT_TRUE(search.contains(QStringLiteral("Ahmad Ali")));
}

TEST_F(ReservationsOnServer, RegisteredCommandsOpenTheScreenOnce)
{
    CommandRegistryScope commands;
    ScreenRegistryScope screens;
    RegisterBillingCommands();
    EXPECT_TRUE(CommandRegistered(QStringLiteral("ShowReservationsDay")));
    EXPECT_TRUE(CommandRegistered(QStringLiteral("ShowReservationsDayForDoctor")));
    form = new TResByDay(5);
    ASSERT_TRUE(form->Open());
    form->SetDay(20250312);
    EXPECT_EQ(form->db().RecordCount(), 0) << "only doctor 5's";
    form->SetDay(Today);
    EXPECT_EQ(form->db().RecordCount(), 1);
}

// One click on tomorrow shows tomorrow: the caption, the date label and the
// list tell the same day; the month arrows load the day they show too. While
// a reservation is being added the calendar rests, and the day stays.
TEST_F(ReservationsOnServer, AClickOnADayShowsThatDaysBookings)
{
    ASSERT_NO_FATAL_FAILURE(
        store({"Insert Into Reservations (Booking_Id, Clinic_id, Doctor_id, Trans_date, Trans_time, "
               "Cust_id, Status_id) Values (3, 42, 4, 20250311, 1100, 1002, 1)"}));
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        ASSERT_NO_FATAL_FAILURE(reopenShownIn(arabic));
        QApplication::processEvents();
        const auto cellOf = [&](int day) { return form->W[size_t(form->Calendar().Month().cellOfDay(day))]; };
        const auto bookings = [&] {
            QList<qint64> ids;
            for (form->db().First(); !form->db().Eof(); form->db().Next())
                ids << form->db().FieldByName(QStringLiteral("Booking_Id")).AsCurrency().units();
            return ids;
        };
        ASSERT_EQ(bookings(), QList<qint64>{2});
        QTest::mouseClick(cellOf(11), Qt::LeftButton);
        EXPECT_EQ(form->Calendar().Day(), 20250311);
        EXPECT_EQ(form->tbCaption->text(), QStringLiteral("11/03/2025"));
        EXPECT_EQ(form->LDate->text(),
                  arabic ? QStringLiteral("الثلاثاء 11 مارس, 2025") : QStringLiteral("Tue. 11 March, 2025"));
        EXPECT_EQ(bookings(), QList<qint64>{3}) << "tomorrow's booking, not today's";
        EXPECT_EQ(form->G->model()->index(0, 0).data().toString(), QStringLiteral("3")) << "a number, not money";
        ASSERT_TRUE(form->grab().save(testsupport::screenshotFolder()
                                      + QStringLiteral("/Reservations_Day-click-%1.png").arg(arabic ? "ar" : "en")));
        QTest::mouseClick(cellOf(12), Qt::LeftButton);
        EXPECT_EQ(bookings(), QList<qint64>{1});
        QTest::mouseClick(form->udMonthUp, Qt::LeftButton);
        EXPECT_EQ(form->Calendar().Day(), 20250412);
        EXPECT_TRUE(bookings().isEmpty()) << "the month up shows its own day";
        QTest::mouseClick(form->udMonthDown, Qt::LeftButton);
        ASSERT_EQ(bookings(), QList<qint64>{1});

        form->btnAdd->click();
        ASSERT_EQ(form->db().State(), DataSetState::Insert);
        EXPECT_FALSE(form->pnCalendar->isEnabled());
        QTest::mouseClick(cellOf(11), Qt::LeftButton);
        EXPECT_EQ(form->Calendar().Day(), 20250312) << "the day of the pending reservation stays";
        EXPECT_EQ(form->tbCaption->text(), QStringLiteral("12/03/2025"));
        form->btnCancel->click();
        EXPECT_TRUE(form->pnCalendar->isEnabled());
    }
}

// A time typed into the time picker is the reservation's time.
TEST_F(ReservationsOnServer, ATypedTimeIsTheReservationsTime)
{
    ASSERT_NO_FATAL_FAILURE(openForm());
    form->resize(1100, 620);
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    form->SetDay(20250315);
    ClientDataSet &set = form->db();
    ASSERT_TRUE(set.IsEmpty());
    // Typed on a day without bookings, the time starts the new reservation.
    form->TimePicker->setFocus();
    form->TimePicker->setSelectedSection(QDateTimeEdit::HourSection);
    QTest::keyClicks(form->TimePicker, QStringLiteral("1145"));
    ASSERT_EQ(set.State(), DataSetState::Insert);
    set.FieldByName(QStringLiteral("Doctor_id")).SetAsInteger(4);
    set.FieldByName(QStringLiteral("Clinic_id")).SetAsInteger(41);
    set.FieldByName(QStringLiteral("Cust_id")).SetAsCurrency(Currency::fromUnits(1001));
    EXPECT_EQ(form->TimePicker->time(), QTime(11, 45));
    EXPECT_EQ(set.FieldByName(QStringLiteral("Trans_time")).AsInteger(), 1145);
    form->btnSave->click();
    ASSERT_EQ(set.State(), DataSetState::Browse) << messages.lastText().toStdString();
    EXPECT_EQ(value(QStringLiteral("Select Trans_time From Reservations Where Trans_date = 20250315")).toInt(), 1145);

    // Typed over a saved reservation's time as well.
    form->TimePicker->setFocus();
    form->TimePicker->setSelectedSection(QDateTimeEdit::HourSection);
    QTest::keyClicks(form->TimePicker, QStringLiteral("0905"));
    EXPECT_EQ(set.State(), DataSetState::Edit);
    EXPECT_EQ(set.FieldByName(QStringLiteral("Trans_time")).AsInteger(), 905);
    form->btnSave->click();
    ASSERT_EQ(set.State(), DataSetState::Browse) << messages.lastText().toStdString();
    EXPECT_EQ(value(QStringLiteral("Select Trans_time From Reservations Where Trans_date = 20250315")).toInt(), 905);
}

// Times typed into the time box as the duty times are typed ("1130", "13",
// "0915", "11:30", "7.05"), however the box got the
// focus and in either display form; a text that is no time says how to type
// one and changes nothing.
TEST_F(ReservationsOnServer, TypedTimesAreTakenAsTheDutyTimesAre)
{
    for (const bool amPm : {false, true}) {
        SCOPED_TRACE(amPm);
        SetupData.TimeAM_PM = amPm;
        ASSERT_NO_FATAL_FAILURE(reopenShownIn(false));
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        form->SetDay(20250312); // reservation 1 at 9:00
        ClientDataSet &set = form->db();
        ASSERT_EQ(set.RecordCount(), 1);
        const struct
        {
            const char *typed;
            Qt::Key end; // Qt::Key_unknown: nothing after the digits
            int time;
            const char *message;
        } cases[] = {
            {"1130", Qt::Key_unknown, 1130, ""},
            {"13", Qt::Key_Tab, 1300, ""},
            {"0915", Qt::Key_unknown, 915, ""},
            {"11:30", Qt::Key_Return, 1130, ""},
            {"7.05", Qt::Key_Enter, 705, ""},
            {"1445", Qt::Key_unknown, 1445, ""},
            {"25", Qt::Key_Return, 1445, "Incorrect time. Type it as 8:30 or 0830."},
            {"1", Qt::Key_Backspace, 1445, ""},
        };
        for (const auto &c : cases) {
            messages.clear();
            form->TimePicker->setFocus();
            QTest::keyClicks(form->TimePicker, QString::fromUtf8(c.typed));
            if (c.end != Qt::Key_unknown)
                QTest::keyClick(form->TimePicker, c.end);
            EXPECT_EQ(set.FieldByName(QStringLiteral("Trans_time")).AsInteger(), c.time) << c.typed;
            EXPECT_EQ(messages.lastText(), QString::fromUtf8(c.message)) << c.typed;
            EXPECT_EQ(form->TimePicker->time(), QTime(c.time / 100, c.time % 100)) << c.typed;
        }
        EXPECT_EQ(set.State(), DataSetState::Edit);
        form->btnSave->click();
        ASSERT_EQ(set.State(), DataSetState::Browse) << messages.lastText().toStdString();
        EXPECT_EQ(count(QStringLiteral("Booking_Id = 1 And Trans_time = 1445")), 1);
        ASSERT_TRUE(db->execute(QStringLiteral("Update Reservations Set Trans_time = 900 Where Booking_Id = 1")).ok);
    }
    SetupData.TimeAM_PM = false;
}

// The search page's doctor box lists the server's doctors in the
// interface's language; a doctor picked with the keys narrows the search to
// that doctor's reservations.
TEST_F(ReservationsOnServer, TheSearchPagesDoctorBoxTakesAPickMadeWithTheKeys)
{
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic);
        ASSERT_NO_FATAL_FAILURE(reopenShownIn(arabic));
        form->Pages->setActivePageIndex(1);
        form->cbDate->setChecked(true);
        form->SearchPickDate(true, 20250301);
        QTest::mouseClick(form->btnSearch, Qt::LeftButton);
        ASSERT_TRUE(form->result().Active()) << messages.lastText().toStdString();
        EXPECT_EQ(form->result().RecordCount(), 2);

        TqalLookupCombo &doctors = *form->cbDoctor2;
        ASSERT_NO_FATAL_FAILURE(testsupport::pickByKeys(doctors, doctors.Values().indexOf(QStringLiteral("5"))));
        EXPECT_EQ(doctors.Data(), QStringLiteral("5"));
        EXPECT_TRUE(doctors.currentText().contains(arabic ? QStringLiteral("د. منى") : QStringLiteral("Dr Mona")))
            << doctors.currentText().toStdString();
        QTest::mouseClick(form->btnSearch, Qt::LeftButton);
        ASSERT_EQ(form->result().RecordCount(), 1);
        EXPECT_EQ(form->result().FieldByName(QStringLiteral("Booking_Id")).AsInteger(), 2);
        QApplication::processEvents();
        ASSERT_TRUE(form->grab().save(testsupport::screenshotFolder() + QStringLiteral("/Reservations_SearchDoctor-")
                                      + (arabic ? QStringLiteral("ar") : QStringLiteral("en"))
                                      + QStringLiteral(".png")));
    }
}

// A booking as a receptionist makes it, in the main window's work area:
// Add puts the focus into the clinic box, so the clinic typed is taken and
// Tab goes on to the doctor; a click on the patient number box gives it the
// focus, and a file number typed there opens the patient picker searching
// it (the rest of the number typed into the picker), never the time box:
// the booking's time stays the time it had, on the screen and in the
// database. Pictured at 1100 x 800 and 1440 x 900.
TEST_F(ReservationsOnServer, AfterAddTheTypingGoesIntoTheNewBookingsBoxes)
{
    const struct
    {
        bool arabic;
        QSize area;
        const char *clinic, *doctor, *patient;
    } cases[] = {
        {false, WorkArea::Small, "Internal", "Dr Salem", "Ahmad Ali"},
        {true, WorkArea::Small, "الباطنة", "د. سالم", "أحمد علي"},
        {false, WorkArea::Large, "Internal", "Dr Salem", "Ahmad Ali"},
        {true, WorkArea::Large, "الباطنة", "د. سالم", "أحمد علي"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arabic ? "Arabic" : "English");
        Vel::SetAppRightToLeft(c.arabic);
        ASSERT_TRUE(db->execute(QStringLiteral("Delete From Reservations Where Trans_date = 20250315")).ok);
        WorkArea area(c.area);
        QPointer<TResByDay> screen = new TResByDay();
        ASSERT_TRUE(screen->Open());
        area.show(screen);
        screen->SetDay(20250315);
        userinput::click(screen->btnAdd);
        ClientDataSet &set = screen->db();
        ASSERT_EQ(set.State(), DataSetState::Insert) << messages.lastText().toStdString();
        const int time = set.FieldByName(QStringLiteral("Trans_time")).AsInteger();
        EXPECT_EQ(time, 1030);
        EXPECT_TRUE(screen->cbClinic->hasFocus());

        userinput::type(QString::fromUtf8(c.clinic));
        userinput::press(Qt::Key_Tab);
        EXPECT_EQ(set.FieldByName(QStringLiteral("Clinic_id")).AsInteger(), 42);
        EXPECT_TRUE(screen->cbDoctor->hasFocus());
        userinput::type(QString::fromUtf8(c.doctor));
        userinput::press(Qt::Key_Tab);
        EXPECT_EQ(set.FieldByName(QStringLiteral("Doctor_id")).AsInteger(), 4);

        userinput::click(screen->xCust_id);
        EXPECT_TRUE(screen->xCust_id->hasFocus());
        QString searched, typedOn;
        userinput::ModalAnswer<TCustSelectForm> picker([&](TCustSelectForm &p) {
            // The person types once the window manager has made the picker
            // the active window; the keys go where the keyboard's go: its
            // caret, and after Find (whose click takes the focus from the
            // box) the window itself.
            p.activateWindow();
            if (!QTest::qWaitFor([&p] { return QApplication::activeWindow() == &p; })) {
                ADD_FAILURE() << "the picker never became the active window";
                p.reject();
                return;
            }
            searched = p.xFileNo->text();
            if (QApplication::focusWidget() != p.xFileNo)
                ADD_FAILURE() << "the rest of the number goes into the file number box";
            userinput::type(QStringLiteral("2"));
            typedOn = p.xFileNo->text();
            userinput::press(Qt::Key_F3);
            if (!p.db().Locate(QStringLiteral("Cust_id"), 1001))
                ADD_FAILURE() << "file 12 not found";
            userinput::press(Qt::Key_Return);
            if (p.isVisible()) {
                ADD_FAILURE() << "Enter chose no patient";
                p.reject();
            }
        });
        userinput::type(QStringLiteral("1"));
        EXPECT_EQ(picker.count(), 1);
        EXPECT_EQ(searched, QStringLiteral("1"));
        EXPECT_EQ(typedOn, QStringLiteral("12"));
        EXPECT_EQ(set.FieldByName(QStringLiteral("Cust_id")).AsCurrency(), Currency::fromUnits(1001));
        EXPECT_EQ(set.FieldByName(QStringLiteral("Trans_time")).AsInteger(), time) << "the time box took nothing";
        EXPECT_EQ(screen->TimePicker->time(), QTime(10, 30));
        EXPECT_EQ(screen->xCustName->text(), QString::fromUtf8(c.patient));
        area.shoot(QStringLiteral("Reservations-added"));

        userinput::click(screen->btnSave);
        ASSERT_EQ(set.State(), DataSetState::Browse) << messages.lastText().toStdString();
        EXPECT_EQ(count(QStringLiteral("Trans_date = 20250315")), 1);
        EXPECT_EQ(count(QStringLiteral("Trans_date = 20250315 And Clinic_id = 42 And Doctor_id = 4 And "
                                       "Trans_time = 1030")),
                  1);
        EXPECT_EQ(money(QStringLiteral("Select Cust_id From Reservations Where Trans_date = 20250315")), 1001);
    }
}

TEST_F(ReservationsOnServer, ScreenshotsOfBothPages)
{
    for (const bool arabic : {false, true}) {
        Vel::SetAppRightToLeft(arabic);
        delete form;
        form = nullptr;
        ASSERT_NO_FATAL_FAILURE(openForm());
        form->SetDay(20250312);
        form->resize(1100, 620);
        form->show();
        QApplication::processEvents();
        const QString suffix = arabic ? QStringLiteral("-ar.png") : QStringLiteral("-en.png");
        const QImage day = form->grab().toImage();
        ASSERT_TRUE(day.save(testsupport::screenshotFolder() + QStringLiteral("/Reservations_Day") + suffix));
        form->Pages->setActivePageIndex(1);
        form->cbDate->setChecked(true);
        form->SearchPickDate(true, 20250301);
        form->Search();
        QApplication::processEvents();
        const QImage search = form->grab().toImage();
        ASSERT_TRUE(search.save(testsupport::screenshotFolder() + QStringLiteral("/Reservations_Search") + suffix));
        EXPECT_NE(day, search);
    }
}

// The working calendar in Hijri with the adjustment 1 and the clock at
// Thursday 7 January 2027, 10:30, which is 30 Rajab 1448: the day page opens
// on 30 Rajab standing under Thursday, Month up goes to 29 Sha'ban (Sha'ban
// has 29 days), whose first day stands under Friday 8 January.
TEST_F(ReservationsOnServer, AHijriMonthWithTheAdjustment)
{
    TResByDay::SetClock([] { return QDateTime(QDate(2027, 1, 7), QTime(10, 30)); });
    SetupData.UseHijri = true;
    SetupData.iHijriAdjust = 1;
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic);
        ASSERT_NO_FATAL_FAILURE(reopenShownIn(arabic));
        QApplication::processEvents();
        EXPECT_EQ(form->Calendar().Day(), 14480730);
        EXPECT_EQ(form->findChild<TvelSpeedButton *>(QStringLiteral("W56"))->text(), QStringLiteral("30"))
            << "week 5, Thursday";
        EXPECT_EQ(form->LDate->text(),
                  arabic ? QStringLiteral("الخميس 30 رجب 1448") : QStringLiteral("Thu 30 Rajab 1448"));

        QTest::mouseClick(form->udMonthUp, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(form->Calendar().Day(), 14480829);
        EXPECT_EQ(form->findChild<TvelSpeedButton *>(QStringLiteral("W17"))->text(), QStringLiteral("1")) << "Friday";
        EXPECT_EQ(form->findChild<TvelSpeedButton *>(QStringLiteral("W57"))->text(), QStringLiteral("29"));
        EXPECT_FALSE(form->findChild<TvelSpeedButton *>(QStringLiteral("W61"))->isEnabled()) << "no 30 Sha'ban";
        QTest::mouseClick(form->findChild<TvelSpeedButton *>(QStringLiteral("W57")), Qt::LeftButton); // loads the day
        QApplication::processEvents();
        EXPECT_EQ(form->Calendar().Day(), 14480829);
        EXPECT_EQ(form->LDate->text(),
                  arabic ? QStringLiteral("الجمعة 29 شعبان 1448") : QStringLiteral("Fri 29 Sha'ban 1448"));
        ASSERT_TRUE(form->grab().toImage().save(testsupport::screenshotFolder()
                                                + QStringLiteral("/Reservations_Day-Hijri")
                                                + (arabic ? QStringLiteral("-ar.png") : QStringLiteral("-en.png"))));
        QTest::mouseClick(form->udMonthDown, Qt::LeftButton);
        EXPECT_EQ(form->Calendar().Day(), 14480729);
    }
}

// A reservation whose date is no day of its calendar or whose time is no
// time of day is refused by the server and nothing is written.
TEST_F(ReservationsOnServer, TheServerRefusesDaysAndTimesThatDoNotExist)
{
    const int before = count(QStringLiteral("1=1"));
    struct Case
    {
        int date;
        int time;
        ReservationRefusal refusal;
    };
    const Case cases[] = {
        {0, -5, ReservationRefusal::NoDay},          {20270230, 1000, ReservationRefusal::NoDay},
        {14480830, 1000, ReservationRefusal::NoDay}, {20270315, -5, ReservationRefusal::Time},
        {20270315, 2400, ReservationRefusal::Time},  {20270315, 1075, ReservationRefusal::Time},
    };
    for (const Case &c : cases) {
        ReservationSaveRequest request;
        request.row.clinicId = 41;
        request.row.doctorId = 4;
        request.row.custId = 1001;
        request.row.statusId = 1;
        request.row.transDate = c.date;
        request.row.transTime = c.time;
        EXPECT_EQ(ReservationCalls::Save(request).refusal, c.refusal) << c.date << " " << c.time;
    }
    EXPECT_EQ(count(QStringLiteral("1=1")), before);
}

// A client that skips the screen's checks meets them on the server, by the
// server's clock in its working calendar (here 10 March 2025, 10:30, and
// Hijri with the adjustment 1): no day before today, no time before now
// today; a change of the status alone of a reservation already past stays
// allowed.
TEST_F(ReservationsOnServer, TheServerRefusesAPastDayOrTimeByItsOwnClock)
{
    ASSERT_NO_FATAL_FAILURE(store({"Delete From Settings Where Setting_id In (146, 147)",
                                   "Insert Into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) "
                                   "Values (146, 'UseHijri', 'True', 0, 0), (147, 'iHijriAdjust', '1', 0, 0)"}));
    const int hijriToday = Vel::HijriDayOf(Today, 1);
    const int hijriYesterday = Vel::HijriDayOf(Today - 1, 1);
    const int before = count(QStringLiteral("1=1"));
    struct Case
    {
        const char *what;
        int date;
        int time;
        ReservationRefusal refusal;
    };
    const Case cases[] = {
        {"yesterday", 20250309, 1200, ReservationRefusal::Date},
        {"earlier today", Today, 1029, ReservationRefusal::Time},
        {"yesterday in Hijri", hijriYesterday, 1200, ReservationRefusal::Date},
        {"earlier today in Hijri", hijriToday, 900, ReservationRefusal::Time},
        {"later today", Today, 1030, ReservationRefusal::None},
        {"later today in Hijri", hijriToday, 1100, ReservationRefusal::None},
        {"tomorrow in Hijri", Vel::HijriDayOf(Today + 1, 1), 800, ReservationRefusal::None},
    };
    int saved = 0;
    for (const Case &c : cases) {
        ReservationSaveRequest request;
        request.row = {0, 41, 4, c.date, c.time, 1001, 1, 1};
        EXPECT_EQ(ReservationCalls::Save(request).refusal, c.refusal) << c.what;
        saved += c.refusal == ReservationRefusal::None;
    }
    EXPECT_EQ(count(QStringLiteral("1=1")), before + saved);

    // Booking 2 (Dr Mona, today 9:00) is past its time: a save never changes
    // its status (the server's expiry marks it missed, its invoice invoiced);
    // moved to another time of the past, it is refused.
    const ReservationRow stored{2, 41, 5, Today, 900, 1002, 1, 0};
    ReservationSaveRequest missed;
    missed.stored = stored;
    missed.row = stored;
    missed.row.statusId = 3;
    EXPECT_EQ(ReservationCalls::Save(missed).refusal, ReservationRefusal::Status);
    EXPECT_EQ(count(QStringLiteral("Booking_Id = 2 And Status_id = 1")), 1);
    ReservationSaveRequest moved;
    moved.stored = stored;
    moved.row = stored;
    moved.row.transTime = 800;
    EXPECT_EQ(ReservationCalls::Save(moved).refusal, ReservationRefusal::Time);
    EXPECT_EQ(count(QStringLiteral("Booking_Id = 2 And Trans_time = 900")), 1);
}

// A doctor's slot is one on its real day, whichever calendar or adjustment
// dates it: a booking of tomorrow at 10:00 made in Gregorian refuses the same
// slot booked in Hijri with the adjustment 0 or 1, and today's page under
// the adjustment 1 shows today's bookings, never tomorrow's.
TEST_F(ReservationsOnServer, ADoctorsSlotIsOneOnItsRealDayInEveryCalendar)
{
    const int tomorrow = Vel::QDateToIntDate(Vel::IntDateToQDate(Today).addDays(1));
    ReservationSaveRequest booking;
    booking.row = {0, 41, 4, tomorrow, 1000, 1001, 1, 0};
    ASSERT_EQ(ReservationCalls::Save(booking).refusal, ReservationRefusal::None);
    for (const int adjust : {0, 1}) {
        ReservationSaveRequest again;
        again.row = {0, 41, 4, Vel::HijriDayOf(tomorrow, adjust), 1000, 1002, 1, adjust};
        EXPECT_EQ(ReservationCalls::Save(again).refusal, ReservationRefusal::SlotTaken) << adjust;
        again.row.clinicId = 42; // another clinic: the doctor is still booked
        EXPECT_EQ(ReservationCalls::Save(again).refusal, ReservationRefusal::SlotTaken) << adjust;
    }
    EXPECT_EQ(count(QStringLiteral("Doctor_id = 4 And Trans_time = 1000")), 1);

    // Under the adjustment 1 the Hijri integer of today names, written under
    // 0, tomorrow: today's page lists today's rows only.
    const int hijriToday = Vel::HijriDayOf(Today, 1);
    EXPECT_EQ(hijriToday, Vel::HijriDayOf(tomorrow, 0));
    const int today = count(ReservationsOfDay(Today, 0));
    EXPECT_EQ(count(ReservationsOfDay(hijriToday, 1)), today);
    EXPECT_EQ(count(ReservationsOfDay(Vel::HijriDayOf(tomorrow, 1), 1)), 1);
}

// A modified client sends the adjustment of a new booking, or of the one it
// edits, as a text, a fraction, true or null: each save is refused naming
// the field, as the invoice and voucher saves refuse a non-whole adjustment,
// and nothing is written (never a 0 in its place, which would move a Hijri
// booking a day); the same booking with a whole adjustment is stored with it.
TEST_F(ReservationsOnServer, AnAdjustmentThatIsNoWholeNumberIsRefusedAndNothingWritten)
{
    const int before = count(QStringLiteral("1=1"));
    ReservationSaveRequest fresh;
    fresh.row = {0, 41, 5, 14461005, 1100, 1001, 1, 1};
    const ReservationRow stored{1, 41, 4, 20250312, 900, 1001, 1, 0};
    const ReservationSaveRequest moved{{1, 41, 4, 20250313, 900, 1001, 1, 0}, stored};
    const auto send = [&](const ReservationSaveRequest &request, const char *part, const QJsonValue &adjust) {
        QJsonObject body = QJsonDocument::fromJson(ToJson(request).toUtf8()).object();
        QJsonObject row = body.value(QLatin1String(part)).toObject();
        row.insert(QStringLiteral("iAdjust"), adjust);
        body.insert(QLatin1String(part), row);
        return DM->Conn()->call(QStringLiteral("TReservationService.SaveReservation"),
                                {QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact))});
    };
    const QJsonValue wrong[] = {QStringLiteral("1"), 1.5, true, QJsonValue(QJsonValue::Null)};
    for (const QJsonValue &adjust : wrong)
        for (const auto &[request, part] : {std::pair{fresh, "row"}, {moved, "row"}, {moved, "stored"}}) {
            const QString shown = QString::fromUtf8(QJsonDocument(QJsonArray{adjust}).toJson(QJsonDocument::Compact));
            SCOPED_TRACE(shown.toStdString() + " in " + part);
            const remote::CallResult r = send(request, part, adjust);
            EXPECT_FALSE(r.ok);
            EXPECT_TRUE(r.error.contains(QLatin1String("\"iAdjust\" is not a whole number"))) << r.error.toStdString();
        }
    EXPECT_EQ(count(QStringLiteral("1=1")), before);
    EXPECT_EQ(count(QStringLiteral("Booking_Id = 1 And Trans_date = 20250312")), 1);

    const remote::CallResult whole = send(fresh, "row", 1);
    ASSERT_TRUE(whole.ok) << whole.error.toStdString();
    ASSERT_TRUE(ReservationAnswerFromJson(whole.result.toString()).ok()) << whole.result.toString().toStdString();
    EXPECT_EQ(count(QStringLiteral("Trans_date = 14461005 And iAdjust = 1")), 1);
}

// A reservation save whose answer is lost is sent again under its request id
// and made once; the id sent again with the same request is answered alike,
// with another request or as no UUID refused, and nothing more is written.
class ReservationSavedOnce : public ReservationsOnServer
{
protected:
    void SetUp() override
    {
        serverOptions.allowPlain = true; // the proxy talks plain to the server
        ReservationsOnServer::SetUp();
        if (HasFatalFailure())
            return;
        proxy = std::make_unique<testsupport::AnswerDroppingProxy>(server->tcpPort());
        testsupport::ConnectAsAdmin(dm, proxy->port(), 10000, messages);
    }
    std::unique_ptr<testsupport::AnswerDroppingProxy> proxy;
};

TEST_F(ReservationSavedOnce, ALostAnswerIsSentAgainAndTheSaveMadeOnce)
{
    const int before = count(QStringLiteral("1=1"));
    ReservationSaveRequest request;
    request.row.clinicId = 41;
    request.row.doctorId = 5;
    request.row.transDate = 20250320;
    request.row.transTime = 1000;
    request.row.custId = 1001;
    request.row.statusId = 1;
    proxy->dropAnswersOf(QStringLiteral("TReservationService.SaveReservation"));
    const ReservationAnswer saved = ReservationCalls::Save(request);
    EXPECT_EQ(proxy->dropped(), 1);
    ASSERT_EQ(saved.refusal, ReservationRefusal::None) << saved.message.toStdString();
    EXPECT_EQ(saved.bookingId, 3);
    EXPECT_EQ(count(QStringLiteral("1=1")), before + 1);

    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const auto send = [&](int time, const QString &requestId) {
        ReservationSaveRequest r = request;
        r.row.transTime = time;
        QJsonObject body = QJsonDocument::fromJson(ToJson(r).toUtf8()).object();
        body.insert(QStringLiteral("requestId"), requestId);
        return DM->Conn()->call(QStringLiteral("TReservationService.SaveReservation"),
                                {QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact))});
    };
    const remote::CallResult first = send(1100, id);
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    EXPECT_EQ(ReservationAnswerFromJson(first.result.toString()).bookingId, 4);
    const remote::CallResult again = send(1100, id);
    ASSERT_TRUE(again.ok) << again.error.toStdString();
    EXPECT_EQ(again.result.toString(), first.result.toString());
    const remote::CallResult changed = send(1130, id);
    ASSERT_TRUE(changed.ok) << changed.error.toStdString();
    const ReservationAnswer refused = ReservationAnswerFromJson(changed.result.toString());
    EXPECT_EQ(refused.refusal, ReservationRefusal::Failure);
    EXPECT_TRUE(refused.message.contains(QLatin1String("already used"))) << refused.message.toStdString();
    EXPECT_FALSE(send(1130, QStringLiteral("not an id")).ok);
    EXPECT_EQ(count(QStringLiteral("1=1")), before + 2);
    EXPECT_EQ(count(QStringLiteral("Trans_time = 1130")), 0);
}

} // namespace
