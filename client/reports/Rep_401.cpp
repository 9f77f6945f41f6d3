// The patients who owe money.
#include "client/reports/Rep_401.h"

#include "client/core/RightsChecks.h"
#include "client/reports/PrintUnit.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Field.h"

QString Rep401::Sql(const QString &order)
{
    return QStringLiteral(
               "SELECT Customers.Cust_name, FileTypes.Name_a AS FileTypeNameA, FileTypes.Name_e AS FileTypeNameE, "
               "Customers.File_id, [Debits]-[Credits] AS Due, Customers.Cust_id\r\n"
               "FROM Customers INNER JOIN FileTypes ON Customers.File_type = FileTypes.Item_id\r\n"
               "where (Debits > Credits) @1\r\norder by @2")
        .replace(QStringLiteral("@1"), QString())
        .replace(QStringLiteral("@2"), order);
}

namespace {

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
    CheckOpen(QStringLiteral("Rep_401"));
    TRep401 unit;
    unit.run(order);
}
