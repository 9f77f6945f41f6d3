// Screenshots of the service picker with its offer column, in English and
// in Arabic, saved in the build folder's screenshot folder.
#include "client/MasterListsOnServer.h"

#include "client/billing/Select_Service_Item.h"
#include "toolkit/TvelCheckBox.h"
#include "toolkit/ToolkitStart.h"

#include <QImage>

TEST_F(MasterListsOnServer, ServicePickerInEnglishAndArabic)
{
    ToolkitStart::run();
    QImage shots[2];
    for (const bool arabic : {false, true}) {
        Vel::SetAppRightToLeft(arabic);
        TFormSelectService picker(0, true);
        ASSERT_TRUE(picker.OpenPicker());
        picker.show();
        shots[arabic] = picker.grab().toImage();
        EXPECT_TRUE(shots[arabic].save(testsupport::screenshotFolder()
                                       + QStringLiteral("/SelectServiceItem-%1.png").arg(arabic ? "ar" : "en")));
        EXPECT_EQ(picker.layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
        const QList<quint32> glyphs =
            testsupport::rightToLeftGlyphs(picker.xUseOffer->text(), picker.xUseOffer->font());
        if (arabic) {
            EXPECT_FALSE(glyphs.contains(0u));
        }
    }
    EXPECT_NE(shots[0], shots[1]);
}
