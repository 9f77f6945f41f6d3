// The month grid of the calendar picker without any widget: 42 day cells in
// six week columns of seven rows (Saturday first), filled down each column.
// The first day of a Hijri month takes its week day from the real day it
// names with the working calendar's adjustment (iHijriAdjust).
#pragma once

#include <array>

struct CalendarMonth
{
    static constexpr int Columns = 6;
    static constexpr int Rows = 7;
    static constexpr int Cells = Columns * Rows;

    int firstRow = 0; // 1..7, the row of the month's first day
    int days = 0; // days in the month
    // Day number of each cell (0 = empty), cell index = (column - 1) * 7 + (row - 1).
    std::array<int, Cells> cells{};

    // The month of an Integer date in its own calendar (Gregorian or Hijri);
    // a Hijri month's days stand under the week days of the real days they
    // name with `hijriAdjust`.
    static CalendarMonth of(int intDate, int hijriAdjust = 0);
    static int cellIndex(int column, int row) { return (column - 1) * Rows + (row - 1); }
    // The cell showing that day, -1 when none does.
    int cellOfDay(int day) const;
};
