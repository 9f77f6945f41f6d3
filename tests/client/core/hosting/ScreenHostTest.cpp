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
#include "common/CurrentAccount.h"
#include "toolkit/PlacementIni.h"
#include "toolkit/ToolkitStart.h"
#include "toolkit/TvelForm.h"
#include "toolkit/core/VelLanguage.h"

#include <QAbstractButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QApplication>
#include <QHash>
#include <QImage>
#include <QTest>
#include "toolkit/TvelSpeedButton.h"
#include <cmath>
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

// The contrast ratio of two colours as screen readability rules measure it.
double contrast(QColor a, QColor b)
{
    const auto luminance = [](QColor c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour most pixels of the image have: a button's background.
QColor commonest(const QImage &image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000u];
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    }
    return QColor::fromRgb(best);
}

TEST_F(HostedScreens, TheHighlightedSectionStaysReadableInBothLanguages)
{
    const QString folder = testsupport::screenshotFolder();
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        openWindow(arabic);
        TvelSpeedButton *section = window->btnSystemControl;
        section->click();
        // The mouse resting on the section as it does after the click.
        section->setAttribute(Qt::WA_UnderMouse, true);
        ASSERT_NE(open(adminScreens[0].command), nullptr);
        QApplication::processEvents();
        EXPECT_TRUE(section->isChecked());
        EXPECT_FALSE(window->btnSetupData->isChecked());
        const QImage shot = window->grab().toImage();
        ASSERT_TRUE(shot.save(folder + (arabic ? QStringLiteral("/HostedScreen-ar.png") : QStringLiteral("/HostedScreen-en.png"))));
        const QRect at(section->mapTo(window.get(), QPoint(0, 0)), section->size());
        const QImage button = window->grab(at).toImage();
        const QColor background = commonest(button);
        EXPECT_GE(contrast(background, Qt::white), 4.5) << background.name().toStdString();
        // The caption is drawn: light pixels stand on the dark background.
        int light = 0;
        for (int y = 0; y < button.height(); ++y)
            for (int x = 0; x < button.width(); ++x)
                light += contrast(QColor::fromRgb(button.pixel(x, y)), background) >= 4.5 ? 1 : 0;
        EXPECT_GT(light, 20);
        // Another section taken: the mark moves with it.
        window->btnSetupData->click();
        EXPECT_TRUE(window->btnSetupData->isChecked());
        EXPECT_FALSE(section->isChecked());
        window.reset();
    }
}

} // namespace
