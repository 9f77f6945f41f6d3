// The server's windows: the port dialog's check and answer, the shut-down
// question of the tray menu and the About box's version line.
#include "common/ui/AppAbout.h"
#include "common/ui/ProgramIcon.h"
#include "server/ui/DB_Upgrade_Form.h"
#include "server/ui/General_Options.h"
#include "server/ui/ProgressBar_Form.h"
#include "server/ui/Restore_DataBase.h"
#include "server/ui/ServerMainForm.h"
#include "server/ui/ServerProgram.h"
#include "server/database/SchemaPieces.h"
#include "server/ui/SettingPort.h"
#include "support/TestSupport.h"
#include "platform/base/ProgramHome.h"
#include "toolkit/RecordingMessageService.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelPanel.h"
#include "toolkit/core/VelLanguage.h"
#include "toolkit/data/TvelAdoConnection.h"
#include "toolkit/data/ui/TveldbGrid.h"
#include "toolkit/data/ui/TvelSystemTray.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Tests the server's windows by clicking their buttons and reading captions, recorded messages and
// dialog results. The helpers serve the later tests: englishOnlyTexts gathers what a window
// displays and uses the two script checks to find texts left untranslated, and ProgressWatch
// counts progress windows through an event filter on the whole application. Language, layout
// direction and window icon are shared by the whole process, so the tests that change them set
// them back at their end.
bool hasArabicLetter(const QString &text)
{
    for (QChar c : text)
        if (c.script() == QChar::Script_Arabic)
            return true;
    return false;
}

// Digits, spaces and punctuation belong to no single script in Unicode, so a text like "10" has
// neither a Latin nor an Arabic letter.
bool hasLatinLetter(const QString &text)
{
    for (QChar c : text)
        if (c.script() == QChar::Script_Latin)
            return true;
    return false;
}

// The texts a window shows (labels, buttons, table headers) that hold Latin
// letters but no Arabic one.
QStringList englishOnlyTexts(QWidget &window)
{
    QStringList texts;
    for (QLabel *l : window.findChildren<QLabel *>())
        texts << l->text();
    for (QAbstractButton *b : window.findChildren<QAbstractButton *>())
        texts << b->text();
    // Every column needs a header item of its own, since Qt returns null for a column that has
    // none.
    for (QTableWidget *t : window.findChildren<QTableWidget *>())
        for (int c = 0; c < t->columnCount(); ++c)
            texts << t->horizontalHeaderItem(c)->text();
    QStringList out;
    // A text that mixes both scripts passes, so a Latin name inside an Arabic sentence is not
    // reported.
    for (const QString &t : texts)
        if (hasLatinLetter(t) && !hasArabicLetter(t))
            out << t;
    return out;
}

// Counts the progress windows shown while it lives.
class ProgressWatch : public QObject
{
public:
    // A filter on the application object sees the events of the windows without knowing them
    // beforehand, which is needed because the engine creates the progress window itself. The
    // application must exist before this object and outlive it.
    ProgressWatch() { qApp->installEventFilter(this); }
    ~ProgressWatch() override { qApp->removeEventFilter(this); }
    int shown = 0;

protected:
    // Counts show events, not windows, so one window hidden and shown again would count twice.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && qobject_cast<TProgressBarForm *>(o))
            ++shown;
        // Returning false lets the event travel on, so the window still appears as usual.
        return false;
    }
};

} // namespace

TEST(SettingPortDialog, BothPortsAreRequired)
{
    RecordingMessageService boxes;
    struct Case
    {
        const char *tcp;
        const char *http;
        bool accepted;
    };
    // The first two cases leave out one port each, so neither port may fall back on its default
    // when its field is empty.
    const Case cases[] = {{"2013", "", false}, {"", "8080", false}, {"2100", "8090", true}};
    for (const Case &k : cases) {
        // A new dialog for each case starts again from the default port and with no result from
        // the case before.
        TSettingPort dialog;
        EXPECT_EQ(dialog.xHTTP->text(), QStringLiteral("8080"));
        dialog.xTCP->setText(QString::fromLatin1(k.tcp));
        dialog.xHTTP->setText(QString::fromLatin1(k.http));
        boxes.clear();
        dialog.btnOk->click();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, k.accepted) << k.tcp << "/" << k.http;
        EXPECT_EQ(boxes.count(), k.accepted ? 0 : 1);
        if (!k.accepted)
            EXPECT_EQ(boxes.lastText(), QStringLiteral("Please enter port numbers."));
        else
            EXPECT_EQ(dialog.Ports().tcp, 2100);
    }
}

