// TDiagnosticsService's methods over the diagnostics operations.
#include "server/services/diagnostics/DiagnosticsService.h"

#include "server/services/GuardedOperation.h"
#include "server/services/diagnostics/LabAnalyses.h"
#include "server/services/diagnostics/LabCatalogue.h"
#include "server/services/diagnostics/RadiologyReports.h"
#include "server/services/SaveOnce.h"

using remote::Call;
using namespace diagnostics;

namespace {

// Routes laboratory and radiology calls to LabCatalogue, RadiologyReports and LabAnalyses, and
// voids records with a statement of its own. Saves decode their JSON inside SaveOnce::Serve and
// derive the actions to ask from it; deletes take plain numbers and go straight to the guard.
// Catalogue and report calls ask the right of one known screen. Analysis calls work out the rights
// for both kinds and hand them to the operation, which settles the matter by the stored kind.
const QString catalogueKey = QStringLiteral("Labs_Tests_items_Details");
const QString add = QStringLiteral("Add");
const QString edit = QStringLiteral("Edit");
const QString deleteAction = QStringLiteral("Delete");

int intArg(const Call &call, int index)
{
    return int(call.argInt(index));
}

// The screen whose right a report's save asks: that of its kind, or of
// either kind when the report cannot be read (the save then fails alike).
QStringList radiologyKeys(const Call &call)
{
    QString why;
    // The reason is dropped here; SaveRadiologyReport decodes the text again and reports it.
    if (const std::optional<RadiologyReport> r = RadiologyReportFromJson(call.argText(0), &why))
        return {RadiologyScreenKey(r->kind)};
    return {RadiologyScreenKey(DiagnosticKind::XRay), RadiologyScreenKey(DiagnosticKind::UltraSound)};
}
// The screens whose rights a save of either kind asks.
QStringList analysisKeys()
{
    return {AnalysisScreenKey(AnalysisType::Ordinary), AnalysisScreenKey(AnalysisType::Sensitivity)};
}

// The request of argument 0, or the call fails with the reason.
template <typename Request>
bool readRequest(Call &call, const char *method, Request &request)
{
    QString why;
    // The type of request selects the FromJson overload, so one helper serves the catalogue and
    // analysis requests. On false the call has already been failed and the caller must just
    // return.
    if (FromJson(call.argText(0), request, &why))
        return true;
    call.fail(QLatin1String(method) + QStringLiteral(": ") + why);
    return false;
}

QStringList saveActions(bool isNew)
{
    // A list rather than a single action, so that a save which also deletes can append Delete to
    // it.
    return {isNew ? add : edit};
}

} // namespace

void TDiagnosticsService::SaveLab(Call &call)
{
    // The catalogue key is known without the request, so decoding can wait for the body. isNew
    // then selects the right, and the same request goes on to the operation.
    SaveOnce::Serve(call, QStringLiteral("TDiagnosticsService.SaveLab"), SaveOnce::IdIn::Row, {catalogueKey}, [&] {
        LabSaveRequest r;
        if (readRequest(call, "SaveLab", r))
            AnswerGuardedOperation<LabCatalogue>(call, "SaveLab", catalogueKey, saveActions(r.isNew),
                                                 [&](LabCatalogue &op) { return op.SaveLab(r); });
    });
}

void TDiagnosticsService::DeleteLab(Call &call)
{
    AnswerGuardedOperation<LabCatalogue>(call, "DeleteLab", catalogueKey, {deleteAction},
                                         [&](LabCatalogue &op) { return op.DeleteLab(intArg(call, 0)); });
}

void TDiagnosticsService::SaveTest(Call &call)
{
    SaveOnce::Serve(call, QStringLiteral("TDiagnosticsService.SaveTest"), SaveOnce::IdIn::Row, {catalogueKey}, [&] {
        TestSaveRequest r;
        if (readRequest(call, "SaveTest", r))
            AnswerGuardedOperation<LabCatalogue>(call, "SaveTest", catalogueKey, saveActions(r.isNew),
                                                 [&](LabCatalogue &op) { return op.SaveTest(r); });
    });
}

