// The general settings dialog against the real server: it opens on the
// stored settings, Ok writes every control through the settings writer (read
// back from the database), numbers are checked before anything is kept,
// Cancel keeps nothing, passwords are masked and never reach a log, the open
// procedure obeys the Open right, and the logo follows the settings file.
// Screenshots of the dialog in English and Arabic go under the build folder.
#include "AdminOnServer.h"

#include "client/admin/Settings_General.h"
#include "client/core/ClientSettings.h"
#include "toolkit/BringFormToFront.h"
#include "toolkit/TqalCheckBox.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelGroupBox.h"
#include "toolkit/TvelPageControl.h"
#include "toolkit/TvelRadioButton.h"
#include "toolkit/ToolkitStart.h"
#include "toolkit/core/IniFile.h"
#include "toolkit/core/VelLanguage.h"

#include <QTest>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTabBar>

namespace {

// Gives each test a freshly loaded Settings table and at most one dialog of its own. Tests put
// values in with store(), make the dialog with open(), click, call closed() to let a finished
// dialog be deleted, and then compare stored() and SetupData with what they expect.
class SettingsDialog : public AdminOnServer
{
protected:
    void SetUp() override
    {
        AdminOnServer::SetUp();
        // A failed ASSERT in the base SetUp() returns only from that function, so this stops the
        // queries below from running on a half-made fixture.
        if (HasFatalFailure())
            return;
        // Emptied before the load, so that no test sees values saved by an earlier one. The load
        // has to leave rows behind, because store() is an Update and adds none.
        run(QStringLiteral("Delete From Settings"));
        ASSERT_TRUE(LoadSettings(adminId));
    }
    void TearDown() override
    {
        // The dialog goes before the base takes down what it works on. The pointer is null when
        // the dialog has already been deleted, and deleting null does nothing.
        delete dialog;
        AdminOnServer::TearDown();
    }