TEST(ServerMainWindow, ShutDownOnlyAfterYes)
{
    testsupport::TempHome home;
    ProgramHome::set(home.path(), QStringLiteral("HalvoranSvr"));
    // The leftover file must exist before the form is built, because building the form is what
    // empties the folder.
    QFile stale(home.file("Temp/old.tmp"));
    QDir().mkpath(home.file("Temp"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();

    RecordingMessageService boxes;
    TServerMainForm form;
    EXPECT_FALSE(QFile::exists(home.file("Temp/old.tmp"))) << "the Temp folder is emptied at start";
    EXPECT_EQ(form.SysTray->Hint_e(), QStringLiteral("نظام حسابات المرضى والعيادات Server "));
    // What the day's backup has to tell goes under the tip, and goes again.
    form.ShowStatus(QStringLiteral("A full backup was made"));
    // The status goes on a line of its own below the tip and is the same in both languages; only
    // the tip itself is translated.
    EXPECT_EQ(form.SysTray->Hint_e(), QStringLiteral("نظام حسابات المرضى والعيادات Server \nA full backup was made"));
    EXPECT_EQ(form.SysTray->Hint_a(), QStringLiteral("نظام حسابات المرضى والعيادات خادم \nA full backup was made"));
    form.ShowStatus(QString());
    // An empty status removes the line break as well, so the tip is exactly what it was at the
    // start.
    EXPECT_EQ(form.SysTray->Hint_e(), QStringLiteral("نظام حسابات المرضى والعيادات Server "));
    // Shutting down is only a signal of the form, so the test can count it without ending the
    // program.
    QSignalSpy shutDown(&form, &TServerMainForm::shutDown);

    boxes.queueAnswer(MessageButton::No);
    form.Button_Click(form.mShutDown);
    EXPECT_EQ(shutDown.count(), 0);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Attempt to shut down  Halvoran System Are you sure?"));
    // Pressing Enter without reading the question must not shut the server down.
    EXPECT_NE(boxes.last().defaultButton, MessageButton::Yes);

    boxes.queueAnswer(MessageButton::Yes);
    form.Button_Click(form.mShutDown);
    EXPECT_EQ(shutDown.count(), 1);
    EXPECT_EQ(form.mAbout->text(), QStringLiteral("About ..."));

    // The fingerprint the administrator compares with what a client shows.
    form.readFingerprint = [] { return QStringLiteral("AB:12:CD"); };
    form.Button_Click(form.mCertificate);
    EXPECT_EQ(boxes.lastText(),
              QStringLiteral("The fingerprint (SHA-256) of the certificate the server shows:\nAB:12:CD"));
}

TEST(ServerMainWindow, TheTrayShowsTheServersOwnIcon)
{
    testsupport::TempHome home;
    ProgramHome::set(home.path(), QStringLiteral("HalvoranSvr"));
    // Set before the form is built, so that the tray icon can be taken from it.
    SetProgramIcon(HalvoranProgram::Server);
    TServerMainForm form;
    // QIcon has no comparison of its own, so both icons are drawn at the same size and their
    // pixels compared.
    const auto at32 = [](const QIcon &icon) { return icon.pixmap(QSize(32, 32)).toImage(); };
    // Two empty icons would give equal images, so the comparison means something only once this
    // holds.
    ASSERT_FALSE(form.SysTray->Icon().isNull());
    EXPECT_EQ(at32(form.SysTray->Icon()), at32(ProgramIcon(HalvoranProgram::Server)));
    QApplication::setWindowIcon(QIcon());
}

TEST(AboutBox, ShowsTheVersionGiven)
{
    TAppAbout box(QStringLiteral("5.0.23"));
    EXPECT_EQ(box.LVer->Caption_e(), QStringLiteral("Ver: 5.0.23"));
    EXPECT_EQ(box.LVer->Caption_a(), QStringLiteral("الإصدار: 5.0.23"));
    EXPECT_EQ(box.xappName->Caption_e(), QStringLiteral("Halvoran System"));
    box.show();
    box.btnOk->click();
    EXPECT_EQ(box.result(), QDialog::Accepted);
}

TEST(BackupWindows, ShowEveryTextInArabicAndTheRestoreHeader)
{
    testsupport::TempHome home;
    TvelAdoConnection conn;
    ASSERT_TRUE(conn.Open(home.file("Data/HalvoranDB.db"), true));
    for (const bool arabic : {true, false}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        // Language and layout direction are switched before the windows are built, and each pass
        // builds new ones, so no text from the other language can linger.
        Vel::SetAppRightToLeft(arabic);
        QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        // The empty callback is enough, as nothing here presses "Ok".
        TBackupOptions options({true, home.file("BackUp/"), 0, 10}, {});
        TRestoreDataBase restore(conn, home.path(), home.file("BackUp/"), "HalvoranDB", {});
        EXPECT_EQ(restore.FormCap->Caption_e(), QStringLiteral("Restore Data"));
        EXPECT_EQ(restore.FormCap->Caption_a(), QStringLiteral("استعادة البيانات"));
        // The form's caption keeps both languages side by side, but a column header holds one
        // text, so the expected value depends on the pass.
        EXPECT_EQ(restore.Grid->model()->headerData(0, Qt::Horizontal).toString(),
                  arabic ? QStringLiteral("رقم النسخة") : QStringLiteral("Backup #"));
        // English texts are what the other pass should show, so they are searched for only in
        // Arabic.
        if (arabic) {
            EXPECT_EQ(englishOnlyTexts(options), QStringList());
            EXPECT_EQ(englishOnlyTexts(restore), QStringList());
        }
    }
    Vel::SetAppRightToLeft(false);
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

TEST(ServerProgramHooks, OnADesktopTheUpgradeAndBackupShowTheirWindowsOnABareServerNone)
{
    testsupport::TempHome home;
    ProgramHome::set(home.path(), QStringLiteral("HalvoranSvr"));
    QDir().mkpath(home.file("Data"));
    for (const bool desktop : {true, false}) {
        SCOPED_TRACE(desktop ? "desktop" : "bare");
        // Each pass needs a file of its own: the first pass upgrades its database, which would
        // leave the second no old version to start from.
        const QString file = home.file(desktop ? "Data/Old1.db" : "Data/Old2.db");
        {
            // This connection ends with the block, before the file is opened again for the
            // upgrade.
            TvelAdoConnection conn;
            ASSERT_TRUE(conn.Open(file, true));
            ASSERT_TRUE(conn.Exec(SchemaPieces().createTable("Settings")));
            ASSERT_TRUE(conn.SaveSetting(1, "Version", "4.0"));
        }
        // The recorder and the watch are new in each pass, so an empty last message or a count of
        // 0 speaks for that pass alone.
        RecordingMessageService boxes;
        ProgressWatch progress;
        const ServerStartup::Hooks hooks = ServerProgramHooks(desktop);
        QString error;
        TvelAdoConnection conn;
        ASSERT_TRUE(conn.Open(file));
        ASSERT_TRUE(hooks.upgradeSchema(QString(), conn, &error)) << error.toStdString();
        // The upgrade must succeed either way; only the desktop also announces it, while the bare
        // server leaves no message.
        EXPECT_EQ(boxes.lastText(),
                  desktop ? QStringLiteral("Program upgrade completed to Version:5.0.23") : QString());
        TAppSetupDataRec setup;
        setup.BackupPath = home.file(desktop ? "BackUp1" : "BackUp2") + QLatin1Char('/');
        QDir().mkpath(setup.BackupPath);
        QString report;
        // The backup takes the file's name without folder or extension, such as "Old1", and an
        // empty report means it had nothing to tell.
        ASSERT_TRUE(hooks.backup(conn, QFileInfo(file).baseName(), setup, &report));
        EXPECT_TRUE(report.isEmpty()) << report.toStdString();
        EXPECT_EQ(progress.shown, desktop ? 1 : 0);
    }
    ServerProgramHooks(false);
}
