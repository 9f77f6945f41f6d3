// The client's start-up sequence against the application server on loopback,
// with its real dialogs driven as a user would: a server of another version
// ends the client after its message and offers no login; the connection setup
// is offered until the client reaches the server; two refused logins and a
// good one get in, three refused ones end the program; the first screen
// follows the user's kind; a change of user closes the screens and runs the
// sequence again; a server shown by another certificate than the one trusted
// gets nothing, not even a login; the contracts notice, the reservation
// expiry and the About box with the server's version.
#include "client/FreshServerClient.h"
#include "ProbeCommands.h"

#include "client/core/Client_Main_Form.h"
#include "client/core/Sec_Login.h"
#include "client/core/Setup_Connection.h"
#include "common/CurrentAccount.h"
#include "common/SetupData.h"
#include "common/ui/AppAbout.h"
#include "platform/remote/ServerClass.h"
#include "server/security/PasswordHash.h"
#include "toolkit/TqalColorButton.h"
#include "toolkit/TvelPanel.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelRadioButton.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/core/IniFile.h"
#include "toolkit/core/VelLanguage.h"
#include "toolkit/core/VelDates.h"
#include "support/RecordingRelay.h"
#include "support/TestSupport.h"
#include "support/TestTls.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QQueue>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

namespace {

const QStringList FirstScreens = {QStringLiteral("ShowAnalysisWaitingList"), QStringLiteral("ShowDoctorWaitingList"),
                                  QStringLiteral("ShowFrontDesk"), QStringLiteral("PrintRep504"),
                                  QStringLiteral("ShowPatHistory")};

// Plays the user's part in whichever dialog of the sequence is open: a login
// (name and password, then Ok), a connection setup (a TCP port for the local
// machine and Ok, or Cancel when the port is 0), or the About box (read and
// closed). A dialog beyond the prepared steps is counted and closed.
class DialogDriver
{
public:
    struct Login
    {
        QString name;
        QString password;
    };

    DialogDriver()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start();
    }
    void login(const QString &name, const QString &password) { m_logins.enqueue({name, password}); }
    void setup(int tcpPort) { m_setups.enqueue(tcpPort); }

    QStringList seen; // the dialogs met, in order
    QStringList loginNames; // the name each login dialog opened with
    QString aboutVersion;
    QStringList aboutTexts; // every text the About box showed
    QImage aboutShot;
    QSize aboutPicture;
    int unexpected = 0;
    bool loginUnderSetup = false; // a setup was offered with the login window already shown

private:
    void tick()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (auto *login = dynamic_cast<TSecLogin *>(modal)) {
            if (!login->btnOk->isEnabled())
                return; // the connection is still being made behind it
            if (m_logins.isEmpty())
                return closeUnexpected(login);
            const Login step = m_logins.dequeue();
            seen << QStringLiteral("login");
            loginNames << login->XUserName->text();
            login->XUserName->setText(step.name);
            login->XPassword->setText(step.password);
            login->btnOk->click();
        } else if (auto *setup = dynamic_cast<TSetupConnection *>(modal)) {
            if (m_setups.isEmpty())
                return closeUnexpected(setup);
            const int port = m_setups.dequeue();
            seen << QStringLiteral("setup");
            for (QWidget *window : QApplication::topLevelWidgets())
                loginUnderSetup = loginUnderSetup || (qobject_cast<TSecLogin *>(window) && window->isVisible());
            if (port == 0) {
                setup->btnCancel->click();
                return;
            }
            setup->rrLocal->setChecked(true);
            setup->xTCP1->setText(QString::number(port));
            setup->btnOk->click();
        } else if (auto *about = dynamic_cast<TAppAbout *>(modal)) {
            seen << QStringLiteral("about");
            aboutVersion = about->LVer->text();
            aboutTexts.clear();
            for (const TvelLabel *label : about->findChildren<TvelLabel *>())
                if (label->isVisible())
                    aboutTexts << label->text();
            aboutShot = about->grab().toImage();
            aboutPicture = about->Logo->pixmap().isNull() ? QSize() : about->Logo->pixmap().size();
            QTest::keyClick(about, Qt::Key_Escape); // Esc closes it, as Ok does
        }
    }
    void closeUnexpected(QDialog *dialog)
    {
        ++unexpected;
        dialog->reject();
    }

    QQueue<Login> m_logins;
    QQueue<int> m_setups;
    QTimer m_timer;
};