void TDiagnosticsService::DeleteTest(Call &call)
{
    AnswerGuardedOperation<LabCatalogue>(call, "DeleteTest", catalogueKey, {deleteAction}, [&](LabCatalogue &op) {
        // Argument order is laboratory, then test; DeleteItem adds the item as a third.
        return op.DeleteTest(intArg(call, 0), intArg(call, 1));
    });
}

void TDiagnosticsService::SaveItem(Call &call)
{
    SaveOnce::Serve(call, QStringLiteral("TDiagnosticsService.SaveItem"), SaveOnce::IdIn::Row, {catalogueKey}, [&] {
        ItemSaveRequest r;
        if (readRequest(call, "SaveItem", r))
            AnswerGuardedOperation<LabCatalogue>(call, "SaveItem", catalogueKey, saveActions(r.isNew),
                                                 [&](LabCatalogue &op) { return op.SaveItem(r); });
    });
}

void TDiagnosticsService::DeleteItem(Call &call)
{
    AnswerGuardedOperation<LabCatalogue>(call, "DeleteItem", catalogueKey, {deleteAction}, [&](LabCatalogue &op) {
        return op.DeleteItem(intArg(call, 0), intArg(call, 1), intArg(call, 2));
    });
}

void TDiagnosticsService::DeleteAllItems(Call &call)
{
    AnswerGuardedOperation<LabCatalogue>(call, "DeleteAllItems", catalogueKey, {deleteAction}, [&](LabCatalogue &op) {
        return op.DeleteAllItems(intArg(call, 0), intArg(call, 1));
    });
}

void TDiagnosticsService::SaveRadiologyReport(Call &call)
{
    // The screen keys are needed before the body runs, so the report is decoded once for them and
    // once more inside for the save.
    SaveOnce::Serve(
        call, QStringLiteral("TDiagnosticsService.SaveRadiologyReport"), SaveOnce::IdIn::Row, radiologyKeys(call), [&] {
            QString why;
            const std::optional<RadiologyReport> r = RadiologyReportFromJson(call.argText(0), &why);
            if (!r) {
                call.fail(QStringLiteral("SaveRadiologyReport: ") + why);
                return;
            }
            // Number 0 marks a new report, as it does for an analysis header.
            QStringList actions = saveActions(r->transId == 0);
            // Marking a report deleted needs Delete besides the save's own right: report 7 sent as
            // deleted asks both Edit and Delete.
            if (r->deleted)
                actions << deleteAction;
            AnswerGuardedOperation<RadiologyReports>(call, "SaveRadiologyReport", RadiologyScreenKey(r->kind), actions,
                                                     [&](RadiologyReports &op) { return op.Save(*r); });
        });
}

namespace {

AnalysisType typeArg(const Call &call, int index)
{
    // Only 1 selects the sensitivity kind; 0 and every other number are taken as ordinary.
    return call.argInt(index) == 1 ? AnalysisType::Sensitivity : AnalysisType::Ordinary;
}

// Answers `body` over the analyses with the kinds whose screen allows every
// action of `actions`; the operation asks the right of the stored kind.
template <typename F>
void serveAnalyses(Call &call, const char *method, const QStringList &actions, F &&body)
{
    // The order is ordinary, then sensitivity. A user allowed only on the ordinary screen gets
    // true and false: the guard lets the call through, and the operation still has to refuse a
    // sensitivity record.
    const AnalysisKindRights rights{UserMay(call, AnalysisScreenKey(AnalysisType::Ordinary), actions),
                                    UserMay(call, AnalysisScreenKey(AnalysisType::Sensitivity), actions)};
    // The operation is built on the connection the guard hands over and carries the session's
    // user, not one named in the request.
    AnswerGuarded(call, method, rights.any(), [&](sql::SqlConnection &db) {
        LabAnalyses op(db, call.session().user().id, rights);
        return body(op);
    });
}

} // namespace

