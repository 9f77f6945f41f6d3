// The tooth pictures' store against a temporary home: a picked picture
// stored under its tooth's number, stored again as it is, deleted with its
// tooth; names from the database that are paths, or files reached through a
// link, are neither read nor deleted. The teeth list's picture change of a
// row: the folder changes only when it is committed, after the row's save.
#include "client/diagnostics/TeethListRules.h"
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
    const QString names[] = {QStringLiteral("../secret.png"), outside,
                             QStringLiteral("/etc/passwd"),   QStringLiteral("..\\secret.png"),
                             QStringLiteral("sub\\x.png"),    QStringLiteral(".."),
                             QStringLiteral("link.png"),      QStringLiteral(" 12.png")};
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

// What a folder file holds: its colour, or "none" when it cannot be read.
QString colourOf(const QString &name)
{
    const QImage image = ToothPictures::Load(name);
    return image.isNull() ? QStringLiteral("none") : image.pixelColor(0, 0).name();
}

TEST_F(ToothPicturesTest, APictureChangeReachesTheFolderOnlyWhenCommitted)
{
    using TeethListRules::PictureEdit;
    const QString yellow = QColor(Qt::yellow).name(), green = QColor(Qt::green).name(), blue = QColor(Qt::blue).name(),
                  red = QColor(Qt::red).name();
    struct Case
    {
        const char *saved; // the row's Image_Path as saved
        const char *picked; // the file picked (home-relative), "" for Del Photo
        const char *name; // the row's Image_Path for tooth 12
        QString file12png, file12jpg, file13png;
    };
    const Case cases[] = {
        {"", "Downloads/My Tooth Photo.PNG", "12.png", blue, yellow, green},
        {"12.jpg", "Downloads/My Tooth Photo.PNG", "12.png", blue, "none", green},
        // the stored file chosen again is kept
        {"12.jpg", "Photos/Teeth/12.jpg", "12.jpg", "none", yellow, green},
        {"12.jpg", "", "", "none", "none", green},
        // a picked file named like tooth 13's picture leaves that picture alone
        {"12.jpg", "Downloads/13.png", "12.png", red, "none", green},
        // a name from the database that is a path deletes nothing
        {"../secret.png", "", "", "none", yellow, green},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.saved) + " <- " + c.picked);
        QDir(ToothPictures::Folder()).removeRecursively();
        picture(home.file("Photos/Teeth/12.jpg"), Qt::yellow);
        picture(home.file("Photos/Teeth/13.png"), Qt::green);
        picture(home.file("Photos/secret.png"), Qt::cyan);
        picture(home.file("Downloads/My Tooth Photo.PNG"), Qt::blue);
        picture(home.file("Downloads/13.png"), Qt::red);

        PictureEdit edit;
        edit.Begin(QString::fromLatin1(c.saved));
        EXPECT_FALSE(edit.Pending());
        if (*c.picked)
            ASSERT_TRUE(edit.Pick(home.file(c.picked)));
        else
            edit.Clear();
        EXPECT_TRUE(edit.Pending());
        EXPECT_EQ(edit.NameFor(12), QString::fromLatin1(c.name));
        // Nothing in the folder changed before the commit.
        EXPECT_EQ(colourOf(QStringLiteral("12.png")), QStringLiteral("none"));
        EXPECT_EQ(colourOf(QStringLiteral("12.jpg")), yellow);

        QString error;
        EXPECT_TRUE(edit.Commit(12, &error)) << error.toStdString();
        EXPECT_FALSE(edit.Pending());
        EXPECT_EQ(edit.SavedName(), QString::fromLatin1(c.name));
        EXPECT_EQ(colourOf(QStringLiteral("12.png")), c.file12png);
        EXPECT_EQ(colourOf(QStringLiteral("12.jpg")), c.file12jpg);
        EXPECT_EQ(colourOf(QStringLiteral("13.png")), c.file13png);
        EXPECT_TRUE(QFileInfo::exists(home.file("Photos/secret.png")));
        EXPECT_TRUE(QFileInfo::exists(home.file("Downloads/13.png")));
    }
}

TEST_F(ToothPicturesTest, APickThatIsNoPictureOrCannotBeStoredKeepsTheEarlierPicture)
{
    using TeethListRules::PictureEdit;
    picture(home.file("Photos/Teeth/12.jpg"), Qt::yellow);
    QFile text(home.file("notes.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();

    PictureEdit edit;
    edit.Begin(QStringLiteral("12.jpg"));
    EXPECT_FALSE(edit.Pick(home.file("notes.png")));
    EXPECT_FALSE(edit.Pick(home.file("missing.png")));
    EXPECT_FALSE(edit.Pending());
    EXPECT_EQ(edit.NameFor(12), QStringLiteral("12.jpg"));

    // The picked file is gone by the time the row is saved.
    picture(home.file("Downloads/new.png"), Qt::blue);
    ASSERT_TRUE(edit.Pick(home.file("Downloads/new.png")));
    ASSERT_TRUE(QFile::remove(home.file("Downloads/new.png")));
    QString error;
    EXPECT_FALSE(edit.Commit(12, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(colourOf(QStringLiteral("12.jpg")), QColor(Qt::yellow).name()) << "the earlier picture stays";
    EXPECT_FALSE(QFileInfo::exists(home.file("Photos/Teeth/12.png")));
}

TEST(TeethListRulesTest, ToothNumbers)
{
    const struct
    {
        qint64 number;
        bool valid;
    } cases[] = {{0, false}, {-3, false}, {1, true}, {48, true}, {32767, true}, {32768, false}};
    for (const auto &c : cases)
        EXPECT_EQ(TeethListRules::ValidToothNumber(c.number), c.valid) << c.number;
}

} // namespace
