// TDiagnosticsService's calls over the data module's connection.
#include "client/diagnostics/DiagnosticsCalls.h"

#include "client/core/DataModule.h"
#include "client/core/ProxyCall.h"
#include "client/core/RemoteCallError.h"

using namespace diagnostics;

namespace DiagnosticsCalls {

// Turns typed diagnostics requests into named server calls and reads the JSON text that comes back
// as a DiagnosticsAnswer. Saves carrying a request object go through save() and CallSave, while
// the deletes, the closing of an empty analysis and the void pass plain numbers through call() and
// CallService. Both routes share the data module's connection and throw before sending when it is
// absent, so a caller has to handle RemoteCallError as well as an answer that is not ok().
DiagnosticsAnswer CallService(const QString &method, const QVariantList &params)
{
    if (!DM || !DM->Conn())
        throw RemoteCallError(QStringLiteral("Not connected to the server"));
    const remote::CallResult r = proxy::invoke(*DM->Conn(), method, params);
    return DiagnosticsAnswerFromJson(r.result.toString());
}

// Same path as CallService except for invokeSaveOnce, so params must begin with the request's
// JSON, where the request id goes.
DiagnosticsAnswer CallSave(const QString &method, const QVariantList &params)
{
    if (!DM || !DM->Conn())
        throw RemoteCallError(QStringLiteral("Not connected to the server"));
    const remote::CallResult r = proxy::invokeSaveOnce(*DM->Conn(), method, params);
    return DiagnosticsAnswerFromJson(r.result.toString());
}

namespace {

DiagnosticsAnswer call(const char *method, const QVariantList &params)
{
    return CallService(QStringLiteral("TDiagnosticsService.") + QLatin1String(method), params);
}

// The wrappers pass the request's JSON as the sole parameter, which puts it in the first place
// that CallSave relies on.
DiagnosticsAnswer save(const char *method, const QVariantList &params)
{
    return CallSave(QStringLiteral("TDiagnosticsService.") + QLatin1String(method), params);
}

} // namespace

DiagnosticsAnswer SaveLab(const LabSaveRequest &request)
{
    return save("SaveLab", {ToJson(request)});
}

DiagnosticsAnswer DeleteLab(int labId)
{
    return call("DeleteLab", {labId});
}

DiagnosticsAnswer SaveTest(const TestSaveRequest &request)
{
    return save("SaveTest", {ToJson(request)});
}

DiagnosticsAnswer DeleteTest(int labId, int testId)
{
    return call("DeleteTest", {labId, testId});
}

DiagnosticsAnswer SaveItem(const ItemSaveRequest &request)
{
    return save("SaveItem", {ToJson(request)});
}

DiagnosticsAnswer DeleteItem(int labId, int testId, int itemId)
{
    return call("DeleteItem", {labId, testId, itemId});
}

DiagnosticsAnswer DeleteAllItems(int labId, int testId)
{
    return call("DeleteAllItems", {labId, testId});
}

DiagnosticsAnswer SaveRadiologyReport(const RadiologyReport &report)
{
    return save("SaveRadiologyReport", {RadiologyReportToJson(report)});
}

DiagnosticsAnswer SaveAnalysis(const AnalysisHeader &header)
{
    return save("SaveAnalysis", {ToJson(header)});
}

DiagnosticsAnswer SaveAnalysisRow(const AnalysisRow &row)
{
    return save("SaveAnalysisRow", {ToJson(row)});
}

DiagnosticsAnswer DeleteAnalysisRow(AnalysisType type, int transId, int testId, int itemId)
{
    // The enum travels as an int because the parameters are QVariants. They are matched by
    // position, and swapping two of these numbers would still compile.
    return call("DeleteAnalysisRow", {int(type), transId, testId, itemId});
}

DiagnosticsAnswer DeleteAllAnalysisRows(AnalysisType type, int transId)
{
    return call("DeleteAllAnalysisRows", {int(type), transId});
}

DiagnosticsAnswer CloseEmptyAnalysis(AnalysisType type, int transId)
{
    return call("CloseEmptyAnalysis", {int(type), transId});
}

DiagnosticsAnswer VoidRecord(DiagnosticKind kind, int transId)
{
    return call("VoidRecord", {int(kind), transId});
}

} // namespace DiagnosticsCalls