void TDiagnosticsService::SaveAnalysis(Call &call)
{
    SaveOnce::Serve(call, QStringLiteral("TDiagnosticsService.SaveAnalysis"), SaveOnce::IdIn::Row, analysisKeys(), [&] {
        AnalysisHeader h;
        if (!readRequest(call, "SaveAnalysis", h))
            return;
        QStringList actions = saveActions(h.transId == 0);
        // As with reports, a header sent as deleted asks Delete in addition to Add or Edit.
        if (h.deleted)
            actions << deleteAction;
        serveAnalyses(call, "SaveAnalysis", actions, [&](LabAnalyses &op) { return op.SaveHeader(h); });
    });
}

void TDiagnosticsService::SaveAnalysisRow(Call &call)
{
    SaveOnce::Serve(call, QStringLiteral("TDiagnosticsService.SaveAnalysisRow"), SaveOnce::IdIn::Row, analysisKeys(),
                    [&] {
                        AnalysisRow r;
                        if (!readRequest(call, "SaveAnalysisRow", r))
                            return;
                        // A row is new only when both old numbers are 0. Old test 3 with old item
                        // 0 already counts as an edit and asks Edit.
                        serveAnalyses(call, "SaveAnalysisRow", saveActions(r.oldTestId == 0 && r.oldItemId == 0),
                                      [&](LabAnalyses &op) { return op.SaveRow(r); });
                    });
}

void TDiagnosticsService::DeleteAnalysisRow(Call &call)
{
    serveAnalyses(call, "DeleteAnalysisRow", {deleteAction}, [&](LabAnalyses &op) {
        // Arguments are the kind, the analysis number, the test and the item, in that order.
        return op.DeleteRow(typeArg(call, 0), intArg(call, 1), intArg(call, 2), intArg(call, 3));
    });
}

void TDiagnosticsService::DeleteAllAnalysisRows(Call &call)
{
    serveAnalyses(call, "DeleteAllAnalysisRows", {deleteAction},
                  [&](LabAnalyses &op) { return op.DeleteAllRows(typeArg(call, 0), intArg(call, 1)); });
}

void TDiagnosticsService::CloseEmptyAnalysis(Call &call)
{
    // Closing asks the Delete right, like the row deletes above.
    serveAnalyses(call, "CloseEmptyAnalysis", {deleteAction},
                  [&](LabAnalyses &op) { return op.CloseEmpty(typeArg(call, 0), intArg(call, 1)); });
}

namespace {

// The screen key and the void statement of a record kind; an empty key for
// a kind there is not.
struct VoidOf
{
    QString screenKey;
    // Holds one placeholder, for the record's number; VoidRecord binds just that.
    QString sql;
};

VoidOf voidOf(int kind)
{
    switch (kind) {
    case int(DiagnosticKind::Analysis):
    case int(DiagnosticKind::SensitivityAnalysis):
        // The two analysis kinds share one table, and the record kind is one above the
        // AnalysisType: 1 becomes 0 and 2 becomes 1. The type is also in the condition, so the
        // right for one kind cannot void a record of the other. Renumbering either enum breaks
        // this mapping.
        return {AnalysisScreenKey(AnalysisType(kind - 1)),
                QStringLiteral("Update Analysis_a Set Deleted = 1 Where Trans_Id = ? And Deleted = 0 And "
                               "AnalysisType = %1")
                    .arg(kind - 1)};
    case int(DiagnosticKind::XRay):
        return {RadiologyScreenKey(DiagnosticKind::XRay),
                QStringLiteral("Update XRays Set Deleted = 1 Where Trans_Id = ? And Deleted = 0")};
    case int(DiagnosticKind::UltraSound):
        return {RadiologyScreenKey(DiagnosticKind::UltraSound),
                QStringLiteral("Update UltraSoundTrans Set Deleted = 1 Where Trans_Id = ? And Deleted = 0")};
    // The empty result is the sign VoidRecord tests, so a new kind needs a case here before it can
    // be voided.
    default:
        return {};
    }
}

} // namespace