class StartupOnServer : public FreshServerClient
{
protected:
    void SetUp() override
    {
        FreshServerClient::SetUp();
        if (HasFatalFailure())
            return;
        probes::registerProbes(FirstScreens);
        probes::ran().clear();
        probes::opensScreens() = true;
        SetupData = TAppSetupDataRec();
        SetupData.WarnDayInc = 10;
        CurrentUser = TzSecUserInfo();
        // Users of each kind; the hashes are cheap to check in tests.
        const auto user = [](int id, const char *name, int doctor, int lab, int rad) {
            return QStringLiteral("Insert Into secUsers (User_id, Parent_id, User_name, User_pass, Features, "
                                  "Doctor_id, IS_Analyzes, IS_Radiology) Values (%1, 1, '%2', '%3', 0, %4, %5, %6)")
                .arg(id)
                .arg(QString::fromLatin1(name),
                     PasswordHash::make(QStringLiteral("pw-") + QString::fromLatin1(name), 1000))
                .arg(doctor)
                .arg(lab)
                .arg(rad);
        };
        for (const QString &statement : {user(60, "desk", 0, 0, 0), user(61, "doctor", 4, 0, 0),
                                         user(62, "lab", 4, 1, 0), user(63, "xray", 0, 0, 1)})
            ASSERT_TRUE(RemoteExec(statement)) << statement.toStdString();
        form = std::make_unique<TClientMainForm>(dm);
        form->Timer->stop();
        form->EndProgram = [this](int code) { endCodes << code; };
        form->show();
    }
    void TearDown() override { form.reset(); }

    QStringList openScreens() const
    {
        QStringList names;
        for (QMdiSubWindow *sub : form->MdiArea->subWindowList(QMdiArea::CreationOrder))
            names << sub->widget()->objectName();
        return names;
    }
    QStringList shownTexts() const
    {
        QStringList texts;
        for (const MessageRequest &request : messages.shown())
            texts << request.text;
        return texts;
    }

    DialogDriver driver;
    std::unique_ptr<TClientMainForm> form;
    QList<int> endCodes;
};

using Result = TClientMainForm::StartupResult;

TEST_F(StartupOnServer, TwoRefusedLoginsThenAGoodOneGetInAndTheNameIsKept)
{
    driver.login(QStringLiteral("desk"), QStringLiteral("wrong"));
    driver.login(QStringLiteral("desk"), QStringLiteral("pw-Desk"));
    driver.login(QStringLiteral("desk"), QStringLiteral("pw-desk"));
    form->TimerTimer();

    EXPECT_EQ(form->lastStartup(), Result::Ready);
    EXPECT_TRUE(endCodes.isEmpty());
    EXPECT_EQ(driver.seen, QStringList(3, QStringLiteral("login")));
    EXPECT_EQ(driver.unexpected, 0);
    EXPECT_EQ(shownTexts(), QStringList(2, QStringLiteral("Incorrect user name or password.")));
    EXPECT_EQ(CurrentUser.User_id, 60);
    EXPECT_EQ(CurrentUser.User_name, QStringLiteral("desk"));
    EXPECT_EQ(form->statusText(), QStringLiteral("Server connected"));
    EXPECT_EQ(Vel::IniReadValue(QStringLiteral("Login"), QStringLiteral("User name"), QString()).toString(),
              QStringLiteral("desk"));
    // No password, right or wrong, ever reaches the settings file.
    QFile ini(ProgramHome::iniFile());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray stored = ini.readAll();
    EXPECT_FALSE(stored.contains("pw-")) << stored.constData();
    EXPECT_FALSE(stored.contains("wrong")) << stored.constData();
}

