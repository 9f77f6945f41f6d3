// The vouchers of one day.
#include "client/reports/Rep_404.h"

#include "client/reports/PrintQueries.h"
#include "client/reports/PrintUnit.h"
#include "common/CurrentAccount.h"
#include "common/SetupData.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Field.h"

namespace {

// Prints one day's vouchers: PrintRep404 checks the right, then a local unit opens its dataset,
// loads the template, sets the day as title and previews, stopping at the first step that fails.
// The text of the time and the Db and Cr amounts are not read from the query but worked out for
// each row by the OnCalcFields handler.
class TRep404 : public TPrintUnit
{
public:
    TRep404()
    {
        addCalcText(db, QStringLiteral("TransTimeStr"));
        addCalcMoney(db, QStringLiteral("Db"));
        addCalcMoney(db, QStringLiteral("Cr"));
        db.OnCalcFields = [](ClientDataSet &ds) {
            ds.FieldByName(QStringLiteral("TransTimeStr")).SetAsString(voucherTimeText(ds));
            const PrintRules::DebitCredit dc =
                PrintRules::VoucherDbCr(ds.FieldByName(QStringLiteral("Deleted")).AsBoolean(),
                                        ds.FieldByName(QStringLiteral("Debits")).AsCurrency(),
                                        ds.FieldByName(QStringLiteral("Credits")).AsCurrency());
            // Without a value the field is not written, so it stays empty; writing 0 instead would
            // make a deleted voucher look like one with a zero amount.
            if (dc.debits)
                ds.FieldByName(QStringLiteral("Db")).SetAsCurrency(*dc.debits);
            if (dc.credits)
                ds.FieldByName(QStringLiteral("Cr")).SetAsCurrency(*dc.credits);
        };
        bind(QStringLiteral("db"), db);
    }

    void run(int date)
    {
        // The || keeps the template from being loaded when the dataset did not open.
        if (!open(db, QStringLiteral("Rep_404"), Rep404::Sql(date, SetupData.iHijriAdjust))
            || !load(QStringLiteral("404"), -1))
            return;
        m_report.setTextVariable(QStringLiteral("_Title"),
                                 LongDateText(date, SetupData.iHijriAdjust, false, calendar(), arabic()));
        if (prepare())
            preview();
    }

    ClientDataSet db;
};

} // namespace

void PrintRep404(int date)
{
    if (!HasPermission(u"Rep_404", u"Open"))
        return;
    TRep404 unit;
    unit.run(date);
}