    // Deletes the dialog of an earlier call, so a reference from that call must not be used again.
    // The date picker is replaced by one that reads pickedDate at the click, so a test may change
    // the date after opening.
    TSettingsGeneral &open()
    {
        delete dialog;
        dialog = new TSettingsGeneral;
        dialog->PickDate = [this](bool) { return pickedDate; };
        dialog->show();
        return *dialog;
    }
    // A deleteLater() is carried out by the event loop, which the tests do not run. Sending the
    // deferred deletes by hand makes the dialog pointer turn null if the dialog was closed for
    // good.
    void closed() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    QString stored(int id, int user)
    {
        const QVariant v = value(QStringLiteral("Select Setting_value From Settings Where Setting_id = ? And "
                                                "User_ID = ? And Dept_ID = 0"),
                                 {id, user});
        // A null value gets a text of its own, so a failed comparison tells it from a stored empty
        // text.
        return v.isNull() ? QStringLiteral("<none>") : v.toString();
    }
    // Changes the database only. SetupData keeps its old value until the settings are loaded
    // again.
    void store(int id, int user, const QString &text)
    {
        run(QStringLiteral("Update Settings Set Setting_value = ? Where Setting_id = ? And User_ID = ?"),
            {text, id, user});
    }
    // Every log file of the client and the server, as one text.
    QString allLogs() const
    {
        QString text;
        QDirIterator it(home.path(), {QStringLiteral("*.LOG"), QStringLiteral("*.log")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(f.readAll());
        }
        return text;
    }

    static constexpr int adminId = 2;
    // Turns null by itself when the dialog is deleted, which is how the tests tell a closed dialog
    // from one that stayed open.
    QPointer<TSettingsGeneral> dialog;
    int pickedDate = 0;
};

} // namespace

TEST_F(SettingsDialog, OpensOnTheStoredSettingsWithPasswordsMasked)
{
    // The user is part of a setting's key: 0 for most of these rows, adminId for 148 and -1 for
    // 278. Asking for the right id under another user would miss the row.
    const struct
    {
        int id, user;
        const char *text;
    } rows[] = {{100, 0, "Clinic A"}, {150, 0, "True"},     {156, 0, "2"},      {159, 0, "7"},
                {277, 0, "15.5"},     {213, 0, "2"},        {211, 0, "sms-pw"}, {278, -1, "True"},
                {233, 0, "20250301"}, {148, adminId, "25"}, {212, 0, "False"},  {229, 0, "wsl-pw"}};
    for (const auto &r : rows)
        store(r.id, r.user, QString::fromUtf8(r.text));
    // Memory and database now disagree on the name. The dialog must show "Clinic A", which proves
    // that it reads the stored rows and not the cached record.
    SetupData.FirmInfo.FirmName = QStringLiteral("changed in memory only");

    TSettingsGeneral &d = open();
    EXPECT_EQ(d.Pages->ActivePageIndex(), 0);
    EXPECT_EQ(d.FirmName->text(), QStringLiteral("Clinic A"));
    EXPECT_TRUE(d.ShowingPeriodics->isChecked());
    // The stored number picks the button: 2 in setting 156 checks R[2], and 7 in setting 159
    // checks R[7].
    EXPECT_TRUE(d.R[2]->isChecked());
    EXPECT_TRUE(d.R[7]->isChecked());
    EXPECT_EQ(d.txtTax_Ratio->text(), QStringLiteral("15.5"));
    EXPECT_TRUE(d.rbAarabic->isChecked());
    EXPECT_EQ(d.WarnDayInc->text(), QStringLiteral("25"));
    // Dates are stored as year, month, day in one number, so 20250301 is shown as 01/03/2025.
    EXPECT_EQ(d.MohExpDate->text(), QStringLiteral("01/03/2025"));
    EXPECT_EQ(d.CurrName2->text(), QStringLiteral("ريالان"));
    // Ticked once, the Zakat rule cannot be switched off here.
    EXPECT_TRUE(d.ChUseZakateRestriction->isChecked());
    EXPECT_FALSE(d.ChUseZakateRestriction->isEnabled());

    // The echo mode changes only what is drawn. text() still returns the real password, so both
    // the value and the masking can be checked.
    EXPECT_EQ(d.txtPassword->text(), QStringLiteral("sms-pw"));
    EXPECT_EQ(d.txtPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(d.Password->text(), QStringLiteral("wsl-pw"));
    EXPECT_EQ(d.Password->echoMode(), QLineEdit::Password);

    // The SMS group follows its box.
    EXPECT_FALSE(d.SmsGroup->isEnabled());
    d.ChSendSMS->click();
    EXPECT_TRUE(d.SmsGroup->isEnabled());
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
}

// Changes controls on several pages, saves once, and then looks at the result in four places: the
// table, the reloaded cache, the logs and a newly opened dialog.
TEST_F(SettingsDialog, OkWritesTheControlsThroughTheSettingsWriterAndNoLogHoldsAPassword)
{
    pickedDate = 20260115;
    TSettingsGeneral &d = open();
    d.FirmName->setText(QStringLiteral("مستوصف النور"));
    d.CurrName1->setText(QStringLiteral("دينار"));
    d.ShowingPeriodics->click();
    // Typed over the stored days, as the box shows them selected.
    d.WarnDayInc->selectAll();
    QTest::keyClicks(d.WarnDayInc, QStringLiteral("7"));
    EXPECT_EQ(d.WarnDayInc->text(), QStringLiteral("7"));
    d.R[3]->setChecked(true);
    d.R[9]->setChecked(true);
    // Index -1 means no printer is chosen. It is saved as the text "-1" in setting 154 under
    // adminId, not skipped.
    d.Printer[4]->setCurrentIndex(-1);
    d.txtPassword->setText(QStringLiteral("gw-Secret-1"));
    d.txtUserName->setText(QStringLiteral("clinic")); // saved although SMS stays off
    d.rbAarabic->setChecked(true);
    d.Password->setText(QStringLiteral("wsl-Secret-2"));
    d.MOHNumber->setText(QStringLiteral("123"));
    // pickedDate already holds a date, so an unchanged box shows that the click had no effect. The
    // same click works once the switch below has turned the group on.
    d.btnMohExpDate->click();
    EXPECT_EQ(d.MohExpDate->text(), QStringLiteral("00/00/0000")) << "the Waseel group is off";
    d.chWaseelSwitchActive->click();
    d.btnMohExpDate->click();
    EXPECT_EQ(d.MohExpDate->text(), QStringLiteral("15/01/2026"));
    d.txtTax_Ratio->setText(QStringLiteral("15"));
    // The box can still be clicked here because the rule is off. After the save it must come back
    // ticked and locked, as the end of the test checks.
    d.ChUseZakateRestriction->click();
    d.xVatNumber->setText(QStringLiteral("300012345600003"));
    d.btnOk->click();
    closed();
    EXPECT_TRUE(dialog.isNull()) << "Ok closes the dialog";
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();

    // Each row names the user the value must be saved under. Settings 148 and 154 belong to
    // adminId and 278 to -1, so a value written for the wrong user fails here.
    const struct
    {
        int id, user;
        QString text;
    } expected[] = {
        {100, 0, QStringLiteral("مستوصف النور")},
        {104, 0, QStringLiteral("دينار")},
        {150, 0, QStringLiteral("True")},
        {148, adminId, QStringLiteral("7")},
        {156, 0, QStringLiteral("3")},
        {159, 0, QStringLiteral("9")},
        {154, adminId, QStringLiteral("-1")},
        {211, 0, QStringLiteral("gw-Secret-1")},
        {210, 0, QStringLiteral("clinic")},
        {212, 0, QStringLiteral("False")},
        {213, 0, QStringLiteral("2")},
        {229, 0, QStringLiteral("wsl-Secret-2")},
        {232, 0, QStringLiteral("123")},
        {233, 0, QStringLiteral("20260115")},
        {277, 0, QStringLiteral("15")},
        {278, -1, QStringLiteral("True")},
        {279, 0, QStringLiteral("300012345600003")},
        {139, 0, QStringLiteral("1")},
        {220, 0, QStringLiteral("True")},
    };
    for (const auto &e : expected)
        EXPECT_EQ(stored(e.id, e.user), e.text) << e.id << " of user " << e.user;
    // The cache was loaded again after the save.
    EXPECT_EQ(SetupData.WarnDayInc, 7);
    EXPECT_EQ(SetupData.ConsultID, 1);
    EXPECT_EQ(SetupData.WaseelInfo.MOHExpDate, 20260115);

    // Both passwords typed above contain "Secret", so one search covers them. The logs are read
    // after the save, when its statements have been run.
    const QString logs = allLogs();
    EXPECT_FALSE(logs.contains(QStringLiteral("Secret"))) << logs.toStdString();

    TSettingsGeneral &again = open();
    EXPECT_TRUE(again.ChUseZakateRestriction->isChecked());
    EXPECT_FALSE(again.ChUseZakateRestriction->isEnabled());
}

TEST_F(SettingsDialog, CancelKeepsNothing)
{
    // A copy taken before the dialog opens, to show that typing and cancelling leave the cache as
    // it was.
    const TAppSetupDataRec before = SetupData;
    TSettingsGeneral &d = open();
    d.FirmName->setText(QStringLiteral("Not kept"));
    d.WarnDayInc->setText(QStringLiteral("44"));
    d.ShowingPeriodics->click();
    d.btnCancel->click();
    closed();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(stored(100, 0), QStringLiteral("إسم المنشأة"));
    EXPECT_EQ(stored(148, adminId), QStringLiteral("10"));
    EXPECT_EQ(stored(150, 0), QStringLiteral("False"));
    EXPECT_EQ(SetupData.FirmInfo.FirmName, before.FirmInfo.FirmName);
    EXPECT_EQ(SetupData.WarnDayInc, before.WarnDayInc);
}

// Each case has one wrong box: a letter among digits, an empty text, and a number with two points.
// The member pointer lets one loop fill a different box each time.
TEST_F(SettingsDialog, ABoxThatMustHoldANumberStopsOkBeforeAnythingIsKept)
{
    const struct
    {
        TvelEdit *TSettingsGeneral::*box;
        const char *text;
        int page;
    } cases[] = {{&TSettingsGeneral::MOHNumber, "12a", 5},
                 {&TSettingsGeneral::xInv_width, "", 2},
                 {&TSettingsGeneral::txtTax_Ratio, "1.2.3", 6}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Cleared for each case, so the count of 1 below belongs to this click alone.
        messages.clear();
        TSettingsGeneral &d = open();
        // A valid change is made beside the wrong one. If Ok wrote values while still checking,
        // this name would reach the table or the cache.
        d.FirmName->setText(QStringLiteral("Typed before the wrong box"));
        (d.*c.box)->setText(QString::fromUtf8(c.text));
        d.btnOk->click();
        // Run although the dialog should stay: without it a dialog already marked for deletion
        // would still exist, and the next check would pass wrongly.
        closed();
        ASSERT_FALSE(dialog.isNull()) << "the dialog stays open";
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.lastText(), QStringLiteral("'%1' is not a valid number.").arg(QString::fromUtf8(c.text)));
        EXPECT_EQ(d.Pages->ActivePageIndex(), c.page);
        EXPECT_EQ(stored(100, 0), QStringLiteral("إسم المنشأة"));
        EXPECT_EQ(SetupData.FirmInfo.FirmName, QStringLiteral("إسم المنشأة"));
    }
}

// Warning days typed below 0, as the administrator types them: Ok says why
// in the interface language, shows the box on its page with the typed text,
// and keeps nothing; the stored days stay.
TEST_F(SettingsDialog, NegativeWarningDaysAreRefusedAndNothingIsKept)
{
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        // Set before open(), because the dialog takes its language when it is made.
        Vel::SetAppRightToLeft(arabic);
        messages.clear();
        TSettingsGeneral &d = open();
        QTest::mouseClick(d.FirmName, Qt::LeftButton);
        d.FirmName->selectAll();
        QTest::keyClicks(d.FirmName, QStringLiteral("Typed before the days"));
        QTabBar *tabs = d.Pages->tabBar();
        // The days box is on the second page and has to be visible before it can be clicked and
        // typed into.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center()); // Transactions
        ASSERT_TRUE(d.WarnDayInc->isVisible());
        QTest::mouseClick(d.WarnDayInc, Qt::LeftButton);
        d.WarnDayInc->selectAll();
        QTest::keyClicks(d.WarnDayInc, QStringLiteral("-3"));
        // Goes back to the first page before Ok, so that finding page 1 active afterwards proves
        // that the refusal switched to it.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        QTest::mouseClick(d.btnOk, Qt::LeftButton);
        closed();
        ASSERT_FALSE(dialog.isNull()) << "the dialog stays open";
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.lastText(), arabic ? QStringLiteral("عدد أيام الإخطار قبل نهاية تعاقد الشركة لا يقل عن صفر.")
                                              : QStringLiteral("The number of days of warning before a company "
                                                               "contract's end cannot be below 0."));
        EXPECT_EQ(d.WarnDayInc->text(), QStringLiteral("-3")) << "the typed text stays";
        EXPECT_EQ(d.Pages->ActivePageIndex(), 1) << "its page is shown";
        EXPECT_EQ(stored(148, adminId), QStringLiteral("10"));
        EXPECT_EQ(stored(100, 0), QStringLiteral("إسم المنشأة"));
        EXPECT_EQ(SetupData.WarnDayInc, 10);
        EXPECT_EQ(SetupData.FirmInfo.FirmName, QStringLiteral("إسم المنشأة"));
    }
    Vel::SetAppRightToLeft(false);
}