// The whole start over TLS through a relay that reads what the client sends
// towards the server. Shown another certificate than the one it trusted (the
// server's replaced, or a machine posing as the server), the client warns,
// offers no login and sends nothing; shown the trusted one, it logs in with
// what the user typed.
TEST_F(StartupOnServer, AServerShowingAnotherCertificateThanTheTrustedOneIsSentNothing)
{
    dm.Disconnect();
    const remote::TlsIdentity impostor = testsupport::MakeTestIdentity();
    const QString impostorFingerprint = remote::certificateFingerprint(impostor.certificatePem);
    const auto pointAt = [](const RecordingRelay &relay) {
        ConnectionIni ini;
        ini.tcpPort = relay.port();
        ini.fingerprint = testsupport::TestTlsFingerprint();
        return ini.write();
    };

    RecordingRelay posing(server->tcpPort(), impostor);
    ASSERT_TRUE(pointAt(posing));
    driver.setup(0); // the connection setup offered after the warning, cancelled
    driver.login(QStringLiteral("desk"), QStringLiteral("pw-desk"));
    form->TimerTimer();
    EXPECT_EQ(form->lastStartup(), Result::Halted);
    EXPECT_EQ(driver.seen, QStringList{QStringLiteral("setup")}) << "no login offered";
    ASSERT_GE(messages.count(), 1);
    EXPECT_TRUE(messages.shown().first().text.contains(QStringLiteral("has changed")))
        << messages.shown().first().text.toStdString();
    EXPECT_TRUE(messages.shown().first().text.contains(impostorFingerprint));
    EXPECT_EQ(posing.sent(), QByteArray()) << "nothing the client sent got through";
    EXPECT_EQ(CurrentUser.User_id, 0);

    // The login still waiting is typed into the start that meets the trusted certificate.
    RecordingRelay trusted(server->tcpPort());
    ASSERT_TRUE(pointAt(trusted));
    messages.clear();
    form->TimerTimer();
    EXPECT_EQ(form->lastStartup(), Result::Ready);
    EXPECT_EQ(CurrentUser.User_name, QStringLiteral("desk"));
    const QByteArray sent = trusted.sent();
    EXPECT_TRUE(sent.contains("TUserSecurity.Login_User")) << sent.left(400).toStdString();
    EXPECT_TRUE(sent.contains(Vel::EncodeUrlLetters(u"pw-desk").toLatin1()));
    EXPECT_EQ(driver.unexpected, 0);
}

TEST_F(StartupOnServer, ANameTypedInAnotherCaseRunsAsItsUserAndIsKeptAsTyped)
{
    driver.login(QStringLiteral("DESK"), QStringLiteral("pw-desk"));
    form->TimerTimer();

    EXPECT_EQ(form->lastStartup(), Result::Ready);
    EXPECT_EQ(CurrentUser.User_id, 60);
    EXPECT_EQ(CurrentUser.User_name, QStringLiteral("desk"));
    EXPECT_EQ(Vel::IniReadValue(QStringLiteral("Login"), QStringLiteral("User name"), QString()).toString(),
              QStringLiteral("DESK"));
}

TEST_F(StartupOnServer, ThreeRefusedLoginsEndTheProgram)
{
    for (const char *password : {"a", "b", "c"})
        driver.login(QStringLiteral("doctor"), QString::fromLatin1(password));
    form->TimerTimer();

    EXPECT_EQ(form->lastStartup(), Result::Halted);
    EXPECT_EQ(endCodes, QList<int>{1});
    EXPECT_EQ(driver.seen.size(), 3);
    EXPECT_EQ(driver.unexpected, 0);
    EXPECT_EQ(CurrentUser.User_id, 0);
    EXPECT_TRUE(probes::ran().isEmpty());
    EXPECT_EQ(
        Vel::IniReadValue(QStringLiteral("Login"), QStringLiteral("User name"), QStringLiteral("none")).toString(),
        QStringLiteral("none"));
}

TEST_F(StartupOnServer, TheFirstScreenFollowsTheUserKindAndAChangeOfUserStartsAgain)
{
    driver.login(QStringLiteral("Admin"), QStringLiteral("s3cret"));
    form->TimerTimer();
    ASSERT_EQ(form->lastStartup(), Result::Ready);
    EXPECT_EQ(openScreens(), QStringList{QStringLiteral("ShowFrontDesk")});

    const struct
    {
        const char *user;
        const char *firstScreen;
    } users[] = {
        {"doctor", "ShowDoctorWaitingList"},
        {"lab", "ShowAnalysisWaitingList"}, // also linked to a doctor
        {"xray", "ShowAnalysisWaitingList"},
        {"desk", "ShowFrontDesk"},
    };
    QString previous = QStringLiteral("Admin");
    for (const auto &u : users) {
        SCOPED_TRACE(u.user);
        const QString name = QString::fromLatin1(u.user);
        driver.login(name, QStringLiteral("pw-") + name);
        form->btnChangeUser->click();
        EXPECT_EQ(form->lastStartup(), Result::Ready);
        EXPECT_EQ(driver.loginNames.last(), previous);
        EXPECT_EQ(CurrentUser.User_name, name);
        // The screens of the user before are gone; only the new first screen is open.
        EXPECT_EQ(openScreens(), QStringList{QString::fromLatin1(u.firstScreen)});
        previous = name;
    }
    EXPECT_EQ(driver.unexpected, 0);
    EXPECT_TRUE(endCodes.isEmpty());
}

