/*
 * Exercises reading and writing of INI files and compares the result with the exact bytes on disk.
 * IniReadValue and IniWriteValue name no file and work on the program's own one, so the fixture
 * points ProgramHome at a temporary home first; the IniFile and IniSnapshot cases pass a path
 * inside that home. Files are prepared and inspected through two raw byte helpers, which keeps the
 * code under test out of its own checking. The last case runs the free functions from several
 * threads at once on the one shared file.
 */
#include "toolkit/core/IniFile.h"
#include "platform/base/ProgramHome.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <thread>
#include <vector>

using namespace Vel;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file and an empty one look
// alike to the caller.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE needs a void function and leaves only this helper, so after a failed open the
// calling test still runs on. The QFile destructor closes the file on return, which puts the bytes
// on disk before the caller reads them.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class IniFileTest : public ::testing::Test
{
protected:
    void SetUp() override { ProgramHome::set(home.path(), QStringLiteral("Prog")); }
    testsupport::TempHome home;
};

} // namespace

TEST_F(IniFileTest, WrittenValuesReadBackAtOnce)
{
    EXPECT_EQ(IniReadValue("Connection", "Host", "localhost"), QVariant(QStringLiteral("localhost")));
    ASSERT_TRUE(IniWriteValue("Connection", "Host", "server1"));
    ASSERT_TRUE(IniWriteValue("Connection", "Port", 2013));
    ASSERT_TRUE(IniWriteValue("Login", "Remember", true));
    ASSERT_TRUE(IniWriteValue("Logo", "LogoPath", QStringLiteral("C:\\شعار.png")));
    // Section and key match in any case. Values come back as text whatever type was written: 2013
    // as "2013", true as "True".
    EXPECT_EQ(IniReadValue("connection", "HOST", ""), QVariant(QStringLiteral("server1")));
    EXPECT_EQ(IniReadValue("Connection", "Port", 0), QVariant(QStringLiteral("2013")));
    EXPECT_EQ(IniReadValue("Login", "Remember", false), QVariant(QStringLiteral("True")));
    // A default is turned into text the same way, so false comes back as "False".
    EXPECT_EQ(IniReadValue("Login", "Missing", false), QVariant(QStringLiteral("False")));
    EXPECT_EQ(IniReadValue("Logo", "LogoPath", "").toString(), QStringLiteral("C:\\شعار.png"));
    // A second write replaces the value where it stands: Host stays ahead of Port in the bytes
    // below and no second Host line appears.
    ASSERT_TRUE(IniWriteValue("Connection", "Host", "server2"));
    EXPECT_EQ(IniReadValue("Connection", "Host", "").toString(), QStringLiteral("server2"));
    EXPECT_EQ(fileBytes(ProgramHome::iniFile()),
              QByteArray("[Connection]\r\nHost=server2\r\nPort=2013\r\n[Login]\r\nRemember=True\r\n"
                         "[Logo]\r\nLogoPath=C:\\")
                  + QStringLiteral("شعار").toUtf8() + ".png\r\n");
}

TEST_F(IniFileTest, ReadsFilesWrittenByHandAndKeepsTheirOtherLines)
{
    const QString path = home.file("Hand.ini");
    writeBytes(path, "; settings\r\n[Global]\r\n  Lang = 1 \r\nQuoted=\"  x \"\r\n\r\n[Other]\r\nLang=2\r\n");
    IniFile ini(path);
    // Blanks around a bare value are dropped, so "  Lang = 1 " gives "1"; quotes are removed but
    // the blanks inside them stay.
    EXPECT_EQ(ini.readText("GLOBAL", "lang"), QStringLiteral("1"));
    EXPECT_EQ(ini.readText("Global", "Quoted"), QStringLiteral("  x "));
    EXPECT_EQ(ini.readText("Other", "Lang"), QStringLiteral("2"));
    EXPECT_FALSE(ini.readText("Global", "Nothing").has_value());
    EXPECT_FALSE(ini.readText("Nowhere", "Lang").has_value());
    ASSERT_TRUE(ini.writeText("Global", "New", "v"));
    // The new key goes after the last key of its section, ahead of the blank line, and the comment
    // line, odd spacing and quotes survive unchanged.
    EXPECT_EQ(fileBytes(path), QByteArray("; settings\r\n[Global]\r\n  Lang = 1 \r\nQuoted=\"  x \"\r\nNew=v\r\n\r\n"
                                          "[Other]\r\nLang=2\r\n"));
}

