// The restore window: month and year checks, the list of a month's sets and
// the restore of a differential set, which ends the program.
#include "server/ui/Restore_DataBase.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Field.h"
#include "server/database/BackUp_RestoreSQLServer.h"
#include "tests/support/TestSupport.h"
#include "toolkit/RecordingMessageService.h"
#include "toolkit/data/TvelAdoConnection.h"
#include "toolkit/data/ui/TveldbGrid.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Tests the restore window on a month with three backup sets. SetUp adds one patient before each
// backup and a fourth after the last, so the row count tells which state the database is in: set 1
// holds one row, set 2 two, set 3 three, and the live database four. The tests fill in month and
// year, call ListBackups and then work on the current row of Sets(). A restore closes the shared
// connection and reports through the callback that counts ended.
class RestoreDataBaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(conn.Open(home.file("Data/HalvoranDB.db"), true));
        ASSERT_TRUE(conn.Exec("Create Table [Patients] ([Id] Integer Not Null Primary Key)"));
        folder = home.file("BackUp") + "/";
        QDir().mkpath(folder);
        QDate day;
        // The clock reads day by reference, so each new date in the loop moves it. As day is local
        // to SetUp, the engine must not be asked for the time after SetUp returns.
        engine.setServerClock([&day] { return QDateTime(day, QTime(8, 0)); });
        int last = 0;
        for (int d = 1; d <= 3; ++d) {
            ASSERT_TRUE(conn.ExecStatement("Insert Into Patients (Id) Values (?)", {d}));
            day = QDate(2026, 12, d);
            ASSERT_TRUE(engine.BackUpSQLDataBase("HalvoranDB", folder, conn, last));
        }
        // This row is in no backup set, so it disappears with any restore.
        ASSERT_TRUE(conn.Exec("Insert Into Patients (Id) Values (4)"));
        // The callback only counts, so the test can go on after the window asks for the program to
        // end.
        dialog = std::make_unique<TRestoreDataBase>(conn, home.path(), folder, "HalvoranDB", [this] { ++ended; });
    }

    testsupport::TempHome home;
    TvelAdoConnection conn;
    BackUpRestoreSQLServer engine;
    RecordingMessageService boxes;
    QString folder;
    int ended = 0;
    std::unique_ptr<TRestoreDataBase> dialog;
};

TEST_F(RestoreDataBaseTest, MonthAndYearAreCheckedBeforeListing)
{
    struct Case
    {
        const char *month, *year, *message;
    };
    // Month 11 and the empty year both get past the checks and simply find no sets, whereas the
    // empty month and the year 2100 are refused with messages of their own.
    const Case cases[] = {{"", "2026", "Invalid month number."},
                          {"12", "2100", "Invalide Year Number."},
                          {"11", "2026", "No backup files at this date."},
                          {"12", "", "No backup files at this date."}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        dialog->Month->setEditText(c.month);
        dialog->Year->setText(c.year);
        dialog->ListBackups();
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.message));
        EXPECT_EQ(dialog->Grid->model()->rowCount(), 0);
    }
}

TEST_F(RestoreDataBaseTest, RestoringTheSecondSetGivesTheRowsOfThatDayAndEndsTheProgram)
{
    dialog->Month->setEditText("12");
    dialog->Year->setText("2026");
    dialog->ListBackups();
    ASSERT_EQ(dialog->Grid->model()->rowCount(), 3);
    ASSERT_EQ(dialog->Sets().RecordCount(), 3);
    // Moves the current row to the third set, so the later click on the second has to move it
    // back.
    dialog->Sets().Last();
    EXPECT_EQ(dialog->Sets().FieldByName("Position").AsInteger(), 3);
    // Only the shape, such as 2026/12/03 08:00, is checked, not the time itself.
    EXPECT_TRUE(QRegularExpression("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d$")
                    .match(dialog->Sets().FieldByName("BackupFinishDate").AsString())
                    .hasMatch());

    // A double click on the second set asks first; No restores nothing.
    dialog->show();
    const QRect second = dialog->Grid->visualRect(dialog->Grid->model()->index(1, 0));
    ASSERT_TRUE(second.isValid());
    // The answer has to be queued first, because the question comes up while the double click is
    // being handled.
    boxes.queueAnswer(MessageButton::No);
    QTest::mouseClick(dialog->Grid->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(dialog->Grid->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(dialog->Sets().FieldByName("Position").AsInteger(), 2);
    EXPECT_TRUE(boxes.lastText().startsWith("You will restore the current DB with this DB."));
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(conn.DCount("Patients", ""), 4);

    boxes.queueAnswer(MessageButton::Yes);
    // Works on the current row, still the second set after the refused double click.
    dialog->RestoreCurrent();
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(boxes.lastText(), "Current connection will be closed to restore database");
    EXPECT_FALSE(conn.Connected());
    // The restore left the connection closed, so it is opened again to count the rows: two, as on
    // the second day.
    ASSERT_TRUE(conn.Open(home.file("Data/HalvoranDB.db")));
    EXPECT_EQ(conn.DCount("Patients", ""), 2);
}

} // namespace
