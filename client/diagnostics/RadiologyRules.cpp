// The report forms' edit refusals and their query.
#include "client/diagnostics/RadiologyRules.h"

namespace RadiologyRules {

// Decides which refusal an edit meets and builds the query that reads one report. For a voided
// report and a user without the right, an X-ray gives NoPermission but an ultrasound gives Voided,
// as the checks run in opposite order.
EditRefusal EditRefusalOf(diagnostics::DiagnosticKind kind, bool mayEdit, bool voided)
{
    if (kind == diagnostics::DiagnosticKind::XRay) {
        if (!mayEdit)
            return EditRefusal::NoPermission;
        return voided ? EditRefusal::Voided : EditRefusal::None;
    }
    if (voided)
        return EditRefusal::Voided;
    return mayEdit ? EditRefusal::None : EditRefusal::NoEditRight;
}

QString ReportSql(diagnostics::DiagnosticKind kind, int number)
{
    return QStringLiteral("Select * From %1 Where Trans_Id = %2").arg(diagnostics::RadiologyTable(kind)).arg(number);
}

} // namespace RadiologyRules
