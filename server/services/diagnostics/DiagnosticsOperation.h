// The base of the server's diagnostics saves (the laboratory catalogue, the
// X-ray and ultrasound reports, the laboratory analyses): a DataOperation
// whose refusals carry a DiagnosticsRefusal code, and whose operations answer
// a DiagnosticsAnswer: the number saved under, or the refusal, or Failure
// with the database's text. Nothing is changed unless the answer is ok().
#pragma once

#include "server/services/DataOperation.h"

#include "domain/diagnostics/DiagnosticsRefusal.h"

#include <optional>

class DiagnosticsOperation : public DataOperation
{
public:
    DiagnosticsOperation(sql::SqlConnection &connection, qint64 userId) : DataOperation(connection), m_userId(userId) {}

protected:
    // Runs `body` in one write transaction; its value is the answer's number.
    template <typename F>
    diagnostics::DiagnosticsAnswer answer(F &&body)
    {
        m_refusal = diagnostics::DiagnosticsRefusal::None;
        diagnostics::DiagnosticsAnswer a;
        if (inTransaction([&] { a.id = body(); }))
            return a;
        if (m_refusal != diagnostics::DiagnosticsRefusal::None)
            return diagnostics::DiagnosticsAnswer::refused(m_refusal);
        return diagnostics::DiagnosticsAnswer::refused(diagnostics::DiagnosticsRefusal::Failure, m_error);
    }

    // Ends the operation with the refusal; None does nothing.
    void refuseIf(diagnostics::DiagnosticsRefusal refusal);
    // The integer of the select's first cell; none when there is no row.
    std::optional<int> intValue(const QString &tsql, const QVariantList &params = {});
    // The largest value of the column over the rows plus one (1 for none).
    int nextNumber(const QString &table, const QString &column, const QString &where = {},
                   const QVariantList &params = {});
    // The Hijri adjustment the record's date is written under (its iAdjust,
    // read with it as domain/dates reads a stored date): the record's own
    // while the date comes back as stored, else, for a new record (`transId`
    // 0) or a changed date, `typedAdjust`, the one the workstation typed the
    // date under (a workstation logged in before the day's adjustment
    // changed still types under its own).
    int dateAdjust(const QString &table, const QString &dateColumn, int transId, int date, int typedAdjust);

    qint64 m_userId;
    diagnostics::DiagnosticsRefusal m_refusal = diagnostics::DiagnosticsRefusal::None;
};

// How the diagnostics services answer what their guard refuses
// (GuardedOperation.h): NoPermission, or Failure with the database's reason.
template <typename Answer>
struct GuardedAnswer;
template <>
struct GuardedAnswer<diagnostics::DiagnosticsAnswer>
{
    using Answer = diagnostics::DiagnosticsAnswer;
    static Answer noRight() { return Answer::refused(diagnostics::DiagnosticsRefusal::NoPermission); }
    static Answer failure(const QString &reason)
    {
        return Answer::refused(diagnostics::DiagnosticsRefusal::Failure, reason);
    }
    static bool failed(const Answer &a) { return a.refusal == diagnostics::DiagnosticsRefusal::Failure; }
    static QString reason(const Answer &a) { return a.message; }
    static QString toJson(const Answer &a) { return diagnostics::DiagnosticsAnswerToJson(a); }
};
