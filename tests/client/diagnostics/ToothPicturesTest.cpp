// The tooth pictures' store against a temporary home: a picked picture
// stored under its tooth's number, stored again as it is, deleted with its
// tooth; names from the database that are paths, or files reached through a
// link, are neither read nor deleted.
#include "client/diagnostics/ToothPictures.h"
#include "platform/base/ProgramHome.h"
#include "support/TestSupport.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class ToothPicturesTest : public ::testing::Test
{
protected:
    void SetUp() override { ProgramHome::set(home.path(), QStringLiteral("HalvoranClient")); }

    // A small PNG picture at `file`.
    static void picture(const QString &file, QColor colour = Qt::red)
    {
        QDir().mkpath(QFileInfo(file).path());
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(file, "PNG")) << file.toStdString();
    }

    testsupport::TempHome home;
};

TEST_F(ToothPicturesTest, APickedPictureIsStoredUnderItsToothAndGoesWithIt)
{
    const QString picked = home.file("Downloads/My Tooth Photo.PNG");
    picture(picked, Qt::blue);
    ASSERT_FALSE(QFileInfo::exists(ToothPictures::Folder()));

    QString error;
    EXPECT_EQ(ToothPictures::Store(12, picked, &error), QStringLiteral("12.png")) << error.toStdString();
    const QString stored = home.file("Photos/Teeth/12.png");
    ASSERT_TRUE(QFileInfo::exists(stored)) << "the folder is made when missing";
    EXPECT_TRUE(QFileInfo::exists(picked)) << "the picked file stays";
    EXPECT_EQ(ToothPictures::Load(QStringLiteral("12.png")).pixelColor(0, 0), QColor(Qt::blue));

    // The stored file chosen again is kept as it is.
    EXPECT_EQ(ToothPictures::Store(12, stored, &error), QStringLiteral("12.png")) << error.toStdString();
    EXPECT_EQ(ToothPictures::Load(QStringLiteral("12.png")).pixelColor(0, 0), QColor(Qt::blue));
    // Another picture replaces it.
    picture(home.file("Downloads/other.png"), Qt::green);
    EXPECT_EQ(ToothPictures::Store(12, home.file("Downloads/other.png")), QStringLiteral("12.png"));
    EXPECT_EQ(ToothPictures::Load(QStringLiteral("12.png")).pixelColor(0, 0), QColor(Qt::green));
    EXPECT_FALSE(QFileInfo::exists(home.file("Photos/Teeth/12.png.part")));

    EXPECT_TRUE(ToothPictures::Remove(QStringLiteral("12.png")));
    EXPECT_FALSE(QFileInfo::exists(stored));
    EXPECT_TRUE(ToothPictures::Remove(QStringLiteral("12.png"))) << "a missing file counts as deleted";

    // Nothing is stored for a tooth without a number or from a missing file.
    EXPECT_EQ(ToothPictures::Store(0, picked, &error), QString());
    EXPECT_EQ(ToothPictures::Store(13, home.file("Downloads/none.png"), &error), QString());
    EXPECT_FALSE(QFileInfo::exists(home.file("Photos/Teeth/13.png")));
}

TEST_F(ToothPicturesTest, NamesThatArePathsAreNeitherReadNorDeleted)
{
    const QString secret = home.file("Photos/secret.png");
    const QString outside = home.file("outside.png");
    picture(secret);
    picture(outside);
    QDir().mkpath(ToothPictures::Folder());
    ASSERT_TRUE(QFile::link(outside, home.file("Photos/Teeth/link.png")));
    const QString names[] = {QStringLiteral("../secret.png"), outside, QStringLiteral("/etc/passwd"),
                             QStringLiteral("..\\secret.png"), QStringLiteral("sub\\x.png"), QStringLiteral(".."),
                             QStringLiteral("link.png"), QStringLiteral(" 12.png")};
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(ToothPictures::FileOf(name), QString());
        EXPECT_TRUE(ToothPictures::Load(name).isNull());
        EXPECT_FALSE(ToothPictures::Remove(name));
    }
    EXPECT_TRUE(QFileInfo::exists(secret));
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_TRUE(QFileInfo::exists("/etc/passwd"));
}

TEST_F(ToothPicturesTest, APictureThatCannotBeReadLoadsEmpty)
{
    QDir().mkpath(ToothPictures::Folder());
    QFile broken(home.file("Photos/Teeth/14.png"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    EXPECT_TRUE(ToothPictures::Load(QStringLiteral("14.png")).isNull());
    EXPECT_TRUE(ToothPictures::Load(QStringLiteral("15.png")).isNull()) << "missing";
    EXPECT_TRUE(ToothPictures::Load(QString()).isNull());
}

} // namespace