TEST_F(StartupOnServer, AScreenThatRefusesToCloseKeepsTheUser)
{
    driver.login(QStringLiteral("desk"), QStringLiteral("pw-desk"));
    form->TimerTimer();
    ASSERT_EQ(form->lastStartup(), Result::Ready);

    // An editor with unsaved changes that says no to closing.
    class Stubborn : public QWidget
    {
    protected:
        void closeEvent(QCloseEvent *event) override { event->ignore(); }
    };
    auto *editor = new Stubborn;
    editor->setObjectName(QStringLiteral("Editor"));
    ShowNewScreen(editor);
    form->btnChangeUser->click();
    EXPECT_EQ(driver.seen, QStringList{QStringLiteral("login")});
    EXPECT_EQ(CurrentUser.User_name, QStringLiteral("desk"));
    EXPECT_TRUE(openScreens().contains(QStringLiteral("Editor")));
}

TEST_F(StartupOnServer, TheConnectionSetupIsOfferedUntilTheServerAnswers)
{
    int deadPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        deadPort = probe.serverPort();
    }
    dm.Disconnect();
    ConnectionIni ini;
    ini.tcpPort = deadPort;
    ASSERT_TRUE(ini.write());

    // Cancelling the setup ends the program at once.
    driver.setup(0);
    form->TimerTimer();
    EXPECT_EQ(form->lastStartup(), Result::Halted);
    EXPECT_EQ(endCodes, QList<int>{1});
    EXPECT_EQ(driver.seen, QStringList{QStringLiteral("setup")});
    EXPECT_TRUE(driver.loginUnderSetup) << "the login window shows while the connection is made";
    ASSERT_GE(messages.count(), 1);
    EXPECT_TRUE(messages.shown().first().text.startsWith(QStringLiteral("Connection to Halvoran System Server Fails")))
        << messages.shown().first().text.toStdString();

    // Ok on the server's port stores it and the sequence goes on to the login.
    endCodes.clear();
    driver.seen.clear();
    driver.setup(server->tcpPort());
    driver.login(QStringLiteral("desk"), QStringLiteral("pw-desk"));
    form->TimerTimer();
    EXPECT_EQ(form->lastStartup(), Result::Ready);
    EXPECT_EQ(driver.seen, (QStringList{QStringLiteral("setup"), QStringLiteral("login")}));
    EXPECT_EQ(ConnectionIni::read(0, 0).tcpPort, server->tcpPort());
    EXPECT_TRUE(endCodes.isEmpty());
}

