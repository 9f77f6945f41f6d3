// The server program's headless database creation, checked through the
// administrator's query tool on the file it made.
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

// Runs the server executable as a child process with no display variables, feeds it the
// administrator's password on standard input, and judges it by exit status, standard error and the
// database file left in a temporary home. The first test goes through runProgram, which takes a
// child from start to exit and returns a ProgramRun, then reads the new file with the query
// executable. The second drives QProcess directly, because it must control when each piece of
// input is written and when the channel closes.
struct ProgramRun
{
    // Stays -1 when the program did not start, ran out of time or crashed, so it matches neither
    // of the expected codes, 0 and 1.
    int status = -1;
    QString out;
    QString err;
};

// Blocks for up to 10 s for the start and 60 s for the end. If either wait fails, out and err come
// back empty.
ProgramRun runProgram(const QString &program, const QStringList &arguments, const QByteArray &input = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // An inherited platform such as offscreen would let Qt run without a display and hide a
    // dependence on one.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    ProgramRun r;
    if (!p.waitForStarted(10000))
        return r;
    p.write(input);
    // Ends the child's input once the queued bytes are written; a program reading to the end would
    // otherwise wait until the timeout.
    p.closeWriteChannel();
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

TEST(CreateDatabaseProgram, CreatesTheDatabaseWithoutADisplay)
{
    testsupport::TempHome home;
    const QStringList create = {QStringLiteral("--home"),
                                home.path(),
                                QStringLiteral("--create-database"),
                                QStringLiteral("HalvoranDB"),
                                QStringLiteral("--admin-group"),
                                QStringLiteral("Administrators"),
                                QStringLiteral("--admin-user"),
                                QStringLiteral("Admin")};
    const ProgramRun made = runProgram(QStringLiteral(HALVORAN_SVR_EXE), create, "Secret1\n");
    ASSERT_EQ(made.status, 0) << made.err.toStdString();
    EXPECT_TRUE(made.err.contains(QStringLiteral("New Database has been created successfuly and ready for use.")));
    // Readable by the server's owner only.
    const QFileDevice::Permissions others =
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    // The mask keeps the group and other read and write bits: mode 0600 leaves none, while 0644
    // would leave two and fail.
    EXPECT_EQ(QFile::permissions(home.file(QStringLiteral("Data/HalvoranDB.db"))) & others, QFileDevice::Permissions());

    const ProgramRun query = runProgram(QStringLiteral(HALVORAN_SQL_EXE),
                                        {home.file(QStringLiteral("Data/HalvoranDB.db")), QStringLiteral("-c"),
                                         QStringLiteral("Select Top 1 * From Settings Order By Setting_id")});
    ASSERT_EQ(query.status, 0) << query.err.toStdString();
    // Skipping empty parts drops the piece after the final newline, so the header and one row
    // count as 2.
    const QStringList lines = query.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << query.out.toStdString();
    EXPECT_EQ(lines.at(0).trimmed(), QStringLiteral("Setting_id\tSetting_name\tSetting_value\tDept_ID\tUser_ID"));
    EXPECT_EQ(lines.at(1).trimmed(), QStringLiteral("1\tVersion\t5.0.23\t0\t0"));

    // The same name a second time fails with status 1 and a message.
    const ProgramRun again = runProgram(QStringLiteral(HALVORAN_SVR_EXE), create, "Secret1\n");
    EXPECT_EQ(again.status, 1);
    EXPECT_FALSE(again.err.trimmed().isEmpty());
}

// The password lines read the same way however they come: one line and the
// input's end (however long after), or a second line (however long after the
// first) that must match. Each piece is written after the one before has
// waited a moment in the pipe.
TEST(CreateDatabaseProgram, ReadsThePasswordLinesTheSameWayHoweverTheyCome)
{
    const struct
    {
        const char *name;
        QList<QByteArray> pieces;
        bool made;
    } cases[] = {
        {"OneLineThenTheEnd", {"Secret1\n"}, true},
        {"OneLineWithoutItsEnd", {"Secret1"}, true},
        {"TwoLinesApart", {"Secret1\n", "Secret1\n"}, true},
        {"TwoLinesInPieces", {"Secr", "et1\r\nSecret1", "\r\n"}, true},
        {"TwoLinesThatDiffer", {"Secret1\n", "Secret2\n"}, false},
        {"AnEmptyConfirmation", {"Secret1\n", "\n"}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (int run = 0; run < 2; ++run) {
            // A new home for each run, since creating the same name twice in one home fails.
            testsupport::TempHome home;
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.remove(QStringLiteral("DISPLAY"));
            env.remove(QStringLiteral("WAYLAND_DISPLAY"));
            env.remove(QStringLiteral("QT_QPA_PLATFORM"));
            p.setProcessEnvironment(env);
            p.start(QStringLiteral(HALVORAN_SVR_EXE),
                    {QStringLiteral("--home"), home.path(), QStringLiteral("--create-database"),
                     QStringLiteral("Clinic"), QStringLiteral("--admin-group"), QStringLiteral("Admins"),
                     QStringLiteral("--admin-user"), QStringLiteral("Admin")});
            ASSERT_TRUE(p.waitForStarted(10000));
            for (const QByteArray &piece : c.pieces) {
                // The program has read what came before, and waits.
                p.waitForFinished(300 + 100 * run);
                p.write(piece);
                p.waitForBytesWritten(5000);
            }
            p.waitForFinished(300);
            p.closeWriteChannel();
            // After a second line it need not wait for the input's end.
            ASSERT_TRUE(p.state() == QProcess::NotRunning || p.waitForFinished(60000));
            const QString err = QString::fromUtf8(p.readAllStandardError());
            EXPECT_EQ(p.exitCode(), c.made ? 0 : 1) << err.toStdString();
            EXPECT_EQ(err.contains(QStringLiteral("Password mismatch. Please confirm password.")), !c.made)
                << err.toStdString();
            EXPECT_EQ(QFile::exists(home.file(QStringLiteral("Data/Clinic.db"))), c.made);
        }
    }
}

} // namespace
