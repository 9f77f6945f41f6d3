// The follow-up list of periodic procedures without its window: the line
// query with the screen's filters (every typed text as a bound literal or a
// parsed number), the session query, and which buttons a line allows.
#pragma once

#include "platform/base/Currency.h"

#include <QString>

// The filters the screen holds; 0 and empty texts are "not set".
struct FollowUpFilter
{
    int doctorId = 0; // the logged-in user's doctor, when opened for a doctor
    int billDate = 0; // the picked invoice date, in the working calendar
    int adjust = 0; // the adjustment `billDate` is read with (that of the day)
    QString billNumber; // as typed in "Bill number"
    qint64 custId = 0; // the picked patient
    QString name; // the start of the patient's name, as typed
    bool arabic = false; // the name is searched in Cust_name, else Cust_name_e
};

// The open lines of periodic invoices (cash and company), with the invoice's
// patient, date, amount paid and due, the patient's file number and names
// and the invoice doctor's names, narrowed by the filters, in invoice order.
// The picked date takes the invoices of its real day in either calendar.
QString FollowUpLinesSql(const FollowUpFilter &filter);
// The sessions of one line by planned date; completed ones only when shown.
QString FollowUpSessionsSql(int billType, int billId, int rowId, bool showCompleted);
// The services' names the line grid shows.
QString FollowUpServiceNamesSql();

// What the buttons beside the line grid allow on the current line.
struct FollowUpButtons
{
    bool cancel = false; // end the course: cash lines not completed
    bool openBill = false; // cash lines
    bool collect = false; // the invoice still has something due
};
FollowUpButtons FollowUpButtonsOf(bool hasLine, int billType, bool isCompleted, Currency due);
