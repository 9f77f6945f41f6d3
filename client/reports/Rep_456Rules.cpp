// Report 456's bill number and SQL texts.
#include "client/reports/Rep_456Rules.h"

#include "client/reports/ReportFilter.h"
#include "common/SetupData.h"
#include "common/SqlText.h"
#include "domain/billing/PeriodicSessions.h"

namespace Rep456 {

// Turns the typed bill number and the dialog's choices into one of two query texts. Each layout
// starts from its own joins, adds its completion conditions, takes the shared conditions from
// `narrowing` and ends with its order. The pieces are joined as plain text, each opening with
// "and" and closing with a space, so a first condition must already stand after Where and the
// spaces must be kept.
BillNumber ReadBillNumber(const QString &text)
{
    if (text.trimmed().isEmpty())
        return {};
    const std::optional<int64_t> number = SqlText::parseInteger(text);
    if (!number)
        return {false, std::nullopt};
    return {true, qint64(*number)};
}

// With the box checked and first at 0, the whole period is dropped; a last date alone sets no
// upper limit.
bool PeriodApplies(const Inputs &inputs)
{
    return inputs.period && inputs.first > 0 && inputs.last > 0;
}

// The aliases A, B, C, D, P and Cu are part of the agreement with callers, whose conditions are
// written on them. AddSessionTexts reads result names such as BillDate, ProcDate and BillAdjust,
// so renaming one affects the calculated texts.
QString SessionRowsSelect(bool withPatient)
{
    QString sql = QStringLiteral(
        "Select A.Cust_id, A.doctor_id, D.Name_a As DoctorNameA, D.Name_e As DoctorNameE, B.bill_id, B.Bill_Type, "
        "A.Bill_date As BillDate, A.Bill_time As BillTime, B.Unit_price, B.Qty, B.IsCompleted, B.Proc_Id, "
        "P.Name_a As ProcNameA, P.Name_e As ProcNameE, C.Proc_Row_Id, C.Row_id, C.Bill_date As ProcDate, "
        "C.Bill_time As ProcTime, C.Date_Act, C.Time_Act, C.Status, A.iAdjust As BillAdjust");
    if (withPatient)
        sql += QStringLiteral(", Cu.File_id, Cu.Cust_name As CustNameA, Cu.Cust_name_e As CustNameE");
    // Number and type together link a session to its bill; joining on the number alone could pair
    // it with a bill of another type.
    sql +=
        QStringLiteral(" From Bills_c C Left Join Bills_b B On (C.Bill_id = B.Bill_id) And (C.Bill_type = B.Bill_type) "
                       "And (C.Proc_id = B.Proc_id) And (C.Proc_Row_id = B.Row_id) "
                       "Left Join Bills_a A On (C.Bill_id = A.Bill_id) And (C.Bill_type = A.Bill_type) "
                       "Left Join Doctors D On A.Doctor_id = D.Doctor_id Left Join Proc_b P On C.Proc_id = P.Proc_id");
    if (withPatient)
        sql += QStringLiteral(" Left Join Customers Cu On A.Cust_id = Cu.Cust_id");
    return sql;
}

namespace {

// The conditions both layouts add on `bills` (the bills table's name in the
// text) and `lines`: the patient, the bill and the period.
QString narrowing(const Inputs &inputs, const QString &bills, const QString &lines)
{
    QString sql;
    // Currency() is 0, so without a picked patient no condition is added and the report covers
    // every patient.
    if (inputs.patient > Currency() && !inputs.patientBoxBlank)
        sql += QStringLiteral("and (") + bills + QStringLiteral(".Cust_id=") + inputs.patient.toPlainString()
               + QStringLiteral(") ");
    if (inputs.bill)
        sql += QStringLiteral("and (") + lines + QStringLiteral(".Bill_id=") + QString::number(*inputs.bill)
               + QStringLiteral(") ");
    // The invoices of the period's real days, each read with its own adjustment.
    if (PeriodApplies(inputs))
        sql += QStringLiteral("and ")
               + StoredDaysCondition({bills + QStringLiteral(".Bill_date"), bills + QStringLiteral(".iAdjust")},
                                     inputs.first, inputs.last, SetupData.iHijriAdjust)
               + QStringLiteral(" ");
    return sql;
}

} // namespace

QString DetailsSql(const Inputs &inputs)
{
    // The condition that is always true gives the pieces below something to follow with their
    // "and".
    QString sql = SessionRowsSelect(true) + QStringLiteral(" Where (1=1) ");
    // Unfinished work is judged on two levels. An open line with five sessions, two of them with
    // Status 2, gives three rows; a line marked completed gives none, whatever its sessions'
    // status.
    sql += inputs.showCompleted
               ? QStringLiteral("and (A.IsPeriodic<>0) ")
               : QStringLiteral("and ((B.IsCompleted = 0) And (A.IsPeriodic<>0) And (C.Status <> 2)) ");
    // The conditions on A also drop a session whose bill the left join did not find, since Null
    // does not satisfy them.
    sql += QStringLiteral("and (A.Deleted = 0) ");
    sql += narrowing(inputs, QStringLiteral("A"), QStringLiteral("B"));
    // A line's sessions in the order of their real days.
    return sql + QStringLiteral("Order By B.Bill_id, B.Bill_Type, C.Proc_Row_Id, ")
           + billing::SessionOrderSql(QStringLiteral("C"));
}

// Due is worked out per bill and repeated on each of its lines: a cost of 500 with discounts of
// 100 and 50 and an Amount of 200 gives 150, on three rows if the bill has three lines. Adding it
// up over rows would count it three times.
QString GeneralSql(const Inputs &inputs)
{
    QString sql = QStringLiteral(
        "Select Bills_b.*, Bills_a.Cust_ID, Bills_a.Bill_date, Bills_a.Amount, "
        "Bills_a.Total_Cost - Bills_a.Co_disc - Bills_a.Pat_disc - Bills_a.Amount As Due, Customers.File_id, "
        "Customers.Cust_name As CustNameA, Customers.Cust_name_e As CustNameE, Doctors.Name_a As DoctorNameA, "
        "Doctors.Name_e As DoctorNameE, Proc_b.Name_a As ProcNameA, Proc_b.Name_e As ProcNameE From Bills_b "
        "Inner Join Bills_a On (Bills_b.Bill_id = Bills_a.Bill_id) And (Bills_b.Bill_type = Bills_a.Bill_type) "
        "Left Join Customers On Bills_a.Cust_id = Customers.Cust_id "
        "Left Join Doctors On Bills_a.Doctor_id = Doctors.Doctor_id "
        "Left Join Proc_b On Bills_b.Proc_id = Proc_b.Proc_id Where ");
    // Bills_c is not joined here, so only the line's own completion mark counts and not the status
    // of its sessions.
    sql += inputs.showCompleted ? QStringLiteral("(Bills_a.IsPeriodic<>0) ")
                                : QStringLiteral("((Bills_b.IsCompleted = 0) And (Bills_a.IsPeriodic<>0)) ");
    sql += QStringLiteral("and (Bills_a.Deleted = 0) ");
    sql += narrowing(inputs, QStringLiteral("Bills_a"), QStringLiteral("Bills_a"));
    return sql + QStringLiteral("Order By Bills_a.Bill_id, Bills_a.Bill_Type, Bills_a.Bill_date, Bills_b.Row_Id");
}

} // namespace Rep456
