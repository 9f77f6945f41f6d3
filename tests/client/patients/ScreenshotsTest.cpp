// Screenshots of the clinics list, both pages of the doctors screen, the
// services list and a class's discount list, in English and in Arabic, saved
// in the build folder's screenshot folder: the Arabic screens run right to
// left and their Arabic captions have glyphs in the screen's font.
#include "client/MasterListsOnServer.h"

#include "client/patients/List_Clinic.h"
#include "client/patients/List_Doctors.h"
#include "client/patients/List_Normal_Discount.h"
#include "client/patients/List_Proc_b.h"
#include "toolkit/ToolkitStart.h"
#include "toolkit/TvelPageControl.h"
#include "toolkit/TvelPanel.h"

#include <QImage>

namespace {

// Seeds a few doctors, duties and one class on the test server, then opens each list screen twice,
// first in English and then in Arabic. SetUp must finish before a screen opens, because the
// screens read their rows from those tables. Each pass keeps its pictures in one row of an array,
// indexed by the language flag, so the two languages can be compared pairwise once both passes are
// done.
class Screenshots : public MasterListsOnServer
{
protected:
    void SetUp() override
    {
        MasterListsOnServer::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function, so without this check the
        // inserts would run on a half-prepared fixture.
        if (HasFatalFailure())
            return;
        ToolkitStart::run();
        // Doctor 1 gets both duty rows and doctor 2 none; the last insert gives class 1 a 10
        // discount for each row of Proc_b.
        run("Insert Into Doctors (Doctor_id, Name_a, Name_e, National_id, Type_id, License_id, Return_days) "
            "Values (1, 'أحمد سالم', 'Ahmad Salem', 1, 2, 'L-100', 7);"
            "Insert Into Doctors (Doctor_id, Name_a, Name_e, Return_days) Values (2, 'منى علي', 'Mona Ali', 14);"
            "Insert Into DoctorDuty (Doctor_id, Day_id, Clinic_id, Shift_id, Time_start, Time_end, Time_slot) "
            "Values (1, 1, 1, 1, 900, 1300, 15);"
            "Insert Into DoctorDuty (Doctor_id, Day_id, Clinic_id, Shift_id, Time_start, Time_end, Time_slot) "
            "Values (1, 1, 3, 1, 1700, 2100, 20);"
            "Insert Into Classes (Class_id, Company_id, Name_a, Name_e) Values (1, 0, 'ذهبية', 'Gold');"
            "Insert Into Classes_cost (Class_id, Proc_id, Group_id, Pat_disc) Select 1, Proc_id, Group_id, 10 From Proc_b");
    }
    // Saves the screen's picture and answers it.
    QImage shoot(QWidget &screen, const QString &name, bool arabic)
    {
        screen.show();
        QImage image = screen.grab().toImage();
        // EXPECT is needed because ASSERT cannot be used in a function that returns a value.
        // "ListClinic" in Arabic is saved as ListClinic-ar.png.
        EXPECT_TRUE(
            image.save(testsupport::screenshotFolder() + QStringLiteral("/%1-%2.png").arg(name, arabic ? "ar" : "en")));
        EXPECT_EQ(screen.layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight) << name.toStdString();
        return image;
    }
    void expectArabicGlyphs(const QString &text, const QFont &font)
    {
        const QList<quint32> glyphs = testsupport::rightToLeftGlyphs(text, font);
        // An empty list would pass the next check without testing anything. Glyph 0 is the one a
        // font uses for a missing character.
        ASSERT_FALSE(glyphs.isEmpty());
        EXPECT_FALSE(glyphs.contains(0u)) << text.toStdString();
    }
};

TEST_F(Screenshots, MasterListsInEnglishAndArabic)
{
    QImage shots[2][5];
    for (const bool arabic : {false, true}) {
        // Set before the screens of this pass are built.
        Vel::SetAppRightToLeft(arabic);
        {
            TListClinic clinics;
            ASSERT_TRUE(clinics.OpenList());
            shots[arabic][0] = shoot(clinics, QStringLiteral("ListClinic"), arabic);
            if (arabic)
                expectArabicGlyphs(clinics.pnCaption->captionLabel()->text(),
                                   clinics.pnCaption->captionLabel()->font());
        }
        {
            TListDoctors doctors;
            ASSERT_TRUE(doctors.OpenScreen());
            shots[arabic][1] = shoot(doctors, QStringLiteral("ListDoctors-details"), arabic);
            doctors.Pages->setActivePageIndex(1);
            shots[arabic][2] = shoot(doctors, QStringLiteral("ListDoctors-duty"), arabic);
            // Matches the two DoctorDuty rows inserted for doctor 1.
            EXPECT_EQ(doctors.Duty().RecordCount(), 2);
        }
        {
            TListProc_b services;
            ASSERT_TRUE(services.OpenList());
            shots[arabic][3] = shoot(services, QStringLiteral("ListProc_b"), arabic);
        }
        {
            TListNormalDiscount discounts(1);
            ASSERT_TRUE(discounts.OpenList());
            shots[arabic][4] = shoot(discounts, QStringLiteral("ListNormalDiscount"), arabic);
            if (arabic)
                expectArabicGlyphs(discounts.pnCaption->captionLabel()->text(),
                                   discounts.pnCaption->captionLabel()->font());
        }
    }
    // Equal pictures would mean the switch of language changed nothing on that screen.
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(shots[0][i], shots[1][i]) << i;
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
}

} // namespace
