// The day list of invoices.
#include "client/reports/Rep_402.h"

#include "client/reports/PrintUnit.h"
#include "common/CurrentAccount.h"
#include "common/SetupData.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Field.h"

namespace {

// Prints a day's invoices from a query the caller supplies, which must return the Bill_time,
// Bill_date, Deleted and NetCost columns read here. The constructor prepares the calculated time
// and cost before the dataset opens; run then loads the template, sets the date heading and
// previews the pages.
class TRep402 : public TPrintUnit
{
public:
    TRep402()
    {
        addCalcText(db, QStringLiteral("BillTimeStr"));
        addCalcMoney(db, QStringLiteral("Cost"));
        db.OnCalcFields = [](ClientDataSet &ds) {
            const Field &time = ds.FieldByName(QStringLiteral("Bill_time"));
            ds.FieldByName(QStringLiteral("BillTimeStr"))
                .SetAsString(time.IsNull() ? QString() : IntTimeToText(time.AsInteger(), calendar()));
            ds.FieldByName(QStringLiteral("Cost"))
                .SetAsCurrency(PrintRules::BillCost(ds.FieldByName(QStringLiteral("Deleted")).AsBoolean(),
                                                    ds.FieldByName(QStringLiteral("NetCost")).AsCurrency()));
        };
        bind(QStringLiteral("db"), db);
    }

    void run(const QString &sql)
    {
        if (!open(db, QStringLiteral("Rep_402"), sql) || !load(QStringLiteral("402"), printerOf(3)))
            return;
        // The heading takes its date from the row the dataset stands on after opening, so the
        // query should cover a single day. An empty list gives 0 and so a blank heading.
        const int date = db.IsEmpty() ? 0 : db.FieldByName(QStringLiteral("Bill_date")).AsInteger();
        // The variable is set after the template is loaded and before prepare builds the pages
        // that show it.
        m_report.setTextVariable(QStringLiteral("DateName"),
                                 date == 0 ? QString()
                                           : LongDateText(date, SetupData.iHijriAdjust, false, calendar(), arabic()));
        if (prepare())
            preview();
    }

    ClientDataSet db;
};

} // namespace

void PrintRep402(const QString &sql)
{
    // Without the Open right the function returns with no message of its own.
    if (!HasPermission(u"Rep_402", u"Open"))
        return;
    TRep402 unit;
    unit.run(sql);
}
