// The grids' cell texts drawn from lines laid out once and kept: every cell
// painted through the kept lines is the same, pixel for pixel, as the same
// cell drawn with QPainter::drawText as the grids drew it before (the
// reference writers below), in English, Arabic and both together, with
// digits, several lines, every alignment, text wider than its cell, other
// fonts and the symbol font's stand-in; and the kept lines stay bounded.
#include "toolkit/GridText.h"
#include "toolkit/GridTextCache.h"
#include "toolkit/SymbolFont.h"
#include "toolkit/TqalDBGrid.h"
#include "toolkit/VelFonts.h"

#include "platform/dataset/CurrencyField.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/IntegerField.h"
#include "platform/dataset/StringField.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The Vel grid's writer as it was: each line measured, then drawn in a
// rectangle of its width.
void referenceWriteText(QPainter &painter, const QRect &cell, int dx, int dy, const QString &text,
                        TextAlignment alignment)
{
    const QFontMetrics metrics(painter.font());
    const int lineHeight = metrics.height();
    painter.save();
    // Intersecting keeps a clip that the painter already had; a plain replacement could let a cell
    // draw outside the region being painted. The restore at the end takes this clip off again.
    painter.setClipRect(cell, Qt::IntersectClip);
    const QStringList lines = GridTextLines(text);
    for (qsizetype k = 0; k < lines.size(); ++k) {
        const int width = metrics.horizontalAdvance(lines[k]);
        int x = cell.left() + dx;
        if (alignment == TextAlignment::RightJustify)
            x = cell.left() + cell.width() - width - 3;
        else if (alignment == TextAlignment::Center)
            x = cell.left() + cell.width() / 2 - width / 2;
        const int y = cell.top() + dy + int(k) * lineHeight;
        // The place was already worked out from the alignment, so the line is drawn to the left of
        // its own rectangle. AlignAbsolute is needed because Qt would otherwise turn left into
        // right under a right-to-left painter.
        painter.drawText(QRect(x, y, width + 1, lineHeight), int(Qt::AlignLeft | Qt::AlignTop | Qt::AlignAbsolute),
                         lines[k]);
    }
    painter.restore();
}

// The Qal grid's writer as it was: the whole text in the cell less its
// margins, centred vertically.
void referenceCellText(QPainter &painter, const QRect &rect, const QString &text, TextAlignment alignment)
{
    Qt::Alignment align = Qt::AlignLeft;
    if (alignment == TextAlignment::RightJustify)
        align = Qt::AlignRight;
    else if (alignment == TextAlignment::Center)
        align = Qt::AlignHCenter;
    // The symbol font may be missing, so text and font are exchanged together here. Drawing the
    // new text in the old font would show the wrong signs.
    const DrawableText drawable = DrawableSymbolText(painter.font(), text);
    const QFont before = painter.font();
    painter.setFont(drawable.font);
    // Two pixels are taken off on the left and three on the right: a cell from 10 with width 150
    // leaves the text 12 to 156, a width of 145.
    painter.drawText(rect.adjusted(2, 0, -3, 0), int(align | Qt::AlignVCenter | Qt::AlignAbsolute), drawable.text);
    painter.setFont(before);
}

// Opens two protected members to the tests: the cell writer, to call it without a whole grid on
// screen, and the cache, to see that lines were kept.
class QalGrid : public TqalDBGrid
{
public:
    using GridEngine::drawCellText;
    using GridEngine::textCache;
};

// Differs from the real grid in nothing but the cell writer, so any pixel that differs between the
// two comes from the drawing of the texts.
class ReferenceQalGrid : public TqalDBGrid
{
protected:
    void drawCellText(QPainter *painter, const QRect &rect, const QString &text, TextAlignment alignment) const override
    {
        referenceCellText(*painter, rect, text, alignment);
    }
};

// The painter settings under which a text is drawn. Both writers get the same scene, and a kept
// line must not carry over from one scene to another where it would look different.
struct Scene
{
    QFont font;
    Qt::LayoutDirection direction;
    QTransform transform;
    QColor pen;
};

