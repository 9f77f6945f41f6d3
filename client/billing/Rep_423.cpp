// The reservations' print.
#include "client/billing/Rep_423.h"

#include "client/billing/ReservationSearch.h"
#include "client/reports/PrintUnit.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Field.h"

namespace {

// Runs one reservation query through to the print preview in a fixed order: open the data, load
// the template, set the title, prepare, preview. A step that reports failure ends the run.
class TRep423 : public TPrintUnit
{
public:
    TRep423()
    {
        addCalcText(db, QStringLiteral("TransTimeStr"), 20);
        db.OnCalcFields = [](ClientDataSet &set) {
            set.FieldByName(QStringLiteral("TransTimeStr"))
                .SetAsString(IntTimeToText(set.FieldByName(QStringLiteral("Trans_time")).AsInteger(), calendar()));
        };
        bind(QStringLiteral("db"), db);
    }

    void run(const QString &where, const QString &title)
    {
        if (!open(db, QStringLiteral("Rep_423"), ReservationSearch::PrintSql(where)))
            return;
        // The date is a plain integer, so the mask puts in the dashes: 20250314 reads 2025-03-14.
        db.FieldByName(QStringLiteral("Trans_date")).SetDisplayFormat(QStringLiteral("####-##-##"));
        if (!load(QStringLiteral("423"), printerOf(3)))
            return;
        m_report.setTextVariable(QStringLiteral("_Title"), title);
        if (prepare())
            preview();
    }

    ClientDataSet db;
};

} // namespace

void PrintRep423(const QString &where, const QString &title)
{
    // The unit lives on the stack, so its data set and report last exactly as long as this call.
    TRep423 unit;
    unit.run(where, title);
}
