// The printed laboratory catalogue.
#include "client/diagnostics/Rep_425.h"

#include "client/diagnostics/DiagnosticsPrintQueries.h"
#include "client/core/RightsChecks.h"
#include "client/diagnostics/DiagnosticsPrint.h"
#include "platform/dataset/ClientDataSet.h"

namespace {

// Prints the laboratory catalogue from one query. The right is checked before the unit is built,
// and the template is tried only once the dataset has opened, since && stops at the first failure.
class TRep425 : public TDiagnosticsPrint
{
public:
    TRep425() { bind(QStringLiteral("db"), db); }

    void run()
    {
        if (open(db, QStringLiteral("Rep_425"), Rep425::Sql()) && loadTemplate(QStringLiteral("425")))
            show();
    }

    ClientDataSet db;
};

} // namespace

void PrintRep425()
{
    CheckOpen(QStringLiteral("Rep_425"));
    TRep425 unit;
    unit.run();
}
