// The tray component's tip and clicks, with no tray on the offscreen platform.
#include "toolkit/data/ui/TvelSystemTray.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>

namespace {

class TraySystemTest : public ::testing::Test
{
protected:
    // The layout direction belongs to the whole application, so it is put back here, where it also
    // happens after a failed assertion.
    void TearDown() override { QApplication::setLayoutDirection(Qt::LeftToRight); }
};

TEST_F(TraySystemTest, ShowsTheTitleFirstThenTheTipOfTheLanguage)
{
    QGuiApplication::setApplicationDisplayName(QStringLiteral("HalvoranSvr"));
    TvelSystemTray tray;
    // With no tray the icon is not shown, yet the hint is still tracked, which is what makes these
    // tests possible.
    EXPECT_FALSE(tray.IconShown());
    EXPECT_EQ(tray.ShownHint(), QStringLiteral("HalvoranSvr"));
    // With no tips set, the first event that reaches the icon shows the empty tip.
    tray.HandleActivation(QSystemTrayIcon::Trigger);
    EXPECT_EQ(tray.ShownHint(), QString());

    tray.SetHint_a(QStringLiteral("خادم"));
    tray.SetHint_e(QStringLiteral("Server"));
    tray.HandleActivation(QSystemTrayIcon::Trigger);
    EXPECT_EQ(tray.ShownHint(), QStringLiteral("Server"));
    QApplication::setLayoutDirection(Qt::RightToLeft);
    // The change of direction alone swaps the tip; no further activation is needed.
    EXPECT_EQ(tray.ShownHint(), QStringLiteral("خادم"));
}

TEST_F(TraySystemTest, DoubleClickRunsTheDefaultItemThenDblClick)
{
    struct Case
    {
        bool withMenu;
        bool withDefault;
        int defaultRuns;
    };
    // The last case sets no default item and never hands the menu to the tray, so only the signal
    // is left to happen.
    const Case cases[] = {{true, true, 1}, {true, false, 0}, {false, false, 0}};
    for (const Case &c : cases) {
        // A new tray and menu for each case keep the triggered counts and the default item from
        // carrying over.
        TvelSystemTray tray;
        QMenu menu;
        QAction *plain = menu.addAction(QStringLiteral("Open"));
        QAction *chosen = menu.addAction(QStringLiteral("Restore"));
        if (c.withDefault)
            menu.setDefaultAction(chosen);
        if (c.withMenu)
            tray.SetPopupMenu(&menu);
        QSignalSpy plainRuns(plain, &QAction::triggered);
        QSignalSpy chosenRuns(chosen, &QAction::triggered);
        QSignalSpy dbl(&tray, &TvelSystemTray::DblClick);

        tray.HandleActivation(QSystemTrayIcon::DoubleClick);
        EXPECT_EQ(chosenRuns.count(), c.defaultRuns);
        EXPECT_EQ(plainRuns.count(), 0);
        // DblClick is emitted once in all three cases, whether or not a default item ran before
        // it.
        EXPECT_EQ(dbl.count(), 1);
        // A right click pops the menu up but runs nothing.
        tray.HandleActivation(QSystemTrayIcon::Context);
        // Both counts are compared with their values after the double click, so the right click
        // has added nothing.
        EXPECT_EQ(dbl.count(), 1);
        EXPECT_EQ(chosenRuns.count(), c.defaultRuns);
    }
}

} // namespace
