// A receptionist's short day against the application server on loopback,
// through the real start-up, login window and screens, with keys and the
// mouse: a wrong password, then the login; a cash deposit saved with F12;
// the same voucher changed meanwhile by someone else, so the next save is
// refused; the end of the program. The server's log has a line for each
// with its user, and none with a password; the user log screen, opened for
// him in either language, lists the same in table secLog.
#include "AppOnServer.h"
#include "client/admin/User_Log.h"
#include "client/finance/VoucherForm.h"
#include "platform/base/ProgramHome.h"
#include "server/core/ActivityLog.h"
#include "support/TestSupport.h"
#include "toolkit/TqalColorButton.h"
#include "toolkit/TvelSpeedButton.h"
#include "toolkit/TveldbEdit.h"

#include <QFile>
#include <QDialog>
#include <QMdiArea>
#include <QPainter>
#include <QTimer>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int Receptionist = 71;

class UserActivity : public AppOnServer
{
protected:
    void SetUp() override
    {
        AppOnServer::SetUp();
        if (HasFatalFailure())
            return;
        // No rights rows: every screen with all four rights.
        addUser(Receptionist, QStringLiteral("hala"), QStringLiteral("pw-hala-7"));
    }
    // The remarks of the user's rows in secLog, in their order.
    QString storedRemarks()
    {
        const sql::SqlResult r =
            db->execute(QStringLiteral("Select OP_Remarks From secLog Where User_id = %1 Order By Log_date, Log_time")
                            .arg(Receptionist));
        QStringList out;
        for (const auto &row : r.rows)
            out << row.value(0).toString();
        return out.join(QStringLiteral("; "));
    }
    TVoucherForm *activeVoucher() const
    {
        QMdiSubWindow *sub = form->MdiArea->activeSubWindow();
        return sub ? dynamic_cast<TVoucherForm *>(sub->widget()) : nullptr;
    }
};

TEST_F(UserActivity, ADaysWorkIsInTheServersLogAndTheUserLog)
{
    ASSERT_NO_FATAL_FAILURE(startLoggedIn(false, QSize(1280, 800), QStringLiteral("hala"), QStringLiteral("pw-hala-7"),
                                          {{QStringLiteral("hala"), QStringLiteral("wrong-pw-3")}}));
    ASSERT_EQ(CurrentUser.User_id, Receptionist);

    // A cash deposit of 250, by the mouse and keys.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::mouseClick(form->btnFinancials, Qt::LeftButton);
    QTest::mouseClick(form->commandButton(QStringLiteral("ShowVoucherDeposit")), Qt::LeftButton);
    TVoucherForm *deposit = nullptr;
    ASSERT_TRUE(testsupport::waitFor([&] { return (deposit = activeVoucher()) != nullptr; }, 10000));
    QTest::mouseClick(deposit->xAmount, Qt::LeftButton);
    deposit->xAmount->selectAll();
    QTest::keyClicks(deposit->xAmount, QStringLiteral("250"));
    ASSERT_EQ(deposit->xAmount->text(), QStringLiteral("250"));
    QTest::keyClick(deposit, Qt::Key_F12);
    ASSERT_EQ(deposit->db().State(), DataSetState::Browse) << messages.lastText().toStdString();
    const int number = deposit->db().FieldByName(QStringLiteral("Trans_id")).AsInteger();
    ASSERT_GT(number, 0);

    // Someone else changes the voucher's remarks; this window's next save is refused.
    run(QStringLiteral("Update Vouchers Set Remarks = 'changed elsewhere' Where Trans_type = 3 And Trans_id = %1")
            .arg(number));
    messages.clear();
    QTest::mouseClick(deposit->xAmount, Qt::LeftButton);
    deposit->xAmount->selectAll();
    QTest::keyClicks(deposit->xAmount, QStringLiteral("260"));
    QTest::keyClick(deposit, Qt::Key_F12);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.lastText(), QStringLiteral("Record changed or deleted by another user"));

    // The day ends: the program closes its connection.
    form.reset();
    dm.Disconnect();
    ASSERT_TRUE(testsupport::waitFor([&] { return storedRemarks().contains(QStringLiteral("Logout")); }, 20000))
        << storedRemarks().toStdString();
    const QString stored = storedRemarks();
    const QStringList expected = {QStringLiteral("Login from "),
                                  QStringLiteral("SaveVoucher saved, voucher %1").arg(number),
                                  QStringLiteral("SaveVoucher refused: RecordChanged"), QStringLiteral("Logout")};
    qsizetype at = 0;
    for (const QString &e : expected) {
        const qsizetype found = stored.indexOf(e, at);
        EXPECT_GE(found, at) << e.toStdString() << " in order in " << stored.toStdString();
        at = std::max(at, found);
    }

    // The server's log: each event with its user, the refused login too; no password.
    QFile file(ProgramHome::logFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(log.contains(QStringLiteral("[-] Activity: Login refused from 127.0.0.1: wrong name or password")))
        << log.toStdString();
    for (const QString &e : expected)
        EXPECT_TRUE(log.contains(QStringLiteral("Activity: ") + e)) << e.toStdString() << "\n" << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("wrong-pw-3"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("pw-hala-7"))) << log.toStdString();

    // The user log screen, as the administrator opens it for her.
    testsupport::ConnectAsAdmin(dm, server->tcpPort(), 10000, messages);
    CurrentUser.User_id = 2;
    CurrentUser.secUser.CanViewUserLog = true;
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Vel::SetAppRightToLeft(arabic);
        TUserLog screen(Receptionist);
        screen.show();
        ASSERT_TRUE(screen.db().Active()) << messages.lastText().toStdString();
        QStringList shown;
        for (screen.db().First(); !screen.db().Eof(); screen.db().Next()) {
            const QString time = screen.db().FieldByName(QStringLiteral("Log_time")).DisplayText();
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{1,2}:\\d\\d$")).match(time).hasMatch())
                << time.toStdString();
            shown << screen.db().FieldByName(QStringLiteral("OP_Remarks")).AsString();
        }
        EXPECT_EQ(shown.join(QStringLiteral("; ")), stored);
        EXPECT_TRUE(screen.grab().save(testsupport::screenshotFolder()
                                       + QStringLiteral("/UserLog-day-%1.png").arg(arabic ? "ar" : "en")));
    }
}

