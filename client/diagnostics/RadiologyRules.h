// The X-ray and ultrasound forms' decisions without a window: the query of a
// report and which refusal an edit of one meets. The two forms ask the same
// two questions in their own order: the X-ray form the Edit right first ("You
// do not have permission to do this task"), then the voided state (message
// 13); the ultrasound form the voided state first, then the right (message 5).
#pragma once

#include "domain/diagnostics/RadiologyReport.h"

namespace RadiologyRules {

enum class EditRefusal {
    None,
    NoPermission, // "You do not have permission to do this task"
    Voided, // message 13
    NoEditRight, // message 5
};

EditRefusal EditRefusalOf(diagnostics::DiagnosticKind kind, bool mayEdit, bool voided);

// The report of that number in the kind's table.
QString ReportSql(diagnostics::DiagnosticKind kind, int number);

// The form's numbered messages.
enum Message {
    MsgNoDeleteRight = 4,
    MsgNoEditRight = 5,
    MsgVoided = 13,
    MsgReferenceDoctor = 16,
    MsgRadiologist = 17,
    MsgDeletedStatus = 23,
};

} // namespace RadiologyRules
