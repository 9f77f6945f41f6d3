// The day's diagnostics print.
#include "client/diagnostics/Rep_424.h"

#include "client/services/DiagnosticsUnion.h"
#include "client/reports/PrintUnit.h"
#include "common/CurrentAccount.h"
#include "common/SetupData.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Field.h"

namespace {

// Prints the diagnostics records of one day from a single union query. The constructor prepares
// two calculated text fields and binds the dataset; run then opens the query, loads the template,
// sets the title and previews, and a failed open, load or prepare ends it without a preview.
class TRep424 : public TPrintUnit
{
public:
    TRep424()
    {
        addCalcText(db, QStringLiteral("TimeStr"));
        addCalcText(db, QStringLiteral("Trans_Type"));
        // The rows carry time and kind as integers, T_Time and T_type; the layout's texts are
        // derived from them here, in the calendar and language in use.
        db.OnCalcFields = [](ClientDataSet &ds) {
            ds.FieldByName(QStringLiteral("TimeStr"))
                .SetAsString(IntTimeToText(ds.FieldByName(QStringLiteral("T_Time")).AsInteger(), calendar()));
            ds.FieldByName(QStringLiteral("Trans_Type"))
                .SetAsString(
                    DiagnosticsKindLabel(ds.FieldByName(QStringLiteral("T_type")).AsInteger(), arabic(), true));
        };
        bind(QStringLiteral("db"), db);
    }

    void run(int day, std::optional<qint64> patient)
    {
        // The || stops at the first failure, so the template is not loaded when the query did not
        // open.
        if (!open(db, QStringLiteral("Rep_424"),
                  DiagnosticsUnionSql(day, SetupData.iHijriAdjust, patient, DiagnosticsOrder::NewestFirst, true))
            || !load(QStringLiteral("424"), printerOf(3)))
            return;
        m_report.setTextVariable(QStringLiteral("DateName"),
                                 LongDateText(day, SetupData.iHijriAdjust, false, calendar(), arabic()));
        if (prepare())
            preview();
    }

    ClientDataSet db;
};

} // namespace

void PrintRep424(int day, std::optional<qint64> patient)
{
    if (!HasPermission(u"Rep_424", u"Open"))
        return;
    TRep424 unit;
    unit.run(day, patient);
}
