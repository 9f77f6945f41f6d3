// The e-claims navigator's rules.
#include "client/diagnostics/Waseel_NavigatorRules.h"

#include "client/core/CommonClient.h"
#include "common/SqlText.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Field.h"

using namespace billing;

namespace WaseelNavigatorRules {

namespace {

// The select list and joins of the search (the form's numbered text 1).
const char *const searchSelect =
    "Select Cast(0 As Bit) As Checked, Bills_a.Bill_id, Bills_a.Bill_date, Bills_a.Bill_time, Bills_a.Doctor_id, "
    "Bills_a.Clinic_id, Bills_a.Contract_id, Bills_a.Contract_class_id, Bills_a.Co_disc, Bills_a.Pat_disc, "
    "Bills_a.Total_Cost, Bills_a.Followup_date, Bills_a.Followup_done, Bills_a.Cust_id, Bills_a.DIAGNOSISCODE, "
    "Bills_a.MAINSYMPTOM, Bills_a.SIGNIFICANTSIGN, Bills_a.OTHERCOND, Bills_a.DURATIONOFILLNESS, "
    "Bills_a.UNITOFDURATION, Bills_a.TEMPERATURE, Bills_a.BLOODPRESSURE, Bills_a.PULSE, Bills_a.RESPIRATORYRATE, "
    "Bills_a.WEIGH, Bills_a.LASTMENSTRUATIONPERIOD, Bills_a.Claim_id, Customers.File_id, Customers.Cust_name, "
    "Customers.Cust_name_e, IsNull(Customers.Cust_name, '') + ' ' + IsNull(Customers.Family_nameA, '') As "
    "Full_Cust_name, IsNull(Customers.Cust_name_e, '') + ' ' + IsNull(Customers.Family_nameE, '') As "
    "Full_Cust_name_e, Customers.Family_nameA, Customers.Family_nameE, Customers.Reg_date, Customers.National_id, "
    "Customers.Birth_date, Customers.Cust_Age, Customers.Female, Customers.Phone, Customers.Card_id, "
    "Customers.Class_id, Customers.Passport_id, Customers.Insurance_id, Customers.Address_2, Customers.City, "
    "Customers.Postal_Code, Customers.Mobile, Customers.Marital_Status, Customers.CardRevision, "
    "Contract_Classes.Name_a As ClassnameA, Contract_Classes.Name_e As ClassnameE, company_Contracts.Company_id, "
    "company_Contracts.Contract_Name_a, company_Contracts.Contract_Name_e, company_Contracts.Date_Start, "
    "company_Contracts.Date_End, company_Contracts.IC_id, company_Contracts.Policy_id, "
    "InsuranceCompany.Name_a As InsuranceNameA, InsuranceCompany.Name_e As InsuranceNameE, "
    "InsuranceCompany.PAYERID, InsuranceCompany.TPACompany_id, Bills_b.Proc_id, Bills_b.Qty As qTY, "
    "Bills_b.Unit_price, Bills_b.Cur_Proc_Cost, Bills_b.Pat_disc As PROC_Pat_disc, Bills_b.Co_disc As PROC_CO_disc, "
    "Bills_b.TOOTHNO, Proc_b.Name_e As ProcName, LNational.Name_e As Nationality, Doctors.Name_e As DocNAme, "
    "DiagnosisCodes.Diagnosis_Description, DiagnosisCodes.DxCode, LClinic.Name_e As ClinicNAme, "
    "LClinic.WaseelDepartmentCode_id "
    "From Bills_a "
    "Left Join company_Contracts On company_Contracts.Contract_id = Bills_a.Contract_id "
    "Left Join Customers On Customers.Cust_id = Bills_a.Cust_id "
    "Left Join Contract_Classes On Contract_Classes.Class_id = Bills_a.Contract_class_id "
    "And Contract_Classes.Contract_id = Bills_a.Contract_id "
    "Left Join InsuranceCompany On InsuranceCompany.IC_id = company_Contracts.IC_id "
    "Left Join DiagnosisCodes On DiagnosisCodes.DxCode = Bills_a.DIAGNOSISCODE "
    "Inner Join Bills_b On Bills_b.Bill_type = Bills_a.Bill_type And Bills_b.Bill_id = Bills_a.Bill_id "
    "Inner Join Proc_b On Proc_b.Proc_id = Bills_b.Proc_id "
    "Left Join LNational On LNational.Item_id = Customers.National_id "
    "Left Join Doctors On Doctors.Doctor_id = Bills_a.Doctor_id "
    "Left Join LClinic On LClinic.Item_id = Bills_a.Clinic_id";

// The form's numbered text 2.
const char *const searchOrder = "Bills_a.Bill_date, Bills_a.Bill_id, Customers.Cust_name, Bills_b.Row_id";

// A typed date: 0 for an empty box, -1 for one that holds no day.
int typedDate(const QString &text)
{
    if (text.trimmed().isEmpty())
        return 0;
    const int date = ParseIntDate(text);
    return AnyIntDateToDate(date) > 0 ? date : -1;
}

QDate gregorianDay(int intDate)
{
    const double serial = intDate > 0 ? AnyIntDateToDate(intDate) : 0;
    return serial > 0 ? QDate(1899, 12, 30).addDays(qint64(serial)) : QDate();
}

QString text(const ClientDataSet &row, const char *name)
{
    return row.FieldByName(QLatin1String(name)).AsString().trimmed();
}

template<typename T>
std::optional<T> optionalNumber(const ClientDataSet &row, const char *name)
{
    const Field &f = row.FieldByName(QLatin1String(name));
    if (f.IsNull())
        return std::nullopt;
    return T(f.AsLargeInt());
}

} // namespace

SearchConditions SearchWhere(const Search &search, bool rightToLeft)
{
    SearchConditions out;
    if (search.insuranceCompany <= 0) {
        out.fault = SearchFault::NoInsuranceCompany;
        return out;
    }
    QString where;
    AppendCondition(QStringLiteral("Bills_a.Bill_type = 2 And Bills_a.Deleted = 0 And Bills_a.Co_disc > 0"), where,
                    true);
    AppendCondition(QStringLiteral("company_Contracts.IC_id = %1").arg(search.insuranceCompany), where, true);
    if (!search.fileNumber.trimmed().isEmpty()) {
        const std::optional<int32_t> file = SqlText::parseInt32(search.fileNumber);
        if (!file) {
            out.fault = SearchFault::BadFileNumber;
            return out;
        }
        AppendCondition(QStringLiteral("Customers.File_id = %1").arg(*file), where, true);
    }
    if (!search.name.trimmed().isEmpty()) {
        const QString column =
            rightToLeft ? QStringLiteral("Customers.Cust_name") : QStringLiteral("Customers.Cust_name_e");
        AppendCondition(column + QStringLiteral(" Like ")
                            + SqlText::likeLiteral(search.name.trimmed(), u"", u"%", SqlText::Star::AnyText),
                        where, true);
    }
    const int from = typedDate(search.dateFrom), to = typedDate(search.dateTo);
    if (from < 0 || to < 0) {
        out.fault = SearchFault::BadDate;
        return out;
    }
    if (from > 0 && to > 0)
        AppendCondition(QStringLiteral("Bills_a.Bill_date Between %1 And %2").arg(from).arg(to), where, true);
    else if (from > 0)
        AppendCondition(QStringLiteral("Bills_a.Bill_date >= %1").arg(from), where, true);
    else if (to > 0)
        AppendCondition(QStringLiteral("Bills_a.Bill_date <= %1").arg(to), where, true);
    out.where = where;
    return out;
}

QString SearchSql(const QString &where)
{
    return QLatin1String(searchSelect) + QStringLiteral(" where ") + where + QStringLiteral(" order by ")
        + QLatin1String(searchOrder);
}

QString SearchFaultText(SearchFault fault, bool arabic)
{
    switch (fault) {
    case SearchFault::None:
        return QString();
    case SearchFault::NoInsuranceCompany:
        return arabic ? QStringLiteral("يجب اختيار شركة التأمين.")
                      : QStringLiteral("You must select Insurance Company.");
    case SearchFault::BadFileNumber:
        return arabic ? QStringLiteral("رقم الملف يجب أن يكون رقماً صحيحاً.")
                      : QStringLiteral("The file number must be a whole number.");
    case SearchFault::BadDate:
        return arabic ? QStringLiteral("التاريخ غير صحيح.") : QStringLiteral("Incorrect date.");
    }
    return QString();
}

QString CountText(int rows)
{
    return QStringLiteral("(%1)").arg(rows);
}

QString ReportTitle(int dateFrom, int dateTo, const WorkingCalendar &calendar, bool arabic)
{
    const auto longText = [&](int d) { return LongDateText(d, calendar.iHijriAdjust, false, calendar, arabic); };
    if (dateFrom != dateTo && dateFrom > 0 && dateTo > 0)
        return u'(' + longText(dateFrom) + QStringLiteral("  --  ") + longText(dateTo) + u')';
    if (dateFrom > 0 && (dateTo == dateFrom || dateTo == 0))
        return u' ' + longText(dateFrom);
    if (dateTo > 0)
        return u' ' + longText(dateTo);
    return QString();
}

EClaimSourceLine SourceLineOf(const ClientDataSet &row)
{
    const auto field = [&](const char *name) -> const Field & { return row.FieldByName(QLatin1String(name)); };
    EClaimSourceLine r;
    r.billId = field("Bill_id").AsInteger();
    r.billDate = gregorianDay(field("Bill_date").AsInteger());
    r.clinicId = field("Clinic_id").AsInteger();
    r.doctorId = field("Doctor_id").AsInteger();
    r.totalCost = field("Total_Cost").AsCurrency();
    r.coDisc = field("Co_disc").AsCurrency();
    r.patDisc = field("Pat_disc").AsCurrency();
    r.diagnosisCode = text(row, "DxCode");
    r.diagnosisDescription = text(row, "Diagnosis_Description");
    r.mainSymptom = text(row, "MAINSYMPTOM");
    r.significantSign = text(row, "SIGNIFICANTSIGN");
    r.otherCond = text(row, "OTHERCOND");
    r.bloodPressure = text(row, "BLOODPRESSURE");
    r.durationOfIllness = optionalNumber<qint64>(row, "DURATIONOFILLNESS");
    if (!field("TEMPERATURE").IsNull())
        r.temperature = field("TEMPERATURE").AsCurrency();
    r.pulse = optionalNumber<int>(row, "PULSE");
    r.respiratoryRate = optionalNumber<int>(row, "RESPIRATORYRATE");
    r.weigh = optionalNumber<int>(row, "WEIGH");
    r.lastMenstruationPeriod = gregorianDay(field("LASTMENSTRUATIONPERIOD").AsInteger());
    r.fileId = text(row, "File_id");
    r.firstNameE = text(row, "Cust_name_e");
    r.lastNameE = text(row, "Family_nameE");
    r.fullNameE = text(row, "Full_Cust_name_e");
    r.memberId = text(row, "Insurance_id");
    r.nationality = text(row, "Nationality");
    r.nationalId = field("National_id").AsInteger();
    r.birthDate = gregorianDay(field("Birth_date").AsInteger());
    r.age = optionalNumber<int>(row, "Cust_Age");
    r.female = field("Female").AsBoolean();
    r.policyNo = text(row, "Policy_id");
    r.payerId = text(row, "PAYERID");
    r.tpaId = text(row, "TPACompany_id");
    r.doctorName = text(row, "DocNAme");
    r.clinicName = text(row, "ClinicNAme");
    r.departmentCode = text(row, "WaseelDepartmentCode_id");
    r.procId = field("Proc_id").AsInteger();
    r.procName = text(row, "ProcName");
    r.toothNo = text(row, "TOOTHNO");
    r.qty = field("qTY").AsInteger();
    r.unitPrice = field("Unit_price").AsCurrency();
    r.lineCoDisc = field("PROC_CO_disc").AsCurrency();
    r.linePatDisc = field("PROC_Pat_disc").AsCurrency();
    return r;
}

QString RunText(const RunSummary &run, bool arabic)
{
    if (!run.faults.isEmpty()) {
        QString out = arabic ? QStringLiteral("فشل إرسال السجلات.") : QStringLiteral("Record sent failed.");
        for (const QString &f : run.faults)
            out += u'\n' + f;
        if (run.notSent > 0)
            out += u'\n'
                + (arabic ? QStringLiteral("لم ترسل %1 مطالبة بعدها.")
                          : QStringLiteral("%1 claim(s) after it not sent."))
                      .arg(run.notSent);
        return out;
    }
    if (run.staged + run.completed == 0)
        return arabic ? QStringLiteral("لا جديد للإرسال: الفواتير المختارة أرسلت من قبل.")
                      : QStringLiteral("Nothing new to send: the checked invoices were sent before.");
    return arabic ? QStringLiteral("تم إرسال السجلات بنجاح") : QStringLiteral("Record sent successfully");
}

} // namespace WaseelNavigatorRules
