// The programs' own icons: drawn at every size asked for, each program's
// its own and neither Qt's; once set, the application's windows and the
// frames of the main window's screens show it.
#include "common/ui/ProgramIcon.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QImage>
#include <QStyle>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

QImage at32(const QIcon &icon)
{
    return icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// How many of the pixels of two pictures of one size differ clearly.
int differing(const QImage &a, const QImage &b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            if (std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue())
                    + std::abs(p.alpha() - q.alpha())
                > 60)
                ++n;
        }
    return n;
}

TEST(ProgramIcon, EachProgramHasItsOwnIconAtEverySizeAndNotQts)
{
    const QImage qtIcon = at32(QApplication::style()->standardIcon(QStyle::SP_TitleBarMenuButton));
    ASSERT_FALSE(qtIcon.isNull());
    const struct
    {
        HalvoranProgram program;
        QColor tile;
    } cases[] = {{HalvoranProgram::Client, QColor(0x1f, 0x7a, 0x8c)},
                 {HalvoranProgram::Server, QColor(0x1b, 0x3f, 0x63)}};
    QImage shown[2];
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.program));
        const QIcon icon = ProgramIcon(c.program);
        ASSERT_FALSE(icon.isNull());
        for (const int size : ProgramIconSizes()) {
            const QPixmap pixmap = icon.pixmap(QSize(size, size));
            EXPECT_EQ(pixmap.size(), QSize(size, size)) << size;
        }
        EXPECT_TRUE(icon.availableSizes().contains(QSize(16, 16)));
        EXPECT_TRUE(icon.availableSizes().contains(QSize(256, 256)));
        const QImage image = at32(icon);
        // A rounded tile: the corner is clear, the tile's colour at its edge,
        // and the white tooth in the middle.
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
        EXPECT_EQ(image.pixelColor(3, 16).rgb(), c.tile.rgb());
        EXPECT_EQ(image.pixelColor(10, 12).rgb(), QColor(Qt::white).rgb());
        EXPECT_GT(differing(image, qtIcon), 32 * 32 / 3) << "not Qt's icon";
        shown[int(c.program)] = image;
        EXPECT_TRUE(icon.pixmap(QSize(256, 256))
                        .save(testsupport::screenshotFolder()
                              + QStringLiteral("/ProgramIcon-%1.png")
                                    .arg(c.program == HalvoranProgram::Client ? "client" : "server")));
    }
    EXPECT_GT(differing(shown[0], shown[1]), 100) << "the client's and the server's icons differ";
}

TEST(ProgramIcon, SetForTheApplicationItShowsOnItsWindows)
{
    SetProgramIcon(HalvoranProgram::Client);
    const QImage expected = at32(ProgramIcon(HalvoranProgram::Client));
    EXPECT_EQ(at32(QApplication::windowIcon()), expected);
    QWidget window;
    EXPECT_EQ(at32(window.windowIcon()), expected);
    QApplication::setWindowIcon(QIcon());
}

} // namespace
