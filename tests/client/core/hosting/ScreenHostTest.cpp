// Screens hosted in the real main window against the real server: a screen
// closed by its own Close or Cancel button takes its frame with it and keeps
// its placement, a screen refused at its opening leaves no frame, and each
// frame's title is the screen's caption in the interface language, following
// a language switch.
#include "client/SeededClient.h"

#include "client/app/ClientCommands.h"
#include "client/core/Client_Main_Form.h"
#include "client/core/CommandRegistry.h"
#include "client/core/ScreenHost.h"
#include "client/core/StartupRules.h"
#include "client/shared/CurrentAccount.h"
#include "toolkit/PlacementIni.h"
#include "toolkit/ToolkitStart.h"
#include "toolkit/TvelForm.h"
#include "toolkit/core/VelLanguage.h"

#include <QAbstractButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

struct AdminScreen
{
    const char *command;
    const char *closeButton;
    const char *english;
    const char *arabic;
};

const AdminScreen adminScreens[] = {
    {"ShowUsersAndSecurity", "btnClose", "Groups & Users", "المجموعات والمستخدمين"},
    {"ShowSettingsGeneral", "btnCancel", "General settings", "خيارات عامة"},
};

// Waits for the condition with the deferred deletes done, as the program's
// event loop does them.
bool settled(const std::function<bool()> &condition)
{
    return testsupport::waitFor(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return condition();
        },
        10000);
}

class HostedScreens : public testsupport::SeededDatabaseTest
{
protected:
    void SetUp() override
    {
        ToolkitStart::run();
        wasRightToLeft = Vel::AppRightToLeft();
        StartServer();
        if (HasFatalFailure())
            return;
        testsupport::ConnectAsAdmin(dm, server->tcpPort(), 20000, messages);
        if (HasFatalFailure())
            return;
        CurrentUser = TzSecUserInfo{};
        CurrentUser.User_id = 2;
        CurrentUser.User_name = QStringLiteral("Admin");
        CurrentUser.Parent_ID = 1;
        CurrentUser.secUser = TzSecUsersPreviliges{true, true, true, true, true, true};
        UserPrivileges.clear();
        RegisterClientCommands();
    }
    void TearDown() override
    {
        window.reset();
        UserPrivileges.clear();
        Vel::SetAppRightToLeft(wasRightToLeft);
        dm.Disconnect();
        server.reset();
    }

    QMdiArea &openWindow(bool arabic)
    {
        // The main window takes the workstation's language from its settings file.
        EXPECT_TRUE(StartupRules::StoreInterfaceLanguage(arabic));
        window = std::make_unique<TClientMainForm>(dm);
        window->Timer->stop();
        window->EndProgram = [](int) {};
        window->resize(1100, 750);
        window->show();
        return *window->MdiArea;
    }
    // Runs an open procedure and answers the frame it made.
    QMdiSubWindow *open(const char *command)
    {
        QMdiArea &mdi = *window->MdiArea;
        const qsizetype before = mdi.subWindowList().size();
        RunCommand(QString::fromLatin1(command));
        QCoreApplication::processEvents();
        if (mdi.subWindowList().size() != before + 1)
            return nullptr;
        return mdi.subWindowList(QMdiArea::CreationOrder).last();
    }

    RecordingMessageService messages;
    TDM dm;
    std::unique_ptr<TClientMainForm> window;
    bool wasRightToLeft = false;
};

