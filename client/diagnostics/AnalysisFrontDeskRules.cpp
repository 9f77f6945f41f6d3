// The diagnostics day lists' void.
#include "client/diagnostics/AnalysisFrontDeskRules.h"

// Builds the Update that marks one record as deleted, choosing the table by the row's kind; an
// unknown kind gives an empty string, which a caller must check for before running it.
QString DiagnosticsVoidSql(int tType, int transId)
{
    switch (tType) {
    case 1:
    case 2:
        // Kinds 1 and 2 share this table, so kind 2 with number 15 becomes Trans_Id=15 and
        // AnalysisType=1. Deleted=0 makes a second void match no row.
        return QStringLiteral("Update Analysis_a Set Deleted=1 Where Trans_Id=%1 and Deleted=0 and AnalysisType=%2")
            .arg(transId)
            .arg(tType - 1);
    case 3:
        return QStringLiteral("Update XRays Set Deleted=1 Where Trans_Id=%1 and Deleted=0").arg(transId);
    case 4:
        return QStringLiteral("Update UltraSoundTrans Set Deleted=1 Where Trans_Id=%1 and Deleted=0").arg(transId);
    default:
        return QString();
    }
}