// Each call starts with a new white image and a new painter, so nothing that one writer leaves
// behind can reach the other.
QImage paint(const Scene &scene, const QSize &size, const std::function<void(QPainter &)> &draw)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setLayoutDirection(scene.direction);
    painter.setTransform(scene.transform);
    painter.setFont(scene.font);
    painter.setPen(scene.pen);
    draw(painter);
    return image;
}

QFont fontOf(const char *family, qreal points, bool bold = false)
{
    QFont font(QString::fromLatin1(family));
    // Set as a fraction, because sizes such as 8.25 would be lost in a whole number of points.
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QList<Scene> scenes()
{
    QList<Scene> all;
    // The Windows faces as the application substitutes them, and faces of
    // their own: their last glyphs overhang their advance differently.
    VelFonts::installSubstitutions();
    // The order matters: the two additional scenes below pick the first and second font by index.
    const QFont fonts[] = {fontOf("Tahoma", 8), fontOf("Microsoft Sans Serif", 8.25, true), fontOf("DejaVu Sans", 9),
                           fontOf("DejaVu Serif", 13.5), fontOf("Noto Naskh Arabic", 11)};
    for (const QFont &font : fonts)
        for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft})
            all << Scene{font, direction, QTransform(), QColor(Qt::black)};
    // Five fonts in two directions give ten scenes, and these two make twelve. Here the direction
    // is left to the text itself and the painter is shifted; the next one enlarges by 1.5, where a
    // line laid out for the plain size could show a difference.
    all << Scene{fonts[0], Qt::LayoutDirectionAuto, QTransform::fromTranslate(7, 3), QColor(0x80, 0x10, 0x20)};
    all << Scene{fonts[1], Qt::RightToLeft, QTransform::fromScale(1.5, 1.5), QColor(Qt::blue)};
    return all;
}

QString describe(const Scene &scene, const QString &text, TextAlignment alignment, const QRect &cell)
{
    // The text goes in last. Were it put in earlier, a percent sign and digit inside it could be
    // taken for a place mark by the next arg().
    return QStringLiteral("%1 %2pt bold %3, direction %4, transform %5 %6, alignment %7, cell %8x%9, text \"%10\"")
        .arg(scene.font.family())
        .arg(scene.font.pointSizeF())
        .arg(scene.font.bold())
        .arg(int(scene.direction))
        .arg(scene.transform.m11())
        .arg(scene.transform.dx())
        .arg(int(alignment))
        .arg(cell.width())
        .arg(cell.height())
        .arg(text);
}

const TextAlignment alignments[] = {TextAlignment::LeftJustify, TextAlignment::RightJustify, TextAlignment::Center};

// Chosen for what can go wrong in a kept line: both scripts in one text, a minus sign, blanks at
// the ends that count for the width, tabs and line breaks, text wider than its cell, and no text
// at all.
const QStringList cellTexts = {
    QStringLiteral("Patient 1042"),
    QStringLiteral("مريض محمد عبد الله"),
    QStringLiteral("1,234,567.50"),
    QStringLiteral("-0.75"),
    QStringLiteral("فاتورة 1042 Invoice"),
    QStringLiteral("Dr. سامي (عيادة 3)"),
    QStringLiteral("Doctor 3;طبيب 3|15:30"),
    QStringLiteral("first line\nسطر ثان"),
    QStringLiteral("amount  "),
    QStringLiteral("  ملاحظة  "),
    QStringLiteral("a\ttab and a\rreturn"),
    QStringLiteral("A remark much longer than any of the cells can show at once"),
    QStringLiteral("ملاحظة طويلة جدا لا تتسع لها الخلية مهما كان عرضها 12345"),
    QString(),
};

