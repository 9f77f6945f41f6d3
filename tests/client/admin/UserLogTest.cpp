// The user log against the real server: the rows of one user within a range
// of days, clearing only with the view-user-log right (the workstation's and
// the session's), a clear the server refuses reported and nothing lost, and
// the date-range prompt.
#include "AdminOnServer.h"

#include "client/admin/AskForRange.h"
#include "client/admin/DateBox.h"
#include "client/admin/User_Log.h"
#include "platform/dataset/ClientDataSet.h"
#include "server/core/ActivityLog.h"
#include "server/security/PasswordHash.h"
#include "toolkit/Guard.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/core/VelDates.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

class UserLog : public AdminOnServer
{
protected:
    void SetUp() override
    {
        AdminOnServer::SetUp();
        if (HasFatalFailure())
            return;
        // The rows of this test's own: the login's row is written first
        // (the server writes the users' activity by itself), then cleared.
        ASSERT_TRUE(testsupport::waitFor([] { return ActivityLog::Pending() == 0; }, 10000));
        ASSERT_TRUE(testsupport::waitFor(
            [this] { return value(QStringLiteral("Select Count(*) From secLog")).toInt() > 0; }, 10000));
        run(QStringLiteral("Delete From secLog"));
        run(QStringLiteral("Insert Into secUsers (User_id, Parent_id, User_name, Features) Values (3, 1, 'Other', 0)"));
        const struct
        {
            int date, time, user;
        } rows[] = {
            {20240110, 900, 2}, {20240115, 1000, 2}, {20240120, 1100, 2}, {20240201, 1200, 2}, {20240115, 930, 3}};
        for (const auto &r : rows)
            run(QStringLiteral("Insert Into secLog (Log_date, Log_time, User_id, OP_Remarks) Values (?, ?, ?, 'x')"),
                {r.date, r.time, r.user});
    }
    // The rows this test wrote: the server may add activity rows of its own
    // (the second user's login) at any moment.
    int logRows() { return value(QStringLiteral("Select Count(*) From secLog Where OP_Remarks = 'x'")).toInt(); }
};

// Answers the next date-range prompt that opens with the given dates (Ok),
// or cancels it when `from` is 0.
void answerRangePrompt(int from, int to)
{
    QTimer::singleShot(10, [from, to] {
        auto *prompt = dynamic_cast<TAskForRangeF *>(QApplication::activeModalWidget());
        if (!prompt)
            return answerRangePrompt(from, to);
        if (from == 0)
            return prompt->btnCancel->click();
        prompt->From->setDate(from);
        prompt->To->setDate(to);
        prompt->btnOk->click();
    });
}

} // namespace

TEST_F(UserLog, ListsTheUsersRowsWithinTheRange)
{
    TUserLog log(2);
    ASSERT_TRUE(log.db().Active()) << messages.lastText().toStdString();
    EXPECT_EQ(log.db().RecordCount(), 4);
    EXPECT_TRUE(log.From->edit()->text().isEmpty());
    const struct
    {
        int from, to, rows;
    } ranges[] = {{20240115, 0, 3}, {0, 20240115, 2}, {20240111, 20240120, 2}, {20240202, 0, 0}, {0, 0, 4}};
    for (const auto &r : ranges) {
        log.From->setDate(r.from);
        log.To->setDate(r.to);
        log.btnSearch->click();
        EXPECT_EQ(log.db().RecordCount(), r.rows) << r.from << ".." << r.to;
    }
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
}

TEST_F(UserLog, BackspaceEmptiesADateBox)
{
    TUserLog log(2);
    log.From->setDate(20240115);
    EXPECT_EQ(log.From->edit()->text(), QStringLiteral("15/01/2024"));
    QTest::keyClick(log.From->edit(), Qt::Key_Backspace);
    EXPECT_EQ(log.From->date(), 0);
    EXPECT_TRUE(log.From->edit()->text().isEmpty());
}

TEST_F(UserLog, ClearingNeedsTheViewLogRightAndListsAgain)
{
    TUserLog log(2);
    CurrentUser.secUser.CanViewUserLog = false;
    EXPECT_FALSE(RunGuarded([&] { log.ClearLog(); }));
    EXPECT_EQ(messages.lastText(), QStringLiteral("You do not have permission to do this task"));
    EXPECT_EQ(logRows(), 5);

    CurrentUser.secUser.CanViewUserLog = true;
    messages.clear();
    answerRangePrompt(0, 0); // cancelled: nothing goes
    RunGuarded([&] { log.ClearLog(); });
    EXPECT_EQ(logRows(), 5);

    answerRangePrompt(20240110, 20240115);
    ASSERT_TRUE(RunGuarded([&] { log.ClearLog(); }));
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    // The server clears the range for every user.
    EXPECT_EQ(logRows(), 2);
    EXPECT_EQ(log.db().RecordCount(), 2);
}

TEST_F(UserLog, ClearTheServerRefusesIsReportedAndKeepsTheRows)
{
    run(QStringLiteral("Update secUsers Set User_pass = ?, Features = 0 Where User_id = 3"),
        {PasswordHash::make(QStringLiteral("other-pass"), 1000)});
    ASSERT_TRUE(
        dm.UserSecurityClient()->Login_User(Vel::EncodeUrlLetters(u"Other"), Vel::EncodeUrlLetters(u"other-pass")));
    TUserLog log(2);
    answerRangePrompt(20240101, 20241231);
    EXPECT_TRUE(RunGuarded([&] { log.ClearLog(); }));
    EXPECT_EQ(messages.lastText(), QStringLiteral("Error: You do not have permission to do this task"));
    EXPECT_EQ(logRows(), 5);
}

TEST(DateRangePrompt, StartsAtTodayAndRefusesARangeThatEndsBeforeItStarts)
{
    RecordingMessageService messages;
    TAskForRangeF prompt(nullptr, QDate(2024, 3, 5));
    EXPECT_EQ(prompt.From->date(), 20240305);
    EXPECT_EQ(prompt.To->date(), 20240305);
    EXPECT_EQ(prompt.From->edit()->text(), QStringLiteral("05/03/2024"));

    prompt.From->setDate(20240310);
    prompt.btnOk->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("The start date is after the end date"));
    EXPECT_NE(prompt.result(), QDialog::Accepted);

    prompt.To->setDate(20240310);
    prompt.btnOk->click();
    EXPECT_EQ(prompt.result(), QDialog::Accepted);
    EXPECT_EQ(messages.count(), 1);

    int from = 1, to = 1;
    answerRangePrompt(0, 0);
    EXPECT_FALSE(AskForDateRange(from, to));
    EXPECT_EQ(from, 1);
    answerRangePrompt(20240101, 20240131);
    ASSERT_TRUE(AskForDateRange(from, to));
    EXPECT_EQ(from, 20240101);
    EXPECT_EQ(to, 20240131);
}