void TDiagnosticsService::VoidRecord(Call &call)
{
    const VoidOf what = voidOf(intArg(call, 0));
    const int id = intArg(call, 1);
    // Must come before the guard, since without a screen key there is no right to ask. The call
    // itself fails; no DiagnosticsAnswer is sent.
    if (what.screenKey.isEmpty())
        return call.fail(QStringLiteral("VoidRecord: there is no record kind %1").arg(intArg(call, 0)));
    // A single update run directly on the connection, without an operation class, so database
    // errors are turned into answers here.
    AnswerGuarded(call, "VoidRecord", UserMay(call, what.screenKey, {deleteAction}), [&](sql::SqlConnection &db) {
        const sql::SqlResult r = db.execute(what.sql, {id});
        if (!r.ok)
            return DiagnosticsAnswer::refused(DiagnosticsRefusal::Failure, r.error);
        // The update matches only a record of this kind not yet voided, so voiding number 15 twice
        // answers 15 first and RecordMissing the second time.
        if (r.rowsAffected != 1)
            return DiagnosticsAnswer::refused(DiagnosticsRefusal::RecordMissing);
        DiagnosticsAnswer a;
        a.id = id;
        return a;
    });
}

void TDiagnosticsService::Publish(remote::ServerClassRegistry &registry)
{
    using remote::in;
    const auto I = remote::ValueType::Integer;
    const auto T = remote::ValueType::Text;
    auto spec = remote::ServerClassInfo::of<TDiagnosticsService>(QStringLiteral("TDiagnosticsService"));
    // Clients call by these names. Each list must agree in number and type with the arguments its
    // method reads by index, so DeleteAnalysisRow declares four integers for indexes 0 to 3.
    spec.method(QStringLiteral("SaveLab"), {in(T)}, T, &TDiagnosticsService::SaveLab)
        .method(QStringLiteral("DeleteLab"), {in(I)}, T, &TDiagnosticsService::DeleteLab)
        .method(QStringLiteral("SaveTest"), {in(T)}, T, &TDiagnosticsService::SaveTest)
        .method(QStringLiteral("DeleteTest"), {in(I), in(I)}, T, &TDiagnosticsService::DeleteTest)
        .method(QStringLiteral("SaveItem"), {in(T)}, T, &TDiagnosticsService::SaveItem)
        .method(QStringLiteral("DeleteItem"), {in(I), in(I), in(I)}, T, &TDiagnosticsService::DeleteItem)
        .method(QStringLiteral("DeleteAllItems"), {in(I), in(I)}, T, &TDiagnosticsService::DeleteAllItems)
        .method(QStringLiteral("SaveRadiologyReport"), {in(T)}, T, &TDiagnosticsService::SaveRadiologyReport)
        .method(QStringLiteral("SaveAnalysis"), {in(T)}, T, &TDiagnosticsService::SaveAnalysis)
        .method(QStringLiteral("SaveAnalysisRow"), {in(T)}, T, &TDiagnosticsService::SaveAnalysisRow)
        .method(QStringLiteral("DeleteAnalysisRow"), {in(I), in(I), in(I), in(I)}, T,
                &TDiagnosticsService::DeleteAnalysisRow)
        .method(QStringLiteral("DeleteAllAnalysisRows"), {in(I), in(I)}, T, &TDiagnosticsService::DeleteAllAnalysisRows)
        .method(QStringLiteral("CloseEmptyAnalysis"), {in(I), in(I)}, T, &TDiagnosticsService::CloseEmptyAnalysis)
        .method(QStringLiteral("VoidRecord"), {in(I), in(I)}, T, &TDiagnosticsService::VoidRecord);
    // Moved into the registry, so every method has to be added to spec before this.
    registry.add(std::move(spec));
}
