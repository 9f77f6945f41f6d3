// The laboratory analyses on the server: a header and its result rows, each
// save or delete one transaction with its checks (domain/diagnostics/
// AnalysisChecks) read against the database inside it. A new header takes
// the next number of all analyses, of both kinds, inside its insert. A
// voided analysis is never changed again. The close rule removes an empty
// analysis with one statement that asks the database itself whether the
// analysis still has no rows and is still the last.
#pragma once

#include "DiagnosticsOperation.h"

#include "domain/diagnostics/AnalysisChecks.h"

class LabAnalyses : public DiagnosticsOperation
{
public:
    using DiagnosticsOperation::DiagnosticsOperation;

    // The answer's number is the analysis's.
    diagnostics::DiagnosticsAnswer SaveHeader(const diagnostics::AnalysisHeader &header);
    // The row's laboratory is the analysis's.
    diagnostics::DiagnosticsAnswer SaveRow(const diagnostics::AnalysisRow &row);
    diagnostics::DiagnosticsAnswer DeleteRow(int transId, int testId, int itemId);
    // The answer's number is the count deleted; a voided analysis keeps its rows.
    diagnostics::DiagnosticsAnswer DeleteAllRows(int transId);
    // Removes the analysis when it has no result rows and no analysis has a
    // higher number; the answer's number is 1 when it was removed, else 0.
    diagnostics::DiagnosticsAnswer CloseEmpty(int transId);
};