TEST_F(IniFileTest, ASnapshotReadsAsTheFileDidWhenItWasTaken)
{
    const QString path = home.file("Hand.ini");
    writeBytes(path, "; settings\r\n[Global]\r\n  Lang = 1 \r\nQuoted=\"  x \"\r\n\r\n[Other]\r\nLang=2\r\n");
    const IniSnapshot snapshot(path);
    IniFile ini(path);
    // The last two pairs name a missing key and a missing section, so the snapshot must also agree
    // with the file on having no value.
    const std::pair<const char *, const char *> keys[] = {
        {"GLOBAL", "lang"}, {"Global", "Quoted"}, {"Other", "Lang"}, {"Global", "Nothing"}, {"Nowhere", "Lang"}};
    for (const auto &[section, key] : keys)
        EXPECT_EQ(snapshot.readText(section, key), ini.readText(section, key)) << section << " " << key;
    ASSERT_TRUE(ini.writeText("Global", "Lang", "3"));
    EXPECT_EQ(ini.readText("Global", "Lang"), QStringLiteral("3"));
    EXPECT_EQ(snapshot.readText("Global", "Lang"), QStringLiteral("1")) << "the snapshot is the file as it was";
    EXPECT_EQ(IniSnapshot(path).readText("Global", "Lang"), QStringLiteral("3"));
    // A file that does not exist makes a snapshot without values.
    EXPECT_FALSE(IniSnapshot(home.file("Missing.ini")).readText("Global", "Lang").has_value());
}

TEST_F(IniFileTest, ReadsAWindowsArabicCodePageFile)
{
    const QString path = home.file("Ansi.ini");
    // The byte e3 opens a three-byte UTF-8 sequence, but cd cannot continue one, so the text is
    // not valid UTF-8 and has to be read in the Arabic code page.
    writeBytes(path, "[Global]\r\nName=\xe3\xcd\xe3\xcf\r\n");
    EXPECT_EQ(IniFile(path).readText("Global", "Name"), QStringLiteral("محمد"));
}

TEST_F(IniFileTest, RefusesWhatWouldBreakTheFile)
{
    IniFile ini(home.file("Refuse.ini"));
    ASSERT_TRUE(ini.writeText("S", "K", "v"));
    const QByteArray before = fileBytes(ini.path());
    struct Case
    {
        const char *section;
        const char *key;
        const char *value;
    };
    // Each entry would change the line structure if written as it is. The key "K=1" with value
    // "v", for example, would give "K=1=v", which no longer shows where the key ends.
    const Case cases[] = {
        {"S", "K", "two\r\nlines"}, {"S", "K", "a\nb"}, {"S", "", "v"},    {"", "K", "v"},
        {"S]", "K", "v"},           {"S", "K=1", "v"},  {"S\n", "K", "v"},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_FALSE(ini.writeText(c.section, c.key, c.value, &error)) << c.value;
        EXPECT_FALSE(error.isEmpty());
    }
    // A refused write must leave the file byte for byte as it was.
    EXPECT_EQ(fileBytes(ini.path()), before);
    QString error;
    // Missing parent directories are not created; the write fails and reports an error.
    EXPECT_FALSE(IniFile(home.file("no/such/dir/x.ini")).writeText("S", "K", "v", &error));
    EXPECT_FALSE(error.isEmpty());
}

// Each thread writes its own keys; with unguarded read-modify-write cycles
// some keys would be lost.
TEST_F(IniFileTest, WritesFromSeveralThreadsLoseNothing)
{
    constexpr int threads = 6;
    constexpr int perThread = 12;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < perThread; ++i)
                IniWriteValue(QStringLiteral("T%1").arg(t), QStringLiteral("K%1").arg(i), i);
        });
    for (auto &w : workers)
        w.join();
    // The default -1 equals no written value, so a lost key fails here instead of passing as 0.
    // All 6 * 12 = 72 keys are checked after the joins.
    for (int t = 0; t < threads; ++t)
        for (int i = 0; i < perThread; ++i)
            ASSERT_EQ(IniReadValue(QStringLiteral("T%1").arg(t), QStringLiteral("K%1").arg(i), -1).toInt(), i)
                << t << " " << i;
}
