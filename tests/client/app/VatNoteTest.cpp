// The services screen's VAT note against the real server, followed as the
// administrator follows it, in either language: the note says which ratio is
// charged now and where the choice stands, and the Options' Tax page, opened
// with the mouse, shows exactly what the note says it shows.
#include "client/FreshServerClient.h"
#include "client/admin/Settings_General.h"
#include "client/core/ClientSettings.h"
#include "common/CurrentAccount.h"
#include "client/patients/List_Proc_b.h"
#include "common/SetupData.h"
#include "toolkit/TvelPageControl.h"
#include "toolkit/TvelRadioButton.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/core/VelLanguage.h"

#include <QLabel>
#include <QTabBar>
#include <QTest>

namespace {

class VatNote : public FreshServerClient
{
protected:
    void TearDown() override
    {
        Vel::SetAppRightToLeft(false);
        SetupData = TAppSetupDataRec();
        FreshServerClient::TearDown();
    }
};

TEST_F(VatNote, TheNoteSaysWhereTheChoiceIsAndTheTaxPageShowsIt)
{
    // Tax on, one ratio of 15 % for every service, as the settings table holds it.
    ASSERT_NO_FATAL_FAILURE(
        store({QStringLiteral("Delete From Settings Where Setting_id In (269, 273, 274, 275, 277)"),
               QStringLiteral("Insert Into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) Values "
                              "(269, 'UseTax', 'True', 0, 0), (275, 'One_ratio_for_all_services', 'True', 0, 0), "
                              "(277, 'Tax_Ratio', '15', 0, 0)")}));
    ASSERT_TRUE(LoadSettings(CurrentUser.User_id));
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Vel::SetAppRightToLeft(arabic);
        TListProc_b services;
        ASSERT_TRUE(services.OpenList()) << messages.lastText().toStdString();
        services.show();
        const auto *note = services.findChild<QLabel *>(QStringLiteral("lbVatRule"));
        ASSERT_NE(note, nullptr);
        const QString text = note->text();
        EXPECT_TRUE(
            text.contains(arabic ? QStringLiteral("\"الاعدادات\"، \"الضريبة\"") : QStringLiteral("Options, Tax")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(arabic ? QStringLiteral("تحتسب نسبة موحدة 15 %")
                                         : QStringLiteral("one ratio of 15 % is charged on every service")))
            << text.toStdString();
        EXPECT_TRUE(services.grab().save(testsupport::screenshotFolder()
                                         + QStringLiteral("/List_Proc_b-vat-%1.png").arg(arabic ? "ar" : "en")));

        // Options, Tax: the one choice the note names, with its "Tax rate".
        TSettingsGeneral options;
        options.show();
        QTabBar *tabs = options.Pages->tabBar();
        int tax = -1;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i).trimmed() == (arabic ? QStringLiteral("الضريبة") : QStringLiteral("Tax")))
                tax = i;
        ASSERT_GE(tax, 0);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tax).center());
        ASSERT_TRUE(options.rb_One_ratio_for_all_services->isVisible());
        EXPECT_TRUE(text.contains(options.rb_One_ratio_for_all_services->text().trimmed()))
            << options.rb_One_ratio_for_all_services->text().toStdString() << " named by the note";
        EXPECT_TRUE(options.rb_One_ratio_for_all_services->isChecked());
        EXPECT_FALSE(options.rbEach_Service_has_its_own_ratio->isVisible()) << "as the note says";
        EXPECT_FALSE(options.rbEach_group_is_subject_to_its_own_ratio->isVisible());
        EXPECT_TRUE(options.txtTax_Ratio->isVisible());
        EXPECT_TRUE(options.grab().save(testsupport::screenshotFolder()
                                        + QStringLiteral("/Settings_General-tax-%1.png").arg(arabic ? "ar" : "en")));
    }
}

} // namespace
