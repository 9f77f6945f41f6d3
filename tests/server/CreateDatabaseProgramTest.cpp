// The server program's headless database creation, checked through the
// administrator's query tool on the file it made.
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

// Runs two finished programs as child processes: the server program creates a database file in a
// temporary home, and the query tool then reads a row back from that file. Both go through
// runProgram, which feeds standard input, waits for the end and fills a ProgramRun. A run that
// does not start, takes too long or crashes leaves status at -1, so it can pass neither for
// success (0) nor for an orderly refusal (1).
struct ProgramRun
{
    int status = -1;
    QString out;
    QString err;
};

ProgramRun runProgram(const QString &program, const QStringList &arguments, const QByteArray &input = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too: a platform such as offscreen, set in the tester's shell, would let
    // a program start here that otherwise needs a display.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    ProgramRun r;
    if (!p.waitForStarted(10000))
        return r;
    p.write(input);
    // Closing the channel gives the child an end of input after the text, so a program that reads
    // to the end does not hang until the time-out.
    p.closeWriteChannel();
    if (!p.waitForFinished(60000)) {
        // The second wait lets the killed child end before the QProcess is destroyed; out and err
        // stay empty on this path.
        p.kill();
        p.waitForFinished();
        return r;
    }
    // The exit code means nothing after a crash, so a crash is turned into -1.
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
    // The mask keeps the four group and other bits, and an empty result means none of them is set.
    EXPECT_EQ(QFile::permissions(home.file(QStringLiteral("Data/HalvoranDB.db"))) & others, QFileDevice::Permissions());

    const ProgramRun query = runProgram(QStringLiteral(HALVORAN_SQL_EXE),
                                        {home.file(QStringLiteral("Data/HalvoranDB.db")), QStringLiteral("-c"),
                                         QStringLiteral("Select Top 1 * From Settings Order By Setting_id")});
    ASSERT_EQ(query.status, 0) << query.err.toStdString();
    const QStringList lines = query.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One heading and the single row of Top 1; the empty part after the last newline is skipped.
    ASSERT_EQ(lines.size(), 2) << query.out.toStdString();
    EXPECT_EQ(lines.at(0).trimmed(), QStringLiteral("Setting_id\tSetting_name\tSetting_value\tDept_ID\tUser_ID"));
    EXPECT_EQ(lines.at(1).trimmed(), QStringLiteral("1\tVersion\t5.0.23\t0\t0"));

    // The same name a second time fails with status 1 and a message.
    const ProgramRun again = runProgram(QStringLiteral(HALVORAN_SVR_EXE), create, "Secret1\n");
    EXPECT_EQ(again.status, 1);
    EXPECT_FALSE(again.err.trimmed().isEmpty());
}

} // namespace