TEST_F(StartupOnServer, ContractsNearTheirEndAreAnnouncedAndPastReservationsBecomeMissed)
{
    const int today = Vel::QDateToIntDate(QDate::currentDate());
    const int inDays = Vel::QDateToIntDate(QDate::currentDate().addDays(3));
    const int later = Vel::QDateToIntDate(QDate::currentDate().addDays(30));
    const int yesterday = Vel::QDateToIntDate(QDate::currentDate().addDays(-1));
    const auto contract = [](int id, int stop, int warn) {
        return QStringLiteral("Insert Into company_Contracts (Contract_id, Company_id, Contract_Name_a, "
                              "Contract_Name_e, Responsible_Name_a, Responsible_Name_e, Date_Stop, ShowWarning) "
                              "Values (%1, 1, 'a', 'e', 'a', 'e', %2, %3)")
            .arg(id)
            .arg(stop)
            .arg(warn);
    };
    for (const QString &statement :
         {contract(1, today, 1), contract(2, inDays, 1), contract(3, inDays, 0), contract(4, later, 1),
          QStringLiteral("Insert Into Reservations (Booking_Id, Clinic_id, Doctor_id, Trans_date, Trans_time, Cust_id, "
                         "Status_id) Values (1, 1, 1, %1, 600, 5, 1)")
              .arg(yesterday),
          QStringLiteral("Insert Into Reservations (Booking_Id, Clinic_id, Doctor_id, Trans_date, Trans_time, Cust_id, "
                         "Status_id) Values (2, 1, 1, %1, 600, 6, 1)")
              .arg(today)})
        ASSERT_NO_FATAL_FAILURE(store({statement}));
    static QStringList where;
    static bool registered = false;
    if (!registered) {
        registered = true;
        RegisterCommand(QStringLiteral("ShowExpiringContracts"), [](const QString &text) { where << text; });
    }
    where.clear();

    driver.login(QStringLiteral("desk"), QStringLiteral("pw-desk"));
    form->TimerTimer();
    ASSERT_EQ(form->lastStartup(), Result::Ready);
    EXPECT_EQ(shownTexts(),
              QStringList{QStringLiteral(
                  "There are( 2) contracts of  Companies approach to end Please Take a suitable action.")});
    EXPECT_TRUE(form->btnRep504edit->isVisibleTo(form.get()));
    EXPECT_TRUE(form->btnRep504edit->text().contains(QStringLiteral("( 2)")))
        << form->btnRep504edit->text().toStdString();
    EXPECT_EQ(probes::ran(), (QStringList{QStringLiteral("PrintRep504"), QStringLiteral("ShowFrontDesk")}));
    EXPECT_EQ(
        RemoteDLookup(QStringLiteral("Reservations"), QStringLiteral("Status_id"), QStringLiteral("Booking_Id = 1"))
            .toInt(),
        3);
    EXPECT_EQ(
        RemoteDLookup(QStringLiteral("Reservations"), QStringLiteral("Status_id"), QStringLiteral("Booking_Id = 2"))
            .toInt(),
        1);

    // The notice button lists the same contracts.
    form->btnRep504edit->click();
    ASSERT_EQ(where.size(), 1);
    EXPECT_EQ(RemoteDCount(QStringLiteral("company_Contracts"), where.first()), 2);
}

TEST_F(StartupOnServer, TheHijriBoxAndThePatientHistoryButtonFollowTheSettings)
{
    driver.login(QStringLiteral("desk"), QStringLiteral("pw-desk"));
    form->TimerTimer();
    ASSERT_EQ(form->lastStartup(), Result::Ready);
    // The defaults the first login stored: Gregorian dates, patient history on.
    EXPECT_FALSE(form->spnHijriAdjust->isVisibleTo(form->pnlDate));
    EXPECT_TRUE(form->commandButton(QStringLiteral("ShowPatHistory"))->isVisibleTo(form->pnlTrans));

    for (const char *statement : {"Update Settings Set Setting_value = 'True' Where Setting_id = 146",
                                  "Update Settings Set Setting_value = '-1' Where Setting_id = 147",
                                  "Update Settings Set Setting_value = 'False' Where Setting_id = 200"})
        ASSERT_TRUE(RemoteExec(QString::fromLatin1(statement))) << statement;
    driver.login(QStringLiteral("desk"), QStringLiteral("pw-desk"));
    form->btnChangeUser->click();
    ASSERT_EQ(form->lastStartup(), Result::Ready);
    EXPECT_TRUE(SetupData.UseHijri);
    EXPECT_TRUE(form->lblHijriAdjust->isVisibleTo(form->pnlDate));
    EXPECT_TRUE(form->spnHijriAdjust->isVisibleTo(form->pnlDate));
    EXPECT_EQ(form->spnHijriAdjust->value(), -1);
    EXPECT_FALSE(form->pnlDate->isVisible()); // the box's own panel stays hidden
    EXPECT_FALSE(form->commandButton(QStringLiteral("ShowPatHistory"))->isVisibleTo(form->pnlTrans));
}

TEST_F(StartupOnServer, TheAboutBoxShowsTheServerVersion)
{
    driver.login(QStringLiteral("desk"), QStringLiteral("pw-desk"));
    form->TimerTimer();
    ASSERT_EQ(form->lastStartup(), Result::Ready);
    form->btnAbout->click();
    EXPECT_EQ(driver.seen.last(), QStringLiteral("about"));
    EXPECT_EQ(driver.aboutVersion, QStringLiteral("Ver: 5.0.23"));
}

