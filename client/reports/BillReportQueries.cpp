// What the SQL texts of the bill, voucher and income reports share.
#include "client/reports/BillReportQueries.h"

#include "common/SetupData.h"
#include "common/SqlText.h"

#include <QStringList>

namespace BillReportQueries {

// Builds the SQL conditions, joins and complete row queries that the bill and voucher reports
// share, as text only, without touching a database. The two row queries are put together from the
// join and name helpers, so a table's names may be selected only where its join is also added.
// Filters and sort orders are inserted as they are given, and a row query always writes "Where",
// so its filter must be a complete condition and not empty.
QString BoxDateCondition(const QString &column, const ReportPeriod &period)
{
    return BoxDateCondition(ReportDateColumn(column), period);
}

QString BoxDateCondition(const days::DateColumn &column, const ReportPeriod &period)
{
    // With both ends 0 this gives "Bill_date = 0" for a column of that name. If just one end is
    // above 0, the period goes on to StoredDaysCondition.
    if (period.first <= 0 && period.last <= 0) // no date: no row, as the box was always read
        return column.date + QStringLiteral(" = ") + QString::number(period.first);
    return StoredDaysCondition(column, period.first, period.last, SetupData.iHijriAdjust);
}

// Blank input gives an empty condition, which the caller must leave out together with its "And".
// Trimming serves this test alone; the name is handed to likeLiteral as typed.
QString PatientNameCondition(const QString &typedName, bool rightToLeft)
{
    if (typedName.trimmed().isEmpty())
        return {};
    const QString column =
        rightToLeft ? QStringLiteral("Customers.Cust_name") : QStringLiteral("Customers.Cust_name_e");
    return column + QStringLiteral(" Like ") + SqlText::likeLiteral(typedName, u"", u"", SqlText::Star::AnyText);
}

QString VoucherTypesCondition(const QString &column, const QList<int> &types)
{
    // Without this, an empty list would produce "In ()", which is not valid SQL.
    if (types.isEmpty())
        return {};
    QStringList numbers;
    for (int type : types)
        numbers << QString::number(type);
    return column + QStringLiteral(" In (") + numbers.join(QStringLiteral(", ")) + u')';
}

QString BillTypesJoin(const QString &table)
{
    // A left join keeps a row whose type has no entry in BillTypes; its names are then null.
    return QStringLiteral(" Left Join BillTypes On ") + table + QStringLiteral(".Bill_type = BillTypes.Item_id");
}

QString PatientJoin(const QString &table)
{
    return QStringLiteral(" Left Join Customers On ") + table + QStringLiteral(".Cust_id = Customers.Cust_id");
}

// Joins through Customers, so PatientJoin has to come earlier in the same query.
QString FileTypesJoin()
{
    return QStringLiteral(" Left Join FileTypes On Customers.File_type = FileTypes.Item_id");
}

QString DoctorsJoin(const QString &table)
{
    return QStringLiteral(" Left Join Doctors On ") + table + QStringLiteral(".Doctor_id = Doctors.Doctor_id");
}

QString ClinicJoin(const QString &table)
{
    return QStringLiteral(" Left Join LClinic On ") + table + QStringLiteral(".Clinic_id = LClinic.Item_id");
}

QString BillTypeNames()
{
    return QStringLiteral("BillTypes.Name_a As BillTypeA, BillTypes.Name_e As BillTypeE");
}

QString FileTypeNames()
{
    return QStringLiteral("FileTypes.Name_a As FileTypeA, FileTypes.Name_e As FileTypeE");
}

QString DoctorNames()
{
    return QStringLiteral("Doctors.Name_a As DoctorNameA, Doctors.Name_e As DoctorNameE");
}

// Sums the vouchers in a subquery before joining, so that a bill with three vouchers stays one row
// and its Total_cost is not repeated. For example, a type 0 cash voucher with credits 100, a type
// 1 cash voucher with debits 30, a type 0 voucher with credits 50 and another Pay_method, and a
// type 2 voucher with debits 10 give Cash 70, span 50 and adjust -10.
QString BillIncomeRowsSql(const QString &filter, bool withClinic, const QString &orderBy)
{
    // What each bill's vouchers brought in, summed once per bill.
    const QString vouchers = QStringLiteral(
        " Left Join (Select Bill_type, Bill_id,"
        " Sum(Case When Trans_type = 2 Then Credits - Debits Else 0 End) As adjust,"
        " Sum(Case When Trans_type In (0, 1) And Pay_method = 0 Then Credits - Debits Else 0 End) As Cash,"
        " Sum(Case When Trans_type In (0, 1) And Pay_method <> 0 Then Credits - Debits Else 0 End) As span"
        " From Vouchers Where Deleted = 0 Group By Bill_type, Bill_id) v"
        " On v.Bill_type = Bills_a.Bill_type And v.Bill_id = Bills_a.Bill_id");
    // A bill without vouchers finds no match in v, and IsNull turns its missing sums into 0.
    // Income is the total less the patient's discount, so 200 with Pat_disc 20 gives 180. Deleted
    // bills are selected too, unless the filter excludes them. The three withClinic parts belong
    // together: the clinic names would fail without the LClinic join.
    return QStringLiteral("Select Bills_a.Bill_type, Bills_a.Bill_id, Bills_a.Bill_date, Bills_a.Bill_time, ")
           + (withClinic ? QStringLiteral("Bills_a.Clinic_ID, ") : QString())
           + QStringLiteral("Bills_a.Deleted, Bills_a.Total_cost, Bills_a.Total_cost - Bills_a.Pat_disc As Income, "
                            "Bills_a.Co_disc, Bills_a.Amount, Bills_a.Cust_id, IsNull(v.adjust, 0) As adjust, "
                            "IsNull(v.Cash, 0) As Cash, IsNull(v.span, 0) As span, Customers.Cust_name, "
                            "Customers.Cust_name_e, Customers.File_id, ")
           + FileTypeNames() + QStringLiteral(", Bills_a.Doctor_id, ") + DoctorNames() + QStringLiteral(", ")
           + BillTypeNames()
           + (withClinic ? QStringLiteral(", LClinic.Name_a As ClinicNameA, LClinic.Name_e As ClinicNameE") : QString())
           + QStringLiteral(" From Bills_a") + vouchers + PatientJoin(QStringLiteral("Bills_a")) + FileTypesJoin()
           + DoctorsJoin(QStringLiteral("Bills_a")) + BillTypesJoin(QStringLiteral("Bills_a"))
           + (withClinic ? ClinicJoin(QStringLiteral("Bills_a")) : QString()) + QStringLiteral(" Where ") + filter
           + QStringLiteral(" Order By ") + orderBy;
}

// Does not exclude deleted vouchers itself; that is up to the filter. Rows of the same day are
// ordered by their time.
QString VoucherIncomeRowsSql(const QString &filter)
{
    return QStringLiteral("Select Vouchers.Trans_date, Vouchers.Trans_time, ") + BillTypeNames()
           + QStringLiteral(", Vouchers.Bill_id, Customers.Cust_name, Customers.Cust_name_e, ") + FileTypeNames()
           + QStringLiteral(", Customers.File_id, Vouchers.Debits, Vouchers.Credits From Vouchers")
           + PatientJoin(QStringLiteral("Vouchers")) + BillTypesJoin(QStringLiteral("Vouchers")) + FileTypesJoin()
           + QStringLiteral(" Where ") + filter + QStringLiteral(" Order By ")
           + ReportDayOrder(QStringLiteral("Vouchers.Trans_date")) + QStringLiteral(", Vouchers.Trans_time");
}

QString ContractClassesSql(const QString &prefix, const QString &contractCode)
{
    const QString code = contractCode.trimmed();
    // The 0 keeps the query complete when no contract is chosen, since a prefix ending in
    // "Contract_id=" needs a value after it.
    return prefix + (code.isEmpty() ? QStringLiteral("0") : ReportCodeText(code));
}

} // namespace BillReportQueries
