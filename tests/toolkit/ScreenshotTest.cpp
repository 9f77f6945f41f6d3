// Renders the sample screen in Arabic and in English to PNG files under the
// build folder (screenshots/), for people to look at, and checks that its
// Arabic captions are drawn with shaped Arabic glyphs, not empty boxes.
#include "SampleForm.h"

#include "support/TestSupport.h"
#include "toolkit/RecordingMessageService.h"
#include "toolkit/ToolkitStart.h"
#include "toolkit/core/VelLanguage.h"

#include <gtest/gtest.h>

TEST(Screenshot, SampleFormInArabicAndEnglish)
{
    ToolkitStart::run();
    const bool wasRightToLeft = Vel::AppRightToLeft();
    Vel::SetAppRightToLeft(false);
    SampleForm s;
    s.form->show();
    const QImage english = s.form->grab().toImage();
    s.fx->setLanguage(Qt::RightToLeft);
    const QImage arabic = s.form->grab().toImage();
    Vel::SetAppRightToLeft(wasRightToLeft);

    const QString folder = testsupport::screenshotFolder();
    ASSERT_TRUE(english.save(folder + QStringLiteral("/SampleForm-en.png")));
    ASSERT_TRUE(arabic.save(folder + QStringLiteral("/SampleForm-ar.png")));
    EXPECT_EQ(arabic.size(), english.size());
    EXPECT_NE(arabic, english);

    for (const QString &caption : {s.nameLabel->text(), s.title->captionLabel()->text(), s.save->text()}) {
        const QFont font = caption == s.save->text() ? s.save->font() : s.nameLabel->font();
        const QList<quint32> glyphs = testsupport::rightToLeftGlyphs(caption, font);
        ASSERT_FALSE(glyphs.isEmpty()) << caption.toStdString();
        EXPECT_FALSE(glyphs.contains(0u)) << caption.toStdString();
    }
    // Shaped: the letter beh joined to another takes a different glyph than alone.
    const QFont font = s.nameLabel->font();
    EXPECT_NE(testsupport::rightToLeftGlyphs(QStringLiteral("ب"), font).value(0),
              testsupport::rightToLeftGlyphs(QStringLiteral("بب"), font).value(1));
}
