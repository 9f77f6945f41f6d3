// Doctor duty over the data-access routines.
#include "client/services/DoctorDuty.h"

#include "client/core/CommonClient.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Field.h"

namespace {

// Finds a doctor's clinic and his duty state at a given time from table DoctorDuty. DutyDayId
// turns the date and its adjustment into the Day_id that both queries filter by. GetDutyClinic
// lets the query pick the covering period and GetDutyClinicName builds on its answer, while
// GetDutyType reads the periods of the day and leaves the decision to DutyTypeOf.
QString num(int value)
{
    return QString::number(value);
}

QString dayCriteria(int doctorId, int day)
{
    return QStringLiteral("(Doctor_id=") + num(doctorId) + QStringLiteral(") And ") + QStringLiteral("(Day_id=")
           + num(day) + u')';
}

} // namespace

int GetDutyClinic(int doctorId, int intDate, int dayAdjust, int time)
{
    const int day = DutyDayId(intDate, dayAdjust);
    // Both ends belong to the period, so a time equal to Time_start or Time_end is covered.
    const QString criteria = dayCriteria(doctorId, day) + QStringLiteral(" And ") + QStringLiteral("(Time_start <= ")
                             + num(time) + QStringLiteral(") And ") + QStringLiteral("(Time_end >= ") + num(time)
                             + u')';
    return RemoteDLookup(QStringLiteral("DoctorDuty"), QStringLiteral("Clinic_id"), criteria).toInt();
}

void GetDutyClinicName(int doctorId, int intDate, int dayAdjust, QString &name, int language, int time)
{
    const int clinic = GetDutyClinic(doctorId, intDate, dayAdjust, time);
    // Cleared first, so that the caller's old text does not stay when no clinic is found.
    name.clear();
    if (clinic == 0)
        return;
    name = RemoteDLookup(QStringLiteral("LClinic"), language == 1 ? QStringLiteral("Name_e") : QStringLiteral("Name_a"),
                         QStringLiteral("(Item_id=") + num(clinic) + u')')
               .toString();
}

int GetDutyType(int doctorId, int intDate, int dayAdjust, int time)
{
    ClientDataSet ds;
    ClientDataSet *set = &ds;
    OpenRemoteDataSet(set, QStringLiteral("GetDutyType"),
                      QStringLiteral("Select * From DoctorDuty Where ")
                          + dayCriteria(doctorId, DutyDayId(intDate, dayAdjust)));
    QList<DutyPeriod> periods;
    // A set that did not open leaves the list empty, the same input DutyTypeOf gets for a day
    // without rows.
    if (ds.Active()) {
        const Field &start = ds.FieldByName(QStringLiteral("Time_start"));
        const Field &end = ds.FieldByName(QStringLiteral("Time_end"));
        for (ds.First(); !ds.Eof(); ds.Next())
            periods.append({start.AsInteger(), end.AsInteger()});
    }
    return DutyTypeOf(periods, time);
}