// The About box as the user opens it from the system control menu with the
// mouse, in either language: the program's picture, the name with the
// server's version, what the system does and the maker's notices, each text
// of the interface language; Esc closes it.
TEST_F(StartupOnServer, TheAboutBoxTellsTheSystemItsVersionAndItsMaker)
{
    driver.login(QStringLiteral("desk"), QStringLiteral("pw-desk"));
    form->TimerTimer();
    ASSERT_EQ(form->lastStartup(), Result::Ready);
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Vel::SetAppRightToLeft(arabic);
        QTest::mouseClick(form->btnSystemControl, Qt::LeftButton);
        ASSERT_TRUE(form->btnAbout->isVisible());
        QTest::mouseClick(form->btnAbout, Qt::LeftButton);
        ASSERT_TRUE(testsupport::waitFor([&] { return !driver.aboutShot.isNull(); }));
        EXPECT_EQ(driver.seen.last(), QStringLiteral("about"));
        EXPECT_FALSE(driver.aboutPicture.isEmpty()) << "the program's picture";
        const QStringList expected =
            arabic ? QStringList{QStringLiteral("نظام حسابات المرضى والعيادات"), QStringLiteral("الإصدار: 5.0.23"),
                                 QStringLiteral("© Halvoran. جميع الحقوق محفوظة."),
                                 QStringLiteral("الدعم الفني والمبيعات: الجهة التي قامت بتركيب النظام في مركزكم.")}
                   : QStringList{QStringLiteral("Halvoran System"), QStringLiteral("Ver: 5.0.23"),
                                 QStringLiteral("© Halvoran. All rights reserved."),
                                 QStringLiteral("Support and sales: the supplier who installed the system at your "
                                                "centre.")};
        for (const QString &text : expected)
            EXPECT_TRUE(driver.aboutTexts.contains(text))
                << text.toStdString() << " in " << driver.aboutTexts.join(u'|').toStdString();
        EXPECT_GE(driver.aboutTexts.size(), 7) << driver.aboutTexts.join(u'|').toStdString();
        for (const QString &text : driver.aboutTexts)
            EXPECT_EQ(text.contains(QRegularExpression(QStringLiteral("[\\x{0600}-\\x{06FF}]"))), arabic)
                << text.toStdString();
        EXPECT_TRUE(driver.aboutShot.save(testsupport::screenshotFolder()
                                          + QStringLiteral("/AppAbout-%1.png").arg(arabic ? "ar" : "en")));
        driver.aboutShot = QImage();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "Esc closed it";
    }
    Vel::SetAppRightToLeft(false);
}

// A server that answers another version text and nothing else.
class OldServer : public remote::ServerClass
{
public:
    void GetVersion(remote::Call &call) { call.setResult(QStringLiteral("5.0.22")); }
};

TEST(StartupVersion, AServerOfAnotherVersionEndsTheClientAfterItsMessageWithoutALogin)
{
    testsupport::TempHome home;
    ProgramHome::set(home.path(), QStringLiteral("HalvoranClient"));
    auto classes = std::make_shared<remote::ServerClassRegistry>();
    auto spec = remote::ServerClassInfo::of<OldServer>(QStringLiteral("TMethodAdmin"));
    spec.method(QStringLiteral("GetVersion"), {}, remote::ValueType::Text, &OldServer::GetVersion,
                remote::Access::BeforeLogin);
    classes->add(std::move(spec));
    remote::RemoteServer server(classes);
    QString error;
    ASSERT_TRUE(server.start(testsupport::TlsOptions(), &error)) << error.toStdString();
    ConnectionIni ini;
    ini.tcpPort = server.tcpPort();
    ASSERT_TRUE(ini.write());

    RecordingMessageService messages;
    TDM dm;
    dm.TimeoutMs = 10000;
    DialogDriver driver;
    TClientMainForm form(dm);
    form.Timer->stop();
    QList<int> endCodes;
    form.EndProgram = [&](int code) { endCodes << code; };
    form.TimerTimer();

    EXPECT_EQ(form.lastStartup(), TClientMainForm::StartupResult::Terminated);
    EXPECT_EQ(endCodes, QList<int>{0});
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().text, QStringLiteral("The Server version and client version are not the same."));
    EXPECT_EQ(messages.last().icon, MessageIcon::Error);
    EXPECT_TRUE(driver.seen.isEmpty());
    EXPECT_EQ(driver.unexpected, 0);
}

} // namespace
