// The drug-reference program: started from the folder the settings file
// names, directly and without a shell, and reported when it is missing.
#include "client/core/DrugDatabase.h"
#include "platform/base/ProgramHome.h"
#include "support/TestSupport.h"
#include "toolkit/RecordingMessageService.h"
#include "toolkit/core/IniFile.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

class DrugDatabase : public ::testing::Test
{
protected:
    void SetUp() override { ProgramHome::set(home.path(), QStringLiteral("HalvoranClient")); }

    // A program in `folder` that writes its working folder into "started.txt" beside it.
    void install(const QString &folder)
    {
        // Makes missing parent folders as well, and succeeds when the folder is already there.
        ASSERT_TRUE(QDir().mkpath(folder));
#ifdef Q_OS_WIN
        QFile program(QDir(folder).filePath(QStringLiteral("Greenrain.exe")));
#else
        QFile program(QDir(folder).filePath(QStringLiteral("Greenrain")));
#endif
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        // The relative file name lands in the working folder of the process. Finding it beside the
        // program therefore shows that the program was started with its own folder as the working
        // folder.
        program.write("#!/bin/sh\npwd > started.txt\n");
        // Closed before the start, so the script is fully on disk; Linux also refuses to run a
        // file that is still open for writing.
        program.close();
        // Adds the owner's execute right to those the new file has; without it the script could
        // not be started directly.
        program.setPermissions(program.permissions() | QFileDevice::ExeOwner);
    }
    void setFolder(const QString &folder)
    {
        ASSERT_TRUE(Vel::IniWriteValue(QStringLiteral("Greenrain"), QStringLiteral("App_Path"), folder));
    }

    testsupport::TempHome home;
    RecordingMessageService messages;
};

// Compared with the box as a whole, so a change of wording in the program has to be made here too.
const QString notInstalled = QStringLiteral(
    "Greenrain Drug Database is not properly installed on this computer.Please purchase or install Greenrain Drug "
    "Database and try again.");

} // namespace

TEST_F(DrugDatabase, StartsTheProgramInAFolderWhoseNameHoldsShellSyntax)
{
    // A shell would run the "touch" in this name; the process start takes it as a folder name.
    const QString folder = home.file(QStringLiteral("Green rain; touch INJECTED $(touch INJECTED2)"));
    setFolder(folder);
    install(folder);
    // Checked first, so a program that is not found is told apart from one that does not start.
    ASSERT_FALSE(DrugDatabaseProgram().isEmpty());
    EXPECT_TRUE(RunDrugDatabase());
    const QString marker = QDir(folder).filePath(QStringLiteral("started.txt"));
    // The program runs on its own after RunDrugDatabase returns. The shell creates the marker
    // before pwd writes to it, so the wait is for content and not just for the file.
    EXPECT_TRUE(testsupport::waitFor([&] { return QFileInfo(marker).size() > 0; }));
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    // A "touch" run by a shell would leave its file in that shell's working folder, so both the
    // home folder and the test's own current folder are searched.
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("INJECTED"))));
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("INJECTED2"))));
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("INJECTED"))));
}

TEST_F(DrugDatabase, AMissingFolderOrProgramShowsTheNotInstalledBox)
{
    const QString installed = home.file(QStringLiteral("installed"));
    // A working copy that no setting below points to. The check after the loop shows that none of
    // the failing rows started it instead.
    install(installed);
    const QString withoutProgram = home.file(QStringLiteral("empty"));
    QDir().mkpath(withoutProgram);
    // No folder, one of blanks, an existing folder without the program, and a folder that does not
    // exist: all must end in the same box.
    for (const QString &folder :
         {QString(), QStringLiteral("   "), withoutProgram, home.file(QStringLiteral("nowhere"))}) {
        SCOPED_TRACE(folder.toStdString());
        messages.clear();
        setFolder(folder);
        EXPECT_FALSE(RunDrugDatabase());
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.lastText(), notInstalled);
    }
    EXPECT_FALSE(QFile::exists(QDir(installed).filePath(QStringLiteral("started.txt"))));
}