TEST_F(SettingsDialog, TheOpenProcedureObeysTheOpenRightSilentlyAndOpensOneDialog)
{
    // Counts hidden widgets too, since allWidgets() lists them as well. Each matching name adds 1.
    auto openDialogs = [] {
        int n = 0;
        for (QWidget *w : QApplication::allWidgets())
            n += w->objectName() == QLatin1String("SettingsGeneral");
        return n;
    };
    // The key is written in lower case and CanOperate keeps its default. Setting that one flag
    // further down is enough to open the dialog, so the flag decides the refusal.
    TzSecUsersFormPreviliges refused;
    refused.ScreenKey = QStringLiteral("settings_general");
    UserPrivileges = {refused};
    ShowSettingsGeneral();
    EXPECT_EQ(openDialogs(), 0);
    EXPECT_EQ(messages.count(), 0);

    UserPrivileges[0].CanOperate = true;
    ShowSettingsGeneral();
    // The second call must find the dialog of the first, which is why the count below is 1 and not
    // 2.
    ShowSettingsGeneral();
    EXPECT_EQ(openDialogs(), 1);
    // This dialog was not made by open(), so the fixture does not delete it. The test closes it
    // and checks that it is gone.
    QPointer<QWidget> shown = FindOpenForm(QStringLiteral("SettingsGeneral"));
    ASSERT_FALSE(shown.isNull());
    shown->close();
    closed();
    EXPECT_TRUE(shown.isNull());
}

