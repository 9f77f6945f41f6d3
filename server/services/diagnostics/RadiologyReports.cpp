// Saving the X-ray and ultrasound reports, rows of XRays and UltraSoundTrans.
#include "server/services/diagnostics/RadiologyReports.h"

#include "platform/base/Currency.h"

using namespace diagnostics;

// Saves one report into the table of its kind, building the statement from two parallel lists,
// columns and values. The request is checked first, then the stored row or the next number, and
// only then are the lists filled. Both kinds share the first seven columns; the text columns
// differ.
DiagnosticsAnswer RadiologyReports::Save(const RadiologyReport &r)
{
    return answer([&] {
        refuseIf(RadiologySaveRefusal(r));
        const QString table = RadiologyTable(r.kind);
        const bool ultraSound = r.kind == DiagnosticKind::UltraSound;
        int id = r.transId;
        if (id != 0) {
            const std::optional<int> deleted =
                intValue(QStringLiteral("Select IsNull(Deleted, 0) From %1 Where Trans_Id = ?").arg(table), {id});
            // The flag is read through the optional on the next step, so a missing row must be
            // refused first.
            if (!deleted)
                refuseIf(DiagnosticsRefusal::RecordMissing);
            if (*deleted != 0)
                refuseIf(DiagnosticsRefusal::RecordDeleted);
        } else {
            id = nextNumber(table, QStringLiteral("Trans_Id"));
        }
        QStringList columns{QStringLiteral("Trans_date"),    QStringLiteral("Trans_Time"),    QStringLiteral("Cust_ID"),
                            QStringLiteral("Ref_Doctor_ID"), QStringLiteral("Rad_Doctor_Id"), QStringLiteral("Deleted"),
                            QStringLiteral("iAdjust")};
        QVariantList values{r.transDate,
                            r.transTime,
                            QVariant::fromValue(Currency::fromUnits(r.custId)),
                            r.refDoctorId,
                            r.radDoctorId,
                            r.deleted ? 1 : 0,
                            dateAdjust(table, QStringLiteral("Trans_date"), r.transId, r.transDate, r.iAdjust)};
        if (ultraSound) {
            // Column names and texts are paired by index, so both arrays must keep the same order.
            for (int i = 0; i < UltraSoundTextCount; ++i) {
                columns << QLatin1String(UltraSoundTextColumns[size_t(i)]);
                values << r.texts[size_t(i)];
            }
        } else {
            columns << QStringLiteral("Report");
            values << r.report;
        }
        if (r.transId == 0) {
            columns << QStringLiteral("User_ID") << QStringLiteral("Trans_Id");
            values << m_userId << id;
            // One marker is made per column: an X-ray report has 7 + 1 + 2 = 10 columns and so 10
            // markers.
            run(QStringLiteral("Insert Into %1 (%2) Values (%3)")
                    .arg(table, columns.join(QStringLiteral(", ")),
                         QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                values);
        } else {
            // The key goes last, for the Where. Joining 8 columns with " = ?, " gives 7 markers
            // and the format adds the eighth. The creating user is not in the list and stays.
            values << id;
            run(QStringLiteral("Update %1 Set %2 = ? Where Trans_Id = ?")
                    .arg(table, columns.join(QStringLiteral(" = ?, "))),
                values);
        }
        return id;
    });
}
