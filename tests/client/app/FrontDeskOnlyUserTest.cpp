// A receptionist whose rights list every screen of the program but give him
// the front desk only, logging in through the real start-up and login window
// against the application server on loopback, with every screen of the
// program registered: he lands on the front desk, and every menu of another
// screen (the main window's panels, the front desk's bar) answers him with
// the permission message, in either language; none refuses in silence. His
// own per-user settings are written and the server's log holds no refusal.
#include "AppOnServer.h"
#include "client/app/ClientCommands.h"
#include "client/billing/Front_Desk.h"
#include "client/core/Client_Main_Form.h"
#include "client/core/CommandRegistry.h"
#include "client/core/DataModule.h"
#include "client/core/Sec_Login.h"
#include "common/CurrentAccount.h"
#include "common/ScreenRegistry.h"
#include "common/SetupData.h"
#include "platform/base/ProgramHome.h"
#include "platform/sql/SqlConnection.h"
#include "server/security/PasswordHash.h"
#include "support/SeededAppServer.h"
#include "support/TestSupport.h"
#include "client/SeededClient.h"
#include "toolkit/MessageService.h"
#include "toolkit/RecordingMessageService.h"
#include "toolkit/ToolkitStart.h"
#include "toolkit/TqalColorButton.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelPanel.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/core/IniFile.h"
#include "toolkit/core/VelLanguage.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

constexpr int Receptionist = 70;

class FrontDeskOnly : public AppOnServer
{
protected:
    void SetUp() override
    {
        AppOnServer::SetUp();
        if (HasFatalFailure())
            return;
        addUser(Receptionist, QStringLiteral("reception"), QStringLiteral("pw-desk"));
        // Every screen of the program listed, the front desk alone allowed.
        int sec = 0;
        QSet<QString> keys;
        for (const TScreen_List &screen : ScreenList().entries())
            keys.insert(screen.Key);
        for (const QString &key : keys)
            run(QStringLiteral(
                    "Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values (%1, %2, '%3', %4)")
                    .arg(Receptionist)
                    .arg(++sec)
                    .arg(key)
                    .arg(key == QLatin1String("Front_Desk") ? 15 : 0));
    }

    // The main window's start-up with the login typed into its window.
    void logIn(bool arabic)
    {
        ASSERT_NO_FATAL_FAILURE(
            startLoggedIn(arabic, QSize(1280, 800), QStringLiteral("reception"), QStringLiteral("pw-desk")));
        ASSERT_EQ(CurrentUser.User_id, Receptionist);
    }
    TfrxontDesk *frontDesk() const
    {
        for (QMdiSubWindow *sub : form->MdiArea->subWindowList())
            if (auto *desk = dynamic_cast<TfrxontDesk *>(sub->widget()))
                return desk;
        return nullptr;
    }
};

