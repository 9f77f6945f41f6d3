// The client program's registrations against its main window: every name a
// screen library registers is an open procedure the main window or another
// screen runs by that name (a misspelt name would leave its button hidden for
// good), and every main-window button names such a procedure and shows
// exactly when it is registered.
#include "client/app/ClientCommands.h"
#include "client/core/Client_Main_Form.h"
#include "client/core/CommandRegistry.h"
#include "client/core/DataModule.h"
#include "common/ScreenRegistry.h"
#include "common/SetupData.h"
#include "platform/base/ProgramHome.h"
#include "support/TestSupport.h"
#include "toolkit/RecordingMessageService.h"
#include "toolkit/TqalColorButton.h"

#include <QHash>
#include <QSet>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The open procedures of the screen libraries, and the command names some of
// them are also run by.
const QStringList KnownCommands = QStringList{
    // patients and master data
    "ShowListClinic", "ShowListDoctors", "ShowListProcA", "ShowListProcB", "ShowListFileTypes", "ShowListIC",
    "ShowListNational", "ShowCustList", "ShowListTechnical", "ShowListCreditCard", "ShowListCompany",
    "ShowListNormalClasses", "ListNormalClasses", "ShowExpiringContracts", "ShowPatHistory", "ShowPatHistoryFor",
    "ShowDiagnosisCodes", "ListDiagnosisCode", "NewCompanyCust", "EditCompanyCust", "AddCompanyCust",
    "SelectCompanyContract", "SelectContractedPatient", "CustListReturnToPatient", "PrintRep427",
    // invoicing and appointments
    "ShowFrontDesk", "ShowDoctorWaitingList", "ShowReservationsDay", "ShowReservationsDayForDoctor",
    "ShowFollowupToday", "ShowFollowupTodayForDoctor", "ShowEditNormalInvoice", "ShowEditNormalInvoiceForBooking",
    "ShowEditInvoice", "ShowEditInsurPeriodicInvoice", "ShowEditNormalPeriodicProcs", "ShowFollowUpPeriodicProcs",
    "ShowFollowUpPeriodicProcsForDoctor",
    // diagnostics, dental laboratory and claims
    "ShowAnalysisFrontDesk", "ShowAnalysisWaitingList", "ShowTestItemType", "ShowLabsTestsItemsDetails",
    "ShowCompanyClaim", "CompanyClaimForm", "ShowWaseelNavigator", "SendWaseelRequest", "ShowDentalLabList",
    "ListDetalLab", "ShowDentalTechnical", "ListDetalTechnical", "ShowTeethTransactions", "LoadTeethTransactions",
    "ShowTeethList", "TeethList", "ShowXRays", "ShowUltraSound", "PrintRep425", "ShowLabAnalysis", "ShowLabAnalysisSen",
    // finance and reports
    "ShowReportBrowser", "PrintRep504", "PrintRep401", "PrintRep503Normal", "PrintRep503Company", "PrintRep418b",
    "PrintRep507", "DesignRep503", "DesignCompanyRep503", "PrintRep503Voucher", "PrintRep404", "PrintRep405",
    "PrintRep406", "PrintRep407", "PrintRep408", "PrintRep401Ordered", "PrintRep402", "NewVoucherCollect",
    "NewVoucherOutlay", "NewVoucherAdjust", "ShowVoucherDeposit", "ShowVoucherDraw", "ShowDailyTrans",
    "ShowRemainingReceivables", "ShowVoucherCollect", "ShowVoucherOutlay", "ShowVoucherAdjustFor",
    // administration
    "ShowUsersAndSecurity", "ShowSettingsGeneral"};

bool known(const QString &name)
{
    return KnownCommands.contains(name, Qt::CaseInsensitive);
}

// Every screen library's registrations, once per process.
void registerOnce()
{
    static bool registered = false;
    if (!registered) {
        registered = true;
        RegisterClientCommands();
    }
}

TEST(ClientCommands, EveryRegisteredNameIsAnOpenProcedureAndEveryButtonFollowsTheRegistry)
{
    testsupport::TempHome home;
    ProgramHome::set(home.path(), QStringLiteral("HalvoranClient"));
    RecordingMessageService messages;
    registerOnce();
    for (const QString &name : RegisteredCommandNames())
        EXPECT_TRUE(known(name)) << "registered under an unknown name: " << name.toStdString();

    TDM dm;
    TClientMainForm form(dm);
    form.Timer->stop();
    const QList<TqalColorButton *> buttons = form.findChildren<TqalColorButton *>();
    int commandButtons = 0;
    for (TqalColorButton *button : buttons) {
        const QString command = button->property("Command").toString();
        if (command.isEmpty())
            continue;
        ++commandButtons;
        SCOPED_TRACE(command.toStdString());
        EXPECT_TRUE(known(command));
        EXPECT_EQ(form.commandButton(command), button);
        // The Open right each button asks for is of a screen the program has.
        const QString key = button->property("ScreenKey").toString();
        EXPECT_FALSE(key.isEmpty() || ScreenCaption(key, false).isEmpty()) << "screen key " << key.toStdString();
        // The history's button shows only with the setting ShowPatientHistory.
        const bool hiddenByDesign = command == QStringLiteral("ListDiagnosisCode")
                                    || (command == QStringLiteral("ShowPatHistory") && !SetupData.ShowPatientHistory);
        EXPECT_EQ(button->isVisibleTo(button->parentWidget()), CommandRegistered(command) && !hiddenByDesign);
    }
    // The screen buttons of the four panels (18 + 9 + 6 + 2); the company
    // claim asks the claim kind first and names no single procedure.
    EXPECT_EQ(commandButtons, 35);
    EXPECT_EQ(messages.count(), 0);
}

// The rights grid lists the registered screens by their titles: each key
// has a caption of its own in either language, never its key or another's.
TEST(ClientCommands, EveryScreenKeyHasACaptionOfItsOwnInBothLanguages)
{
    registerOnce();
    QHash<QString, QString> keyOfE, keyOfA;
    QSet<QString> seen;
    for (const TScreen_List &entry : ScreenList().entries()) {
        if (seen.contains(entry.Key))
            continue; // the first registration gives the caption
        seen.insert(entry.Key);
        SCOPED_TRACE(entry.Key.toStdString());
        const QString e = entry.ScreenNameE.trimmed(), a = entry.ScreenNameA.trimmed();
        EXPECT_FALSE(e.isEmpty());
        EXPECT_FALSE(a.isEmpty());
        EXPECT_FALSE(e.contains(u'_')) << "a key, not a caption: " << e.toStdString();
        EXPECT_FALSE(keyOfE.contains(e.toLower()))
            << "\"" << e.toStdString() << "\" names " << keyOfE.value(e.toLower()).toStdString() << " too";
        EXPECT_FALSE(keyOfA.contains(a)) << a.toStdString() << " names " << keyOfA.value(a).toStdString() << " too";
        keyOfE.insert(e.toLower(), entry.Key);
        keyOfA.insert(a, entry.Key);
    }
    EXPECT_GT(seen.size(), 60);
}

} // namespace
