// "HalvoranSvr --help" run as a person runs it, from a folder of his own:
// the options on standard output and exit status 0, with nothing started,
// read or made there, in the home named, or in the program's own folder.
#include "server/startup/HelpCommand.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

// The names of the entries of a folder, with the time each was last written.
QStringList entriesOf(const QString &folder)
{
    QStringList names;
    // Hidden entries count too, so a dot file left behind is seen. Without NoDotAndDotDot an empty
    // folder would still list "." and "..", and the isEmpty() checks below could not pass.
    for (const QFileInfo &f : QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        names << f.fileName() + QLatin1Char('@') + QString::number(f.lastModified().toMSecsSinceEpoch());
    // An entry becomes its name, "@" and milliseconds since 1970, as in "a.log@1700000000000".
    // Comparing two such lists thus shows a file rewritten in place as well as one added or
    // removed.
    return names;
}

TEST(HelpCommandProgram, PrintsTheOptionsAndStartsNothing)
{
    const QString program = QStringLiteral(HALVORAN_SVR_EXE);
    const QString programFolder = QFileInfo(program).absolutePath();
    const struct
    {
        const char *name;
        QStringList arguments; // after the program
        // When true, "--home" and the path of this round's own folder go before the arguments;
        // that path exists only once the loop runs, so the table cannot hold it.
        bool withHome;
    } cases[] = {
        {"--help", {QStringLiteral("--help")}, false},
        {"-h", {QStringLiteral("-h")}, false},
        {"--home DIR --help", {QStringLiteral("--help")}, true},
        {"--help with a display asked for",
         {QStringLiteral("-platform"), QStringLiteral("xcb"), QStringLiteral("--help")},
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempHome cwd, home;
        QStringList arguments = c.arguments;
        if (c.withHome)
            arguments = QStringList{QStringLiteral("--home"), home.path()} + arguments;
        // Taken before the program starts, as the baseline for the last check of the round.
        const QStringList programFiles = entriesOf(programFolder);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child inherits the rest of the environment, but a home or platform set on the
        // machine running the tests must not decide the outcome.
        env.remove(QStringLiteral("HALVORAN_HOME"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(cwd.path());
        p.start(program, arguments);
        ASSERT_TRUE(p.waitForStarted(10000));
        // A program that went on to serve would never end by itself, so it is killed and waited
        // for before FAIL leaves the test.
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            FAIL() << "the program did not end: it serves instead of printing its options";
        }
        // QProcess gives a meaningful exit code only after a normal exit, so this is checked too.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        // Both sides come from the same text and would change together; the loop below therefore
        // pins the options it must name.
        EXPECT_EQ(out, ServerOptionsText());
        for (const char *option : {"Usage: HalvoranSvr", "--home DIR", "--listen ADDRESS", "--fingerprint",
                                   "--create-database NAME --admin-group GROUP --admin-user USER", "--help, -h"})
            EXPECT_TRUE(out.contains(QLatin1String(option))) << option;
        EXPECT_TRUE(p.readAllStandardError().isEmpty());
        EXPECT_TRUE(entriesOf(cwd.path()).isEmpty()) << entriesOf(cwd.path()).join(u' ').toStdString();
        EXPECT_TRUE(entriesOf(home.path()).isEmpty()) << entriesOf(home.path()).join(u' ').toStdString();
        EXPECT_EQ(entriesOf(programFolder), programFiles) << "nothing made beside the program";
    }
}

TEST(HelpCommandProgram, OnlyTheHelpOptionsAskForTheOptions)
{
    const struct
    {
        // The whole command line, program name first, unlike the table above. "--help-folder"
        // expects false: merely beginning with "--help" is not enough.
        QStringList arguments;
        bool help;
    } cases[] = {
        {{"HalvoranSvr", "--help"}, true},
        {{"HalvoranSvr", "-help"}, true},
        {{"HalvoranSvr", "--home", "/srv/clinic", "-h"}, true},
        {{"HalvoranSvr", "-?"}, true},
        {{"HalvoranSvr"}, false},
        {{"HalvoranSvr", "--home", "--help-folder"}, false},
        {{"HalvoranSvr", "--fingerprint"}, false},
        {{"--help"}, false}, // the program's own name is no option
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsHelpCommand(c.arguments), c.help) << c.arguments.join(u' ').toStdString();
}

} // namespace