TEST_F(HostedScreens, ClosedByTheirOwnButtonTheyLeaveNoFrameAndKeepTheirPlace)
{
    QMdiArea &mdi = openWindow(false);
    for (const AdminScreen &screen : adminScreens) {
        SCOPED_TRACE(screen.command);
        QMdiSubWindow *frame = open(screen.command);
        ASSERT_NE(frame, nullptr);
        QPointer<QWidget> form = frame->widget();
        ASSERT_TRUE(form);
        TvelForm *fx = TvelForm::of(form);
        ASSERT_NE(fx, nullptr);
        const QString section = fx->sectionName();
        const bool savesSize = fx->Options().testFlag(TvelForm::FoSaveSize);
        frame->setGeometry(37, 23, 640, 420);
        auto *button = form->findChild<QAbstractButton *>(QString::fromLatin1(screen.closeButton));
        ASSERT_NE(button, nullptr);
        button->click();
        ASSERT_TRUE(settled([&] { return mdi.subWindowList().isEmpty(); }));
        ASSERT_TRUE(settled([&] { return form.isNull(); }));
        EXPECT_EQ(PlacementIni::readInt(section, QStringLiteral("Left"), -1), 37);
        EXPECT_EQ(PlacementIni::readInt(section, QStringLiteral("Top"), -1), 23);
        if (savesSize) {
            EXPECT_EQ(PlacementIni::readInt(section, QStringLiteral("Width"), -1), 640);
            EXPECT_EQ(PlacementIni::readInt(section, QStringLiteral("Height"), -1), 420);
        }
    }
    // The frame's own close button still closes screen and frame.
    QMdiSubWindow *frame = open(adminScreens[0].command);
    ASSERT_NE(frame, nullptr);
    QPointer<QWidget> form = frame->widget();
    frame->close();
    ASSERT_TRUE(settled([&] { return mdi.subWindowList().isEmpty() && form.isNull(); }));
}

TEST_F(HostedScreens, AScreenRefusedAtItsOpeningLeavesNoFrame)
{
    QMdiArea &mdi = openWindow(false);
    // Refused by the rights before it is made.
    TzSecUsersFormPreviliges closed;
    closed.ScreenKey = QStringLiteral("Group_Sec");
    UserPrivileges = {closed};
    RunCommand(QStringLiteral("ShowUsersAndSecurity"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(mdi.subWindowList().isEmpty());
    UserPrivileges.clear();

    // Refused by the screen itself as it first shows.
    QPointer<QWidget> refused = new QWidget;
    refused->setObjectName(QStringLiteral("RefusedScreen"));
    auto *fx = new TvelForm(refused);
    fx->setBeforeOpen([](QObject *, bool &cancel) { cancel = true; });
    ShowInMainWindow(refused);
    ASSERT_TRUE(settled([&] { return mdi.subWindowList().isEmpty(); }));
    ASSERT_TRUE(settled([&] { return refused.isNull(); }));

    // A screen that keeps itself open when asked to close keeps its frame.
    QPointer<QWidget> stubborn = new QWidget;
    stubborn->setObjectName(QStringLiteral("StubbornScreen"));
    auto *keep = new TvelForm(stubborn);
    keep->setOnCloseQuery([](QObject *, bool &canClose) { canClose = false; });
    ShowInMainWindow(stubborn);
    stubborn->close();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(mdi.subWindowList().size(), 1);
    EXPECT_TRUE(stubborn && stubborn->isVisible());
    keep->setOnCloseQuery({});
    stubborn->close();
    ASSERT_TRUE(settled([&] { return mdi.subWindowList().isEmpty(); }));
}

TEST_F(HostedScreens, FramesCarryTheScreensCaptionInTheInterfaceLanguage)
{
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        QMdiArea &mdi = openWindow(arabic);
        for (const AdminScreen &screen : adminScreens) {
            SCOPED_TRACE(screen.command);
            QMdiSubWindow *frame = open(screen.command);
            ASSERT_NE(frame, nullptr);
            const QString english = QString::fromUtf8(screen.english);
            const QString own = arabic ? QString::fromUtf8(screen.arabic) : english;
            const QString other = arabic ? english : QString::fromUtf8(screen.arabic);
            EXPECT_EQ(frame->windowTitle(), own);
            // The language switch of the screen's form manager carries the frame along.
            TvelForm *fx = TvelForm::of(frame->widget());
            ASSERT_NE(fx, nullptr);
            fx->setLanguage(arabic ? Qt::LeftToRight : Qt::RightToLeft);
            EXPECT_EQ(frame->windowTitle(), other);
            fx->setLanguage(arabic ? Qt::RightToLeft : Qt::LeftToRight);
            EXPECT_EQ(frame->windowTitle(), own);
        }
        mdi.closeAllSubWindows();
        ASSERT_TRUE(settled([&] { return mdi.subWindowList().isEmpty(); }));
        window.reset();
    }
}

} // namespace
