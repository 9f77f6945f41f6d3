// Windows font names resolve to installed Noto or DejaVu faces that carry the
// Arabic letters, and Windows colour numbers turn into the right colours.
#include "toolkit/VelColor.h"
#include "toolkit/VelFonts.h"

#include <QFontInfo>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPalette>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

TEST(VelFonts, WindowsNamesResolveToNotoOrDejaVu)
{
    VelFonts::installSubstitutions();
    for (const char *name :
         {"Tahoma", "Arial", "Microsoft Sans Serif", "Times New Roman", "Courier New", "Simplified Arabic"}) {
        const QFont font = VelFonts::winFont(QString::fromLatin1(name), 11);
        const QString family = QFontInfo(font).family();
        EXPECT_TRUE(family.startsWith(QLatin1String("Noto")) || family.startsWith(QLatin1String("DejaVu")))
            << name << " -> " << family.toStdString();
        EXPECT_EQ(QFontInfo(font).pixelSize(), 11) << name;
        // Arabic text laid out in the font finds real glyphs (a fallback face if need be).
        QTextLayout layout(QStringLiteral("مريض"), font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        for (const QGlyphRun &run : layout.glyphRuns())
            EXPECT_FALSE(run.glyphIndexes().contains(0u)) << name;
    }
}

TEST(VelColor, WindowsNumbersAndSystemColours)
{
    struct Case
    {
        uint32_t win;
        QColor colour;
    } cases[] = {
        {VelColor::clNavy, QColor(0, 0, 128)}, {13168890, QColor(0xFA, 0xF0, 0xC8)},
        {15794175, QColor(0xFF, 0xFF, 0xF0)},  {VelColor::clGray, QColor(128, 128, 128)},
        {0x0000FF, QColor(255, 0, 0)},         {0xFF0000, QColor(0, 0, 255)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VelColor::fromWin(c.win), c.colour) << c.win;
    EXPECT_EQ(VelColor::fromWin(VelColor::clBtnFace), QGuiApplication::palette().color(QPalette::Button));
    EXPECT_EQ(VelColor::fromWin(VelColor::clWindow), QGuiApplication::palette().color(QPalette::Base));
}

} // namespace
