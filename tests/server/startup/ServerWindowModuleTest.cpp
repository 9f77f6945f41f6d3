// Loading the server's window part: only a full path is tried, and a file
// that is not the part, or a part whose symbols the loading program does not
// hold, is refused with the loader's reason instead of half-loaded.
#include "support/TestSupport.h"
#include "server/startup/ServerWindowModule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(ServerWindowModule, OnlyAFullPathToAPartThatFitsTheProgramIsLoaded)
{
    testsupport::TempHome home;
    QFile notALibrary(home.file("HalvoranSvrWindow.so"));
    ASSERT_TRUE(notALibrary.open(QIODevice::WriteOnly));
    notALibrary.write("not a library");
    notALibrary.close();
    // The real part needs the server program's symbols, which this test program does not export.
    const QString realPart = QFileInfo(QStringLiteral(HALVORAN_SVR_EXE)).absolutePath() + "/HalvoranSvrWindow.so";
    ASSERT_TRUE(QFile::exists(realPart)) << "build the HalvoranSvr target first";
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QFileInfo(realPart).absolutePath()));
    const struct
    {
        QString file;
        const char *reason;
    } cases[] = {
        {QString(), "is not a full path"},
        {QStringLiteral("HalvoranSvrWindow.so"), "is not a full path"}, // the real part is in the current folder
        {home.file("missing/HalvoranSvrWindow.so"), "No such file"},
        {home.file("HalvoranSvrWindow.so"), "HalvoranSvrWindow.so"},
        {realPart, "undefined symbol"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        QString error;
        EXPECT_EQ(LoadWindowModule(c.file, &error), nullptr);
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.reason))) << error.toStdString();
    }
    QDir::setCurrent(previous);
}

TEST(ServerWindowModule, ThePartIsLookedForBesideTheProgramsOwnFile)
{
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    ASSERT_FALSE(self.isEmpty());
    EXPECT_EQ(WindowModuleFile(), QFileInfo(self).absolutePath() + QStringLiteral("/HalvoranSvrWindow.so"));
}
