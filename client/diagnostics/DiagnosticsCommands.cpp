// Registers the diagnostics folder's screens.
#include "client/diagnostics/DiagnosticsCommands.h"

#include "client/core/CommandRegistry.h"
#include "client/diagnostics/AnalysisFrontDesk.h"
#include "client/diagnostics/AnalysisWaitingList.h"
#include "client/diagnostics/Company_Claim.h"
#include "client/diagnostics/Dental_Lab_list.h"
#include "client/diagnostics/Dental_Technical.h"
#include "client/diagnostics/Dental_Trans.h"
#include "client/diagnostics/Lab_Analysis.h"
#include "client/diagnostics/Lab_Analysis_Sen.h"
#include "client/diagnostics/Labs_Tests_items_Details.h"
#include "client/diagnostics/Rep_425.h"
#include "client/diagnostics/Teeth_List.h"
#include "client/diagnostics/Test_Item_Type.h"
#include "client/diagnostics/UltraSound.h"
#include "client/diagnostics/Waseel_Navigator.h"
#include "client/diagnostics/X_Rays.h"
#include "common/ScreenRegistry.h"
#include "platform/base/Currency.h"

namespace {

// An open procedure of (record, patient) run by name takes "record|patient".
void withRecordAndPatient(const QString &argument, void (*show)(int, Currency))
{
    // QStringList::value gives an empty string for an absent part, and a record that is not a
    // number becomes 0, so a malformed argument still reaches show: "12|345" gives record 12 and
    // patient 345, "x|345" gives record 0 and patient 345. Parts after a second bar are ignored.
    const QStringList parts = argument.split(u'|');
    show(parts.value(0).toInt(), Currency::parse(parts.value(1)).value_or(Currency()));
}

} // namespace