TEST_F(SettingsDialog, TheLogoFollowsTheSettingsFileAndRemovingItAsksFirst)
{
    const QString logoPath = [] {
        return Vel::IniReadValue(QStringLiteral("Logo"), QStringLiteral("LogoPath"), QString()).toString();
    }();
    (void)logoPath;
    auto iniLogo = [] {
        return Vel::IniReadValue(QStringLiteral("Logo"), QStringLiteral("LogoPath"), QString()).toString();
    };
    // Names a file that was never created. It is written before open(), because the dialog tries
    // to load the picture as it opens.
    ASSERT_TRUE(
        Vel::IniWriteValue(QStringLiteral("Logo"), QStringLiteral("LogoPath"), home.file(QStringLiteral("gone.png"))));
    TSettingsGeneral &d = open();
    EXPECT_EQ(iniLogo(), QString()) << "a picture that does not load is forgotten";
    EXPECT_TRUE(d.Img->pixmap().isNull());

    const QString picture = home.file(QStringLiteral("logo.png"));
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(picture));
    // Answers in place of a file chooser, so the click below gets the path of the picture just
    // saved.
    d.ChoosePicture = [&] { return picture; };
    d.btnPhoto->click();
    EXPECT_EQ(iniLogo(), picture);
    EXPECT_FALSE(d.Img->pixmap().isNull());

    // The answer is queued before the click that asks the question. No must leave the path in the
    // file, and Yes must clear both the path and the picture.
    messages.queueAnswer(MessageButton::No);
    d.btnDeletePhoto->click();
    EXPECT_EQ(iniLogo(), picture);
    messages.queueAnswer(MessageButton::Yes);
    d.btnDeletePhoto->click();
    EXPECT_EQ(iniLogo(), QString());
    EXPECT_TRUE(d.Img->pixmap().isNull());
    // Only the two questions about removal were shown. The picture that did not load and the
    // chosen one raised no message.
    EXPECT_EQ(messages.count(), 2);
}

