// The reservation's SMS notice against a small HTTP server of the test on
// 127.0.0.1 standing in for the gateway: the parameters it receives decode
// to the composed values, phones and settings that send nothing, the log
// line without the password, a gateway that never answers leaving the
// "SMS Sender" window closable, and a gateway given as "https://..." reached
// over TLS.
#include "client/FreshServerClient.h"
#include "server/core/ServerCalendar.h"

#include "client/billing/ReservationSms.h"
#include "client/billing/Reservations_Day.h"
#include "client/billing/Show_WebURL.h"
#include "common/CurrentAccount.h"
#include "common/SetupData.h"
#include "platform/base/ProgramHome.h"
#include "support/TestSupport.h"
#include "support/TestTls.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TveldbSpeedButton.h"
#include "toolkit/core/VelLanguage.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextBrowser>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// Listens for the gateway, over TLS with the test certificate when asked.
class GatewayListener : public QTcpServer
{
public:
    // Read for each accepted connection, so it has to be set before the first client can connect.
    bool tls = false;

protected:
    // A plain descriptor goes to the base class, which makes the socket and queues it. For TLS the
    // socket is made here and queued by hand, so nextPendingConnection() hands out both kinds as a
    // QTcpSocket and the reader need not know which it got.
    void incomingConnection(qintptr descriptor) override
    {
        if (!tls) {
            QTcpServer::incomingConnection(descriptor);
            return;
        }
        auto *socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        QSslConfiguration c = QSslConfiguration::defaultConfiguration();
        const remote::TlsIdentity &identity = testsupport::TestIdentity();
        c.setLocalCertificate(QSslCertificate(identity.certificatePem, QSsl::Pem));
        c.setPrivateKey(QSslKey(identity.keyPem, QSsl::Ec, QSsl::Pem));
        // The certificate and key must be in place before the handshake starts, since the server
        // side presents them in it.
        socket->setSslConfiguration(c);
        socket->startServerEncryption();
        // Queued while the handshake may still be running. That is enough, because readyRead comes
        // with decrypted bytes.
        addPendingConnection(socket);
    }
};

// A gateway on loopback: records each request's target and answers "OK",
// or, when silent, never answers.
class FakeGateway : public QObject
{
public:
    explicit FakeGateway(bool silent = false, bool tls = false) : m_silent(silent), m_tls(tls)
    {
        m_server.tls = tls;
        // Port 0 lets the system choose a free port; host() reads the number back, so the address
        // is known once this call has succeeded.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting sockets, so the queue is
            // drained.
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                // A request may arrive in pieces, so its bytes are gathered here for the life of
                // the socket and freed when the socket is destroyed.
                auto *buffer = new QByteArray;
                connect(s, &QObject::destroyed, [buffer] { delete buffer; });
                connect(s, &QTcpSocket::readyRead, this, [this, s, buffer] {
                    *buffer += s->readAll();
                    if (!buffer->contains("\r\n\r\n"))
                        return;
                    // "GET /api/send.aspx?username=... HTTP/1.1" splits at the blanks into three
                    // parts, and part 1 is the target. value(1) gives an empty text instead of
                    // failing when the line has no blank.
                    const QList<QByteArray> line = buffer->left(buffer->indexOf("\r\n")).split(' ');
                    // Recorded before the silent case returns, so a test can tell that a request
                    // has arrived although it gets no answer.
                    targets << QString::fromLatin1(line.value(1));
                    if (m_silent)
                        return;
                    // Content-Length counts the body "Sent: OK.", 9 bytes; change both together.
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 9\r\n"
                             "Connection: close\r\n\r\nSent: OK.");
                    s->disconnectFromHost();
                });
            }
        });
    }
    // The domain setting that reaches it.
    QString host() const
    {
        return (m_tls ? QStringLiteral("https://") : QString())
               + QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort());
    }
    QString param(int request, const char *name) const
    {
        // The target has no scheme or host, so a dummy one makes it a whole address that can be
        // parsed. A request number out of range gives an empty value, not a crash.
        const QUrlQuery q(QUrl(QStringLiteral("http://h") + targets.value(request)));
        // Decoded after the query was split at its "&" signs, so "%26" comes back as "&" inside a
        // value. A bare "+" stays a plus, which would reveal a blank encoded that way.
        return q.queryItemValue(QLatin1String(name), QUrl::FullyDecoded);
    }

    QStringList targets;

private:
    GatewayListener m_server;
    bool m_silent;
    bool m_tls;
};

