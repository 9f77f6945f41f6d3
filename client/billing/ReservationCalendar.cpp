// The reservations' month calendar.
#include "client/billing/ReservationCalendar.h"

#include "toolkit/core/CalendarDays.h"
#include "toolkit/core/HijriCalendar.h"
#include "toolkit/core/VelDates.h"

#include <algorithm>

namespace {

// The same real day in the calendar asked for; the day itself when it is
// already there or cannot be converted.
int inCalendar(int intDate, bool hijri, int hijriAdjust)
{
    if (intDate == 0 || Vel::IsHijriIntDate(intDate) == hijri)
        return intDate;
    const int other = Vel::DayInCalendar(intDate, hijri, hijriAdjust);
    return other != 0 ? other : intDate;
}

int parsed(const QString &text, bool *ok)
{
    return text.toInt(ok);
}

} // namespace

// m_day stays in the working calendar whatever is shown. Picks, steps and typed values start from
// ShownDay, change that date in the shown calendar and return through setShown, which converts it
// back.
ReservationCalendar::ReservationCalendar(bool workingHijri, int day, int hijriAdjust)
    : m_day(day), m_hijriAdjust(hijriAdjust), m_workingHijri(workingHijri), m_showHijri(workingHijri)
{}

int ReservationCalendar::ShownDay() const
{
    return inCalendar(m_day, m_showHijri, m_hijriAdjust);
}

void ReservationCalendar::setShown(int shownDay)
{
    // A 0 leaves the held day as it was. Clamping comes before the conversion, because a day its
    // month lacks has no counterpart in the other calendar.
    if (shownDay != 0)
        m_day = inCalendar(ClampDay(shownDay), m_workingHijri, m_hijriAdjust);
}

int ReservationCalendar::FramedCell() const
{
    return Month().cellOfDay(Vel::IntDateDay(ShownDay()));
}

QString ReservationCalendar::CellName(int cell)
{
    // Cells are numbered week by week with seven to a week: cell 9 gives 9 / 7 + 1 = 2 and 9 % 7 +
    // 1 = 3, so "W23".
    return QStringLiteral("W%1%2").arg(cell / CalendarMonth::Rows + 1).arg(cell % CalendarMonth::Rows + 1);
}

void ReservationCalendar::PickDay(int dayOfMonth)
{
    int shown = ShownDay();
    Vel::SetIntDateDay(shown, dayOfMonth);
    setShown(shown);
}

void ReservationCalendar::StepMonths(int months)
{
    setShown(Vel::IncIntDateMonths(ShownDay(), months));
}

void ReservationCalendar::StepYears(int years)
{
    setShown(Vel::IncIntDateYears(ShownDay(), years));
}

int ReservationCalendar::ClampDay(int intDate)
{
    int year = 0, month = 0, day = 0;
    Vel::SplitIntDate(intDate, year, month, day);
    // The length is asked for the first of the month, so an overlong day cannot disturb it:
    // 20230231 becomes 20230228. Without a usable length the date is returned unchanged.
    const int days = Vel::DaysInIntMonth(Vel::MakeIntDate(year, month, 1));
    if (days <= 0)
        return intDate;
    return Vel::MakeIntDate(year, month, std::clamp(day, 1, days));
}

bool ReservationCalendar::YearInRange(int year, bool hijri)
{
    return hijri ? year >= 1334 && year <= 1482 : year >= 1911 && year <= 2049;
}

bool ReservationCalendar::AcceptsKey(const QString &typed)
{
    // An empty text passes. Comparing with 0 to 9 refuses the digits of other scripts, which
    // QChar::isDigit would let in.
    return std::all_of(typed.begin(), typed.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

ReservationCalendar::EditOutcome ReservationCalendar::TypeDay(const QString &text)
{
    EditOutcome out;
    bool ok = false;
    const int value = parsed(text, &ok);
    const bool full = text.size() >= 2;
    // A lone "0" changes nothing, so that "07" can still be typed, while a full but impossible
    // "45" falls back to day 1.
    if (!ok || value < 1 || value > 31) {
        if (full) {
            out.replaceWith = QStringLiteral("1");
            PickDay(1);
            out.accepted = true;
        }
        return out;
    }
    PickDay(value);
    out.accepted = true;
    // A single "3" is taken at once but keeps the focus, since "31" may follow.
    out.moveFocus = full;
    // Typing "31" in a month of 30 days stores 30, and the edit is corrected to match.
    if (Vel::IntDateDay(ShownDay()) != value)
        out.replaceWith = QString::number(Vel::IntDateDay(ShownDay()));
    return out;
}

ReservationCalendar::EditOutcome ReservationCalendar::TypeMonth(const QString &text)
{
    EditOutcome out;
    bool ok = false;
    const int value = parsed(text, &ok);
    const bool full = text.size() >= 2;
    int year = 0, month = 0, day = 0;
    Vel::SplitIntDate(ShownDay(), year, month, day);
    // A wrong month restores the current one. Typing "1" has already chosen month 1, so going on
    // to "13" puts "1" back.
    if (!ok || value < 1 || value > 12) {
        if (full)
            out.replaceWith = QString::number(month);
        return out;
    }
    // The day is carried over and clamped by setShown: from 31 March, typing 2 gives the last day
    // of February.
    setShown(Vel::MakeIntDate(year, value, day));
    out.accepted = true;
    out.moveFocus = full;
    return out;
}

ReservationCalendar::EditOutcome ReservationCalendar::TypeYear(const QString &text)
{
    EditOutcome out;
    bool ok = false;
    const int value = parsed(text, &ok);
    // Unlike a day or month, a partly typed year has no effect until its fourth character.
    if (text.size() < 4)
        return out;
    int year = 0, month = 0, day = 0;
    Vel::SplitIntDate(ShownDay(), year, month, day);
    // The range follows the calendar shown, not the working one: 1445 is accepted only while Hijri
    // is displayed.
    if (!ok || !YearInRange(value, m_showHijri)) {
        out.replaceWith = QString::number(year);
        return out;
    }
    setShown(Vel::MakeIntDate(value, month, day));
    out.accepted = true;
    out.moveFocus = true;
    return out;
}
