/*
 * Lays the days of one month out in a fixed grid of 42 cells and finds the cell of a given day.
 * The month is taken from an integer date, whose own day plays no part.
 */
#include "CalendarMonth.h"

#include "toolkit/core/CalendarDays.h"
#include "toolkit/core/VelDateNames.h"
#include "toolkit/core/VelDates.h"

CalendarMonth CalendarMonth::of(int intDate, int hijriAdjust)
{
    CalendarMonth month;
    int year = 0, mon = 0, day = 0;
    Vel::SplitIntDate(intDate, year, mon, day);
    const int first = Vel::MakeIntDate(year, mon, 1);
    month.firstRow = Vel::WeekDayOf(first, hijriAdjust);
    month.days = Vel::DaysInIntMonth(first);
    // Without a valid week day the days cannot be placed, so the grid stays empty although days is
    // already set.
    if (month.firstRow < 1)
        return month;
    for (int d = 1; d <= month.days; ++d) {
        // With firstRow 3, day 1 lands in cell 2 and day 31 in cell 32. The latest case, firstRow
        // 7 with 31 days, ends in cell 36, inside the 42.
        const int cell = month.firstRow - 2 + d;
        if (cell >= 0 && cell < Cells)
            month.cells[cell] = d;
    }
    return month;
}

int CalendarMonth::cellOfDay(int day) const
{
    // Empty cells hold 0, so asking for day 0 must not match them.
    for (int i = 0; i < Cells; ++i)
        if (cells[i] == day && day != 0)
            return i;
    return -1;
}
