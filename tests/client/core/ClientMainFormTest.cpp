// The main window without a server: the language of section Global, panel
// buttons shown only for registered procedures and what their clicks do, the
// language switch, the close picture and question, and screenshots of the
// window in both languages for people to look at.
#include "ProbeCommands.h"
#include "client/core/Client_Main_Form.h"
#include "client/core/DataModule.h"
#include "platform/base/ProgramHome.h"
#include "support/TestSupport.h"
#include "toolkit/RecordingMessageService.h"
#include "toolkit/ToolkitStart.h"
#include "toolkit/TqalColorButton.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelPanel.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/core/IniFile.h"
#include "toolkit/core/VelLanguage.h"

#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Builds the client's main window with no server behind it and checks what a user would see after
// each click. Each test gets its window from newForm, which reads the language from the settings
// file while building, so a test writes that file first. Clicks then leave their traces in the
// probes' run list, in the recorded messages or in endCodes, and the checks read those. The run
// list and the text direction belong to the whole process, so the fixture resets or restores them
// around each test.
const QStringList SetupProbes = {
    QStringLiteral("ShowListClinic"),       QStringLiteral("ShowCustList"),       QStringLiteral("TeethList"),
    QStringLiteral("ListDiagnosisCode"),    QStringLiteral("ShowFrontDesk"),      QStringLiteral("NewVoucherCollect"),
    QStringLiteral("ShowUsersAndSecurity"), QStringLiteral("ShowSettingsGeneral")};