TEST_F(FrontDeskOnly, EveryRefusedMenuSaysSoInEitherLanguage)
{
    // Today's invoice on the desk, for its Edit.
    run(QStringLiteral("Insert Into Customers (Cust_id, File_type, File_id, Cust_name, Cust_name_e, Is_active) "
                       "Values (1001, 1, 1, 'سالم علي', 'Salem Ali', 1)"));
    run(QStringLiteral("Insert Into Bills_a (Bill_type, Bill_id, Bill_date, Bill_time, Cust_id, Total_Cost, Co_disc, "
                       "Pat_disc, Amount, User_id) Values (1, 1, %1, 900, 1001, 100, 0, 0, 0, 1)")
            .arg(QDate::currentDate().year() * 10000 + QDate::currentDate().month() * 100
                 + QDate::currentDate().day()));
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        ASSERT_NO_FATAL_FAILURE(logIn(arabic));
        const QString refusal = arabic ? QStringLiteral("ليس لديك الصلاحية لعمل هذه الوظيفة")
                                       : QStringLiteral("You do not have permission to do this task");
        TfrxontDesk *desk = frontDesk();
        ASSERT_TRUE(desk) << "his first screen is the front desk";
        messages.clear();

        // The main window's panels: every button of another screen refuses aloud.
        int refused = 0;
        const struct
        {
            TvelSpeedButton *section;
            TvelPanel *panel;
        } panels[] = {{form->btnSetupData, form->pnlSetup},
                      {form->btnTransactions, form->pnlTrans},
                      {form->btnFinancials, form->pnlFinance},
                      {form->btnSystemControl, form->pnlSystem}};
        for (const auto &p : panels) {
            for (TqalColorButton *button : p.panel->findChildren<TqalColorButton *>()) {
                const QString key = button->property("ScreenKey").toString();
                if (key.isEmpty() || !button->isVisibleTo(p.panel))
                    continue;
                SCOPED_TRACE(button->objectName().toStdString());
                QTest::mouseClick(p.section, Qt::LeftButton);
                ASSERT_TRUE(p.panel->isVisible());
                const int before = messages.count();
                QTest::mouseClick(button, Qt::LeftButton);
                if (key == QLatin1String("Front_Desk")) {
                    EXPECT_EQ(messages.count(), before);
                    continue;
                }
                ++refused;
                ASSERT_EQ(messages.count(), before + 1) << "refused in silence";
                EXPECT_EQ(messages.lastText(), refusal);
            }
        }
        EXPECT_GE(refused, 30);

        // The claims button: refused at once, no kind picker asking the server first.
        {
            int pickers = 0;
            QTimer closer;
            closer.setInterval(10);
            QObject::connect(&closer, &QTimer::timeout, [&pickers] {
                if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                    ++pickers;
                    dialog->reject();
                }
            });
            closer.start();
            QTest::mouseClick(form->btnFinancials, Qt::LeftButton);
            ASSERT_TRUE(form->btnCompanyClaim->isVisible());
            const int before = messages.count();
            QTest::mouseClick(form->btnCompanyClaim, Qt::LeftButton);
            EXPECT_EQ(pickers, 0) << "no picker before the refusal";
            ASSERT_EQ(messages.count(), before + 1) << "refused in silence";
            EXPECT_EQ(messages.lastText(), refusal);
        }
        // The refusal's box as it shows over the main window at a small and
        // a large screen's size, for the screenshots.
        for (const QSize size : {QSize(1100, 800), QSize(1440, 900)}) {
            form->resize(size);
            MessageService *recording = MessageService::install(nullptr);
            QImage shot;
            QString shown;
            QTimer grabber;
            grabber.setInterval(10);
            QObject::connect(&grabber, &QTimer::timeout, [&] {
                auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                if (!box || !box->isVisible())
                    return;
                grabber.stop();
                for (const QLabel *label : box->findChildren<QLabel *>())
                    shown += label->text();
                shot = form->grab().toImage();
                QPainter painter(&shot);
                painter.drawPixmap(box->geometry().topLeft() - form->geometry().topLeft(), box->grab());
                painter.end();
                box->reject();
            });
            grabber.start();
            QTest::mouseClick(form->btnFinancials, Qt::LeftButton);
            QTest::mouseClick(form->btnCompanyClaim, Qt::LeftButton);
            MessageService::install(recording);
            ASSERT_FALSE(shot.isNull()) << "no box shown";
            EXPECT_TRUE(shown.contains(refusal)) << shown.toStdString();
            EXPECT_TRUE(shot.save(testsupport::screenshotFolder()
                                  + QStringLiteral("/FrontDeskOnly-ClaimsRefused-%1x%2-%3.png")
                                        .arg(size.width())
                                        .arg(size.height())
                                        .arg(arabic ? "ar" : "en")));
        }
        form->resize(1280, 800);
        ASSERT_EQ(form->MdiArea->subWindowList().size(), 1) << "nothing but the front desk opened";

        // The front desk's own bar, by its keys: the invoices, the follow-ups
        // and the Edit of today's invoice.
        desk = frontDesk();
        ASSERT_TRUE(desk);
        form->MdiArea->setActiveSubWindow(form->MdiArea->subWindowList().first());
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        ASSERT_GT(desk->db().RecordCount(), 0);
        desk->G->setFocus();
        for (const auto &[key, modifiers] :
             std::initializer_list<std::pair<Qt::Key, Qt::KeyboardModifiers>>{{Qt::Key_F4, Qt::NoModifier},
                                                                              {Qt::Key_F6, Qt::NoModifier},
                                                                              {Qt::Key_Space, Qt::NoModifier},
                                                                              {Qt::Key_E, Qt::ControlModifier},
                                                                              {Qt::Key_F11, Qt::NoModifier}}) {
            SCOPED_TRACE(QKeySequence(key | modifiers).toString().toStdString());
            const int before = messages.count();
            QTest::keyClick(desk->G, key, modifiers);
            ASSERT_EQ(messages.count(), before + 1) << "refused in silence";
            EXPECT_EQ(messages.lastText(), refusal);
        }
        EXPECT_TRUE(form->grab().save(testsupport::screenshotFolder()
                                      + QStringLiteral("/FrontDeskOnly-%1.png").arg(arabic ? "ar" : "en")));
        form.reset();
        dm.Disconnect();
    }
    // His own per-user settings (grid layouts, printer) were written, and the
    // server refused none of his writes.
    const sql::SqlResult own =
        db->execute(QStringLiteral("Select Count(*) From Settings Where User_ID = %1").arg(Receptionist));
    ASSERT_TRUE(own.ok && !own.rows.isEmpty()) << own.error.toStdString();
    EXPECT_GT(own.rows.first().first().toInt(), 0);
    QFile log(ProgramHome::logFile());
    const QString logged = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    EXPECT_FALSE(logged.contains(QStringLiteral("Update Error"))) << logged.toStdString();
}

