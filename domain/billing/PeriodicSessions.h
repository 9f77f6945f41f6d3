// The sessions of periodic procedures (rows of Bills_c) and the rules on
// them, for cash (bill type 1) and company (bill type 2) invoices alike: a
// line of quantity N is delivered in N sessions planned one day apart, the
// recount of a line's completed sessions, the end of a course (the line cut
// down to the sessions given), what a session shows, and the requests of the
// server's session saves (TMoneyService.CompleteSession and EndCourse).
//
// The server plans the sessions of every periodic line it saves
// (PlanLineSessions) from its own today; the screens show the same dates.
#pragma once

#include "domain/billing/InvoiceLines.h"
#include "domain/finance/MoneyRefusal.h"
#include "platform/base/Currency.h"

#include <QJsonObject>
#include <QPair>
#include <QString>
#include <QVector>
#include <functional>
#include <optional>

class JsonTree;

namespace billing {

// Status of a session (Bills_c.Status).
enum SessionStatus { SessionPlanned = 0, SessionDeleted = 1, SessionCompleted = 2 };

// The planned dates of sessions 1 to `count` of a line posted on `start`:
// session k on the (k - 1)th day after `start`, weekends and holidays
// included; `nextDay` moves a date one day on in the working calendar.
// Empty for a count of 0 or less.
QVector<int> PlannedSessionDates(int start, int count, const std::function<int(int)> &nextDay);
// The day after an Integer date in its own calendar: the next Gregorian day,
// or the next day of the tabular Hijri calendar (29- and 30-day months, the
// twelfth 30 days in a leap year). A Hijri date of the working calendar
// already carries its iHijriAdjust, and one day on is one day on whatever
// the adjustment. 0 for a date that is no real day or a day past 2099 or 1499.
int NextSessionDay(int intDate);
// PlannedSessionDates stepping with NextSessionDay.
QVector<int> PlannedSessionDates(int start, int count);

// What a line's counters become after a recount: `completed` sessions done of
// a stored quantity `qty`. Completed_Num is the count capped at the
// quantity; the line is completed once that count reaches the quantity.
struct SessionRecount
{
    int completedNum = 0;
    bool isCompleted = false;
};
SessionRecount RecountSessions(int completed, int qty);

// What a save of a periodic line of quantity `qty` does to its stored
// sessions, so that the line holds qty − C planned sessions beside its C
// completed ones (deleted ones, from an ended course, stay as they are):
// planned sessions beyond that go, the highest numbers first; missing ones
// are planned from `today` one day apart on the lowest free numbers. The
// line's counters are then those of RecountSessions, so a completed line
// whose quantity is raised opens again and a line is completed exactly when
// it has no planned session left. A quantity below C is refused: those
// sessions were given.
struct StoredSession
{
    int rowId = 0;
    int status = 0; // SessionStatus
};
struct LineSessionPlan
{
    bool belowCompleted = false; // refused: nothing else is set
    QVector<int> removed; // Row_id of planned sessions that go
    QVector<QPair<int, int>> added; // Row_id and planned date of new ones
    SessionRecount recount;
};
LineSessionPlan PlanLineSessions(const QVector<StoredSession> &stored, int qty, int today);

// The dates of a session (its planned Bill_date and its Date_Act) are
// stored under the adjustment of its invoice, and read with it: the sessions
// keep none of their own. Every save that writes one turns the day it was
// given under its own adjustment (the server's today under the day's
// adjustment when a line is planned, the date a workstation typed under the
// adjustment it sends) into the date of that day under the invoice's
// (SessionDateUnder), so a session planned or re-dated after a switch of
// adjustment stands on the real day it was given, in every list of a day.
//
// The date a day given as `date` under `givenAdjust` is stored as on an
// invoice written under `invoiceAdjust`; a Gregorian date, or one that is no
// day, stays as it is.
int SessionDateUnder(int date, int givenAdjust, int invoiceAdjust);
// The adjustment of each session of `sessions` (the sessions' table, or its
// alias in a query), as an SQL expression: its invoice's iAdjust.
QString SessionAdjustSql(const QString &sessions);
// The order of a line's sessions in every list of them: by the real day each
// one's planned date names (domain/dates RealDaySql, read as above), then by
// number; so sessions planned before and after a switch of calendar stand in
// the order of their days, not every Hijri date before every Gregorian one.
// How a screen shows a session's stored date: the day it names, in its own
// calendar under today's adjustment `todayAdjust`, so a date typed there
// shows as typed whatever its invoice's adjustment.
int ShownSessionDay(int storedDate, int invoiceAdjust, int todayAdjust);
QString SessionOrderSql(const QString &sessions);

// How a session shows: "Active" (planned for today or later), "Expired"
// (planned before today), "Deleted", "Completed". The planned date is read
// with `plannedAdjust` (its invoice's, above), today with the day's
// adjustment, and the two compared as the real days they name; a planned
// date that is no day is expired.
enum class SessionShown { Active, Expired, Deleted, Completed };
SessionShown SessionShownOf(int status, int plannedDate, int plannedAdjust, int today, int todayAdjust);
QString SessionShownText(SessionShown shown, bool arabic);
// The line's own state in the follow-up list: "Completed" or "Active".
QString LineStatusText(bool isCompleted, bool arabic);

// The end of a course of a cash line: the line is cut down to the `completed`
// sessions already given. The discount follows the patient's class: a class
// percentage above 0 gives Unit_price × C × percent / 100; a patient in a
// class without a percentage gets none; a patient without a class keeps the
// discount typed on the line pro rata (Pat_disc × C / Q, exact to the
// currency's precision). The VAT of a unit is taken again by the tax base.
// Nothing when the course has no session left to end (C not below Q).
struct CourseEndTerms
{
    bool patientHasClass = false;
    Currency classPercent; // the class's discount % of the service
    VatBase vatBase = VatBase::Kept;
};
std::optional<LineMoney> EndOfCourse(const LineMoney &line, int completed, const CourseEndTerms &terms);

// --- the server's session saves ---

// One session of a periodic line. Completing it (CompleteSession) takes
// `date` and `time` as the completion's and recounts the line; the periodic
// editors complete with their Edit right, the follow-up list with its Open
// right. Re-dating it (RedateSession, the periodic editors with their Edit
// right) makes `date` its planned date. Either acts only on a session still
// planned. `date` is read with `iAdjust`, the adjustment the workstation
// typed it under (one outside -2 to 2 is refused), and stored under the
// invoice's (SessionDateUnder).
struct SessionRequest
{
    int billType = 1;
    int billId = 0;
    int procRowId = 0; // Row_id of the line
    int rowId = 0; // number of the session within the line
    int date = 0; // in the working calendar
    int time = 0;
    QString screenKey;
    int iAdjust = 0; // the adjustment `date` was typed under
};

// Ends the course of a cash line: the sessions not completed become
// deleted, the line keeps the completed ones, the header is computed again
// from its lines, and the change of its net goes to the patient's ledger
// month of the invoice date. `original` is the line as the screen read it.
struct CourseEndRequest
{
    int billType = 1;
    int billId = 0;
    int rowId = 0; // the line
    int qty = 0; // the line's quantity as the screen read it
};

struct SessionAnswer
{
    finance::MoneyRefusal refusal = finance::MoneyRefusal::None;
    QString message;
    int completedNum = 0; // the line's counters after the save
    bool isCompleted = false;
    int qty = 0;
    Currency patDisc; // the line's discount after the save
    Currency totalCost, vat; // the header after the save
    Currency headerPatDisc;
    Currency ledgerDelta; // what was posted to the patient's ledger
    bool changed = false; // false: nothing was left to do (the line completed meanwhile)
    bool ok() const { return refusal == finance::MoneyRefusal::None; }
};

QJsonObject toJson(const SessionRequest &request);
QByteArray toJsonText(const SessionRequest &request, QStringView requestId = {});
QJsonObject toJson(const CourseEndRequest &request);
QByteArray toJsonText(const CourseEndRequest &request, QStringView requestId = {});
QJsonObject toJson(const SessionAnswer &answer);
QByteArray toJsonText(const SessionAnswer &answer, QStringView requestId = {});
bool fromJson(const QJsonObject &json, SessionRequest *request, QString *error);
bool fromJson(const JsonTree &tree, int object, SessionRequest *request, QString *error);
bool fromJson(const QJsonObject &json, CourseEndRequest *request, QString *error);
bool fromJson(const JsonTree &tree, int object, CourseEndRequest *request, QString *error);
bool fromJson(const QJsonObject &json, SessionAnswer *answer, QString *error);
bool fromJson(const JsonTree &tree, int object, SessionAnswer *answer, QString *error);

} // namespace billing