// The windows of newForm call back into endCodes through a captured pointer to the fixture, so a
// window must not outlive its test. The tests keep them in local variables, which go before the
// members below.
class MainFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ToolkitStart::run();
        ProgramHome::set(home.path(), QStringLiteral("HalvoranClient"));
        // Saved before a window is built, because building one overwrites the direction; TearDown
        // puts it back for the tests that follow.
        wasRightToLeft = Vel::AppRightToLeft();
        probes::registerProbes(SetupProbes);
        probes::ran().clear();
        // With this off a probe only records its name. ScreensOpenOnceInsideTheWindow turns it on,
        // so it is reset here for the others.
        probes::opensScreens() = false;
    }
    void TearDown() override { Vel::SetAppRightToLeft(wasRightToLeft); }

    std::unique_ptr<TClientMainForm> newForm()
    {
        auto form = std::make_unique<TClientMainForm>(dm);
        // Stopped before the event loop can fire it: the handler runs the start-up sequence, which
        // wants a server and a login.
        form->Timer->stop();
        // The exit code is collected in place of an exit, so a test can go on and check it.
        form->EndProgram = [this](int code) { endCodes << code; };
        return form;
    }
    // Opening for writing truncates, so the text becomes the whole file. The file closes when the
    // helper returns, which puts the text on disk before a window reads it.
    void writeIni(const QByteArray &text)
    {
        QFile file(ProgramHome::iniFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    testsupport::TempHome home;
    RecordingMessageService messages;
    TDM dm;
    QList<int> endCodes;
    bool wasRightToLeft = false;
};

TEST_F(MainFormTest, TheLanguageComesFromSectionGlobal)
{
    // Only the value 1 selects Arabic. Letter case in section and key and blanks around the value
    // do not matter, while 0, 2, a word or a missing key all give English.
    const struct
    {
        const char *ini; // null: no settings file at all
        bool arabic;
    } cases[] = {
        {nullptr, false},
        {"[Connection]\r\nTCP=2013\r\n", false},
        {"[Global]\r\nGUI=1\r\n", true},
        {"[global]\r\ngui = 1 \r\n", true},
        {"[Global]\r\nGUI=0\r\n", false},
        {"[Global]\r\nGUI=2\r\n", false},
        {"[Global]\r\nGUI=yes\r\n", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ini ? c.ini : "no file");
        // Removes what the case before wrote, so that the null case really starts without a file.
        QFile::remove(ProgramHome::iniFile());
        if (c.ini)
            writeIni(c.ini);
        // Starts from the opposite direction: for GUI=1 it is set to false first, so a window that
        // left the direction alone would fail.
        Vel::SetAppRightToLeft(!c.arabic);
        auto form = newForm();
        EXPECT_EQ(Vel::AppRightToLeft(), c.arabic);
        EXPECT_EQ(form->Fx->isRightToLeft(), c.arabic);
        EXPECT_EQ(form->windowTitle(),
                  c.arabic ? QStringLiteral("نظام حسابات المرضى والعيادات") : QStringLiteral("Halvoran System"));
    }
}

TEST_F(MainFormTest, PanelButtonsShowOnlyForRegisteredProceduresAndRunThem)
{
    auto form = newForm();
    // The panels are still closed here. isVisibleTo asks whether a button would show if its panel
    // did, so the buttons can be checked without opening each section.
    form->show();
    // Registered, unregistered, and registered but hidden in the design.
    EXPECT_TRUE(form->commandButton(QStringLiteral("ShowListClinic"))->isVisibleTo(form->pnlSetup));
    EXPECT_TRUE(form->commandButton(QStringLiteral("TeethList"))->isVisibleTo(form->pnlSetup));
    EXPECT_FALSE(form->commandButton(QStringLiteral("ShowListDoctors"))->isVisibleTo(form->pnlSetup));
    EXPECT_FALSE(form->commandButton(QStringLiteral("ShowListIC"))->isVisibleTo(form->pnlSetup));
    // This name is in SetupProbes, so its absence comes from the design: registration does not
    // bring back a button the design hides.
    EXPECT_FALSE(form->commandButton(QStringLiteral("ListDiagnosisCode"))->isVisibleTo(form->pnlSetup));
    EXPECT_FALSE(form->commandButton(QStringLiteral("ShowPatHistory"))->isVisibleTo(form->pnlTrans));
    EXPECT_TRUE(form->commandButton(QStringLiteral("ShowUsersAndSecurity"))->isVisibleTo(form->pnlSystem));
    // The window's own actions are always there, but for the recalculation.
    EXPECT_TRUE(form->btnDrugDatabase->isVisibleTo(form->pnlSystem));
    EXPECT_TRUE(form->btnChangeUser->isVisibleTo(form->pnlSystem));
    EXPECT_TRUE(form->btnAbout->isVisibleTo(form->pnlSystem));
    EXPECT_TRUE(form->btnLanguage->isVisibleTo(form->pnlSystem));
    EXPECT_FALSE(form->btnRecalculate->isVisibleTo(form->pnlSystem));
    // No report browser is registered, so the section has nothing to open.
    EXPECT_FALSE(form->btnReports->isVisibleTo(form->TopBar));

    // A section button shows its own panel only.
    for (TvelPanel *panel : {form->pnlSetup, form->pnlTrans, form->pnlFinance, form->pnlSystem})
        EXPECT_FALSE(panel->isVisible());
    form->btnTransactions->click();
    // The second section is opened over the first, since only then can the test see that one panel
    // closes the other.
    form->btnSetupData->click();
    EXPECT_TRUE(form->pnlSetup->isVisible());
    EXPECT_FALSE(form->pnlTrans->isVisible());

    // A panel button hides its panel and runs its procedure by name.
    form->commandButton(QStringLiteral("ShowCustList"))->click();
    EXPECT_EQ(probes::ran(), QStringList{QStringLiteral("ShowCustList")});
    EXPECT_FALSE(form->pnlSetup->isVisible());
    form->btnTransactions->click();
    form->commandButton(QStringLiteral("ShowFrontDesk"))->click();
    EXPECT_FALSE(form->pnlTrans->isVisible());
    // A financials button hides the setup panel, as the old handler did, so
    // the financials panel stays open.
    form->btnFinancials->click();
    form->commandButton(QStringLiteral("NewVoucherCollect"))->click();
    EXPECT_TRUE(form->pnlFinance->isVisible());
    // The list is not cleared between clicks, so this checks the order and also that no click ran
    // a procedure twice.
    EXPECT_EQ(probes::ran(), (QStringList{QStringLiteral("ShowCustList"), QStringLiteral("ShowFrontDesk"),
                                          QStringLiteral("NewVoucherCollect")}));
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
}

TEST_F(MainFormTest, ScreensOpenOnceInsideTheWindow)
{
    auto form = newForm();
    form->show();
    probes::opensScreens() = true;
    form->commandButton(QStringLiteral("ShowListClinic"))->click();
    // The repeated click must find the screen already open: three clicks leave two windows.
    form->commandButton(QStringLiteral("ShowListClinic"))->click();
    form->commandButton(QStringLiteral("ShowCustList"))->click();
    ASSERT_EQ(form->MdiArea->subWindowList().size(), 2);
    EXPECT_EQ(form->MdiArea->subWindowList().first()->widget()->objectName(), QStringLiteral("ShowListClinic"));
    // The list above is in order of creation, so its first entry is the older screen; the one
    // opened last must be the active one.
    EXPECT_EQ(form->MdiArea->activeSubWindow()->widget()->objectName(), QStringLiteral("ShowCustList"));
}

TEST_F(MainFormTest, TheLanguageSwitchAsksStoresTheOtherLanguageAndRestartsTheWindow)
{
    Vel::SetAppRightToLeft(false);
    auto form = newForm();
    // Queued before the click, because the click handler asks its question before click() returns.
    messages.queueAnswer(MessageButton::No);
    form->btnLanguage->click();
    EXPECT_TRUE(endCodes.isEmpty());
    // The fallback "none" tells a key that was never written from a stored 0.
    EXPECT_EQ(Vel::IniReadValue(QStringLiteral("Global"), QStringLiteral("GUI"), QStringLiteral("none")).toString(),
              QStringLiteral("none"));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().text, QStringLiteral("The program will restart to take effect. Are you sure?"))
        << messages.last().text.toStdString();

    messages.queueAnswer(MessageButton::Yes);
    form->btnLanguage->click();
    EXPECT_EQ(endCodes, QList<int>{TClientMainForm::RestartExitCode});
    // The fallback differs from the expected text, here 0 against "1" and below 1 against "0", so
    // a missing key cannot pass.
    EXPECT_EQ(Vel::IniReadValue(QStringLiteral("Global"), QStringLiteral("GUI"), 0).toString(), QStringLiteral("1"));
    // The next start comes up in Arabic; switching back from there stores 0.
    endCodes.clear();
    // Built after the switch stored GUI=1, this second window stands for the restarted program and
    // takes its direction from the file.
    auto arabic = newForm();
    EXPECT_TRUE(Vel::AppRightToLeft());
    messages.queueAnswer(MessageButton::Yes);
    arabic->btnLanguage->click();
    EXPECT_EQ(endCodes, QList<int>{TClientMainForm::RestartExitCode});
    EXPECT_EQ(Vel::IniReadValue(QStringLiteral("Global"), QStringLiteral("GUI"), 1).toString(), QStringLiteral("0"));
}

