// The X-ray and ultrasound prints.
#include "client/diagnostics/RadiologyPrint.h"

#include "client/diagnostics/DiagnosticsPrintQueries.h"
#include "client/diagnostics/DiagnosticsPrint.h"
#include "common/CurrentAccount.h"
#include "platform/dataset/ClientDataSet.h"

using diagnostics::DiagnosticKind;

namespace {

// Prints one radiology report. The entry function checks the Open right, then builds the unit on
// the stack and runs it; the kind picks the provider key and the template number alike. The
// constructor adds the calculated fields and binds the dataset before anything is opened.
class TRadiologyPrint : public TDiagnosticsPrint
{
public:
    TRadiologyPrint()
    {
        addPatientTexts(db, QStringLiteral("DeletedStatus"), QStringLiteral("AgeStr"), true);
        bind(QStringLiteral("db"), db);
    }

    void run(DiagnosticKind kind, int number)
    {
        const QString key = kind == DiagnosticKind::UltraSound ? QStringLiteral("Rep_439") : QStringLiteral("Rep_433");
        if (!open(db, key, RadiologyPrint::Sql(kind, number)))
            return;
        // The result of the load is not tested, so the print is shown even when the template did
        // not load.
        loadTemplate(kind == DiagnosticKind::UltraSound ? QStringLiteral("439") : QStringLiteral("433"));
        show();
    }

    ClientDataSet db;
};

} // namespace

void PrintRadiologyReport(DiagnosticKind kind, int number)
{
    if (!HasPermission(kind == DiagnosticKind::UltraSound ? u"Rep_439" : u"Rep_433", u"Open"))
        return;
    TRadiologyPrint unit;
    unit.run(kind, number);
}
