// Registers the reports folder's screens: the screen keys of the print units
// and the procedures the main window, the start-up and the report browser
// run by name.
#include "client/reports/ReportsCommands.h"

#include "client/core/CommandRegistry.h"
#include "client/reports/Rep_400.h"
#include "client/reports/Rep_401.h"
#include "client/reports/Rep_402.h"
#include "client/reports/Rep_404.h"
#include "client/reports/Rep_405.h"
#include "client/reports/Rep_406.h"
#include "client/reports/Rep_407.h"
#include "client/reports/Rep_408.h"
#include "client/reports/Rep_409.h"
#include "client/reports/Rep_410.h"
#include "client/reports/Rep_411.h"
#include "client/reports/Rep_412.h"
#include "client/reports/Rep_413.h"
#include "client/reports/Rep_414.h"
#include "client/reports/Rep_415.h"
#include "client/reports/Rep_416.h"
#include "client/reports/Rep_417.h"
#include "client/reports/Rep_418.h"
#include "client/reports/Rep_418b.h"
#include "client/reports/Rep_419.h"
#include "client/reports/Rep_420.h"
#include "client/reports/Rep_423b.h"
#include "client/reports/Rep_426.h"
#include "client/reports/Rep_429.h"
#include "client/reports/Rep_430.h"
#include "client/reports/Rep_432.h"
#include "client/reports/Rep_435.h"
#include "client/reports/Rep_436.h"
#include "client/reports/Rep_437.h"
#include "client/reports/Rep_438.h"
#include "client/reports/Rep_440.h"
#include "client/reports/Rep_441.h"
#include "client/reports/Rep_442.h"
#include "client/reports/Rep_443.h"
#include "client/reports/Rep_445.h"
#include "client/reports/Rep_447.h"
#include "client/reports/Rep_448.h"
#include "client/reports/Rep_450.h"
#include "client/reports/Rep_451.h"
#include "client/reports/Rep_452.h"
#include "client/reports/Rep_456.h"
#include "client/reports/Rep_457.h"
#include "client/reports/Rep_458.h"
#include "client/reports/Rep_459.h"
#include "client/reports/Rep_507.h"
#include "client/reports/Rep_503.h"
#include "client/reports/Rep_504.h"
#include "client/reports/Rep_506.h"
#include "client/reports/Rep_508.h"
#include "client/reports/Rep_509.h"
#include "client/reports/Rep_Generic.h"
#include "client/reports/Rep_VAT_TAX.h"
#include "client/reports/ReportCatalogue.h"
#include "client/reports/ReportEntries.h"
#include "common/ScreenRegistry.h"