// Presses Ok of the modal "SMS Sender" window once `ready` holds for it (or
// after 10 s); answers in *seen what the browser showed. The driver is
// the returned timer; a caller whose window may not open deletes it.
QPointer<QTimer> answerWindow(std::function<bool(TFormShowWebURL &)> ready, QString *seen = nullptr)
{
    // The call that opens the window blocks until it is closed, so the timer must be started
    // before that call and does its work from the event loop running meanwhile.
    auto *timer = new QTimer(QCoreApplication::instance());
    auto *clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QObject::destroyed, [clock] { delete clock; });
    QObject::connect(timer, &QTimer::timeout, [timer, clock, ready, seen] {
        auto *w = dynamic_cast<TFormShowWebURL *>(QApplication::activeModalWidget());
        if (!w)
            return;
        // The 10 s count from the call to answerWindow, not from the window's opening. When they
        // are over Ok is pressed anyway, so that a window that never gets ready cannot hang the
        // test run.
        if (!ready(*w) && clock->elapsed() < 10000)
            return;
        // Read before the click, which closes the window.
        if (seen)
            *seen = w->WebBrowser1->toPlainText();
        // Stopped before the click so that no further tick can press a second window. deleteLater
        // is needed because this code runs inside the timer's own signal.
        timer->stop();
        timer->deleteLater();
        w->btnOk->click();
    });
    timer->start(20);
    return timer;
}

// Runs the day page against a fresh server with the SMS settings pointing at a plain gateway.
// Tests change SetupData between bookings to vary the notice.
class ReservationSmsNotice : public FreshServerClient
{
protected:
    void SetUp() override
    {
        FreshServerClient::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // asked for here.
        if (HasFatalFailure())
            return;
        // The page and the server have separate clocks. Both are fixed before 12 March 2025, or
        // the bookings of that day would be judged against the real date.
        TResByDay::SetClock([] { return QDateTime(QDate(2025, 3, 10), QTime(10, 30)); });
        servercalendar::SetClock([] { return QDateTime(QDate(2025, 3, 10), QTime(10, 30)); });
        Vel::SetAppRightToLeft(false);
        UserPrivileges.clear();
        SetupData = TAppSetupDataRec();
        SetupData.SMSAllow = true;
        SetupData.SMSSendDoctor = SetupData.SMSSendClinic = SetupData.SMSSendReservations = true;
        SetupData.SMSSendPatient = true;
        SetupData.SMSLang = 1;
        SetupData.SMSUserName = QStringLiteral("clinic user");
        // The "+", "&" and "#" have meanings of their own in an address: left unencoded, "&" would
        // end the value and "#" would cut off the rest of the query.
        SetupData.SMSPassword = QStringLiteral("p+ss&w#rd");
        SetupData.FirmInfo.FirmName = QStringLiteral("Shifa & Sons");
        SetupData.SMSDomainName = gateway.host();
        ASSERT_NO_FATAL_FAILURE(store({
            "Insert Into FileTypes Values (7, 'عام', 'General')",
            "Insert Into Customers (Cust_id, File_type, File_id, Cust_name, Cust_name_e, Phone, Is_active) Values "
            "(1001, 7, 12, 'أحمد علي', 'Ahmad Ali', '0551234, 0559876', 1), "
            "(1002, 7, 13, 'سالم', 'Salem', '-123', 1), (1003, 7, 14, 'خالد', 'Khalid', '   ', 1)",
            "Insert Into Doctors (Doctor_id, Name_a, Name_e) Values (4, 'د. سالم', 'Dr Salem')",
            "Insert Into LClinic (Item_id, Name_a, Name_e) Values (41, 'الأسنان', 'Dental'), (42, 'الجراحة', 'Surgery')",
            // Dr Salem's Wednesday (day 5) duty: 10:00 to 12:00 in clinic 42.
            "Insert Into DoctorDuty (Doctor_id, Day_id, Clinic_id, Shift_id, Time_start, Time_end, Time_slot, IsHoliday) "
            "Values (4, 5, 42, 1, 1000, 1200, 15, 0)",
        }));
    }

    void TearDown() override
    {
        delete form;
        // Runs the deletions still waiting from deleteLater, while the application objects they
        // belong to are there.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TResByDay::SetClock(nullptr);
        servercalendar::SetClock(nullptr);
        // The timeout is static and outlives the test that shortened it.
        TFormShowWebURL::SetTimeoutMs(30000);
        SetupData = TAppSetupDataRec();
        FreshServerClient::TearDown();
    }

