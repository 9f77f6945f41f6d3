// The SQL texts of the diagnostics' prints, without a window: the X-ray and
// ultrasound report (RadiologyPrint.h), the laboratory catalogue (Rep_425.h),
// the analysis's result sheet (Rep_431.h) and the culture-sensitivity sheet
// (Rep_431b.h). Each print unit opens its datasets on these texts.
#pragma once

#include "domain/diagnostics/RadiologyReport.h"

#include <QString>

namespace RadiologyPrint {

// The print's SQL for report `number` of the kind.
QString Sql(diagnostics::DiagnosticKind kind, int number);

} // namespace RadiologyPrint

namespace Rep425 {

QString Sql();

} // namespace Rep425

namespace Rep431 {

QString Sql(int transId);

} // namespace Rep431

namespace Rep431b {

QString HeaderSql(int transId);
QString TestsSql(int transId);
// The rows of a kind (sensitivity or culture) of every test of the analysis.
QString RowsSql(int transId, bool sensitivity);

} // namespace Rep431b
