// The reservations' search conditions.
#include "client/billing/ReservationSearch.h"

#include "common/SqlText.h"
#include "domain/dates/DaySql.h"
#include "toolkit/core/VelDates.h"

namespace {

// Puts one more condition on the where text, in its own brackets so that an Or inside it cannot
// loosen the others: "a", then "b", give "(a) And (b)". An empty condition adds nothing, and
// ReservationSearchText::empty() relies on that to tell that nothing was asked.
void addCondition(QString &where, const QString &condition)
{
    if (condition.isEmpty())
        return;
    if (!where.isEmpty())
        where += QStringLiteral(" And ");
    where += u'(' + condition + u')';
}

// Shared by the search and the print. It ends in a line break, so "Where " or "@1" can follow
// directly. The left joins keep a booking whose doctor, patient, file type, status or clinic has
// no row; those names then come back null.
const QString selectText = QStringLiteral(
    "Select Reservations.Status_ID, Reservations.Booking_Id, Reservations.Doctor_id, Reservations.Clinic_ID, "
    "Reservations.Cust_Id, Reservations.Trans_date, Reservations.Trans_time, "
    "dbo.sp_IntToTimeStr(Reservations.Trans_time, 0, 0) As Transtime, Doctors.Name_a As DoctorNameA, "
    "Doctors.Name_e As DoctorNameE, Customers.Cust_name, Customers.Cust_name_e, FileTypes.Name_a As FileTypeA, "
    "FileTypes.Name_e As FileTypeE, Customers.File_id, Customers.Phone, Customers.Remarks, "
    "StatusTypes.Name_a As StatusA, StatusTypes.Name_e As StatusE, LClinic.Name_a As ClinicA, "
    "LClinic.Name_e As ClinicE\r\n"
    "From ((((Reservations Left Join Doctors On Reservations.Doctor_id = Doctors.Doctor_id) "
    "Left Join Customers On Reservations.Cust_id = Customers.Cust_id) "
    "Left Join FileTypes On Customers.File_type = FileTypes.Item_id) "
    "Left Join StatusTypes On Reservations.Status_id = StatusTypes.Item_id) "
    "Left Join LClinic On Reservations.Clinic_ID = LClinic.Item_id\r\n");

// A booking's date means a real day only together with its own adjustment, so the two columns go
// as a pair to the days functions, for the conditions and for the order alike.
days::DateColumn bookingDate()
{
    return {QStringLiteral("Reservations.Trans_date"), QStringLiteral("Reservations.iAdjust")};
}

// By the real day each booking names, in either calendar, then its time.
const QString orderText =
    QStringLiteral("\r\nOrder By ") + days::RealDaySql(bookingDate()) + QStringLiteral(", Reservations.Trans_time");

// The typed text itself does not enter the SQL: it is parsed, and the number is written out again.
// Text that cannot be read as a 32-bit number counts as 0.
QString number(const QString &typed)
{
    return QString::number(SqlText::parseInt32(typed).value_or(0));
}

} // namespace