TEST_F(SettingsDialog, ScreenshotsInEnglishAndArabic)
{
    // The language applies when the dialog is made, as at the program's start.
    ToolkitStart::run();
    const bool wasRightToLeft = Vel::AppRightToLeft();
    const QString folder = testsupport::screenshotFolder();
    const int pages[] = {0, 4, 5};
    // Indexed by the language flag: 0 holds the English pictures and 1 the Arabic ones, in the
    // order of the pages array.
    QList<QImage> shots[2];
    for (const bool arabic : {false, true}) {
        Vel::SetAppRightToLeft(arabic);
        TSettingsGeneral &d = open();
        EXPECT_EQ(d.FirmName->layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
        for (int page : pages) {
            d.Pages->setActivePageIndex(page);
            shots[arabic] << d.grab().toImage();
            // Page 4 in Arabic, for example, is saved as SettingsGeneral-4-ar.png.
            const QString name = QStringLiteral("/SettingsGeneral-%1-%2.png").arg(page).arg(arabic ? "ar" : "en");
            ASSERT_TRUE(shots[arabic].last().save(folder + name));
        }
    }
    // The direction is shared by the whole program, so it is put back for the tests that follow.
    Vel::SetAppRightToLeft(wasRightToLeft);
    // Here i is a place in the pages array, not a page number: i = 1 compares page 4 in both
    // languages. Equal pictures would mean that the language changed nothing.
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(shots[0][i], shots[1][i]);
}