// The side menus as the receptionist opens them with the mouse over his
// front desk, at a small and a large screen's size and in either language:
// each lies over the leading edge of the screens' area, and the open screen
// neither moves nor shrinks nor runs off the area.
TEST_F(FrontDeskOnly, TheSideMenusLieOverTheOpenScreenAndMoveNothing)
{
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        ASSERT_NO_FATAL_FAILURE(logIn(arabic));
        for (const QSize size : {QSize(1100, 800), QSize(1440, 900)}) {
            SCOPED_TRACE(size.width());
            form->resize(size);
            QApplication::processEvents();
            ASSERT_EQ(form->MdiArea->subWindowList().size(), 1);
            QMdiSubWindow *desk = form->MdiArea->subWindowList().first();
            const QRect before = desk->geometry();
            const QRect area = form->MdiArea->geometry();
            const struct
            {
                TvelSpeedButton *section;
                TvelPanel *panel;
                const char *name;
            } menus[] = {{form->btnSetupData, form->pnlSetup, "Setup"},
                         {form->btnTransactions, form->pnlTrans, "Trans"},
                         {form->btnFinancials, form->pnlFinance, "Finance"},
                         {form->btnSystemControl, form->pnlSystem, "System"}};
            for (const auto &m : menus) {
                SCOPED_TRACE(m.name);
                QTest::mouseClick(m.section, Qt::LeftButton);
                QApplication::processEvents();
                ASSERT_TRUE(m.panel->isVisible());
                EXPECT_EQ(desk->geometry(), before) << "the open screen stays where it was";
                EXPECT_EQ(form->MdiArea->geometry(), area) << "the screens' area keeps its size";
                // Over the area, at its leading edge, and on top of the screen.
                const QRect menu = m.panel->geometry();
                EXPECT_EQ(menu.top(), area.top());
                EXPECT_EQ(menu.bottom(), area.bottom());
                EXPECT_EQ(arabic ? menu.right() : menu.left(), arabic ? area.right() : area.left());
                const QPoint inside = m.panel->mapTo(form.get(), QPoint(menu.width() / 2, menu.height() - 5));
                QWidget *under = form->childAt(inside);
                EXPECT_TRUE(under == m.panel || m.panel->isAncestorOf(under)) << "the menu is on top";
                if (m.panel == form->pnlSetup) {
                    EXPECT_TRUE(form->grab().save(testsupport::screenshotFolder()
                                                  + QStringLiteral("/SideMenu-%1x%2-%3.png")
                                                        .arg(size.width())
                                                        .arg(size.height())
                                                        .arg(arabic ? "ar" : "en")));
                }
            }
        }
        EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
        form.reset();
        dm.Disconnect();
    }
}

} // namespace
