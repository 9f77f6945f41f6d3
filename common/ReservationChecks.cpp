// The ordered checks of a reservation's save.
#include "common/ReservationChecks.h"

#include "domain/dates/DaySql.h"
#include "platform/base/RealDates.h"
#include "toolkit/core/VelDates.h"

// Decides whether a reservation may be saved and words the refusal. Check runs CheckData on the
// status, date, time, doctor, patient and slot, then CheckWhen against the caller's clock, and the
// first failure is the answer. Days are compared as the real days that a date and its adjustment
// name, so the date has to be proved valid before the later steps use it.
long long ReservationRow::day() const
{
    return days::RealDay(transDate, iAdjust);
}

bool ReservationRow::sameSlot(const ReservationRow &o) const
{
    // Two rows whose day is 0 are not in the same slot, even with equal doctor and time.
    return doctorId == o.doctorId && transTime == o.transTime && day() != 0 && day() == o.day();
}

QString SlotCondition(int doctorId, long long day, int transTime)
{
    // This part ends in And, so it is a whole condition only with the DaySql text joined to it.
    return QStringLiteral("(Doctor_id = %1) And (Trans_time = %2) And ").arg(doctorId).arg(transTime)
           + days::DaySql({QStringLiteral("Trans_date"), QStringLiteral("iAdjust")}, day);
}

QString ReservationsOfDay(int date, int adjust)
{
    return days::DateSql({QStringLiteral("Trans_date"), QStringLiteral("iAdjust")}, date, adjust);
}

bool ReservationRow::onlyStatusDiffers(const ReservationRow &o) const
{
    // sameKey compares real days, so iAdjust needs its own test: the same day written under
    // another adjustment is more than a change of status. bookingId is not compared.
    return sameKey(o) && custId == o.custId && iAdjust == o.iAdjust && statusId != o.statusId;
}

ReservationRefusal ReservationChecks::CheckData(const ReservationRow &row, const std::optional<ReservationRow> &stored,
                                                const ReservationLookups &lookups)
{
    // A save writes no status of its own: a new reservation is reserved, a
    // stored one keeps its status (an invoice made from it and the start-up
    // expiry change it, nothing else).
    if (row.statusId == 0 || row.statusId != (stored ? stored->statusId : 1))
        return ReservationRefusal::Status;
    // Has to come before the slot look-up below, which searches by row.day() and needs a date that
    // exists.
    if (!dates::IsRealIntDate(row.transDate) || !days::IsAdjust(row.iAdjust))
        return ReservationRefusal::NoDay;
    if (!dates::IsRealIntTime(row.transTime))
        return ReservationRefusal::Time;
    if (!lookups.doctorExists(row.doctorId))
        return ReservationRefusal::Physician;
    if (!lookups.patientExists(row.custId))
        return ReservationRefusal::Patient;
    // A row moved from 1000 to 1030 is looked up. One that keeps its slot is not, because
    // slotTaken would find the row itself and refuse the edit.
    if ((!stored || !stored->sameSlot(row)) && lookups.slotTaken(row.doctorId, row.day(), row.transTime))
        return ReservationRefusal::SlotTaken;
    return ReservationRefusal::None;
}

ReservationRefusal ReservationChecks::CheckWhen(const ReservationRow &row, const std::optional<ReservationRow> &stored,
                                                const QDateTime &now)
{
    if (stored && row.onlyStatusDiffers(*stored))
        return ReservationRefusal::None;
    const long long today = days::RealDay(now.date());
    if (row.day() < today)
        return ReservationRefusal::Date;
    // The clock matters only for today: at 10:30 a time of 1029 is refused and 1030 passes, while
    // tomorrow any time passes.
    if (row.day() == today && row.transTime < Vel::QTimeToIntTime(now.time()))
        return ReservationRefusal::Time;
    return ReservationRefusal::None;
}

ReservationRefusal ReservationChecks::Check(const ReservationRow &row, const std::optional<ReservationRow> &stored,
                                            const ReservationLookups &lookups, const QDateTime &now)
{
    const ReservationRefusal data = CheckData(row, stored, lookups);
    // CheckWhen sees only rows that passed CheckData. A past date with an unknown doctor is
    // therefore reported as the doctor.
    return data != ReservationRefusal::None ? data : CheckWhen(row, stored, now);
}

QString ReservationChecks::Message(ReservationRefusal refusal, bool arabic)
{
    const auto pick = [arabic](const char *a, const char *e) {
        return arabic ? QString::fromUtf8(a) : QString::fromUtf8(e);
    };
    switch (refusal) {
    case ReservationRefusal::Status:
        return pick("[الحالة] غير صحيحة.", "Incorrect [Status].");
    case ReservationRefusal::Physician:
        return pick("بيانات [الطبيب] غير صحيحة.", "Incorrect [Physician] data.");
    case ReservationRefusal::Patient:
        return pick("بيانات [المريض] غير صحيحة.", "Incorrect [Patient] data.");
    case ReservationRefusal::SlotTaken:
        return pick("يوجد حجز لنفس الطبيب فى نفس الوقت.",
                    "There is a resrvation for the same doctor at the same time.");
    case ReservationRefusal::Date:
        return pick("التاريخ غير صحيح", "Incorrect Date");
    case ReservationRefusal::Time:
        return pick("الوفت  غير صحيح", "Incorrect Time");
    case ReservationRefusal::NoDay:
        return pick("التاريخ ليس يوما من أيام تقويمه", "The date is no day of its calendar");
    case ReservationRefusal::NoPermission:
        return pick("ليس لديك الصلاحية لعمل هذه الوظيفة", "You do not have permission to do this task");
    case ReservationRefusal::Missing:
        // The refusal of any save of a row another user changed meanwhile.
        return pick("تم تغيير السجل أو حذفه من قبل مستخدم آخر", "Record changed or deleted by another user");
    case ReservationRefusal::None:
    case ReservationRefusal::Failure:
        break;
    }
    // None and Failure leave the switch through break and end here with an empty text.
    return {};
}
