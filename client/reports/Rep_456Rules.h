// Report 456, the periodic procedures of patients, without a window: the
// bill number as typed, and the SQL texts of its two layouts, the sessions
// in detail and the bill lines in general. The session rows are shared with
// report 457, the periodic procedures of a doctor.
#pragma once

#include "platform/base/Currency.h"

#include <QString>
#include <optional>

namespace Rep456 {

// The bill number edit: nullopt for a blank edit, else the whole number it
// holds; `ok` is false for any other text (the edit is then refused, so
// typed text never reaches the SQL).
struct BillNumber
{
    bool ok = true;
    std::optional<qint64> value;
};
BillNumber ReadBillNumber(const QString &text);

struct Inputs
{
    bool details = false; // "Details Report", else "General summary"
    bool showCompleted = false; // "Show completed Procedure"
    Currency patient; // the kept number
    bool patientBoxBlank = true;
    std::optional<qint64> bill;
    bool period = false; // "Period" checked
    int first = 0; // the period's dates; 0 for an empty edit
    int last = 0;
};

// Whether the period applies: checked, with both dates.
bool PeriodApplies(const Inputs &inputs);

// The session rows (Bills_c C with its bill line B, bill A, the bill's
// doctor and the service, and with `withPatient` the bill's patient), with
// the columns of reports 456 and 457, before the Where.
QString SessionRowsSelect(bool withPatient);

// The details layout ("db", one row per session of a periodic bill that is
// not voided): without completed procedures only the lines not completed
// and the sessions not completed; the patient (a kept number above 0 while
// the box is not blank), the bill and the period of the bill's date narrow
// it; by bill, line and session.
QString DetailsSql(const Inputs &inputs);
// The general layout ("db2", one row per line of a periodic bill that is
// not voided, with the bill's patient, date, amount and due, the patient's,
// doctor's and service's names): the same conditions on the lines.
QString GeneralSql(const Inputs &inputs);

} // namespace Rep456
