// The language switch as the program block runs it: the main window ends
// with its restart code, and the same process makes the window again in the
// other language, so whoever waits on the client (scripts/run.sh, which then
// stops the server) sees it carry on.
#include "client/app/ClientProgram.h"
#include "client/core/Client_Main_Form.h"
#include "client/core/DataModule.h"
#include "platform/base/ProgramHome.h"
#include "support/TestSupport.h"
#include "toolkit/RecordingMessageService.h"
#include "toolkit/TqalColorButton.h"
#include "toolkit/ToolkitStart.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/core/IniFile.h"
#include "toolkit/core/VelLanguage.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

TEST(LanguageRestart, TheSwitchMakesTheWindowAgainInTheOtherLanguageWithinTheProcess)
{
    ToolkitStart::run();
    testsupport::TempHome home;
    ProgramHome::set(home.path(), QStringLiteral("HalvoranClient"));
    RecordingMessageService messages;
    const bool wasRightToLeft = Vel::AppRightToLeft();
    TDM dm;
    QList<bool> arabicWindows;
    QStringList buttonCaptions;
    const int status = RunMainWindows(dm, [&](TClientMainForm &window) {
        window.Timer->stop(); // no server here: the start-up is not run
        arabicWindows << window.isRightToLeft();
        buttonCaptions << window.btnLanguage->text();
        if (arabicWindows.size() == 1) {
            messages.queueAnswer(MessageButton::Yes);
            QTimer::singleShot(0, &window, [&window] {
                window.btnSystemControl->click();
                QTest::mouseClick(window.btnLanguage, Qt::LeftButton);
            });
        } else {
            QTimer::singleShot(0, &window, [] { QCoreApplication::exit(0); });
        }
    });
    Vel::SetAppRightToLeft(wasRightToLeft);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(arabicWindows, (QList<bool>{false, true}));
    EXPECT_EQ(buttonCaptions, (QStringList{QStringLiteral("عربى"), QStringLiteral("English")}));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().text, QStringLiteral("The program will restart to take effect. Are you sure?"));
    EXPECT_EQ(Vel::IniReadValue(QStringLiteral("Global"), QStringLiteral("GUI"), 0).toString(), QStringLiteral("1"));
}