// Fills the client's registries at start-up so that other screens can reach the reports by text
// key instead of by including their headers. Screen keys get an English and an Arabic title.
// Commands map a name to a procedure, and where it needs numbers, a small lambda splits the
// caller's text with CommandIntArgument and passes them on in order. The report browser's keys are
// filled through RegisterReportsEntries, which runs from here and so needs no call of its own. A
// name is the only link between caller and procedure, so renaming one here means changing its
// callers too.
void RegisterReportsCommands()
{
    AddScreen(QStringLiteral("Rep_503"), QStringLiteral("Collecting Voucher"),
              QStringLiteral("سند قبض لكشفية أو إحالة أو فاتورة شركة"));
    // Rep_405 to Rep_408 are the voucher prints. The screen key "Rep_405" and the command
    // "PrintRep405" further down are separate names in separate registries, so renaming one leaves
    // the other as it was.
    AddScreen(QStringLiteral("Rep_405"), QStringLiteral("Print outlay receipt"), QStringLiteral("طباعة سند صرف"));
    AddScreen(QStringLiteral("Rep_406"), QStringLiteral("Print adjustment transaction"),
              QStringLiteral("طباعة سند تسوية"));
    AddScreen(QStringLiteral("Rep_407"), QStringLiteral("Cash deposit transaction"),
              QStringLiteral("سند إيداع نقدي بالصندوق"));
    AddScreen(QStringLiteral("Rep_408"), QStringLiteral("Cash draw transaction"),
              QStringLiteral("سند سحب نقدي من الصندوق"));
    AddScreen(QStringLiteral("Rep_404"), QStringLiteral("Daily transactions"),
              QStringLiteral("السندات المالية ليوم محدد"));
    AddScreen(QStringLiteral("Rep_401"), QStringLiteral("Patient receivables report"),
              QStringLiteral("تقرير مستحقات مريض"));
    AddScreen(QStringLiteral("Rep_402"), QStringLiteral("Bills for a specific day"),
              QStringLiteral("المعاملات ليوم محدد"));
    AddScreen(QStringLiteral("Rep_504"), QStringLiteral("Print ContractCompany Status"),
              QStringLiteral("طباعة حالة تعاقد الشركات "));
    // CommandProc wraps a procedure that runs without an argument; CommandTextProc, used further
    // down, wraps one that is handed the caller's text. Naming the wrapper states which form is
    // meant when the procedure's address is taken.
    RegisterCommand(QStringLiteral("PrintRep504"), CommandProc(&PrintRep504));
    AddScreen(QStringLiteral("Rep_505"), QStringLiteral("Claims of Company"), QStringLiteral("مطالبات الشركة"));
    RegisterCommand(QStringLiteral("PrintRep401"), CommandProc(&PrintRep401));
    // Both design procedures run without an argument and open no particular bill. The invoice
    // prints below reach their design mode differently, through the last number of their text.
    RegisterCommand(QStringLiteral("DesignRep503"), CommandProc(&DesignRep503));
    RegisterCommand(QStringLiteral("DesignCompanyRep503"), CommandProc(&DesignCompanyRep503));

    // The numbered reports of the report browser.
    ReportCatalogue::RegisterScreenKeys();
    // The browser's opener receives the caller's text whole and interprets it itself.
    RegisterCommand(QStringLiteral("ShowReportBrowser"), CommandTextProc(&ShowReportBrowser));
    RegisterReportsEntries();

    // The invoice editors' prints: "count|bill|design" and "doctor|clinic|patient".
    RegisterCommand(QStringLiteral("PrintRep503Normal"), CommandTextProc([](const QString &a) {
                        // Positions count from 0 and any last number other than 0 means design.
                        // "1|250|0" becomes PrintRep503Normal(1, 250, false), and "1|250|1" opens
                        // the same bill with design set to true.
                        PrintRep503Normal(CommandIntArgument(a, 0), CommandIntArgument(a, 1),
                                          CommandIntArgument(a, 2) != 0);
                    }));
    // The patient history's print: "patient|record|design".
    RegisterCommand(QStringLiteral("PrintRep507"), CommandTextProc([](const QString &a) {
                        // "77|3|1" becomes PrintRep507(77, 3, true). The three numbers are all
                        // plain integers, so swapping patient and record would go unnoticed by the
                        // compiler.
                        PrintRep507(CommandIntArgument(a, 0), CommandIntArgument(a, 1), CommandIntArgument(a, 2) != 0);
                    }));
    // "count|bill|contract|design".
    RegisterCommand(QStringLiteral("PrintRep503Company"), CommandTextProc([](const QString &a) {
                        // The contract takes position 2 here, which moves the design flag to
                        // position 3. A text built for PrintRep503Normal does not fit: in
                        // "1|250|1" the closing 1 would be read as the contract number.
                        PrintRep503Company(CommandIntArgument(a, 0), CommandIntArgument(a, 1), CommandIntArgument(a, 2),
                                           CommandIntArgument(a, 3) != 0);
                    }));
    RegisterCommand(QStringLiteral("PrintRep418b"), CommandTextProc([](const QString &a) {
                        // The third number becomes a Currency because the procedure takes that
                        // type. It is still read as an int first, so only whole values within the
                        // int range can travel this way.
                        PrintRep418b(CommandIntArgument(a, 0), CommandIntArgument(a, 1),
                                     Currency(CommandIntArgument(a, 2)));
                    }));

    // The voucher screens' and the finance lists' prints: "count|voucher|
    // contract|design", a voucher number, a date, an order of the
    // receivables list.
    RegisterCommand(QStringLiteral("PrintRep503Voucher"), CommandTextProc([](const QString &a) {
                        // The text has the same shape as for PrintRep503Company, with a voucher
                        // number in place of the bill: "1|88|12|0" is count 1, voucher 88,
                        // contract 12, no design.
                        PrintRep503Voucher(CommandIntArgument(a, 0), CommandIntArgument(a, 1), CommandIntArgument(a, 2),
                                           CommandIntArgument(a, 3) != 0);
                    }));
    // Turns a procedure with one int parameter into a text command that reads position 0, so "88"
    // calls print(88). The pointer is captured by value because the command is run long after this
    // local lambda is gone.
    const auto byNumber = [](void (*print)(int)) {
        return CommandTextProc([print](const QString &a) { print(CommandIntArgument(a, 0)); });
    };
    // The five procedures below share the form void(int), which is all byNumber accepts. One that
    // needs a second number has to get its own lambda like those above.
    RegisterCommand(QStringLiteral("PrintRep404"), byNumber(&PrintRep404));
    RegisterCommand(QStringLiteral("PrintRep405"), byNumber(&PrintRep405));
    RegisterCommand(QStringLiteral("PrintRep406"), byNumber(&PrintRep406));
    RegisterCommand(QStringLiteral("PrintRep407"), byNumber(&PrintRep407));
    RegisterCommand(QStringLiteral("PrintRep408"), byNumber(&PrintRep408));
    // The order is passed on as text, unparsed. It needs a name of its own because "PrintRep401"
    // is already registered above for the procedure that takes no argument.
    RegisterCommand(QStringLiteral("PrintRep401Ordered"), CommandTextProc(&PrintRep401Ordered));
    // Unlike PrintRep404, this procedure takes the text itself and not a number read from it, so
    // byNumber does not fit.
    RegisterCommand(QStringLiteral("PrintRep402"), CommandTextProc(&PrintRep402));
}

