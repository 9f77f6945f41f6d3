// The period titles of the numbered reports.
#include "client/reports/ReportTitles.h"

#include "platform/report/ReportExpression.h"

// Composes a period title by two choices: whether the first and last dates are equal, then the
// form. Forms without a case of their own take the default, so a single day in T2, T3 or T6 is the
// bare date, and a range in T1, T2 or T6 is the bare parenthesised pair. The expression variant
// builds the same text and then quotes it.
QString ReportTitleText(TitleForm form, const ReportPeriod &period, const QString &boxText,
                        const WorkingCalendar &calendar, int hijriAdjust, bool arabic)
{
    if (form == TitleForm::None || form == TitleForm::Empty)
        return {};
    auto longDate = [&](int date) { return LongDateText(date, hijriAdjust, false, calendar, arabic); };
    const QString crlf = QStringLiteral("\r\n");
    if (period.first == period.last) {
        const QString day = longDate(period.first);
        switch (form) {
        case TitleForm::T1:
            return u' ' + day;
        case TitleForm::T4:
            // With the box text "5: Eye" this gives "(5: Eye) " followed by the day, on one line,
            // unlike the range of the same form.
            return u'(' + boxText + QStringLiteral(") ") + day;
        case TitleForm::T5:
            return boxText + crlf + day;
        default:
            return day;
        }
    }
    const QString range = u'(' + longDate(period.first) + QStringLiteral("  --  ") + longDate(period.last) + u')';
    switch (form) {
    case TitleForm::T3:
        return u' ' + range;
    case TitleForm::T4:
    case TitleForm::T5:
        return boxText + crlf + range;
    default:
        return range;
    }
}

QString ReportTitleExpression(TitleForm form, const ReportPeriod &period, const QString &boxText,
                              const WorkingCalendar &calendar, int hijriAdjust, bool arabic)
{
    return ReportExpression::quoted(ReportTitleText(form, period, boxText, calendar, hijriAdjust, arabic));
}
