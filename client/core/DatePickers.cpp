// The date pickers: the calendar dialog for one call, opened on the day
// asked for or today, in the working calendar with its adjustment.
#include "DatePickers.h"

#include "Form_Calendar.h"

#include "common/SetupData.h"
#include "toolkit/core/CalendarDays.h"
#include "toolkit/core/HijriCalendar.h"
#include "toolkit/core/VelDates.h"

#include <QApplication>

#include <memory>

namespace {

int adjust()
{
    return SetupData.iHijriAdjust;
}

// Shows the calendar on that day; the chosen date in the dialog's calendar, 0 on Cancel.
int runCalendar(bool hijri, int start)
{
    auto form = std::make_unique<TTFormCalendar>(QApplication::activeWindow());
    form->setHijri(hijri);
    form->setHijriAdjust(adjust());
    form->setCurrentDate(start);
    if (form->exec() != QDialog::Accepted)
        return 0;
    return form->CurrentDate();
}

} // namespace

int PickerStartDate(int date, bool hijri, bool requireValid, int hijriAdjust, QDate today)
{
    if (date != 0 && (!requireValid || Vel::IsValidIntDate(date)))
        return date;
    const int gregorian = Vel::QDateToIntDate(today);
    return hijri ? Vel::HijriDayOf(gregorian, hijriAdjust) : gregorian;
}

int PickedInCalendar(int picked, bool hijri, int hijriAdjust)
{
    if (picked == 0 || hijri == Vel::IsHijriIntDate(picked))
        return picked;
    const int same = Vel::DayInCalendar(picked, hijri, hijriAdjust);
    return same != 0 ? same : Vel::SwapCalendar(picked);
}

bool PickDate(int &date, bool hijri)
{
    const int picked = runCalendar(hijri, PickerStartDate(date, hijri, false, adjust()));
    if (picked == 0)
        return false;
    date = PickedInCalendar(picked, hijri, adjust());
    return true;
}

int PickDateFrom(bool hijri, int startDate)
{
    return PickedInCalendar(runCalendar(hijri, PickerStartDate(startDate, hijri, true, adjust())), hijri, adjust());
}

int PickDateToday(bool hijri)
{
    return PickedInCalendar(runCalendar(hijri, PickerStartDate(0, hijri, false, adjust())), hijri, adjust());
}