// The screens this work changed, as the main window shows them on a small
// and a large screen, in either language: the setup menu over the screens'
// area, the services with their VAT note, the general settings, and the
// About box over the window; each photographed for people to look at.
TEST_F(UserActivity, TheChangedScreensInTheMainWindowAtTwoSizes)
{
    SetupData.UseTax = true;
    for (const bool arabic : {false, true}) {
        for (const QSize size : {QSize(1100, 800), QSize(1440, 900)}) {
            const QString name =
                QStringLiteral("%1x%2-%3").arg(size.width()).arg(size.height()).arg(arabic ? "ar" : "en");
            SCOPED_TRACE(name.toStdString());
            ASSERT_NO_FATAL_FAILURE(startLoggedIn(arabic, size, QStringLiteral("hala"), QStringLiteral("pw-hala-7")));
            const auto shot = [&](const char *what) {
                QApplication::processEvents();
                EXPECT_TRUE(form->grab().save(testsupport::screenshotFolder()
                                              + QStringLiteral("/Changed-%1-%2.png").arg(QLatin1String(what), name)));
            };
            QTest::mouseClick(form->btnSetupData, Qt::LeftButton);
            shot("SetupMenu");
            QTest::mouseClick(form->commandButton(QStringLiteral("ShowListProcB")), Qt::LeftButton);
            ASSERT_TRUE(testsupport::waitFor([&] { return form->MdiArea->subWindowList().size() >= 2; }, 10000));
            shot("Services");
            QTest::mouseClick(form->btnSystemControl, Qt::LeftButton);
            QTest::mouseClick(form->commandButton(QStringLiteral("ShowSettingsGeneral")), Qt::LeftButton);
            ASSERT_TRUE(testsupport::waitFor([&] { return form->MdiArea->subWindowList().size() >= 3; }, 10000));
            shot("Settings");
            // The About box over the window, closed with Esc.
            QImage about;
            QTimer grabber;
            grabber.setInterval(10);
            QObject::connect(&grabber, &QTimer::timeout, [&] {
                auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                if (!box || !box->isVisible())
                    return;
                grabber.stop();
                about = form->grab().toImage();
                QPainter painter(&about);
                painter.drawPixmap(box->geometry().topLeft() - form->geometry().topLeft(), box->grab());
                painter.end();
                QTest::keyClick(box, Qt::Key_Escape);
            });
            grabber.start();
            QTest::mouseClick(form->btnSystemControl, Qt::LeftButton);
            QTest::mouseClick(form->btnAbout, Qt::LeftButton);
            ASSERT_FALSE(about.isNull());
            EXPECT_TRUE(
                about.save(testsupport::screenshotFolder() + QStringLiteral("/Changed-About-%1.png").arg(name)));
            EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
            form.reset();
            dm.Disconnect();
        }
    }
}

} // namespace