// Gives the report browser's keys their kind and their procedure. An entry procedure takes the
// browser's page: those registered as Dialog receive it directly, while the ones without
// parameters go through atOnce. The kind is stated separately from the procedure, so both have to
// be changed together when a report gains or loses its dialog.
void RegisterReportsEntries()
{
    // Adapts a procedure without parameters to the entry form by dropping the page. The inner
    // lambda holds a copy of the pointer, so it stays valid after this function returns.
    const auto atOnce = [](void (*proc)()) { return [proc](TvelTabSheet *) { proc(); }; };
    RegisterReportEntry(QStringLiteral("PrintRep400"), ReportEntryKind::AtOnce, atOnce(&PrintRep400));
    RegisterReportEntry(QStringLiteral("PrintRep432"), ReportEntryKind::AtOnce, atOnce(&PrintRep432));
    // The printed laboratory catalogue belongs to the diagnostics screens,
    // which register it by name.
    RegisterReportEntry(QStringLiteral("PrintRep425"), ReportEntryKind::AtOnce,
                        [](TvelTabSheet *) { RunCommand(QStringLiteral("PrintRep425")); });
    // The procedure is given directly because it takes the page itself. Its key does not follow
    // the procedure's name, so searching for PrintVATReport alone does not find where the key is
    // used.
    RegisterReportEntry(QStringLiteral("VAT_Report"), ReportEntryKind::Dialog, &PrintVATReport);
    // The same procedure is also registered as the command "PrintRep401", so a change to it
    // affects the browser and the callers by name alike.
    RegisterReportEntry(QStringLiteral("PrintRep401"), ReportEntryKind::AtOnce, atOnce(&PrintRep401));
    RegisterReportEntry(QStringLiteral("PrintRep419"), ReportEntryKind::AtOnce, atOnce(&PrintRep419));
    RegisterReportEntry(QStringLiteral("PrintRep420"), ReportEntryKind::AtOnce, atOnce(&PrintRep420));
    RegisterReportEntry(QStringLiteral("DesignCompanyRep503"), ReportEntryKind::AtOnce, atOnce(&DesignCompanyRep503));
    RegisterReportEntry(QStringLiteral("DesignRep503"), ReportEntryKind::AtOnce, atOnce(&DesignRep503));
    // Only the kind sets this entry apart from the ones above: atOnce drops the page here too, so
    // PrintRep508 itself never sees it.
    RegisterReportEntry(QStringLiteral("PrintRep508"), ReportEntryKind::AtOnceOnPage, atOnce(&PrintRep508));

    // The bill, voucher and income reports.
    RegisterReportEntry(QStringLiteral("PrintRep409"), ReportEntryKind::Dialog, &PrintRep409);
    RegisterReportEntry(QStringLiteral("PrintRep412"), ReportEntryKind::Dialog, &PrintRep412);
    RegisterReportEntry(QStringLiteral("PrintRep413"), ReportEntryKind::Dialog, &PrintRep413);
    RegisterReportEntry(QStringLiteral("PrintRep414"), ReportEntryKind::Dialog, &PrintRep414);
    RegisterReportEntry(QStringLiteral("PrintRep415"), ReportEntryKind::Dialog, &PrintRep415);
    RegisterReportEntry(QStringLiteral("PrintRep429"), ReportEntryKind::Dialog, &PrintRep429);
    RegisterReportEntry(QStringLiteral("PrintRep430"), ReportEntryKind::Dialog, &PrintRep430);
    RegisterReportEntry(QStringLiteral("PrintRep435"), ReportEntryKind::Dialog, &PrintRep435);
    RegisterReportEntry(QStringLiteral("PrintRep436"), ReportEntryKind::Dialog, &PrintRep436);
    RegisterReportEntry(QStringLiteral("PrintRep443"), ReportEntryKind::Dialog, &PrintRep443);
    RegisterReportEntry(QStringLiteral("PrintRep445"), ReportEntryKind::Dialog, &PrintRep445);
    // The key is spelled with a small r, unlike the procedure. The key is text and the procedure
    // is a C++ name, so the compiler does not compare them; tidying the spelling would change the
    // key.
    RegisterReportEntry(QStringLiteral("Printrep451"), ReportEntryKind::Dialog, &PrintRep451);
    RegisterReportEntry(QStringLiteral("PrintRep459"), ReportEntryKind::Dialog, &PrintRep459);
    RegisterReportEntry(QStringLiteral("PrintRep509"), ReportEntryKind::Dialog, &PrintRep509);

    // The comparison, statistical and cross-table reports.
    RegisterReportEntry(QStringLiteral("PrintRep417"), ReportEntryKind::Dialog, &PrintRep417);
    RegisterReportEntry(QStringLiteral("PrintRep416"), ReportEntryKind::Dialog, &PrintRep416);
    RegisterReportEntry(QStringLiteral("PrintRep426"), ReportEntryKind::Dialog, &PrintRep426);
    RegisterReportEntry(QStringLiteral("PrintRep437"), ReportEntryKind::Dialog, &PrintRep437);
    RegisterReportEntry(QStringLiteral("PrintRep448"), ReportEntryKind::Dialog, &PrintRep448);
    RegisterReportEntry(QStringLiteral("PrintRep447"), ReportEntryKind::Dialog, &PrintRep447);

    // The patient and periodic-procedure reports.
    RegisterReportEntry(QStringLiteral("PrintRep411"), ReportEntryKind::AtOnce, atOnce(&PrintRep411));
    // PrintRep418 takes the browser's page, whereas the separate PrintRep418b is a command that
    // takes three numbers and has no entry here.
    RegisterReportEntry(QStringLiteral("PrintRep418"), ReportEntryKind::Dialog, &PrintRep418);
    RegisterReportEntry(QStringLiteral("PrintRep452"), ReportEntryKind::Dialog, &PrintRep452);
    RegisterReportEntry(QStringLiteral("PrintRep423b"), ReportEntryKind::Dialog, &PrintRep423b);
    RegisterReportEntry(QStringLiteral("PrintRep456"), ReportEntryKind::Dialog, &PrintRep456);
    RegisterReportEntry(QStringLiteral("PrintRep457"), ReportEntryKind::Dialog, &PrintRep457);

    // The company, insurance and claims reports.
    RegisterReportEntry(QStringLiteral("PrintRep410"), ReportEntryKind::Dialog, &PrintRep410);
    // Here the key starts with a small p while the procedure starts with a capital. Keep it as the
    // browser's key when renaming the procedure.
    RegisterReportEntry(QStringLiteral("printRep450"), ReportEntryKind::Dialog, &PrintRep450);
    RegisterReportEntry(QStringLiteral("PrintRep442"), ReportEntryKind::Dialog, &PrintRep442);
    RegisterReportEntry(QStringLiteral("PrintRep438"), ReportEntryKind::Dialog, &PrintRep438);
    RegisterReportEntry(QStringLiteral("PrintRep441"), ReportEntryKind::Dialog, &PrintRep441);
    RegisterReportEntry(QStringLiteral("PrintRep440"), ReportEntryKind::Dialog, &PrintRep440);
    RegisterReportEntry(QStringLiteral("PrintRep458"), ReportEntryKind::Dialog, &PrintRep458);
    RegisterReportEntry(QStringLiteral("PrintRep506"), ReportEntryKind::Dialog, &PrintRep506);
}
