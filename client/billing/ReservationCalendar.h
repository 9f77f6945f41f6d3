// The month calendar of the reservations' day page without a widget. The
// day it holds is in the working calendar (Gregorian, or Hijri with
// UseHijri), as reservations are stored; the calendar shown may be the
// other one, which only converts what is displayed. The 42 day buttons are
// named "W" + week (1 to 6) + weekday (1 Saturday ... 7 Friday).
#pragma once

#include "client/core/CalendarMonth.h"

#include <QString>

class ReservationCalendar
{
public:
    // Starts on `day` (working calendar), shown in the working calendar.
    // `hijriAdjust` (iHijriAdjust) ties the Hijri dates to their real days:
    // the week day a Hijri day stands under and the day either calendar
    // shows for it.
    ReservationCalendar(bool workingHijri = false, int day = 0, int hijriAdjust = 0);

    bool WorkingHijri() const { return m_workingHijri; }
    // The day as stored and listed: an Integer date of the working calendar.
    int Day() const { return m_day; }
    void SetDay(int workingDay) { m_day = workingDay; }

    bool ShowsHijri() const { return m_showHijri; }
    void SetShowsHijri(bool hijri) { m_showHijri = hijri; }
    // The day in the calendar shown.
    int ShownDay() const;
    // The shown month's layout, and the cell of the shown day (-1 for none).
    CalendarMonth Month() const { return CalendarMonth::of(ShownDay(), m_hijriAdjust); }
    int FramedCell() const;
    static QString CellName(int cell);

    // A day button of the shown month; a day the month lacks is clamped.
    void PickDay(int dayOfMonth);
    // The up-downs: months and years of the shown calendar (a Hijri month
    // step goes to the next Hijri month, the day clamped to its length).
    void StepMonths(int months);
    void StepYears(int years);

    // What a typed value in the year, month or day edit does.
    struct EditOutcome
    {
        bool accepted = false; // it became that part of the day
        QString replaceWith; // not null: the edit shows this instead
        bool moveFocus = false; // the edit is full: on to the next edit
    };
    EditOutcome TypeDay(const QString &text);
    EditOutcome TypeMonth(const QString &text);
    EditOutcome TypeYear(const QString &text);
    // Only digits go into the edits.
    static bool AcceptsKey(const QString &typed);

    // `intDate` with its day clamped to its month's length (1 at least).
    static int ClampDay(int intDate);
    // The year range the year edit takes in either calendar.
    static bool YearInRange(int year, bool hijri);

private:
    void setShown(int shownDay);
    int m_day = 0;
    int m_hijriAdjust = 0;
    bool m_workingHijri = false;
    bool m_showHijri = false;
};
