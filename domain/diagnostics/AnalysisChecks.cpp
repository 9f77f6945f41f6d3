// The laboratory analyses' checks and requests.
#include "domain/diagnostics/AnalysisChecks.h"

#include "domain/diagnostics/DiagnosticsJson.h"

namespace diagnostics {

namespace {

using R = DiagnosticsRefusal;

// Decides whether an analysis header or a result row may be saved, and carries both between the
// screen and the server as JSON text. The refusal functions look only at the facts handed to them
// and stop at the first check that fails, so the order of the checks decides which message the
// user gets. Each ToJson has a FromJson that reads the same keys, and a key renamed in one must be
// renamed in the other. Reading does not run the save checks: a header with laboratory 0 reads
// well and is refused later.
AnalysisType typeOf(int value)
{
    // Only 1 gives Sensitivity; 0 and any other number, 7 for example, give Ordinary without a
    // refusal.
    return value == 1 ? AnalysisType::Sensitivity : AnalysisType::Ordinary;
}

} // namespace

QString AnalysisScreenKey(AnalysisType type)
{
    return type == AnalysisType::Sensitivity ? QStringLiteral("Lab_Analysis_Sen") : QStringLiteral("Lab_Analysis");
}

DiagnosticsRefusal AnalysisHeaderRefusal(const AnalysisHeaderFacts &f)
{
    // storedLab also tells a saved analysis from a new one, so storedDeleted counts only when
    // there is a stored header.
    if (f.storedLab && f.storedDeleted)
        return R::RecordDeleted;
    if (f.header.refDoctorId == 0)
        return R::AnalysisReferenceDoctor;
    if (f.header.pathologistId == 0)
        return R::Pathologist;
    if (f.header.labId == 0)
        return R::LaboratoryMissing;
    // Stored laboratory 3 and typed 4 is refused once there are rows, because the rows take their
    // laboratory from the analysis. Without rows the change passes.
    if (f.storedLab && *f.storedLab != f.header.labId && f.hasRows)
        return R::LaboratoryLocked;
    return R::None;
}

DiagnosticsRefusal AnalysisRowRefusal(const AnalysisRowFacts &f)
{
    if (!f.analysisSaved)
        return R::AnalysisNotSaved;
    if (f.analysisDeleted)
        return R::RecordDeleted;
    if (f.row.testId == 0)
        return R::RowTestMissing;
    if (f.row.itemId == 0)
        return R::RowItemMissing;
    if (!f.testOfKind)
        return R::RowTestInvalid;
    if (!f.itemOfTest)
        return R::RowItemInvalid;
    // A new row has old numbers 0 and its own are not 0 by now, so it counts as moved. A stored
    // row of test 5, item 2 saved again with only a new result has not moved, and finding its item
    // in the analysis is no refusal.
    const bool moved = f.row.testId != f.row.oldTestId || f.row.itemId != f.row.oldItemId;
    if (moved && f.itemInAnalysis)
        return R::RowItemExists;
    return R::None;
}

QString ToJson(const AnalysisHeader &h)
{
    return JsonText({{QStringLiteral("Trans_ID"), h.transId},
                     {QStringLiteral("AnalysisType"), int(h.type)},
                     {QStringLiteral("Cust_ID"), double(h.custId)},
                     {QStringLiteral("Ref_Doctor_ID"), h.refDoctorId},
                     {QStringLiteral("Pathologist_ID"), h.pathologistId},
                     {QStringLiteral("Lab_ID"), h.labId},
                     {QStringLiteral("Analysis_Date"), h.date},
                     {QStringLiteral("Analysis_time"), h.time},
                     {QStringLiteral("Rep_Comment"), h.comment},
                     {QStringLiteral("Deleted"), h.deleted},
                     {QStringLiteral("iAdjust"), h.iAdjust}});
}

QString ToJson(const AnalysisRow &r)
{
    // Keys are case-sensitive: the row writes Trans_Id where the header writes Trans_ID.
    return JsonText({{QStringLiteral("Trans_Id"), r.transId},
                     {QStringLiteral("AnalysisType"), int(r.type)},
                     {QStringLiteral("oldTestId"), r.oldTestId},
                     {QStringLiteral("oldItemId"), r.oldItemId},
                     {QStringLiteral("Test_ID"), r.testId},
                     {QStringLiteral("Item_ID"), r.itemId},
                     {QStringLiteral("Test_Result"), r.result},
                     {QStringLiteral("Test_Result_Memo"), r.memo}});
}

bool FromJson(const QString &json, AnalysisHeader &h, QString *why)
{
    JsonRequest in(json, QStringLiteral("The analysis"));
    // Filled apart from h, so a refused request leaves the caller's header as it was.
    AnalysisHeader read;
    read.transId = in.integer("Trans_ID");
    read.type = typeOf(in.integer("AnalysisType"));
    read.custId = in.large("Cust_ID");
    read.refDoctorId = in.integer("Ref_Doctor_ID");
    read.pathologistId = in.integer("Pathologist_ID");
    read.labId = in.integer("Lab_ID");
    read.date = in.date("Analysis_Date");
    read.time = in.time("Analysis_time");
    read.comment = in.text("Rep_Comment");
    read.deleted = in.flag("Deleted");
    read.iAdjust = in.adjust("iAdjust");
    // One test after the last read is enough, since the reader keeps its first reason.
    if (!in.ok()) {
        if (why)
            *why = in.why();
        return false;
    }
    h = read;
    return true;
}

bool FromJson(const QString &json, AnalysisRow &r, QString *why)
{
    JsonRequest in(json, QStringLiteral("The result row"));
    AnalysisRow read;
    read.transId = in.integer("Trans_Id");
    read.type = typeOf(in.integer("AnalysisType"));
    read.oldTestId = in.integer("oldTestId");
    read.oldItemId = in.integer("oldItemId");
    read.testId = in.integer("Test_ID");
    read.itemId = in.integer("Item_ID");
    // The result is held to its column's length; the memo has no limit.
    read.result = in.text("Test_Result", AnalysisResultLength);
    read.memo = in.text("Test_Result_Memo");
    if (!in.ok()) {
        if (why)
            *why = in.why();
        return false;
    }
    r = read;
    return true;
}

} // namespace diagnostics