TEST(GridTextCacheTest, VelCellsAreThePixelsOfMeasuringAndDrawingEachLine)
{
    const QSize size(260, 90);
    // An ordinary row, a tall and narrow cell with room for several lines, and one only 17 pixels
    // wide that cuts off nearly every text.
    const QRect cells[] = {QRect(10, 5, 150, 22), QRect(30, 10, 60, 70), QRect(12, 8, 17, 22)};
    // The limit of 64 is smaller than the number of different lines in this test, so lines are
    // also dropped and laid out again on the way, and that must not change a pixel either.
    GridTextCache cache(64); // shared by every case: no font, direction or text takes another's line
    int compared = 0;
    for (const Scene &scene : scenes())
        for (const QString &text : cellTexts)
            for (TextAlignment alignment : alignments)
                for (const QRect &cell : cells) {
                    const QImage expected = paint(scene, size, [&](QPainter &painter) {
                        referenceWriteText(painter, cell, 3, 2, text, alignment);
                    });
                    for (int paintNo = 0; paintNo < 2; ++paintNo) { // laid out, then kept
                        const QImage drawn = paint(scene, size, [&](QPainter &painter) {
                            GridWriteText(painter, cell, 3, 2, text, alignment, &cache);
                        });
                        // Compared inside ASSERT_TRUE so that the message describes the case; the
                        // test stops at the first difference, as thousands of further ones would
                        // tell no more.
                        ASSERT_TRUE(drawn == expected)
                            << describe(scene, text, alignment, cell).toStdString() << ", paint " << paintNo;
                    }
                    ++compared;
                }
    // 12 scenes x 14 texts x 3 alignments x 3 cells = 1512. The count guards against a loop that
    // runs over an empty list and passes without comparing.
    EXPECT_EQ(compared, scenes().size() * cellTexts.size() * 3 * 3);
}

TEST(GridTextCacheTest, VelCellsWithoutAKeptCacheAreTheSame)
{
    const QRect cell(20, 4, 120, 44);
    for (const Scene &scene : scenes())
        for (TextAlignment alignment : alignments) {
            const QString text = QStringLiteral("Cash 25.00;نقدا 25.00");
            const QImage expected = paint(scene, QSize(160, 60), [&](QPainter &painter) {
                referenceWriteText(painter, cell, 2, 2, text, alignment);
            });
            // The cache is left out of the call here, so the writer has to manage without one that
            // outlives the cell.
            const QImage drawn = paint(scene, QSize(160, 60),
                                       [&](QPainter &painter) { GridWriteText(painter, cell, 2, 2, text, alignment); });
            ASSERT_TRUE(drawn == expected) << describe(scene, text, alignment, cell).toStdString();
        }
}

TEST(GridTextCacheTest, QalCellsAreThePixelsOfDrawingTheTextInTheCell)
{
    QalGrid grid;
    const QSize size(240, 70);
    // The last cell is only 4 wide, less than the 5 pixels of margin, so the text rectangle has a
    // width of -1. The kept line must follow what drawText does even then.
    const QRect cells[] = {QRect(10, 5, 150, 20), QRect(20, 6, 70, 55), QRect(8, 9, 40, 13), QRect(30, 10, 4, 20)};
    QStringList texts = cellTexts;
    // In the symbol font these are exchanged for their twins where the font is missing; in the
    // other fonts they must stay letters.
    texts << QStringLiteral("P") << QStringLiteral("O") << QStringLiteral("PxO");
    QList<Scene> all = scenes();
    for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        QFont symbols(QStringLiteral("Wingdings 2"), 12);
        all << Scene{symbols, direction, QTransform(), QColor(Qt::darkGreen)};
    }
    // The repaint is the outermost loop here, so all other cases lie between the two paints of a
    // cell. A line stored under too weak a key would by then have been taken by another case.
    for (int paintNo = 0; paintNo < 2; ++paintNo) // laid out, then kept in the grid
        for (const Scene &scene : all)
            for (const QString &text : texts)
                for (TextAlignment alignment : alignments)
                    for (const QRect &cell : cells) {
                        const QImage expected = paint(
                            scene, size, [&](QPainter &painter) { referenceCellText(painter, cell, text, alignment); });
                        const QImage drawn = paint(scene, size, [&](QPainter &painter) {
                            grid.drawCellText(&painter, cell, text, alignment);
                        });
                        ASSERT_TRUE(drawn == expected)
                            << describe(scene, text, alignment, cell).toStdString() << ", paint " << paintNo;
                    }
}

