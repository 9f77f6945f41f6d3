// The laboratory analysis's result sheet.
#include "client/diagnostics/Rep_431.h"

#include "client/diagnostics/DiagnosticsPrintQueries.h"
#include "client/core/RightsChecks.h"
#include "client/diagnostics/DiagnosticsPrint.h"
#include "platform/dataset/ClientDataSet.h"

namespace {

// Prints the result sheet of one analysis: the rows are opened, the template is loaded, the
// caller's two switches are passed on as text variables and the sheet is shown. A failed query
// ends the print, but a failed template load does not.
class TRep431 : public TDiagnosticsPrint
{
public:
    TRep431()
    {
        addPatientTexts(db, QStringLiteral("Deleted Status"), QStringLiteral("agestr"), false);
        bind(QStringLiteral("db"), db);
    }

    void run(int transId, bool hasNormal, bool noTable)
    {
        if (!open(db, QStringLiteral("Rep_431"), Rep431::Sql(transId)))
            return;
        bool builtIn = false;
        // The load has to stand on the left of ||, because it is the call that can set builtIn.
        // NoTable below is set whatever the outcome.
        if (loadTemplate(QStringLiteral("431"), &builtIn) || builtIn)
            m_report.setTextVariable(QStringLiteral("HasNormal"),
                                     hasNormal ? QStringLiteral("1") : QStringLiteral("0"));
        m_report.setTextVariable(QStringLiteral("NoTable"), noTable ? QStringLiteral("1") : QStringLiteral("0"));
        show();
    }

    ClientDataSet db;
};

} // namespace

void PrintRep431(int transId, bool hasNormal, bool noTable)
{
    CheckOpen(QStringLiteral("Rep_431"));
    TRep431 unit;
    unit.run(transId, hasNormal, noTable);
}
