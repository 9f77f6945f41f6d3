// The patients who owe money.
#include "client/reports/Rep_401.h"

#include "client/core/RightsChecks.h"
#include "client/reports/PrintQueries.h"
#include "client/reports/PrintUnit.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Field.h"

namespace {

// Prints the patients who owe, turning each signed due into debit and credit columns. The
// constructor adds both fields, sets their calculation and binds the dataset before run opens it.
// The steps in run are chained, so a failed one skips the rest and no preview appears.
class TRep401 : public TPrintUnit
{
public:
    TRep401()
    {
        addCalcMoney(db, QStringLiteral("Debits"));
        addCalcMoney(db, QStringLiteral("Credits"));
        db.OnCalcFields = [](ClientDataSet &ds) {
            const PrintRules::DebitCredit sides =
                PrintRules::DueSides(ds.FieldByName(QStringLiteral("Due")).AsCurrency());
            // The query returns only dues above zero, so Debits is the side filled: a Due of 300
            // gives Debits 300.
            if (sides.debits)
                ds.FieldByName(QStringLiteral("Debits")).SetAsCurrency(*sides.debits);
            if (sides.credits)
                ds.FieldByName(QStringLiteral("Credits")).SetAsCurrency(*sides.credits);
        };
        bind(QStringLiteral("db"), db);
    }

    void run(const QString &order)
    {
        if (open(db, QStringLiteral("Rep_401"), Rep401::Sql(order)) && load(QStringLiteral("401"), printerOf(3))
            && prepare())
            preview();
    }

    ClientDataSet db;
};

} // namespace

void PrintRep401()
{
    PrintRep401Ordered(QStringLiteral("Cust_name"));
}

void PrintRep401Ordered(const QString &order)
{
    // The right is checked before the unit is made, ahead of any query.
    CheckOpen(QStringLiteral("Rep_401"));
    TRep401 unit;
    unit.run(order);
}
