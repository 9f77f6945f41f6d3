// The halvoran-sql shell: tab-separated rows under a header, errors on the
// error stream with status 1.
#include "platform/sql/SqlShell.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Runs the shell in-process, with strings in place of its three streams, and keeps the status and
// both outputs for the checks. The test builds a small database through the input stream, then
// calls the shell again on the same file to read, fail and translate.
struct ShellRun
{
    int status = 0;
    QString out, err;
};

// The input is taken by value because the stream works on a string it can point to. Both outputs
// are flushed before r is returned, so that no text is left in a stream.
ShellRun shell(const QStringList &args, QString input = {})
{
    ShellRun r;
    QTextStream in(&input);
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    r.status = sql::runShell(args, in, out, err);
    out.flush();
    err.flush();
    return r;
}

TEST(SqlShell, PrintsRowsAsTabSeparatedTextAndFailsWithStatusOne)
{
    testsupport::TempHome home;
    const QString db = home.file("Shell.db");
    // Without -c the statements are read from the input, where a GO line may stand between them.
    ShellRun made =
        shell({db, "--create"}, "Create Table [Fees] ([Id] Integer, [Name] VarChar(20), [Amount] Money, [Paid] Bit);\n"
                                "GO\n"
                                "Insert Into Fees Values (1, 'Visit; first', 12.5, 1);\n"
                                "Insert Into Fees Values (2, NULL, 0.1, 0);\n");
    ASSERT_EQ(made.status, 0) << made.err.toStdString();
    EXPECT_TRUE(made.out.isEmpty());

    const ShellRun rows =
        shell({db, "-c", "Select Id, Name, Amount, Paid From Fees Order By Id; Select Sum(Amount) From Fees"});
    EXPECT_EQ(rows.status, 0) << rows.err.toStdString();
    // Money is printed with four decimals, Bit as 1 or 0, and the second result follows directly
    // under its own header: 12.5 + 0.1 gives 12.6000.
    EXPECT_EQ(rows.out, "Id\tName\tAmount\tPaid\n1\tVisit; first\t12.5000\t1\n2\tNULL\t0.1000\t0\n"
                        "Sum(Amount)\n12.6000\n");

    const ShellRun bad = shell({db, "-c", "Select Nothing From Fees"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(bad.err.contains("Nothing")) << bad.err.toStdString();
    EXPECT_TRUE(bad.out.isEmpty());

    // The file doesn't exist and --create isn't given, so the shell must fail.
    const ShellRun missing = shell({home.file("None.db"), "-c", "Select 1"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_FALSE(missing.err.isEmpty());
    EXPECT_EQ(shell({}).status, 1);

    const ShellRun translated = shell({db, "--translate", "-c", "Select Top 2 [Name] + '!' From Fees"});
    EXPECT_EQ(translated.status, 0);
    EXPECT_TRUE(translated.out.contains("LIMIT 2")) << translated.out.toStdString();
    EXPECT_TRUE(translated.out.contains("||")) << translated.out.toStdString();
}

} // namespace
