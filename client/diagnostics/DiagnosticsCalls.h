// The client's calls of the server class TDiagnosticsService: the saves of
// the laboratory catalogue and of the X-ray and ultrasound reports, each one
// transaction on the server. Each answers the service's DiagnosticsAnswer:
// ok() with the number saved under, or the refusal to show
// (DiagnosticsAnswerText). A call that does not come back (no connection, a
// request the server could not read) raises RemoteCallError.
#pragma once

#include "domain/diagnostics/CatalogueChecks.h"
#include "domain/diagnostics/RadiologyReport.h"

namespace DiagnosticsCalls {

diagnostics::DiagnosticsAnswer SaveLab(const diagnostics::LabSaveRequest &request);
diagnostics::DiagnosticsAnswer DeleteLab(int labId);
diagnostics::DiagnosticsAnswer SaveTest(const diagnostics::TestSaveRequest &request);
diagnostics::DiagnosticsAnswer DeleteTest(int labId, int testId);
diagnostics::DiagnosticsAnswer SaveItem(const diagnostics::ItemSaveRequest &request);
diagnostics::DiagnosticsAnswer DeleteItem(int labId, int testId, int itemId);
diagnostics::DiagnosticsAnswer DeleteAllItems(int labId, int testId);
diagnostics::DiagnosticsAnswer SaveRadiologyReport(const diagnostics::RadiologyReport &report);

} // namespace DiagnosticsCalls
