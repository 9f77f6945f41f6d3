// The laboratory analyses' saves.
#include "server/services/diagnostics/LabAnalyses.h"

#include "platform/base/Currency.h"

using namespace diagnostics;

namespace {

// Writes analysis headers to Analysis_a and their result rows to Analysis_Test_Items, joined by
// Trans_ID. Each public method hands a block to answer() whose first step is requireKindRight, so
// a user without the right is refused before the rest is read. The two saves then gather facts
// from the database, give them to a rule function and write only when refuseIf lets them go on;
// the row deletes test the Deleted flag themselves. A header has to be saved before its rows,
// because a row takes its laboratory from the stored header.
struct Stored
{
    bool found = false;
    int labId = 0;
    bool deleted = false;
};

} // namespace

// Only a stored AnalysisType of 1 counts as Sensitivity; 0, Null and other numbers count as
// Ordinary. A request that declares Sensitivity for a stored ordinary analysis is therefore judged
// by the ordinary right. Number 0 skips the query, since a new analysis has no row yet.
AnalysisType LabAnalyses::requireKindRight(int transId, AnalysisType declared)
{
    const std::optional<int> stored =
        transId == 0
            ? std::nullopt
            : intValue(QStringLiteral("Select IsNull(AnalysisType, 0) From Analysis_a Where Trans_ID = ?"), {transId});
    const AnalysisType kind = stored ? (*stored == 1 ? AnalysisType::Sensitivity : AnalysisType::Ordinary) : declared;
    if (!m_rights.allows(kind))
        refuseIf(DiagnosticsRefusal::NoPermission);
    return kind;
}

