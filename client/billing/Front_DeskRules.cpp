// The front desk's query, row money, colours, search criteria and editors.
#include "client/billing/Front_DeskRules.h"

#include "common/SqlText.h"
#include "domain/dates/DaySql.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Field.h"
#include "toolkit/core/VelText.h"

#include <unordered_set>

// Builds the day list's SQL and makes its row decisions as free functions that keep no state.
// FrontDeskSql delivers the rows, and the total can then be had in two ways:
// FrontDeskTotalCriteria as a condition for the database, or FrontDeskListTotal by walking the
// rows already loaded. A change to what counts therefore has to be made in both. The other
// functions turn one row or one typed text into amounts, a criterion, an editor command or a
// rights key, and know just the bill types 1 and 2.
QString FrontDeskSql(int day, int adjust)
{
    // The left joins keep an invoice that has no matching doctor, patient or waiting row, with
    // Null in those columns. Wait_List is matched on Bill_id and Bill_type together, the same pair
    // that FrontDeskListTotal takes as an invoice's identity.
    return QStringLiteral(
               "Select Bills_a.Clinic_ID AS Clinic_id, Bills_a.Bill_type, Bills_a.Contract_id, "
               "Bills_a.Contract_class_id, Bills_a.Cust_id, Bills_a.Bill_date, Bills_a.Bill_time, "
               "BillTypes.Name_a AS BillTypeA, BillTypes.Name_e AS BillTypeE, Bills_a.Bill_id, Bills_a.Amount, "
               "Bills_a.Deleted, Bills_a.Claim_id, Bills_a.IsPeriodic, Bills_a.Doctor_id, Doctors.Name_a AS "
               "DoctorNameA, Doctors.Name_e AS DoctorNameE, Customers.Cust_name, Customers.File_id, "
               "FileTypes.Name_a AS FileTypeA, FileTypes.Name_e AS FileTypeE, "
               "[Total_cost]-[Co_disc]-[Pat_disc] AS NetCost, Wait_List.WaitingId, Wait_List.Counter, "
               "Wait_List.ReferredBy, Wait_List.InsertTime, Wait_List.IsReturn, Wait_List.IsRad, Wait_List.IsLab, "
               "Wait_List.IsDoc, Wait_List.MoreData, Wait_List.InsertDate, Wait_Status.Name_a AS StatusA, "
               "Wait_Status.Name_e AS StatusE\r\n"
               "From Bills_a Left Join Doctors On Bills_a.Doctor_id = Doctors.Doctor_id "
               "Left Join BillTypes On Bills_a.Bill_type = BillTypes.Item_id "
               "Left Join DutyTypes On Bills_a.Duty_type = DutyTypes.Item_id "
               "Left Join Customers On Bills_a.Cust_id = Customers.Cust_id "
               "Left Join FileTypes On Customers.File_type = FileTypes.Item_id "
               "Left Join Wait_List On (Bills_a.Bill_id = Wait_List.Bill_id) And (Bills_a.Bill_type = "
               "Wait_List.Bill_type) "
               "Left Join Wait_Status On Wait_List.State = Wait_Status.status_ID\r\n"
               "Where ")
           + days::DateSql({QStringLiteral("Bills_a.Bill_date"), QStringLiteral("Bills_a.iAdjust")}, day, adjust)
           + QStringLiteral("\r\nOrder By Bills_a.Bill_time DESC");
}

QString FrontDeskTotalCriteria(int day, int adjust)
{
    return days::DateSql({QStringLiteral("Bill_date"), QStringLiteral("iAdjust")}, day, adjust)
           + QStringLiteral("and (Deleted = 0)");
}

