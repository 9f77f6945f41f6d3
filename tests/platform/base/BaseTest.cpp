/*
 * Checks the conversion between QString and Windows-1256 bytes, the choice of the program's home
 * folder, and the exchange of red and blue in colour numbers. The home is state of the whole
 * process: ProgramHome::init sets it from the arguments or the environment, and the paths asked
 * for afterwards follow the latest init. The conversions keep no state and are checked mainly by
 * going there and back.
 */
#include "platform/base/CodePage1256.h"
#include "platform/base/ProgramHome.h"
#include "platform/base/WinColor.h"
#include "support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

TEST(CodePage1256, RoundTripsArabicAndAscii)
{
    const QString text = QString::fromUtf8("أحمد, ok؟ ـ");
    const auto bytes = CodePage1256::encode(text);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(bytes->size(), text.size());
    EXPECT_EQ(CodePage1256::decode(*bytes), text);
    EXPECT_EQ(static_cast<unsigned char>(bytes->at(0)), 0xC3); // alef with hamza above
}

TEST(CodePage1256, EveryByteDecodesAndEncodesBack)
{
    // All 256 values are tried, so no byte may decode to a character that encode refuses or maps
    // elsewhere.
    for (int b = 0; b < 256; ++b) {
        const QByteArray one(1, char(b));
        const auto back = CodePage1256::encode(CodePage1256::decode(one));
        ASSERT_TRUE(back.has_value()) << b;
        EXPECT_EQ(*back, one) << b;
    }
}

TEST(CodePage1256, RefusesCharactersOutsideTheCodePage)
{
    EXPECT_FALSE(CodePage1256::encode(QString::fromUtf8("שלום")).has_value());
    EXPECT_EQ(CodePage1256::encodeLossy(QString::fromUtf8("aש")), QByteArray("a?"));
}

TEST(ProgramHome, HomeComesFromOptionThenEnvironment)
{
    testsupport::TempHome home;
    ProgramHome::init({"prog", "--home", home.path()}, "HalvoranSvr");
    EXPECT_EQ(ProgramHome::path(), QDir(home.path()).absolutePath());
    EXPECT_EQ(ProgramHome::iniFile(), home.file("HalvoranSvr.ini"));
    EXPECT_EQ(ProgramHome::logFile(), home.file("HalvoranSvr.LOG"));
    EXPECT_TRUE(QDir(ProgramHome::tempFolder()).exists());

    testsupport::TempHome other;
    qputenv("HALVORAN_HOME", other.path().toUtf8());
    ProgramHome::init({"prog"}, "HalvoranClient");
    EXPECT_EQ(ProgramHome::path(), QDir(other.path()).absolutePath());
    // The variable is still set here, so this shows that the option wins over it, also when
    // written with an equals sign.
    ProgramHome::init({"prog", "--home=" + home.path()}, "HalvoranClient");
    EXPECT_EQ(ProgramHome::path(), QDir(home.path()).absolutePath());
    qunsetenv("HALVORAN_HOME");
}

TEST(WinColor, SwapsRedAndBlue)
{
    static_assert(WinColor::toRgb(0x0000FF) == 0xFF0000);
    // The outer bytes C0 and 40 change places and the middle 80 stays.
    EXPECT_EQ(WinColor::toRgb(0x00C08040), 0x4080C0u);
    EXPECT_EQ(WinColor::fromRgb(WinColor::toRgb(0x123456)), 0x123456u);
}

} // namespace
