// The numbered reports without dialog.
#include "client/reports/ReportAtOnce.h"

#include "client/reports/PrintUnit.h"
#include "client/reports/ReportDialog.h"
#include "platform/dataset/ClientDataSet.h"

namespace {

// Runs a numbered report straight to its preview: after the right is checked, a local unit opens
// the dataset, loads the template and prepares it, each step only if the one before succeeded.
class TReportAtOnce : public TPrintUnit
{
public:
    TReportAtOnce() { bind(QStringLiteral("db"), db); }

    void run(const QString &number, const QString &sql)
    {
        if (open(db, QStringLiteral("Rep_") + number, sql) && load(number, printerOf(3)) && prepare())
            preview();
    }

    ClientDataSet db;
};

} // namespace

void PrintReportAtOnce(const QString &number, const QString &sql)
{
    if (!ReportOpenAllowed(QStringLiteral("Rep_") + number))
        return;
    // Lives on the stack, so the dataset stays open through the preview and goes when the call
    // returns.
    TReportAtOnce unit;
    unit.run(number, sql);
}