Currency FrontDeskListTotal(ClientDataSet &list)
{
    Currency total;
    if (!list.Active())
        return total;
    // The fields are looked up once; inside the loop each read concerns the row that the scope
    // object has made active.
    Field &type = list.FieldByName(QStringLiteral("Bill_type"));
    Field &id = list.FieldByName(QStringLiteral("Bill_id"));
    Field &deleted = list.FieldByName(QStringLiteral("Deleted"));
    Field &net = list.FieldByName(QStringLiteral("NetCost"));
    std::unordered_set<uint64_t> counted;
    counted.reserve(size_t(list.RowCount()));
    for (int row = 0; row < list.RowCount(); ++row) {
        const ClientDataSet::ActiveRecordScope at(list, row);
        // NetCost is Null as soon as one of its three cost columns is Null, since SQL subtraction
        // passes Null on.
        if (deleted.IsNull() || deleted.AsBoolean() || net.IsNull())
            continue;
        // The bill type fills the upper 32 bits and the number the lower 32, so type 1 and type 2
        // may both hold bill 5 without clashing: type 2, bill 5 gives 2 * 2^32 + 5 = 8589934597.
        // The step through uint32_t keeps a negative number from spreading its sign into the
        // type's half.
        const uint64_t key = uint64_t(uint32_t(type.AsInteger())) << 32 | uint32_t(id.AsInteger());
        // insert reports false for a pair met before, so a second waiting row of the same invoice
        // adds nothing.
        if (counted.insert(key).second)
            total += net.AsCurrency();
    }
    return total;
}

QString FrontDeskStateMenuSql()
{
    // IN tests membership, so the repeated 3 brings no second menu row.
    return QStringLiteral("Select * From   Wait_Status  where status_ID in (0,1,2,3,3,4,6)");
}

FrontDeskRowMoney FrontDeskMoneyOf(Currency netCost, Currency amount)
{
    FrontDeskRowMoney m;
    // A net of 100 with 30 paid gives debit 70 and credit 30.
    m.debit = netCost - amount;
    m.credit = netCost - m.debit;
    if (m.debit < Currency())
        m.debit = Currency();
    if (m.credit < Currency())
        m.credit = Currency();
    return m;
}

uint32_t VoidedRowCell(uint32_t cell)
{
    return Vel::ShiftColor(cell, -16);
}

QString FindByNameCriteria(const QString &typed, bool rightToLeft)
{
    // The percent sign is added after the text alone, so a name has to begin with what was typed,
    // unless a leading star is typed.
    return (rightToLeft ? QStringLiteral("Cust_name Like ") : QStringLiteral("Cust_name_e Like "))
           + SqlText::likeLiteral(typed, u"", u"%", SqlText::Star::AnyText);
}

std::optional<QString> FindByFileCriteria(const QString &typed)
{
    const std::optional<int32_t> file = SqlText::parseInt32(typed);
    if (!file)
        return std::nullopt;
    // The SQL receives the parsed number, not the typed text, so nothing needs quoting.
    return QStringLiteral("File_id = ") + QString::number(*file);
}

FrontDeskOpen FrontDeskOpenOf(int billType, bool periodic, int billId, int doctorId, int contractId, int classId,
                              Currency custId)
{
    const QString cust = custId.toString(0);
    if (billType == 1) {
        // The editors receive their values as one text split by "|", where the order carries the
        // meaning: bill 12, doctor 3, patient 45 becomes "12|3|45".
        const QString args = QStringLiteral("%1|%2|").arg(billId).arg(doctorId) + cust;
        return periodic ? FrontDeskOpen{QStringLiteral("Edit_Normal_PeriodicProcs"),
                                        QStringLiteral("ShowEditNormalPeriodicProcs"), args}
                        : FrontDeskOpen{QStringLiteral("Edit_Normal_Invoice"), QStringLiteral("ShowEditNormalInvoice"),
                                        args};
    }
    if (billType == 2) {
        // A company invoice passes contract and class in place of the doctor, so its text has four
        // parts, with the patient still last.
        const QString args = QStringLiteral("%1|%2|%3|").arg(billId).arg(contractId).arg(classId) + cust;
        return periodic ? FrontDeskOpen{QStringLiteral("Edit_InsurPeriodic_Invoice"),
                                        QStringLiteral("ShowEditInsurPeriodicInvoice"), args}
                        : FrontDeskOpen{QStringLiteral("Edit_Invoice"), QStringLiteral("ShowEditInvoice"), args};
    }
    return {};
}

QString VoidRightKey(int billType)
{
    return billType == 1 ? QStringLiteral("117") : billType == 2 ? QStringLiteral("122") : QString();
}
