/*
 * These tests check QR codes as a reader would see them: most symbols are written to a picture and
 * read back with the external zbarimg program, then compared with the text that went in. One path
 * loads a JSON template from a file, fills a text variable, prepares the report and renders the
 * page; another binds the object to a data field and changes its text in a hook. A third calls the
 * QR generator directly for text it must refuse and for symbol sizes.
 */
#include "platform/report/MemoryDataSource.h"
#include "platform/report/QrImage.h"
#include "platform/report/Report.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/TemplateReader.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Goes through a PNG in the test's own folder because zbarimg takes a file name; every call uses
// the same name, so a later picture replaces an earlier one.
QString decode(const QImage &image, const testsupport::TempHome &home)
{
    const QString png = home.file(QStringLiteral("qr.png"));
    EXPECT_TRUE(image.save(png));
    QProcess p;
    p.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), png});
    EXPECT_TRUE(p.waitForFinished(20000));
    QString out = QString::fromUtf8(p.readAllStandardOutput());
    // With --raw the program ends its output with one line feed that is no part of the symbol.
    // Only that last one goes; the CR LF pairs inside an invoice text stay.
    if (out.endsWith(u'\n'))
        out.chop(1);
    return out;
}

// Arabic letters, digits and CR LF breaks in one text, so an equal decode shows that the character
// encoding and the line breaks both survive.
const QString InvoiceText = QStringLiteral("مجمع الشفاء الطبي\r\n300123456700003\r\n2024-03-05\r\n115\r\n15\r\n17");

struct QrCase
{
    int margin;
    int pixelSize;
    int level;
};

class QrObject : public ::testing::TestWithParam<QrCase>
{};

TEST_P(QrObject, RendersAnImageThatDecodesToTheInvoiceText)
{
    const QrCase c = GetParam();
    const QByteArray json = QStringLiteral(R"({"page": {"width": 80, "height": 120, "margins": [0, 0, 0, 0]},
        "bands": [{"type": "reportTitle", "height": 100, "objects": [
          {"type": "qrcode", "name": "qr", "x": 5, "y": 5, "w": 20, "h": 20, "text": "[QRText]",
           "margin": %1, "pixelSize": %2, "level": %3}]}]})")
                                .arg(c.margin)
                                .arg(c.pixelSize)
                                .arg(c.level)
                                .toUtf8();
    testsupport::TempHome home;
    const QString file = home.file(QStringLiteral("qr.json"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(json);
    // Closing flushes the buffered bytes; the report opens the file by name and could otherwise
    // find it empty.
    f.close();
    Report rep;
    ASSERT_TRUE(rep.loadFromFile(file, ReportLanguage::Arabic)) << rep.errorText().toStdString();
    // Must come before prepare(), which builds the page items from the [QRText] placeholder.
    rep.setTextVariable(QStringLiteral("QRText"), InvoiceText);
    ASSERT_TRUE(rep.prepare()) << rep.errorText().toStdString();
    const PreparedPage &page = rep.prepared().pages.front();
    ASSERT_EQ(page.items.size(), 1u);
    const PageItem &qr = page.items.front();
    // The object takes the generator's bitmap size, in screen pixels of 96 to the inch.
    EXPECT_EQ(qr.image.width() % c.pixelSize, 0);
    // The margin counts in modules and lies on both sides. With margin 4 and pixel size 3, a
    // symbol of 21 modules is (21 + 8) * 3 = 87 pixels wide, and 87 / 3 - 8 gives 21 again.
    const int modules = qr.image.width() / c.pixelSize - 2 * c.margin;
    EXPECT_EQ((modules - 17) % 4, 0) << modules; // a QR symbol is 21, 25, 29 ... modules wide
    // Page rectangles are in millimetres: 87 pixels become about 23.02, whatever width the
    // template asked for.
    EXPECT_NEAR(qr.rect.width(), qr.image.width() * 25.4 / 96, 1e-9);
    EXPECT_EQ(decode(ReportOutput::pageImage(page, 12), home), InvoiceText);
}

INSTANTIATE_TEST_SUITE_P(Cases, QrObject,
                         ::testing::Values(QrCase{4, 3, 0}, QrCase{2, 2, 0}, QrCase{4, 4, 3}, QrCase{6, 1, 1}));

TEST(QrImage, RefusesWhatCannotBeEncoded)
{
    QString error;
    EXPECT_TRUE(QrImage::render(QString(), 4, 3, 0, error).isNull());
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    // 8000 letters are more than the largest QR symbol can hold at any level.
    EXPECT_TRUE(QrImage::render(QString(8000, u'x'), 4, 3, 0, error).isNull());
    EXPECT_TRUE(error.contains(QLatin1String("cannot be encoded")));
    // More modules for a higher error-correction level of the same text.
    const QImage low = QrImage::render(InvoiceText, 0, 1, 0, error);
    // No margin and one pixel per module make the image width equal to the module count, so the
    // widths compare the symbols themselves.
    const QImage high = QrImage::render(InvoiceText, 0, 1, 3, error);
    EXPECT_LT(low.width(), high.width());
}

TEST(QrBinding, BoundToADataFieldAndChangedBeforePrint)
{
    ReportTemplate t;
    QString error;
    ASSERT_TRUE(TemplateReader::read(R"({"bands": [{"type": "masterData", "dataset": "db1", "height": 50, "objects": [
        {"type": "qrcode", "name": "qr", "w": 30, "h": 30, "dataset": "db1", "field": "Bill_id"}]}]})",
                                     ReportLanguage::English, t, error))
        << error.toStdString();
    MemoryDataSource db1({{QStringLiteral("Bill_id"), ReportDataSource::FieldType::Integer}});
    db1.addRow({qint64(17)});
    db1.addRow({qint64(18)});
    ReportContext ctx;
    ctx.datasets[QStringLiteral("db1")] = &db1;
    QStringList seen;
    // The hook gets the field's value already turned into text. It notes the text before changing
    // it, so seen keeps 17 and 18 while the second symbol encodes the replacement.
    ctx.beforePrint = [&](const ReportObject &o, QString &text) {
        seen << text;
        if (o.type == ReportObject::Type::QrCode && text == QLatin1String("18"))
            text = QStringLiteral("invoice 18");
    };
    PreparedReport out;
    ASSERT_TRUE(ReportEngine::prepare(t, ctx, out, error)) << error.toStdString();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("17"), QStringLiteral("18")}));
    testsupport::TempHome home;
    // The band prints once per row with one object each, so item 1 belongs to bill 18. The symbol
    // is square, so a square target enlarges it without distortion.
    EXPECT_EQ(decode(out.pages.front().items[1].image.scaled(400, 400), home), QStringLiteral("invoice 18"));
}

} // namespace
