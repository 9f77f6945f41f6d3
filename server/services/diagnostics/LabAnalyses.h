// The laboratory analyses on the server: a header and its result rows, each
// save or delete one transaction with its checks (domain/diagnostics/
// AnalysisChecks) read against the database inside it. A new header takes
// the next number of all analyses, of both kinds, inside its insert. A
// voided analysis is never changed again. The close rule removes an empty
// analysis with one statement that asks the database itself whether the
// analysis still has no rows and is still the last. Every change asks the
// user's right of the analysis's kind as the stored row holds it (the kind a
// request declares counts only for an analysis not stored), read inside the
// change's own transaction.
#pragma once

#include "server/services/diagnostics/DiagnosticsOperation.h"

#include "domain/diagnostics/AnalysisChecks.h"

// The kinds of analysis whose screen gives the user the right of the change
// asked (Lab_Analysis for ordinary ones, Lab_Analysis_Sen for culture and
// sensitivity).
struct AnalysisKindRights
{
    bool ordinary = false;
    bool sensitivity = false;

    bool allows(diagnostics::AnalysisType type) const
    {
        return type == diagnostics::AnalysisType::Sensitivity ? sensitivity : ordinary;
    }
    bool any() const { return ordinary || sensitivity; }
};

class LabAnalyses : public DiagnosticsOperation
{
public:
    // A change to an analysis of a kind `rights` does not allow is refused
    // with NoPermission.
    LabAnalyses(sql::SqlConnection &connection, qint64 userId, AnalysisKindRights rights)
        : DiagnosticsOperation(connection, userId), m_rights(rights)
    {}

    // The answer's number is the analysis's; a saved analysis keeps its kind.
    diagnostics::DiagnosticsAnswer SaveHeader(const diagnostics::AnalysisHeader &header);
    // The row's laboratory and kind are the analysis's.
    diagnostics::DiagnosticsAnswer SaveRow(const diagnostics::AnalysisRow &row);
    // The deletes and the close take the kind the request declares (`type`)
    // for an analysis that is not stored.
    diagnostics::DiagnosticsAnswer DeleteRow(diagnostics::AnalysisType type, int transId, int testId, int itemId);
    // The answer's number is the count deleted; a voided analysis keeps its rows.
    diagnostics::DiagnosticsAnswer DeleteAllRows(diagnostics::AnalysisType type, int transId);
    // Removes the analysis when it has no result rows and no analysis has a
    // higher number; the answer's number is 1 when it was removed, else 0.
    diagnostics::DiagnosticsAnswer CloseEmpty(diagnostics::AnalysisType type, int transId);

private:
    // The stored analysis's kind, or `declared` when there is none; refuses
    // with NoPermission when the user lacks that kind's right.
    diagnostics::AnalysisType requireKindRight(int transId, diagnostics::AnalysisType declared);

    AnalysisKindRights m_rights;
};
