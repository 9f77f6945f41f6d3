// The follow-up list's queries and buttons.
#include "client/billing/FollowUp_PeriodicProcsRules.h"

#include "common/SqlText.h"
#include "domain/billing/PeriodicSessions.h"
#include "domain/dates/DaySql.h"

#include <QStringList>

// Builds the query texts behind the periodic follow-up window and decides which buttons a line
// allows, without touching the database or the window. The line query starts from two fixed
// conditions, an open line and a periodic invoice, and adds one more for each filter that is set,
// so a filter can only narrow the list. Bill_type, Bill_id and Row_id of a listed line are the
// values the session query takes to find that line's sessions.
QString FollowUpLinesSql(const FollowUpFilter &filter)
{
    QStringList where{QStringLiteral("(Bills_b.IsCompleted = 0)"), QStringLiteral("(Bills_a.IsPeriodic = 1)")};
    if (filter.doctorId > 0)
        where << QStringLiteral("(Bills_a.Doctor_id = %1)").arg(filter.doctorId);
    if (filter.billDate > 0)
        where << days::DateSql({QStringLiteral("Bills_a.Bill_date"), QStringLiteral("Bills_a.iAdjust")},
                               filter.billDate, filter.adjust);
    const QString number = filter.billNumber.trimmed();
    if (!number.isEmpty()) {
        // Only whole numbers name an invoice: "12.5" finds none.
        const std::optional<int32_t> id = SqlText::parseInt32(number);
        where << (id ? QStringLiteral("(Bills_b.Bill_id = %1)").arg(*id) : QStringLiteral("(1 = 0)"));
    }
    if (filter.custId > 0)
        where << QStringLiteral("(Bills_a.Cust_id = %1)").arg(filter.custId);
    // Both parts go in with one arg call: a "%1" typed inside the name is then plain text and not
    // a placeholder that a second call would fill.
    if (!filter.name.isEmpty())
        where << QStringLiteral("(Customers.%1 Like %2)")
                     .arg(filter.arabic ? QStringLiteral("Cust_name") : QStringLiteral("Cust_name_e"),
                          SqlText::likeLiteral(filter.name, u"", u"%"));
    // An invoice without a patient or doctor record still shows, with empty names, because those
    // joins are left joins. A line without its invoice drops out, since IsPeriodic is then null.
    return QStringLiteral(
               "Select Bills_b.*, Bills_a.Cust_ID, Bills_a.Bill_date, Bills_a.Amount, "
               "(Bills_a.Total_Cost - Bills_a.Co_disc - Bills_a.Pat_disc - Bills_a.Amount) As Due, "
               "Customers.File_id, Customers.Cust_name As CustNameA, Customers.Cust_name_e As CustNameE, "
               "Doctors.Name_a As DoctorNameA, Doctors.Name_e As DoctorNameE "
               "From ((Bills_b Left Join Bills_a On (Bills_b.Bill_type = Bills_a.Bill_type) And "
               "(Bills_b.Bill_id = Bills_a.Bill_id)) Left Join Customers On (Bills_a.Cust_id = Customers.Cust_id)) "
               "Left Join Doctors On (Bills_a.Doctor_id = Doctors.Doctor_id) Where ")
           + where.join(QStringLiteral(" And "))
           + QStringLiteral(" Order By Bills_b.Bill_type, Bills_b.Bill_id, Bills_b.Row_id");
}

QString FollowUpServiceNamesSql()
{
    return QStringLiteral("Select Proc_id, Name_a, Name_e From Proc_b");
}

QString FollowUpSessionsSql(int billType, int billId, int rowId, bool showCompleted)
{
    // Each session with the adjustment its date is read with, in the order
    // of the real days the dates name.
    const QString sessions = QStringLiteral("Bills_C");
    return QStringLiteral("Select *, %1 As BillAdjust From Bills_C Where (Bill_type=%2) And (Bill_id=%3) And "
                          "(Proc_Row_id=%4)%5 Order By %6")
        .arg(billing::SessionAdjustSql(sessions))
        .arg(billType)
        .arg(billId)
        .arg(rowId)
        .arg(showCompleted ? QString() : QStringLiteral(" And (Status<>2)"), billing::SessionOrderSql(sessions));
}

FollowUpButtons FollowUpButtonsOf(bool hasLine, int billType, bool isCompleted, Currency due)
{
    FollowUpButtons b;
    if (!hasLine)
        return b;
    b.cancel = billType == 1 && !isCompleted;
    b.openBill = billType == 1;
    // Does not look at the type: a line of type 2 with 50 due gets this button and neither of the
    // two above.
    b.collect = !due.isZero();
    return b;
}
