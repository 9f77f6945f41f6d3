// The session rules of periodic procedures.
#include "domain/billing/PeriodicSessions.h"

#include "domain/dates/DaySql.h"
#include "domain/finance/MoneyJson.h"
#include "platform/base/RealDates.h"

#include <QDate>
#include <QSet>
#include <algorithm>

namespace billing {

// Works out the dates, row numbers and completion counts of a line's sessions, and how they are
// shown and charged. PlanLineSessions compares the stored sessions with the quantity, drops
// surplus planned ones or adds missing ones day by day from today, and attaches the recount. Dates
// are yyyymmdd numbers, and an adjustment goes with them when days are compared or ordered.
// EndOfCourse cuts a line to its completed sessions. Plans and SQL texts are only returned here;
// carrying them out is the caller's part.
QVector<int> PlannedSessionDates(int start, int count, const std::function<int(int)> &nextDay)
{
    QVector<int> dates;
    int date = start;
    for (int k = 1; k <= count; ++k) {
        dates.push_back(date);
        if (k < count)
            date = nextDay(date);
    }
    return dates;
}

int NextSessionDay(int intDate)
{
    // A return of 0 means there is no next day. Passed back in, 0 gives 0 again, so once a plan
    // runs past the last supported day its remaining dates are all 0.
    if (!dates::IsRealIntDate(intDate))
        return 0;
    const int year = intDate / 10000;
    const int month = intDate / 100 % 100;
    const int day = intDate % 100;
    // Years 1300 to 1499 are Hijri and need their own month lengths, since QDate counts Gregorian
    // days. The last day of month 12 in 1445 gives 14460101.
    if (year >= 1300 && year <= 1499) {
        if (day < dates::HijriMonthDays(year, month))
            return intDate + 1;
        if (month < 12)
            return year * 10000 + (month + 1) * 100 + 1;
        return year < 1499 ? (year + 1) * 10000 + 101 : 0;
    }
    const QDate next = QDate(year, month, day).addDays(1);
    return next.year() <= 2099 ? next.year() * 10000 + next.month() * 100 + next.day() : 0;
}

QVector<int> PlannedSessionDates(int start, int count)
{
    return PlannedSessionDates(start, count, NextSessionDay);
}

LineSessionPlan PlanLineSessions(const QVector<StoredSession> &stored, int qty, int today)
{
    LineSessionPlan plan;
    int completed = 0;
    QVector<int> planned;
    QSet<int> used;
    for (const StoredSession &s : stored) {
        // Numbers of deleted sessions are taken as well, so a new session cannot get the row
        // number of any stored one that stays.
        used.insert(s.rowId);
        if (s.status == SessionCompleted)
            ++completed;
        else if (s.status == SessionPlanned)
            planned.push_back(s.rowId);
    }
    // Completed sessions are not undone: with 3 completed and a quantity of 2 the plan carries
    // only this flag, with no removals, additions or recount.
    if (completed > qty) {
        plan.belowCompleted = true;
        return plan;
    }
    const int wanted = qty - completed;
    std::sort(planned.begin(), planned.end());
    // The highest row numbers go first. With quantity 5, 2 completed and rows 3 to 6 planned, 3
    // are wanted and row 6 is removed. The planned count then equals the wanted one, so a call
    // that removes adds nothing.
    while (planned.size() > wanted) {
        plan.removed.push_back(planned.takeLast());
        used.remove(plan.removed.last());
    }
    const QVector<int> dates = PlannedSessionDates(today, wanted - int(planned.size()));
    int number = 1;
    for (const int date : dates) {
        // New rows fill gaps first: with 1, 2 and 4 used, two new sessions get 3 and 5.
        while (used.contains(number))
            ++number;
        plan.added.push_back({number, date});
        used.insert(number);
    }
    plan.recount = RecountSessions(completed, qty);
    return plan;
}

SessionRecount RecountSessions(int completed, int qty)
{
    // The count is held between 0 and the quantity; reaching the quantity sets the flag, so a
    // quantity of 0 with nothing completed counts as finished.
    if (completed < qty)
        return {completed < 0 ? 0 : completed, false};
    return {qty, true};
}

int SessionDateUnder(int date, int givenAdjust, int invoiceAdjust)
{
    return days::SameDayUnder(date, givenAdjust, invoiceAdjust);
}

int ShownSessionDay(int storedDate, int invoiceAdjust, int todayAdjust)
{
    return days::SameDayUnder(storedDate, invoiceAdjust, todayAdjust);
}

QString SessionAdjustSql(const QString &sessions)
{
    return QStringLiteral("(Select sa.iAdjust From Bills_a sa Where sa.Bill_type = %1.Bill_type And sa.Bill_id = "
                          "%1.Bill_id)")
        .arg(sessions);
}

QString SessionOrderSql(const QString &sessions)
{
    // The row number breaks ties, so sessions on one day keep a fixed order.
    return days::RealDaySql({sessions + QStringLiteral(".Bill_date"), SessionAdjustSql(sessions)})
           + QStringLiteral(", ") + sessions + QStringLiteral(".Row_id");
}

SessionShown SessionShownOf(int status, int plannedDate, int plannedAdjust, int today, int todayAdjust)
{
    switch (status) {
    case SessionCompleted:
        return SessionShown::Completed;
    case SessionDeleted:
        return SessionShown::Deleted;
    default: {
        const long long planned = days::RealDay(plannedDate, plannedAdjust);
        // Both dates are turned into real days first, because they may stand under different
        // adjustments. A planned date without a real day shows as expired; one planned for today
        // is still active.
        return planned == 0 || planned < days::RealDay(today, todayAdjust) ? SessionShown::Expired
                                                                           : SessionShown::Active;
    }
    }
}

QString SessionShownText(SessionShown shown, bool arabic)
{
    switch (shown) {
    case SessionShown::Active:
        return arabic ? QStringLiteral("سارية") : QStringLiteral("Active");
    case SessionShown::Expired:
        return arabic ? QStringLiteral("منتهية") : QStringLiteral("Expired");
    case SessionShown::Deleted:
        return arabic ? QStringLiteral("ملغاه") : QStringLiteral("Deleted");
    case SessionShown::Completed:
        return arabic ? QStringLiteral("تمت") : QStringLiteral("Completed");
    }
    return QString();
}

QString LineStatusText(bool isCompleted, bool arabic)
{
    return SessionShownText(isCompleted ? SessionShown::Completed : SessionShown::Active, arabic);
}

std::optional<LineMoney> EndOfCourse(const LineMoney &line, int completed, const CourseEndTerms &terms)
{
    // Passing this check also means the quantity is at least 1, so the division by it below cannot
    // be by zero.
    if (completed < 0 || completed >= line.qty)
        return std::nullopt;
    LineMoney after = line;
    after.qty = completed;
    // A class discount is worked out afresh for the shorter line, while a typed one shrinks in
    // proportion: 60 on 6 sessions with 4 completed leaves 40.
    if (terms.patientHasClass)
        after.patDisc = terms.classPercent > Currency()
                            ? ClassLineDiscount(line.unitPrice, terms.classPercent, completed)
                            : Currency();
    else
        after.patDisc = (line.patDisc * completed).dividedBy(line.qty).value_or(Currency());
    // LineVat needs the new quantity and discount in place. With nothing completed there is no
    // line to take VAT on, so the old unit VAT stays.
    after.vatB = completed > 0 ? LineVat(after, terms.vatBase) : line.vatB;
    return after;
}

// ---------------------------------------------------------------- JSON

template <typename IO>
void fields(IO &io, SessionRequest &r)
{
    // These strings are the JSON keys, so renaming one changes the format for whoever exchanges
    // it.
    io("billType", r.billType);
    io("billId", r.billId);
    io("procRowId", r.procRowId);
    io("rowId", r.rowId);
    io("date", r.date);
    io("time", r.time);
    io("screenKey", r.screenKey);
    io("iAdjust", r.iAdjust);
}

template <typename IO>
void fields(IO &io, CourseEndRequest &r)
{
    io("billType", r.billType);
    io("billId", r.billId);
    io("rowId", r.rowId);
    io("qty", r.qty);
}

template <typename IO>
void fields(IO &io, SessionAnswer &a)
{
    io("refusal", a.refusal);
    io("message", a.message);
    io("completedNum", a.completedNum);
    io("isCompleted", a.isCompleted);
    io("qty", a.qty);
    io("patDisc", a.patDisc);
    io("totalCost", a.totalCost);
    io("vat", a.vat);
    io("headerPatDisc", a.headerPatDisc);
    io("ledgerDelta", a.ledgerDelta);
    io("changed", a.changed);
}

HALVORAN_JSON_FORM(SessionRequest)
HALVORAN_JSON_FORM(CourseEndRequest)
HALVORAN_JSON_FORM(SessionAnswer)

} // namespace billing
