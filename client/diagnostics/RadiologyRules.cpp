// The report forms' edit refusals.
#include "client/diagnostics/RadiologyRules.h"

namespace RadiologyRules {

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

} // namespace RadiologyRules
