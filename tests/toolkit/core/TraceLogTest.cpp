/*
 * Covers the program's paths, the indented trace, the bounded log file and the two switchable
 * error logs. The trace and both error logs end in the same file, the one LogFileName gives, and
 * the tests read it back line by line. Home, indent, switches and size bound are not held by the
 * fixture object: SetUp resets the first two, and the tests that change the others set them back.
 */
#include "toolkit/core/LogFile.h"
#include "toolkit/core/ProgramPaths.h"
#include "toolkit/core/QalUtils.h"
#include "toolkit/core/TraceLog.h"
#include "toolkit/core/ZepUtils.h"
#include "platform/base/ProgramHome.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <thread>
#include <vector>

using namespace Vel;

namespace {

// Gives the lines without their endings. A file that cannot be opened gives an empty list, but an
// empty file gives one empty line, because split returns one entry for empty text.
QStringList logLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(text.isEmpty() || text.endsWith(QStringLiteral("\r\n")));
    // Without dropping the last line ending, split would add an empty entry at the end and the
    // line counts would be one too high.
    text.chop(2);
    return text.split(QStringLiteral("\r\n"));
}

class TraceLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProgramHome::set(home.path(), QStringLiteral("Prog"));
        // An indent left over from an earlier test would shift the lines compared here. TraceOut
        // lowers it by one each time, so the loop ends at 0.
        while (TraceIndent() > 0)
            TraceOut();
    }
    testsupport::TempHome home;
};

} // namespace

TEST_F(TraceLogTest, ProgramPathsComeFromTheHome)
{
    EXPECT_EQ(AppPath(), home.path() + u'/');
    EXPECT_EQ(ReportsPath(), home.path() + QStringLiteral("/Reports/"));
    EXPECT_EQ(IniFileName(), home.path() + QStringLiteral("/Prog.ini"));
    EXPECT_EQ(LogFileName(), home.path() + QStringLiteral("/Prog.LOG"));
    EXPECT_EQ(AppName(), QStringLiteral("Prog"));
}

TEST_F(TraceLogTest, IndentsLinesBetweenTraceInAndTraceOut)
{
    // TraceIn with a text writes it at the current indent and then goes one level deeper; without
    // a text it only goes deeper. Each level is four blanks, so "deeper", at level two, starts
    // after eight.
    TraceIn(QStringLiteral("Connect"));
    TraceWrite(QStringLiteral("host ok"));
    TraceIn();
    TraceWrite(QStringLiteral("deeper"));
    TraceOut();
    TraceOut();
    TraceOut(); // more outs than ins leave the indent at 0
    EXPECT_EQ(TraceIndent(), 0);
    TraceWrite(QStringLiteral("done ع"));
    EXPECT_EQ(logLines(LogFileName()), QStringList({QStringLiteral("Connect"), QStringLiteral("    host ok"),
                                                    QStringLiteral("        deeper"), QStringLiteral("done ع")}));
}

TEST_F(TraceLogTest, ReportsALogThatCannotBeWritten)
{
    ProgramHome::set(home.path(), QStringLiteral("Prog"));
    QString error;
    // The directory does not exist and is not created, so the append fails.
    EXPECT_FALSE(LogFile::appendLine(home.file("missing/dir/x.LOG"), QStringLiteral("x"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(TraceLogTest, LongTextsKeepTheirHeadAndLengthAndAFileStaysWithinItsBound)
{
    const QString path = home.file("bounded.LOG");
    const QString flood = QStringLiteral("DCount:") + QString(3 * 1024 * 1024, u'x');
    ASSERT_TRUE(LogFile::appendLine(path, flood));
    const QStringList lines = logLines(path);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("DCount:xxx")));
    // The allowance of 64 leaves room for the note that follows the kept head. That note must hold
    // the original length, here 7 + 3145728 = 3145735.
    EXPECT_LE(lines[0].size(), LogFile::HeadChars + 64);
    EXPECT_TRUE(lines[0].contains(QString::number(flood.size()))) << lines[0].right(60).toStdString();
    EXPECT_EQ(LogFile::cutText(QStringLiteral("short")), QStringLiteral("short"));

    // 100 lines of a little over 500 bytes are about 50 KB, five times the bound, so the file has
    // to be moved to ".old" more than once.
    LogFile::setMaxFileBytes(10 * 1024);
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(LogFile::appendLine(path, QStringLiteral("%1:").arg(i) + QString(500, u'y')));
    // The bound applies beyond this test, so the normal one is put back for those that follow.
    LogFile::setMaxFileBytes(LogFile::MaxFileBytes);
    EXPECT_LE(QFileInfo(path).size(), 10 * 1024);
    EXPECT_LE(QFileInfo(path + ".old").size(), 10 * 1024);
    EXPECT_TRUE(logLines(path).constLast().startsWith(QStringLiteral("99:"))) << "the newest lines are kept";
}

TEST_F(TraceLogTest, ErrorLogLinesOnlyWhileTheSwitchIsOn)
{
    Qal::QalLogError(QStringLiteral("silent"));
    Zep::ZepLogException(QStringLiteral("silent"));
    // While both switches are off the log file is not even created.
    EXPECT_FALSE(QFile::exists(LogFileName()));
    Qal::SetQalErrorLog(true);
    Zep::SetZepErrorLog(true);
    Qal::QalLogError(QStringLiteral("bad"));
    Zep::ZepLogException(QStringLiteral("worse"));
    Qal::SetQalErrorLog(false);
    Zep::SetZepErrorLog(false);
    const QStringList lines = logLines(LogFileName());
    ASSERT_EQ(lines.size(), 2);
    // Only the start and the end of each line are compared; what stands in the parentheses is left
    // open.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Error (")) && lines[0].endsWith(QStringLiteral("): bad")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Exception (")) && lines[1].endsWith(QStringLiteral("): worse")));
}

// Lines written at once from several threads come out whole, none lost.
TEST_F(TraceLogTest, LinesFromSeveralThreadsStayWhole)
{
    constexpr int threads = 8;
    constexpr int perThread = 200;
    // The long filler makes a torn or mixed line easy to see, as each line must end in exactly
    // these 300 characters.
    const QString filler(300, u'x');
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t, &filler] {
            for (int i = 0; i < perThread; ++i) {
                // Odd lines go through QalAppendLog and even ones through TraceWrite, so the two
                // ways into the file must also be guarded against each other.
                if (i % 2)
                    Qal::QalAppendLog(QStringLiteral("%1:%2:").arg(t).arg(i) + filler);
                else
                    TraceWrite(QStringLiteral("%1:%2:").arg(t).arg(i) + filler);
            }
        });
    for (auto &w : workers)
        w.join();
    const QStringList lines = logLines(LogFileName());
    ASSERT_EQ(lines.size(), threads * perThread);
    QSet<QString> seen;
    for (const QString &line : lines) {
        ASSERT_TRUE(line.endsWith(QStringLiteral(":") + filler)) << line.left(20).toStdString();
        // The first two fields, such as "3:17", name the thread and the line. A line written twice
        // in place of another would keep the count at 1600 but make this set smaller.
        seen.insert(line.section(u':', 0, 1));
    }
    EXPECT_EQ(seen.size(), threads * perThread);
}
