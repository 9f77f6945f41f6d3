// The where text and the print title of the reservations' search page,
// built from what its boxes hold. Numbers typed in the boxes are read as
// numbers; a typed patient name enters the text only as a quoted LIKE
// pattern that matches it as typed.
#pragma once

#include <QString>

struct ReservationSearchInput
{
    bool recordNo = false;
    QString recordFrom, recordTo; // typed booking numbers
    bool date = false;
    int dateFrom = 0, dateTo = 0; // picked Integer dates, 0 for none
    int adjust = 0; // the adjustment the picked dates are read with (the day's)
    QString dateFromText, dateToText;
    bool timeRange = false;
    QString timeFrom, timeTo; // typed "h:mm" or "h.mm"
    int clinicId = -1; // -1: none chosen
    int doctorId = -1;
    qint64 pickedPatient = 0; // chosen with the picker, 0 for none
    QString typedName; // the patient box's text otherwise
};

struct ReservationSearchText
{
    QString where;
    QString title;
    // Nothing was asked for: the search is refused with EmptyMessage().
    bool empty() const { return where.isEmpty(); }
};

namespace ReservationSearch {

// `arabic` picks the name column (Cust_name, else Cust_name_e) and the
// title's words. The dates take the bookings of their real days, each
// booking's date read in its own calendar with its own adjustment.
ReservationSearchText Build(const ReservationSearchInput &input, bool arabic);
QString EmptyMessage(bool arabic);
// The search's SQL text: the reservations with their doctor, patient, file
// type, status and clinic names, and the time as text (Transtime), where
// `where` holds, ordered by the real day each booking names and its time.
QString SearchSql(const QString &where);
// The same rows for report 423: "@1" in the text stands for " where " and the
// condition, or nothing.
QString PrintSqlText();
QString PrintSql(const QString &where);
// The day page's print: the shown day's reservations (the day read with
// `adjust`), by their real day.
QString DayWhere(int day, int adjust);

} // namespace ReservationSearch
