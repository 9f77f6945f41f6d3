#include "DatePickers.h"

#include "Form_Calendar.h"

#include "toolkit/core/HijriCalendar.h"
#include "toolkit/core/VelDates.h"

#include <QApplication>

#include <memory>

namespace {

// Shows the calendar on that day; the chosen date in the dialog's calendar, 0 on Cancel.
int runCalendar(bool hijri, int start)
{
    auto form = std::make_unique<TTFormCalendar>(QApplication::activeWindow());
    form->setHijri(hijri);
    form->setCurrentDate(start);
    if (form->exec() != QDialog::Accepted)
        return 0;
    return form->CurrentDate();
}

} // namespace

int PickerStartDate(int date, bool hijri, bool requireValid, QDate today)
{
    if (date != 0 && (!requireValid || Vel::IsValidIntDate(date)))
        return date;
    const int gregorian = Vel::QDateToIntDate(today);
    return hijri ? Vel::SwapCalendar(gregorian) : gregorian;
}

int PickedInCalendar(int picked, bool hijri)
{
    if (picked == 0)
        return 0;
    if (hijri != Vel::IsHijriIntDate(picked))
        return Vel::SwapCalendar(picked);
    return picked;
}

bool PickDate(int &date, bool hijri)
{
    const int picked = runCalendar(hijri, PickerStartDate(date, hijri, false));
    if (picked == 0)
        return false;
    date = PickedInCalendar(picked, hijri);
    return true;
}

int PickDateFrom(bool hijri, int startDate)
{
    return PickedInCalendar(runCalendar(hijri, PickerStartDate(startDate, hijri, true)), hijri);
}

int PickDateToday(bool hijri)
{
    return PickedInCalendar(runCalendar(hijri, PickerStartDate(0, hijri, false)), hijri);
}
