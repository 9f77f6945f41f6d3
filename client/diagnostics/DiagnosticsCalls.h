// The client's calls of the server class TDiagnosticsService: the saves of
// the laboratory catalogue, the X-ray and ultrasound reports and the
// laboratory analyses, each one
// transaction on the server. Each answers the service's DiagnosticsAnswer:
// ok() with the number saved under, or the refusal to show
// (DiagnosticsAnswerText). A call that does not come back (no connection, a
// request the server could not read) raises RemoteCallError.
#pragma once

#include "domain/diagnostics/AnalysisChecks.h"
#include "domain/diagnostics/CatalogueChecks.h"
#include "domain/diagnostics/RadiologyReport.h"

#include <QVariant>
#include <QVariantList>

namespace DiagnosticsCalls {

// Calls "Class.Method" of a diagnostics service answering a DiagnosticsAnswer.
diagnostics::DiagnosticsAnswer CallService(const QString &method, const QVariantList &params);
// The same for a save that numbers a row: sent under a request id in its
// request (the first parameter), so that it is made once
// (proxy::invokeSaveOnce).
diagnostics::DiagnosticsAnswer CallSave(const QString &method, const QVariantList &params);

diagnostics::DiagnosticsAnswer SaveLab(const diagnostics::LabSaveRequest &request);
diagnostics::DiagnosticsAnswer DeleteLab(int labId);
diagnostics::DiagnosticsAnswer SaveTest(const diagnostics::TestSaveRequest &request);
diagnostics::DiagnosticsAnswer DeleteTest(int labId, int testId);
diagnostics::DiagnosticsAnswer SaveItem(const diagnostics::ItemSaveRequest &request);
diagnostics::DiagnosticsAnswer DeleteItem(int labId, int testId, int itemId);
diagnostics::DiagnosticsAnswer DeleteAllItems(int labId, int testId);
diagnostics::DiagnosticsAnswer SaveRadiologyReport(const diagnostics::RadiologyReport &report);

// The laboratory analyses: the answer of SaveAnalysis is the analysis's
// number, of DeleteAllAnalysisRows the rows deleted, of CloseEmptyAnalysis 1
// when the analysis was removed.
diagnostics::DiagnosticsAnswer SaveAnalysis(const diagnostics::AnalysisHeader &header);
diagnostics::DiagnosticsAnswer SaveAnalysisRow(const diagnostics::AnalysisRow &row);
diagnostics::DiagnosticsAnswer DeleteAnalysisRow(diagnostics::AnalysisType type, int transId, int testId, int itemId);
diagnostics::DiagnosticsAnswer DeleteAllAnalysisRows(diagnostics::AnalysisType type, int transId);
diagnostics::DiagnosticsAnswer CloseEmptyAnalysis(diagnostics::AnalysisType type, int transId);
// The day lists' void of a record of a kind (DiagnosticKind); RecordMissing
// when it is gone or voided already.
diagnostics::DiagnosticsAnswer VoidRecord(diagnostics::DiagnosticKind kind, int transId);

} // namespace DiagnosticsCalls
