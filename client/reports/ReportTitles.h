// The period titles of the numbered reports: the six forms in which a dialog
// writes the first and last date of its period (and, for some, the text of a
// lookup box) into its title variable. The text is built here and quoted as
// an expression of the report engine by ReportTitleExpression, so a box text
// holding an apostrophe ("12: D'Souza") stays one text.
#pragma once

#include "common/ClientDates.h"

#include <QString>

enum class TitleForm {
    None, // the dialog sets no title
    Empty, // the title variable is set to the empty text
    T1, // " " day | "(" first "  --  " last ")"
    T2, // day | as T1
    T3, // day | " (" first "  --  " last ")"
    T4, // "(" box ") " day | box CR LF "(" first "  --  " last ")"
    T5, // box CR LF day | box CR LF "(" first "  --  " last ")"
    T6, // day | "(" first "  --  " last ")"
};

struct ReportPeriod
{
    int first = 0;
    int last = 0;
};

// The title text (not yet quoted) of the period in `form`, the dates written
// as long dates of the working calendar in the interface language.
QString ReportTitleText(TitleForm form, const ReportPeriod &period, const QString &boxText,
                        const WorkingCalendar &calendar, int hijriAdjust, bool arabic);
// The same as the report expression the title variable is set to.
QString ReportTitleExpression(TitleForm form, const ReportPeriod &period, const QString &boxText,
                              const WorkingCalendar &calendar, int hijriAdjust, bool arabic);