DiagnosticsAnswer LabAnalyses::SaveHeader(const AnalysisHeader &h)
{
    return answer([&] {
        requireKindRight(h.transId, h.type);
        AnalysisHeaderFacts f;
        f.header = h;
        if (h.transId != 0) {
            const sql::SqlResult stored =
                run(QStringLiteral("Select IsNull(Lab_ID, 0), IsNull(Deleted, 0) From Analysis_a Where Trans_ID = ?"),
                    {h.transId});
            // The lines below read the first row, so an absent analysis must be refused before
            // them.
            if (stored.rows.isEmpty())
                refuseIf(DiagnosticsRefusal::RecordMissing);
            f.storedLab = stored.rows.first().value(0).toInt();
            f.storedDeleted = stored.rows.first().value(1).toBool();
            f.hasRows =
                exists(QStringLiteral("Select Top 1 1 From Analysis_Test_Items Where Trans_Id = ?"), {h.transId});
        }
        refuseIf(AnalysisHeaderRefusal(f));
        // These nine values stand in the order of the placeholders of both statements below. The
        // Update appends its key and the Insert three columns of its own, so a new shared column
        // must go in at the same place in all three lists.
        const QVariantList values{
            QVariant::fromValue(Currency::fromUnits(h.custId)),
            h.refDoctorId,
            h.pathologistId,
            h.labId,
            h.date,
            h.time,
            h.comment,
            h.deleted ? 1 : 0,
            dateAdjust(QStringLiteral("Analysis_a"), QStringLiteral("Analysis_Date"), h.transId, h.date, h.iAdjust)};
        if (h.transId != 0) {
            run(QStringLiteral("Update Analysis_a Set Cust_ID = ?, Ref_Doctor_ID = ?, Pathologist_ID = ?, Lab_ID = ?, "
                               "Analysis_Date = ?, Analysis_time = ?, Rep_Comment = ?, Deleted = ?, iAdjust = ? "
                               "Where Trans_ID = ?"),
                values + QVariantList{h.transId});
            return h.transId;
        }
        // AnalysisType and User_Id are written by the Insert alone, which is why later saves leave
        // the kind and the creating user as they were.
        const int id = nextNumber(QStringLiteral("Analysis_a"), QStringLiteral("Trans_ID"));
        run(QStringLiteral("Insert Into Analysis_a (Cust_ID, Ref_Doctor_ID, Pathologist_ID, Lab_ID, Analysis_Date, "
                           "Analysis_time, Rep_Comment, Deleted, iAdjust, Trans_ID, AnalysisType, User_Id) "
                           "Values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            values + QVariantList{id, int(h.type), m_userId});
        return id;
    });
}

DiagnosticsAnswer LabAnalyses::SaveRow(const AnalysisRow &r)
{
    return answer([&] {
        const AnalysisType kind = requireKindRight(r.transId, r.type);
        AnalysisRowFacts f;
        f.row = r;
        const sql::SqlResult header =
            run(QStringLiteral("Select IsNull(Lab_ID, 0), IsNull(Deleted, 0) From Analysis_a Where Trans_ID = ?"),
                {r.transId});
        // Without a stored header the laboratory falls back to 0 and the lookups below run with
        // that; analysisSaved tells AnalysisRowRefusal that there was no header.
        f.analysisSaved = r.transId != 0 && !header.rows.isEmpty();
        const int lab = f.analysisSaved ? header.rows.first().value(0).toInt() : 0;
        f.analysisDeleted = f.analysisSaved && header.rows.first().value(1).toBool();
        // The kind compared is the one requireKindRight returned, not the one in the request. A
        // Null culture flag counts as 0, an ordinary test.
        f.testOfKind = exists(QStringLiteral("Select 1 From Lab_Tests Where Test_ID = ? And Lab_ID = ? And "
                                             "IsNull(CultureSenstivityTest, 0) = ?"),
                              {r.testId, lab, kind == AnalysisType::Sensitivity ? 1 : 0});
        f.itemOfTest =
            exists(QStringLiteral("Select 1 From Test_Items Where Item_ID = ? And Lab_ID = ? And Test_ID = ?"),
                   {r.itemId, lab, r.testId});
        // This looks for the new test and item, so a row that keeps both finds itself here. The
        // old numbers travel in f.row beside this fact.
        f.itemInAnalysis = exists(QStringLiteral("Select 1 From Analysis_Test_Items Where Trans_Id = ? And Lab_ID = ? "
                                                 "And Test_ID = ? And Item_ID = ?"),
                                  {r.transId, lab, r.testId, r.itemId});
        refuseIf(AnalysisRowRefusal(f));
        // The old pair is the key the row is stored under. Old 12/3 with new 12/5 updates the row
        // found as 12/3 and makes it 12/5; old 0/0 inserts.
        const bool isNew = r.oldTestId == 0 && r.oldItemId == 0;
        if (isNew) {
            run(QStringLiteral("Insert Into Analysis_Test_Items (Trans_Id, Lab_ID, Test_ID, Item_ID, Test_Result, "
                               "Test_Result_Memo) Values (?, ?, ?, ?, ?, ?)"),
                {r.transId, lab, r.testId, r.itemId, r.result, r.memo});
        } else if (run(QStringLiteral("Update Analysis_Test_Items Set Test_ID = ?, Item_ID = ?, Test_Result = ?, "
                                      "Test_Result_Memo = ? Where Trans_Id = ? And Test_ID = ? And Item_ID = ?"),
                       {r.testId, r.itemId, r.result, r.memo, r.transId, r.oldTestId, r.oldItemId})
                       .rowsAffected
                   == 0) {
            // No row under the old pair means it was removed or given another key since the user
            // read it.
            refuseIf(DiagnosticsRefusal::RecordMissing);
        }
        return r.transId;
    });
}

DiagnosticsAnswer LabAnalyses::DeleteRow(AnalysisType type, int transId, int testId, int itemId)
{
    return answer([&] {
        requireKindRight(transId, type);
        // An analysis that is not stored has no flag and counts as not voided, so the delete still
        // runs.
        if (intValue(QStringLiteral("Select IsNull(Deleted, 0) From Analysis_a Where Trans_ID = ?"), {transId})
                .value_or(0)
            != 0)
            refuseIf(DiagnosticsRefusal::RecordDeleted);
        run(QStringLiteral("Delete From Analysis_Test_Items Where Trans_Id = ? And Test_ID = ? And Item_ID = ?"),
            {transId, testId, itemId});
        return transId;
    });
}

DiagnosticsAnswer LabAnalyses::DeleteAllRows(AnalysisType type, int transId)
{
    return answer([&] {
        requireKindRight(transId, type);
        if (intValue(QStringLiteral("Select IsNull(Deleted, 0) From Analysis_a Where Trans_ID = ?"), {transId})
                .value_or(0)
            != 0)
            refuseIf(DiagnosticsRefusal::RecordDeleted);
        return int(run(QStringLiteral("Delete From Analysis_Test_Items Where Trans_Id = ?"), {transId}).rowsAffected);
    });
}

DiagnosticsAnswer LabAnalyses::CloseEmpty(AnalysisType type, int transId)
{
    return answer([&] {
        requireKindRight(transId, type);
        // Both conditions sit inside the Delete, so no separate read can go stale before it. With
        // analyses 41 and 42 both without rows, closing 41 answers 0 because 42 is higher, and
        // closing 42 answers 1.
        return int(run(QStringLiteral("Delete From Analysis_a Where Trans_ID = ? And Not Exists (Select 1 From "
                                      "Analysis_Test_Items Where Analysis_Test_Items.Trans_Id = ?) And Not Exists "
                                      "(Select 1 From Analysis_a As Later Where Later.Trans_ID > ?)"),
                       {transId, transId, transId})
                       .rowsAffected);
    });
}
