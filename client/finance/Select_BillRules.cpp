// The bill picker's query and the two sides of a due.
#include "client/finance/Select_BillRules.h"

#include "domain/dates/DaySql.h"

QString SelectBillSql(int mode, Currency custId)
{
    QString sql =
        QStringLiteral("Select Bills_a.Bill_type, Bills_a.Bill_id, Bills_a.Bill_date, (Total_cost - Co_disc - Pat_disc "
                       "- Amount) As Dues, BillTypes.Name_a As BillTypeNameA, BillTypes.Name_e As BillTypeNameE From\t"
                       "Bills_a Inner Join BillTypes On Bills_a.Bill_type = BillTypes.Item_id Where (Cust_id = ")
        + QString::number(custId.units()) + QStringLiteral(") And\t(Deleted = 0) ");
    if (mode == BillsOverpaid)
        sql += QStringLiteral("And (Total_cost - Co_disc - Pat_disc  < Amount) ");
    else if (mode == BillsDue)
        sql += QStringLiteral("And (Total_cost - Co_disc - Pat_disc  > Amount) ");
    // The newest first by the real day each invoice names, in either calendar.
    sql += QStringLiteral("Order By ")
           + days::RealDaySql({QStringLiteral("Bills_a.Bill_date"), QStringLiteral("Bills_a.iAdjust")})
           + QStringLiteral(" DESC, Bills_a.Bill_time DESC; ");
    return sql;
}

DueSides SidesOfDue(Currency due)
{
    DueSides sides;
    if (due >= Currency())
        sides.debits = due;
    else
        sides.credits = -due;
    return sides;
}
