// The dental laboratory transactions' rows.
#include "domain/diagnostics/DentalLabTransaction.h"

#include "domain/diagnostics/DiagnosticsJson.h"

namespace diagnostics {

// Checks a dental laboratory transaction before its save and carries it as JSON text. The check
// answers the first missing choice in a fixed order, then a negative cost. The reader tests only
// the form of the values, so a transaction with tooth 0 reads well and is refused by the check; a
// save needs both.
DiagnosticsRefusal DentalLabTransactionRefusal(const DentalLabTransaction &t)
{
    if (t.toothId == 0)
        return DiagnosticsRefusal::DentalToothMissing;
    if (t.custId == 0)
        return DiagnosticsRefusal::DentalPatientMissing;
    if (t.labId == 0)
        return DiagnosticsRefusal::DentalLabMissing;
    if (t.refDoctorId == 0)
        return DiagnosticsRefusal::DentalDoctorMissing;
    if (t.technId == 0)
        return DiagnosticsRefusal::DentalTechnicianMissing;
    if (t.cost < Currency())
        return DiagnosticsRefusal::DentalCostInvalid;
    return DiagnosticsRefusal::None;
}

QString DentalLabTransactionToJson(const DentalLabTransaction &t)
{
    // The patient's number goes as a double, exact up to the limit the reader accepts; the cost
    // goes as text to stay exact.
    return JsonText({{QStringLiteral("Trans_Id"), t.transId},
                     {QStringLiteral("Trans_date"), t.transDate},
                     {QStringLiteral("Trans_Time"), t.transTime},
                     {QStringLiteral("Cust_ID"), double(t.custId)},
                     {QStringLiteral("Ref_doctor_ID"), t.refDoctorId},
                     {QStringLiteral("Lab_ID"), t.labId},
                     {QStringLiteral("Techn_Id"), t.technId},
                     {QStringLiteral("Tooth_id"), t.toothId},
                     {QStringLiteral("Remarks"), t.remarks},
                     {QStringLiteral("Cost"), MoneyText(t.cost)}});
}

std::optional<DentalLabTransaction> DentalLabTransactionFromJson(const QString &json, QString *why)
{
    JsonRequest in(json, QStringLiteral("The dental laboratory transaction"));
    DentalLabTransaction t;
    t.transId = in.integer("Trans_Id");
    t.transDate = in.date("Trans_date");
    t.transTime = in.time("Trans_Time");
    t.custId = in.large("Cust_ID");
    t.refDoctorId = in.integer("Ref_doctor_ID");
    // Laboratory, technician and tooth must lie within -32768 to 32767, while the doctor's number
    // may use the whole int range.
    t.labId = in.smallint("Lab_ID");
    t.technId = in.smallint("Techn_Id");
    t.toothId = in.smallint("Tooth_id");
    t.remarks = in.text("Remarks");
    t.cost = in.money("Cost");
    // A single failed value drops the whole transaction.
    if (!in.ok()) {
        if (why)
            *why = in.why();
        return std::nullopt;
    }
    return t;
}

} // namespace diagnostics