TEST(GridTextCacheTest, AQalGridPaintsAsItDidInEitherLanguageAndOnRepaint)
{
    VelFonts::installSubstitutions();
    ClientDataSet ds;
    ds.Add<IntegerField>(QStringLiteral("Id"));
    ds.Add<StringField>(QStringLiteral("Name_a"), 60);
    ds.Add<StringField>(QStringLiteral("Name_e"), 60);
    ds.Add<StringField>(QStringLiteral("Doctor"), 30);
    ds.Add<CurrencyField>(QStringLiteral("Amount"));
    ds.CreateDataSet();
    for (int i = 1; i <= 12; ++i) {
        ds.Append();
        ds.FieldByName(QStringLiteral("Id")).SetAsInteger(i * 37);
        ds.FieldByName(QStringLiteral("Name_a")).SetAsString(QStringLiteral("مريض رقم %1 (Ali)").arg(i));
        // The fifth name is wider than its column can show, so the grid has to cut it as the
        // reference does.
        ds.FieldByName(QStringLiteral("Name_e"))
            .SetAsString(i == 5 ? QStringLiteral("A patient whose name is far too long")
                                : QStringLiteral("Patient %1").arg(i));
        ds.FieldByName(QStringLiteral("Doctor")).SetAsString(QStringLiteral("د. سامي;Dr. Sami"));
        ds.FieldByName(QStringLiteral("Amount")).SetAsVariant(QVariant(i * 12.5));
        ds.Post();
    }
    ds.First();
    DataSource source;
    source.SetDataSet(&ds);
    // Both grids are set up by the same code and read the same source, so they cannot differ in
    // columns, rows or size.
    auto build = [&](TqalDBGrid &grid) {
        const struct
        {
            const char *arabic, *english;
            TextAlignment alignment;
        } columns[] = {{"Id", "Id", TextAlignment::RightJustify},
                       {"Name_a", "Name_e", TextAlignment::LeftJustify},
                       {"Doctor", "Doctor", TextAlignment::Center},
                       {"Amount", "Amount", TextAlignment::RightJustify}};
        for (const auto &c : columns) {
            GridColumn &column = grid.AddColumn();
            column.FieldName_a = QString::fromLatin1(c.arabic);
            column.FieldName_e = QString::fromLatin1(c.english);
            column.Align_a = column.Align_e = c.alignment;
            // Each language has a font of its own, so turning the direction also changes the font
            // under texts that stay the same, such as the ids.
            column.Font_a = QFont(QStringLiteral("Arial"), 10, QFont::Bold);
            column.Font_e = QFont(QStringLiteral("Tahoma"), 8);
        }
        grid.ColumnsChanged();
        grid.SetDataSource(&source);
        grid.resize(520, 260);
    };
    QalGrid grid;
    ReferenceQalGrid reference;
    build(grid);
    build(reference);
    for (bool rightToLeft : {false, true}) {
        grid.SetBiDiMode(rightToLeft);
        reference.SetBiDiMode(rightToLeft);
        const QImage expected = reference.grab().toImage();
        // The second grab can use the lines kept by the first, and both are held against the one
        // picture of the reference.
        for (int paintNo = 0; paintNo < 2; ++paintNo)
            EXPECT_TRUE(grid.grab().toImage() == expected) << "right to left " << rightToLeft << ", paint " << paintNo;
    }
    // The rows shown (at least five) went through the kept lines: an id, a
    // name and an amount of their own each, in both languages.
    EXPECT_GE(grid.textCache().size(), 2 * 5 * 3);
}

