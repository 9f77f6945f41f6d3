// The waiting lists' query, filters, states and colours.
#include "client/billing/Doctor_Waiting_ListRules.h"

#include "domain/dates/RealDays.h"

// Builds the waiting lists' SQL text and maps states to colours, in functions that keep no data of
// their own. A query comes together in steps: WaitingListDay turns the shown day into the
// Gregorian date stored in the rows, WaitingListFilter makes the Where clause from it, and
// WaitingListSql sets that clause into a fixed select. The state list and the filter go in as they
// stand, so callers must pass finished SQL text.
int WaitingListDay(int shownDay, int hijriAdjust)
{
    // The real day the shown day names, written as the Gregorian date the
    // rows carry.
    return days::DateOf(days::RealDay(shownDay, hijriAdjust), false, 0);
}

QString WaitingListSql(const QString &filter)
{
    // The left joins keep an entry whose doctor, patient or invoice is missing, with nulls in
    // those columns. Entries with equal InsertTime are ordered by WaitingId, which keeps their
    // order steady between refreshes.
    return QStringLiteral(
               "Select Wait_List.*, Doctors.Name_a AS DoctorNameA, Doctors.Name_e AS DoctorNameE, "
               "Customers.Cust_name, Customers.File_id, FileTypes.Name_a AS FileTypeA, FileTypes.Name_e AS FileTypeE, "
               "Wait_Status.Name_a AS StatusA, Wait_Status.Name_e AS StatusE, Bills_a.IsPeriodic, "
               "BillTypes.Name_a AS BillTypeA, BillTypes.Name_e AS BillTypeE, Bills_a.Contract_class_id, "
               "Bills_a.Contract_id\r\n"
               "From Wait_List Left Join Doctors On Wait_List.Doctor_id = Doctors.Doctor_id "
               "Left Join Customers On Wait_List.Cust_id = Customers.Cust_id "
               "Left Join FileTypes On Customers.File_type = FileTypes.Item_id "
               "Left Join Wait_Status On Wait_List.State = Wait_Status.status_ID "
               "Left Join Bills_a On (Wait_List.Bill_id = Bills_a.Bill_id) And (Wait_List.Bill_type = Bills_a.Bill_type) "
               "Left Join BillTypes On Wait_List.Bill_type = BillTypes.Item_id\r\n"
               "@1\r\nOrder By Wait_List.InsertTime, Wait_List.WaitingId")
        .replace(QStringLiteral("@1"), filter);
}

QString WaitingListFilter(int gregorianDay, const QString &states, int doctorId)
{
    QString filter = QStringLiteral(" Where (Wait_List.InsertDate=") + QString::number(gregorianDay)
                     + QStringLiteral(") ") + QStringLiteral(" and  (Wait_List.[State]in (") + states
                     + QStringLiteral("))");
    // With states "3,4" and doctor 12 the clause ends in "in (3,4)) and (Wait_List.Doctor_ID=12)
    // ". Doctor 0 is still a condition; -1 adds none.
    if (doctorId >= 0)
        filter += QStringLiteral(" and (Wait_List.Doctor_ID=") + QString::number(doctorId) + u')';
    return filter + u' ';
}

QString AnalysisWaitingStates(bool laboratory, bool radiology)
{
    if (laboratory && radiology)
        return QStringLiteral("3,4");
    if (laboratory)
        return QStringLiteral("4");
    if (radiology)
        return QStringLiteral("3");
    // An empty list would make "in ()", which is not valid SQL, so a number stands in its place.
    return QStringLiteral("-1");
}

QString WaitingDoctorCriteria(int doctorId)
{
    return QStringLiteral("Doctor_id=") + QString::number(doctorId);
}

QString DoctorStateMenuSql()
{
    // The repeated 3 has no effect, because "in" only tests membership and returns each state
    // once.
    return QStringLiteral("Select * From   Wait_Status where status_ID in (3,3,4,5,6,7,8)");
}

QString AnalysisStateMenuSql()
{
    return QStringLiteral("Select * From   Wait_Status where status_ID in (2,3,4,5,6)");
}

uint32_t WaitingRowColour(int state)
{
    switch (state) {
    case 2:
        return 0xF0FBFF; // cream
    case 7:
        return 0xC0C0C0; // silver
    // States other than 2 and 7 share this colour, 8 among them.
    default:
        return 0xA4A0A0; // medium grey
    }
}
