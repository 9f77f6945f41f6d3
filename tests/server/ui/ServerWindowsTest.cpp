// The server's windows: the port dialog's check and answer, the shut-down
// question of the tray menu and the About box's version line.
#include "client/shared/ui/AppAbout.h"
#include "server/ui/ServerMainForm.h"
#include "server/ui/SettingPort.h"
#include "support/TestSupport.h"
#include "platform/base/ProgramHome.h"
#include "toolkit/RecordingMessageService.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/data/ui/TvelSystemTray.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(SettingPortDialog, BothPortsAreRequired)
{
    RecordingMessageService boxes;
    struct Case {
        const char *tcp;
        const char *http;
        bool accepted;
    };
    const Case cases[] = {{"2013", "", false}, {"", "8080", false}, {"2100", "8090", true}};
    for (const Case &k : cases) {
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
    QFile stale(home.file("Temp/old.tmp"));
    QDir().mkpath(home.file("Temp"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();

    RecordingMessageService boxes;
    TServerMainForm form;
    EXPECT_FALSE(QFile::exists(home.file("Temp/old.tmp"))) << "the Temp folder is emptied at start";
    EXPECT_EQ(form.SysTray->Hint_e(), QStringLiteral("نظام حسابات المرضى والعيادات Server "));
    QSignalSpy shutDown(&form, &TServerMainForm::shutDown);

    boxes.queueAnswer(MessageButton::No);
    form.Button_Click(form.mShutDown);
    EXPECT_EQ(shutDown.count(), 0);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Attempt to shut down  Halvoran System Are you sure?"));
    EXPECT_NE(boxes.last().defaultButton, MessageButton::Yes);

    boxes.queueAnswer(MessageButton::Yes);
    form.Button_Click(form.mShutDown);
    EXPECT_EQ(shutDown.count(), 1);
    EXPECT_EQ(form.mAbout->text(), QStringLiteral("About ..."));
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