TEST_F(MainFormTest, ClosingAsksFirstButTheClosePictureEndsAtOnce)
{
    auto form = newForm();
    form->show();
    messages.queueAnswer(MessageButton::No);
    // The answer No makes the window refuse the close, which close() reports as false.
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.last().text.startsWith(QStringLiteral("Attempt to end the program.")));

    form->imgClose->click();
    // Code 0 is a plain end, unlike RestartExitCode. The message count stays at 1, so the picture
    // asked nothing.
    EXPECT_EQ(endCodes, QList<int>{0});
    EXPECT_EQ(messages.count(), 1);
}

TEST_F(MainFormTest, ScreenshotsInArabicAndEnglish)
{
    const QString folder = testsupport::screenshotFolder();
    // Index 0 is English and index 1 Arabic, as the loop counts.
    QImage shots[2];
    for (int arabic = 0; arabic < 2; ++arabic) {
        writeIni(arabic ? "[Global]\r\nGUI=1\r\n" : "[Global]\r\nGUI=0\r\n");
        auto form = newForm();
        // Both pictures get the same size, and the middle used for the panel checks lies at x =
        // 550.
        form->resize(1100, 720);
        form->show();
        form->btnSetupData->click();
        // Lets the layout and painting finish before the picture is taken and the panel's position
        // is read.
        QApplication::processEvents();
        shots[arabic] = form->grab().toImage();
        const QString name =
            arabic ? QStringLiteral("/ClientMainForm-ar.png") : QStringLiteral("/ClientMainForm-en.png");
        ASSERT_TRUE(shots[arabic].save(folder + name));

        TqalColorButton *clinics = form->commandButton(QStringLiteral("ShowListClinic"));
        EXPECT_EQ(clinics->text(), arabic ? QStringLiteral("العيادات") : QStringLiteral("Clinics"));
        // Mirrored: the panel stands at the window's leading edge.
        const QPoint panelAt = form->pnlSetup->mapTo(form.get(), QPoint(0, 0));
        if (arabic) {
            EXPECT_GT(panelAt.x(), form->width() / 2);
            const QList<quint32> glyphs = testsupport::rightToLeftGlyphs(clinics->text(), clinics->font());
            // An empty list would pass the next check without testing a single letter.
            ASSERT_FALSE(glyphs.isEmpty());
            // Glyph 0 is the font's missing-character box, so finding it would mean the font
            // cannot draw the Arabic text.
            EXPECT_FALSE(glyphs.contains(0u));
        } else {
            EXPECT_LT(panelAt.x(), form->width() / 2);
        }
    }
    // Equal pictures would mean that the language had no effect on the window.
    EXPECT_NE(shots[0], shots[1]);
}

} // namespace