TEST(GridTextCacheTest, PaintedCellsShowTheirText)
{
    // The comparisons above would pass if nothing were drawn at all.
    QalGrid grid;
    const Scene scene{fontOf("Tahoma", 8), Qt::RightToLeft, QTransform(), QColor(Qt::black)};
    for (const QString &text : {QStringLiteral("Patient 1042"), QStringLiteral("مريض محمد"), QStringLiteral("P")}) {
        // The same scene with nothing drawn. A cell that shows its text has to differ from it in
        // at least one pixel.
        const QImage blank = paint(scene, QSize(120, 30), [](QPainter &) {});
        const QImage qal = paint(scene, QSize(120, 30), [&](QPainter &painter) {
            grid.drawCellText(&painter, QRect(0, 0, 120, 30), text, TextAlignment::Center);
        });
        GridTextCache cache;
        const QImage vel = paint(scene, QSize(120, 30), [&](QPainter &painter) {
            GridWriteText(painter, QRect(0, 0, 120, 30), 3, 2, text, TextAlignment::Center, &cache);
        });
        EXPECT_FALSE(qal == blank) << text.toStdString();
        EXPECT_FALSE(vel == blank) << text.toStdString();
    }
}

TEST(GridTextCacheTest, ALineIsAsWideAsTheFontMetricsMeasureIt)
{
    // Nothing is drawn on this image. It is there because a line is laid out for a painter, and a
    // painter needs a device.
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    for (const Scene &scene : scenes())
        for (const QString &text : cellTexts) {
            QPainter painter(&image);
            painter.setFont(scene.font);
            painter.setLayoutDirection(scene.direction);
            // A new cache for each text, so every width checked comes from a fresh layout and not
            // from a line kept earlier.
            GridTextCache cache;
            const GridTextLine *line = cache.line(painter, text);
            // For these texts line() answers null and the caller has to draw them itself, so every
            // user of the cache must check the pointer.
            if (text.isEmpty() || text.contains(u'\n') || text.contains(u'\t')) {
                EXPECT_EQ(line, nullptr) << text.toStdString(); // left to drawText
                continue;
            }
            ASSERT_NE(line, nullptr) << text.toStdString();
            // Right-aligned and centred lines are placed by this width. One pixel more or less
            // than the font metrics say would move them away from where they were drawn before.
            EXPECT_EQ(line->advance(), QFontMetrics(painter.font()).horizontalAdvance(text))
                << describe(scene, text, TextAlignment::LeftJustify, QRect()).toStdString();
        }
}

TEST(GridTextCacheTest, KeepsAtMostItsLinesAndReusesThem)
{
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setFont(fontOf("Tahoma", 8));
    GridTextCache cache(100);
    const GridTextLine *first = cache.line(painter, QStringLiteral("row 0"));
    // The same address means the kept line was handed out again. The pointer is not used after the
    // loop below, since by then its line may have been dropped.
    EXPECT_EQ(cache.line(painter, QStringLiteral("row 0")), first);
    for (int row = 1; row < 5000; ++row) // scrolling through a long list
        ASSERT_NE(cache.line(painter, QStringLiteral("row %1").arg(row)), nullptr);
    // 5000 different rows went in and exactly 100 lines are held: the cache fills up to its limit
    // and stays there.
    EXPECT_EQ(cache.size(), 100);
    const GridTextLine *last = cache.line(painter, QStringLiteral("row 4999"));
    EXPECT_EQ(cache.line(painter, QStringLiteral("row 4999")), last);
    EXPECT_EQ(cache.size(), 100);

    // The same text in another font or direction is another line.
    painter.setFont(fontOf("Tahoma", 8, true));
    const GridTextLine *bold = cache.line(painter, QStringLiteral("row 4999"));
    EXPECT_NE(bold, last);
    painter.setFont(fontOf("Tahoma", 8));
    // The painter's own direction depends on the application, so the opposite is worked out from
    // it; a fixed direction might be the one already in use.
    const Qt::LayoutDirection direction = painter.layoutDirection();
    painter.setLayoutDirection(direction == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft);
    const GridTextLine *rightToLeft = cache.line(painter, QStringLiteral("row 4999"));
    EXPECT_NE(rightToLeft, last);
    EXPECT_NE(rightToLeft, bold);
    painter.setLayoutDirection(direction);
    // Two lines were added to a full cache since, yet this one is still at its address: room was
    // made by dropping others, not the line used a moment ago.
    EXPECT_EQ(cache.line(painter, QStringLiteral("row 4999")), last);
    EXPECT_EQ(cache.size(), 100);
}

} // namespace