    // Books `cust` on the day page at 11:00 on 12 March (clinic 41 or none),
    // pressing Ok of the window when it shows an answer.
    QString book(qint64 cust, int clinic = 41, int time = 1100)
    {
        // The page is made by the first booking and used again by later ones in the same test;
        // TearDown deletes it.
        if (!form) {
            form = new TResByDay;
            if (!form->Open())
                return QStringLiteral("not opened");
        }
        // The date is not among the fields set below: the new reservation takes it from the day
        // shown, so the day comes first.
        form->SetDay(20250312);
        form->btnAdd->click();
        ClientDataSet &set = form->db();
        set.FieldByName(QStringLiteral("Doctor_id")).SetAsInteger(4);
        set.FieldByName(QStringLiteral("Clinic_id")).SetAsInteger(clinic);
        set.FieldByName(QStringLiteral("Trans_time")).SetAsInteger(time);
        set.FieldByName(QStringLiteral("Cust_id")).SetAsCurrency(Currency::fromUnits(cust));
        QString shown;
        // Started before the save, which does not return while the window is open.
        const QPointer<QTimer> driver = answerWindow([](TFormShowWebURL &w) { return w.Finished(); }, &shown);
        form->btnSave->click();
        // It must not outlive this call, since it writes into the local `shown`. The QPointer is
        // null if the timer has already deleted itself, and deleting null does nothing.
        delete driver.data(); // still there when no window opened
        EXPECT_EQ(set.State(), DataSetState::Browse) << messages.lastText().toStdString();
        return shown;
    }

    FakeGateway gateway;
    TResByDay *form = nullptr;
};

TEST_F(ReservationSmsNotice, ParametersArriveAsComposed)
{
    EXPECT_EQ(book(1001), QStringLiteral("Sent: OK."));
    ASSERT_EQ(gateway.targets.size(), 1);
    EXPECT_TRUE(gateway.targets[0].startsWith(QStringLiteral("/api/send.aspx?username=")));
    // The phone field holds "0551234, 0559876" and the first number is used. The clinic is Surgery
    // although 41, Dental, was booked, because the doctor's duty at 11:00 is in clinic 42.
    const struct
    {
        const char *name, *value;
    } english[] = {{"username", "clinic user"},
                   {"password", "p+ss&w#rd"},
                   {"language", "1"},
                   {"sender", "Shifa & Sons"},
                   {"mobile", "0551234"},
                   {"message", "-Patient Ahmad Ali-Doctor Dr Salem-Clinic Surgery-Reservation 12-03-2025 11:00"}};
    for (const auto &p : english)
        EXPECT_EQ(gateway.param(0, p.name), QString::fromUtf8(p.value)) << p.name;

    SetupData.SMSLang = 2;
    // Another time than 11:00, which this doctor already has taken on that day.
    book(1002, 41, 1130);
    ASSERT_EQ(gateway.targets.size(), 2);
    EXPECT_EQ(gateway.param(1, "language"), QStringLiteral("2"));
    EXPECT_EQ(gateway.param(1, "mobile"), QStringLiteral("123"));
    EXPECT_EQ(gateway.param(1, "message"),
              QStringLiteral("-المريض سالم-الطبيب _د. سالم-العياده الجراحة-الحجز 12-03-2025 11:30"));

    // Escaped for the gateway, then encoded for the address; a time no duty
    // covers names clinic 0, whatever the reservation's own clinic.
    SetupData.smsUniFormat = true;
    SetupData.SMSSendPatient = false;
    book(1001, 41, 1245);
    ASSERT_EQ(gateway.targets.size(), 3);
    EXPECT_EQ(gateway.param(2, "message"),
              QStringLiteral("-\\u0627\\u0644\\u0637\\u0628\\u064a\\u0628 _\\u062f. \\u0633\\u0627\\u0644\\u0645"
                             "-\\u0627\\u0644\\u0639\\u064a\\u0627\\u062f\\u0647 0"
                             "-\\u0627\\u0644\\u062d\\u062c\\u0632 12-03-2025 12:45"));
}

TEST_F(ReservationSmsNotice, NothingIsSentWithoutAPhoneOrWhenNoticesAreOff)
{
    book(1003); // a phone of blanks
    SetupData.SMSAllow = false;
    book(1001, 41, 1200);
    // The gateway lives in this thread, so a request sent by mistake would be recorded only once
    // events are processed.
    QApplication::processEvents();
    EXPECT_TRUE(gateway.targets.isEmpty());
}

TEST_F(ReservationSmsNotice, TheLogNeverHoldsThePassword)
{
    book(1001);
    QFile log(ProgramHome::logFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << log.fileName().toStdString();
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("/api/send.aspx?username=clinic%20user&password=*****&language=1")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("p+ss")));
    // The same start of the password in its percent-encoded form, where "+" is "%2B".
    EXPECT_FALSE(text.contains(QStringLiteral("p%2Bss")));
}