namespace ReservationSearch {

// The parts are joined with And, in the order of the code. The dates' title replaces the record
// numbers' title when both are asked for; the other conditions leave the title alone.
ReservationSearchText Build(const ReservationSearchInput &in, bool arabic)
{
    ReservationSearchText out;
    const auto pick = [arabic](const char *a, const char *e) {
        return arabic ? QString::fromUtf8(a) : QString::fromUtf8(e);
    };
    if (in.recordNo) {
        const QString from = number(in.recordFrom), to = number(in.recordTo);
        addCondition(out.where, QStringLiteral(" ([Reservations].[Booking_Id] between ") + from
                                    + QStringLiteral(" and ") + to + QStringLiteral(" )"));
        out.title = QStringLiteral(" ") + pick("سجل رقم :", "Record no:") + from + QStringLiteral(" _ ")
                    + pick("الى:", "To:") + to;
    }
    // An end of 0 is a date not picked, so a ticked date box with neither end picked adds no
    // condition and leaves the title as it was.
    if (in.date && (in.dateFrom != 0 || in.dateTo != 0)) {
        addCondition(out.where, days::DatesSql(bookingDate(), in.dateFrom, in.dateTo, in.adjust));
        if (in.dateFrom != 0 && in.dateTo != 0) {
            out.title = pick("الفترة من ", "Date From ") + in.dateFromText + pick(" الى ", " TO ") + in.dateToText;
        } else if (in.dateFrom != 0) {
            out.title = pick("الفترة من ", "Date From ") + in.dateFromText;
        } else {
            out.title = pick("الفترة ", "Date  ") + pick(" الى ", " TO ") + in.dateToText;
        }
    }
    const bool hasFrom = !in.timeFrom.trimmed().isEmpty(), hasTo = !in.timeTo.trimmed().isEmpty();
    const QString timeFrom = QString::number(Vel::TextToIntTime(in.timeFrom.trimmed()));
    const QString timeTo = QString::number(Vel::TextToIntTime(in.timeTo.trimmed()));
    // Two times make a range only when timeRange is set; without it they add no condition. A
    // from-time alone asks for exactly that time, a to-time alone for the times up to and
    // including it.
    if (in.timeRange && hasFrom && hasTo)
        addCondition(out.where,
                     QStringLiteral("Reservations.Trans_time Between ") + timeFrom + QStringLiteral(" And ") + timeTo);
    else if (hasFrom && !hasTo)
        addCondition(out.where, QStringLiteral("Reservations.Trans_time = ") + timeFrom);
    else if (hasTo && !hasFrom)
        addCondition(out.where, QStringLiteral("Reservations.Trans_time <= ") + timeTo);
    // Id 0 counts as a choice; a negative id leaves the clinic out. The doctor below follows the
    // same rule.
    if (in.clinicId >= 0)
        addCondition(out.where, QStringLiteral("Reservations.Clinic_id = ") + QString::number(in.clinicId));
    if (in.doctorId >= 0)
        addCondition(out.where, QStringLiteral("Reservations.Doctor_id = ") + QString::number(in.doctorId));
    const QString name = in.typedName.trimmed();
    // A picked patient is matched by id and the typed name is then ignored. A typed "0" counts as
    // no name.
    if (in.pickedPatient > 0)
        addCondition(out.where, QStringLiteral("Reservations.Cust_id = ") + QString::number(in.pickedPatient));
    else if (!name.isEmpty() && name != QLatin1String("0"))
        addCondition(out.where,
                     (arabic ? QStringLiteral("Customers.Cust_name") : QStringLiteral("Customers.Cust_name_e"))
                         + QStringLiteral(" Like ") + SqlText::likeLiteral(name, u"%", u"%"));
    return out;
}

QString EmptyMessage(bool arabic)
{
    return arabic ? QStringLiteral("من فضلك اختر مجالات بخث اقل ") : QStringLiteral("Please Select less data periods");
}

// The condition must not be empty, or "Where" would stand right before Order By. A search whose
// text is empty() has to be refused before this call.
QString SearchSql(const QString &where)
{
    return selectText + QStringLiteral("Where ") + where + orderText;
}

QString PrintSqlText()
{
    return selectText + QStringLiteral("@1") + orderText;
}

QString PrintSql(const QString &where)
{
    QString sql = PrintSqlText();
    // An empty condition is allowed here and prints without a where clause. QString::replace does
    // not look again at what it has put in, so a typed name holding "@1" stays as it is.
    return sql.replace(QStringLiteral("@1"), where.isEmpty() ? QString() : QStringLiteral(" where ") + where,
                       Qt::CaseInsensitive);
}

// The bare condition, without the word where, which PrintSql puts before it.
QString DayWhere(int day, int adjust)
{
    return days::DateSql(bookingDate(), day, adjust);
}

} // namespace ReservationSearch
