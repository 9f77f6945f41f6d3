// The X-ray and ultrasound reports on the server: a report is saved in one
// transaction; a new one (number 0) takes the next number of its table
// inside the insert, so two workstations saving new reports at once both
// keep theirs under numbers of their own. A voided report is never changed
// again. The creating user is the session's.
#pragma once

#include "server/services/diagnostics/DiagnosticsOperation.h"

#include "domain/diagnostics/RadiologyReport.h"

class RadiologyReports : public DiagnosticsOperation
{
public:
    using DiagnosticsOperation::DiagnosticsOperation;

    // The answer's number is the report's.
    diagnostics::DiagnosticsAnswer Save(const diagnostics::RadiologyReport &report);
};