// Fills the two registries that make the diagnostics screens known to the rest of the client.
// AddScreen gives a screen key its English and Arabic titles, and RegisterCommand ties a command
// name to the function that opens a window or prints, so other code can start it by name. Key and
// command are separate strings: VoidDiagnosticsRecord, for example, asks for a right under the
// key, while a form is opened by its command. A change to either string has to be made wherever it
// is used as well.
void RegisterDiagnosticsCommands()
{
    AddScreen(QStringLiteral("X_Rays"), QStringLiteral("X-Rays"), QStringLiteral("الاشعة السينية"));
    AddScreen(QStringLiteral("UltraSound"), QStringLiteral("Ultrasound"), QStringLiteral("الرنين المغناطيسى"));
    // Rep_433 and Rep_439 get a key and titles but no command in this function; the same holds for
    // Rep_431, Rep_431b and Rep_424 below.
    AddScreen(QStringLiteral("Rep_433"), QStringLiteral("X-Ray report print"),
              QStringLiteral("طباعة تقرير الاشعة السينية"));
    AddScreen(QStringLiteral("Rep_439"), QStringLiteral("Ultrasound report print"),
              QStringLiteral("طباعة تقرير الرنين المغناطيسى"));

    AddScreen(QStringLiteral("Labs_Tests_items_Details"), QStringLiteral("Analysis details"),
              QStringLiteral("بيانات التحاليل"));
    AddScreen(QStringLiteral("Test_Item_Type"), QStringLiteral("Test Item Types"), QStringLiteral("انواع الاختبارات"));
    AddScreen(QStringLiteral("Rep_425"), QStringLiteral("Laboratories and its tests details"),
              QStringLiteral("بيانات المختبرات والتحاليل"));

    AddScreen(QStringLiteral("Lab_Analysis"), QStringLiteral("Laboratory analysis"),
              QStringLiteral("التحاليل المخبرية"));
    AddScreen(QStringLiteral("Lab_Analysis_Sen"), QStringLiteral("Analysis Senstivity"),
              QStringLiteral("تحليل المزرعة والحساسية"));
    AddScreen(QStringLiteral("Rep_431"), QStringLiteral("Analysis result print"),
              QStringLiteral("طباعة نتيجة التحليل"));
    AddScreen(QStringLiteral("Rep_431b"), QStringLiteral("Sensitivity result print"),
              QStringLiteral("طباعة نتيجة المزرعة والحساسية"));

    // These functions are registered directly because they need no argument, unlike the record
    // forms further down, which go through CommandTextProc.
    RegisterCommand(QStringLiteral("ShowLabsTestsItemsDetails"), &ShowLabsTestsItemsDetails);
    RegisterCommand(QStringLiteral("ShowTestItemType"), &ShowTestItemType);
    // The one print that gets a command here. Its screen key is written Rep_425, so a search for
    // the key does not find this line.
    RegisterCommand(QStringLiteral("PrintRep425"), &PrintRep425);

    AddScreen(QStringLiteral("Dental_Lab_list"), QStringLiteral("Dental Labs"), QStringLiteral("معامل الاسنان"));
    AddScreen(QStringLiteral("Dental_Technical"), QStringLiteral("Dental Labs Technicals"),
              QStringLiteral("فنيين معامل الاسنان"));
    RegisterCommand(QStringLiteral("ShowDentalLabList"), &ShowDentalLabList);
    // A second name for the same function, so that either one opens the screen. The technicians,
    // teeth transactions, teeth list, company claims and claims navigator are paired in the same
    // way; dropping a name breaks whatever still runs it.
    RegisterCommand(QStringLiteral("ListDetalLab"), &ShowDentalLabList);
    RegisterCommand(QStringLiteral("ShowDentalTechnical"), &ShowDentalTechnical);
    RegisterCommand(QStringLiteral("ListDetalTechnical"), &ShowDentalTechnical);
    AddScreen(QStringLiteral("Dental_Trans"), QStringLiteral("Teeth transactions"), QStringLiteral("اجراءات الاسنان"));
    RegisterCommand(QStringLiteral("ShowTeethTransactions"), &ShowTeethTransactions);
    RegisterCommand(QStringLiteral("LoadTeethTransactions"), &ShowTeethTransactions);
    AddScreen(QStringLiteral("Teeth_List"), QStringLiteral("Teeth list"), QStringLiteral("قائمة الاسنان"));
    RegisterCommand(QStringLiteral("ShowTeethList"), &ShowTeethList);
    RegisterCommand(QStringLiteral("TeethList"), &ShowTeethList);

    // The form takes a record number and a patient, but a command run by name carries one text, so
    // the lambda hands that text to withRecordAndPatient to be split. A form added this way must
    // have exactly the signature void(int, Currency), since a function pointer allows no
    // conversion of parameters.
    RegisterCommand(QStringLiteral("ShowXRays"),
                    CommandTextProc([](const QString &a) { withRecordAndPatient(a, &ShowXRays); }));
    // The record comes first and the patient second. Record 0 asks for a new record, which is what
    // NewDiagnosticsRecord passes, so "0|345" means a new ultrasound report for patient 345.
    RegisterCommand(QStringLiteral("ShowUltraSound"),
                    CommandTextProc([](const QString &a) { withRecordAndPatient(a, &ShowUltraSound); }));
    RegisterCommand(QStringLiteral("ShowLabAnalysis"),
                    CommandTextProc([](const QString &a) { withRecordAndPatient(a, &ShowLabAnalysis); }));
    RegisterCommand(QStringLiteral("ShowLabAnalysisSen"),
                    CommandTextProc([](const QString &a) { withRecordAndPatient(a, &ShowLabAnalysisSen); }));

    AddScreen(QStringLiteral("Analysis_Front_Desk"), QStringLiteral("Analysis Front Desk"),
              QStringLiteral(" إستقبال المرضى تحاليل "));
    AddScreen(QStringLiteral("Analysis_Waiting_List"),
              QStringLiteral("Waiting list  (Analysis - X-Ray - Ultrasound ) "),
              QStringLiteral(" قائمة الانتظار ( تحاليل - اشعة سينية - رنين مغناطيسى )"));
    AddScreen(QStringLiteral("Rep_424"), QStringLiteral("Analysis for a specific day"),
              QStringLiteral("التحاليل ليوم معين"));
    RegisterCommand(QStringLiteral("ShowAnalysisFrontDesk"), &ShowAnalysisFrontDesk);
    RegisterCommand(QStringLiteral("ShowAnalysisWaitingList"), &ShowAnalysisWaitingList);

    AddScreen(QStringLiteral("Company_Claim"), QStringLiteral("Company Claims"), QStringLiteral("مطالبات الشركات"));
    RegisterCommand(QStringLiteral("ShowCompanyClaim"), &ShowCompanyClaim);
    RegisterCommand(QStringLiteral("CompanyClaimForm"), &ShowCompanyClaim);

    AddScreen(QStringLiteral("Waseel_Navigator"), QStringLiteral(" Waseel navigator"),
              QStringLiteral(" مستعرض مطالبات وصيل"));
    RegisterCommand(QStringLiteral("ShowWaseelNavigator"), &ShowWaseelNavigator);
    RegisterCommand(QStringLiteral("SendWaseelRequest"), &ShowWaseelNavigator);
}
