// Report 423b's filter, SQL text and time keys.
#include "client/reports/Rep_423bRules.h"

#include "client/reports/BillReportQueries.h"
#include "client/reports/ReportFilter.h"
#include "domain/dates/DaySql.h"
#include "toolkit/core/VelDates.h"

#include <QRegularExpression>

using namespace BillReportQueries;

namespace Rep423b {

namespace {

// One of the three shapes of a pair of optional values on `column`.
QString pairCondition(const QString &column, std::optional<int> first, std::optional<int> last)
{
    // Both ends are tested before either alone, since otherwise a full pair would fall into the
    // equality below. The optionals are tested, not their values, so midnight, which is 0, counts
    // as a filled time. 900 and 1230 give "Between 900 And 1230", both ends included; a reversed
    // pair is not swapped and matches no row.
    if (first && last)
        return column + QStringLiteral(" Between ") + QString::number(*first) + QStringLiteral(" And ")
               + QString::number(*last);
    if (first)
        return column + QStringLiteral(" = ") + QString::number(*first);
    if (last)
        return column + QStringLiteral(" <= ") + QString::number(*last);
    return {};
}

} // namespace

// Filter does not look for the -1: left in Inputs it would be written into the condition on
// Trans_time, so a caller has to refuse it first.
std::optional<int> TypedTime(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // One or two digits are required on each side of the separator: "9:5" and "09.30" pass, "930"
    // and "9:" do not.
    static const QRegularExpression shape(QStringLiteral("^\\d{1,2}[:.]\\d{1,2}$"));
    if (!shape.match(trimmed).hasMatch())
        return -1;
    const int time = Vel::TextToIntTime(trimmed);
    // The range is checked on the packed number: 23:59 is 2359 and gives 23 and 59, which passes;
    // 24:00 gives hour 24 and 12:75 gives minutes 75, and both are refused.
    if (time / 100 > 23 || time % 100 > 59)
        return -1;
    return time;
}

QString Filter(const Inputs &inputs)
{
    ReportFilter filter;
    // The bookings of the real days, each read with its own adjustment: both
    // dates a range, the first alone its one day, the last alone up to it.
    const QString bookingDate = QStringLiteral("Reservations.Trans_date");
    if (inputs.firstDate)
        filter.add(StoredDateCondition(bookingDate, *inputs.firstDate, inputs.lastDate.value_or(*inputs.firstDate)));
    else if (inputs.lastDate)
        filter.add(StoredDateCondition(bookingDate, 0, *inputs.lastDate));
    // The times are a condition of their own, not the ends of the date range: two dates with 9:00
    // and 12:00 select the bookings between 9 and 12 on each of those days, not one unbroken span.
    filter.add(pairCondition(QStringLiteral("Reservations.Trans_time"), inputs.firstTime, inputs.lastTime));
    if (!inputs.doctorCode.trimmed().isEmpty())
        filter.add(QStringLiteral("Reservations.Doctor_id = ") + ReportCodeText(inputs.doctorCode));
    if (!inputs.patient.isZero())
        filter.add(QStringLiteral("Reservations.Cust_id = ") + inputs.patient.toPlainString());
    return filter.text();
}

// The filter is put straight after Where, so it must not be empty; the caller has to refuse a
// dialog with nothing filled before asking for this text. The rows are sorted by the day computed
// from Trans_date and iAdjust together, not by the stored date alone.
QString Sql(const QString &filter)
{
    return QStringLiteral("Select Reservations.Trans_date, Reservations.Trans_time, ") + DoctorNames()
           + QStringLiteral(", Customers.Cust_name, Customers.Cust_name_e, ") + FileTypeNames()
           + QStringLiteral(", Customers.File_id, Customers.Phone, Customers.Remarks, StatusTypes.Name_a As StatusA, "
                            "StatusTypes.Name_e As StatusE From Reservations")
           + DoctorsJoin(QStringLiteral("Reservations")) + PatientJoin(QStringLiteral("Reservations")) + FileTypesJoin()
           + QStringLiteral(" Left Join StatusTypes On Reservations.Status_id = StatusTypes.Item_id Where ") + filter
           + QStringLiteral(" Order By ")
           + days::RealDaySql({QStringLiteral("Reservations.Trans_date"), QStringLiteral("Reservations.iAdjust")})
           + QStringLiteral(", Reservations.Trans_time");
}

std::optional<QChar> TimeKey(const QString &text, QChar key)
{
    if (key >= u'0' && key <= u'9')
        return key;
    if (key == u':' || key == u'.') {
        // In an edit holding "9" a "." becomes ":", giving "9:"; a further "." or ":" is then
        // dropped. Digits are not counted here, so too many of them are only caught by TypedTime.
        if (text.contains(u':'))
            return std::nullopt;
        return QChar(u':');
    }
    return std::nullopt;
}

} // namespace Rep423b