TEST_F(ReservationSmsNotice, ASilentGatewayLeavesTheWindowClosable)
{
    FakeGateway silent(true);
    SmsSettings s = SmsSettings::From(SetupData);
    s.domain = silent.host();
    SmsReservation r;
    r.phone = QStringLiteral("0551234");
    r.day = 20250312;
    const std::optional<ReservationSms::Notice> n = ReservationSms::Compose(s, r);
    ASSERT_TRUE(n);

    // Ok while the request hangs closes the window at once.
    QElapsedTimer clock;
    clock.start();
    // Ready once the gateway has the request, so that Ok is pressed while the answer is still
    // awaited.
    answerWindow([&](TFormShowWebURL &) { return !silent.targets.isEmpty(); });
    EXPECT_TRUE(ShowWebURL(n->address));
    // Below the driver's 10 s, so the press came from the request's arrival and not from the
    // driver giving up waiting.
    EXPECT_LT(clock.elapsed(), 9000);
    EXPECT_EQ(silent.targets.size(), 1);

    // Left alone, the request times out and says so.
    TFormShowWebURL::SetTimeoutMs(300);
    QString shown;
    answerWindow([](TFormShowWebURL &w) { return w.Finished(); }, &shown);
    EXPECT_TRUE(ShowWebURL(n->address));
    EXPECT_EQ(shown, QStringLiteral("The SMS gateway did not answer in time."));
}

TEST_F(ReservationSmsNotice, ScreenshotsOfTheWindow)
{
    for (const bool arabic : {false, true}) {
        Vel::SetAppRightToLeft(arabic);
        TFormShowWebURL w;
        w.Navigate(QUrl(QStringLiteral("http://") + gateway.host() + QStringLiteral("/api/send.aspx?x=1")));
        w.show();
        QElapsedTimer clock;
        clock.start();
        // The window is shown, not run as a modal one, so the test itself must process the events
        // that carry the request and its answer.
        while (!w.Finished() && clock.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        ASSERT_TRUE(w.Finished());
        EXPECT_EQ(w.WebBrowser1->toPlainText(), QStringLiteral("Sent: OK."));
        ASSERT_TRUE(w.grab().toImage().save(testsupport::screenshotFolder() + QStringLiteral("/Show_WebURL")
                                            + (arabic ? QStringLiteral("-ar.png") : QStringLiteral("-en.png"))));
    }
    Vel::SetAppRightToLeft(false);
}

} // namespace

TEST(ReservationSmsAddress, AGatewayGivenWithItsSchemeKeepsIt)
{
    const struct
    {
        const char *domain;
        const char *start;
    } cases[] = {
        {"sms.example.com", "http://sms.example.com/api/send.aspx?username="},
        {" sms.example.com/ ", "http://sms.example.com/api/send.aspx?username="},
        {"https://sms.example.com", "https://sms.example.com/api/send.aspx?username="},
        {"HTTPS://sms.example.com/", "HTTPS://sms.example.com/api/send.aspx?username="},
        {"http://old-gateway:8080", "http://old-gateway:8080/api/send.aspx?username="},
    };
    for (const auto &c : cases) {
        SmsSettings s;
        s.domain = QString::fromLatin1(c.domain);
        s.password = QStringLiteral("pw");
        const QUrl url = ReservationSms::SendAddress(s, QStringLiteral("0551234"), QStringLiteral("hi"));
        EXPECT_TRUE(url.toString(QUrl::FullyEncoded).startsWith(QString::fromLatin1(c.start), Qt::CaseInsensitive))
            << c.domain << " -> " << url.toString().toStdString();
        EXPECT_EQ(url.scheme(), QString::fromLatin1(c.start).section(QLatin1Char(':'), 0, 0).toLower());
        EXPECT_FALSE(
            ReservationSms::LogLine(s, QStringLiteral("0551234"), QStringLiteral("hi")).contains(QStringLiteral("pw")));
    }
}

TEST_F(ReservationSmsNotice, AGatewayOfHttpsIsReachedOverTls)
{
    // The gateway's certificate as a public authority's would be: known to the system.
    const QSslConfiguration system = QSslConfiguration::defaultConfiguration();
    // The default configuration belongs to the whole process, so a copy is extended and the
    // original is put back right after the booking, before an ASSERT can leave the test.
    QSslConfiguration trusting = system;
    trusting.addCaCertificate(QSslCertificate(testsupport::TestIdentity().certificatePem, QSsl::Pem));
    QSslConfiguration::setDefaultConfiguration(trusting);
    FakeGateway secure(false, true);
    SetupData.SMSDomainName = secure.host();
    EXPECT_EQ(book(1001), QStringLiteral("Sent: OK."));
    QSslConfiguration::setDefaultConfiguration(system);
    ASSERT_EQ(secure.targets.size(), 1);
    EXPECT_EQ(secure.param(0, "username"), QStringLiteral("clinic user"));
    EXPECT_EQ(secure.param(0, "password"), QStringLiteral("p+ss&w#rd"));
    // The fixture's plain gateway got nothing, so the notice did not go out a second time without
    // TLS.
    EXPECT_TRUE(gateway.targets.isEmpty());
}
