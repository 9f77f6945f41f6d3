// The e-claims of the checked lines.
#include "domain/billing/EClaimBuilder.h"

#include "domain/dates/DaySql.h"

#include <QHash>
#include <QStringList>

namespace billing {

namespace {

// Groups checked invoice lines into claims, one for each invoice, and supplies the SQL and sort
// order for such lines. build() tests its input, makes a claim through claimOf from the first line
// it meets of an invoice, and merges the lines of one service into a single entry. Hashes give the
// position of an invoice or service, and lists parallel to the claims hold the working data, so
// they must grow together. Only the firm name and the day are kept in the builder; the working
// data belongs to one call.
const QString notAvailable = QStringLiteral("N/A");

// The select list and joins of the claim lines (the navigator's numbered text 1).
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

// A free text cut to the width of its staging column.
QString cut(const QString &text, int width)
{
    // left() counts UTF-16 units and returns a shorter text whole.
    return text.left(width);
}

QString orNotAvailable(const QString &text)
{
    // The columns() methods store an empty text as NULL, so this fallback keeps the column filled.
    return text.isEmpty() ? notAvailable : text;
}

// The tooth numbers of a service's lines: the distinct ones in order,
// joined by "," as far as whole numbers fit the column; "0" without any.
QString toothText(const QStringList &teeth)
{
    QString joined;
    for (const QString &t : teeth) {
        // The comma counts towards the 10 characters: 11, 12, 13 and 14 would take 11, so the
        // result is "11,12,13". The loop stops there and does not try a later, shorter number.
        const QString next = joined.isEmpty() ? t : joined + u',' + t;
        if (next.size() > 10)
            break;
        joined = next;
    }
    return joined.isEmpty() ? QStringLiteral("0") : joined;
}

} // namespace

QString EClaimLinesSql(const QString &where, const QString &order)
{
    // searchSelect ends without a space, so the literals bring their own. Its inner joins give one
    // row for each invoice line whose service exists, and an invoice without lines gives none.
    return QLatin1String(searchSelect) + QStringLiteral(" where ") + where + QStringLiteral(" order by ") + order;
}

// The order shapes the result, because build() places claims, services and tooth numbers as it
// first meets them. Row_id comes last to give the lines of one invoice a fixed order.
QString EClaimLinesOrder()
{
    // By the real day each invoice names, in either calendar.
    return days::RealDaySql({QStringLiteral("Bills_a.Bill_date"), QStringLiteral("Bills_a.iAdjust")})
           + QStringLiteral(", Bills_a.Bill_id, Customers.Cust_name, Bills_b.Row_id");
}

// The day is handed in, not read from the clock, and becomes the claim date of each claim built,
// whatever the date of its invoice.
EClaimBuilder::EClaimBuilder(QString firmName, QDate today) : m_firmName(std::move(firmName)), m_today(today) {}

QString EClaimBuilder::faultText(EClaimBuildFault fault, bool arabic)
{
    switch (fault) {
    case EClaimBuildFault::None:
        return QString();
    case EClaimBuildFault::NoFirmName:
        return arabic ? QStringLiteral("اسم المنشأة غير صحيح.") : QStringLiteral("Incorrect PMA Name.");
    case EClaimBuildFault::NothingChecked:
        return arabic ? QStringLiteral("لم يتم اختيار أي فاتورة للإرسال.")
                      : QStringLiteral("No invoice is checked: nothing was sent.");
    }
    // Reached only by a value outside the enum. Without a default in the switch, a compiler can
    // warn when a new fault has no text.
    return QString();
}

EClaim EClaimBuilder::claimOf(const EClaimSourceLine &r) const
{
    EClaim c;
    const QString number = QString::number(r.billId);
    // The patient's share and the net add up to the gross: a total of 200 with coDisc 150 and
    // patDisc 10 gives a share of 40 and a net of 160. The discount column stays 0 because patDisc
    // is counted in the net.
    const EClaimAmounts totals{r.totalCost, Currency(), r.totalCost - r.coDisc - r.patDisc, r.coDisc + r.patDisc};
    c.invoice = {number, number, r.billDate, QString::number(r.clinicId), totals};
    // Without a code no diagnosis is added, even when there is a description.
    if (!r.diagnosisCode.isEmpty())
        c.diagnoses.append({r.diagnosisCode, cut(r.diagnosisDescription, 256)});

    EClaimGeneralInfo &i = c.info;
    i.providerId = m_firmName.left(20);
    i.payerId = orNotAvailable(r.payerId);
    i.tpaId = orNotAvailable(r.tpaId);
    i.memberId = r.memberId;
    i.policyNo = r.policyNo;
    i.fullName = cut(r.fullNameE, 100);
    i.firstName = cut(r.firstNameE, 30);
    i.lastName = cut(r.lastNameE, 30);
    i.patFileNo = r.fileId;
    i.memberDob = r.birthDate;
    i.memberAge = r.age;
    i.unitAge = QStringLiteral("Year");
    i.gender = r.female ? QStringLiteral("Female") : QStringLiteral("Male");
    // A nationalId of 0 leaves the field empty, which is stored as NULL.
    if (r.nationalId != 0)
        i.nationality = cut(r.nationality, 120);
    i.phyId = QString::number(r.doctorId);
    i.phyName = cut(r.doctorName, 60);
    i.phyCategory = cut(r.clinicName, 60);
    i.deptCode = r.departmentCode;
    i.visitType = QStringLiteral("followUp");
    i.claimDate = m_today;
    i.claimType = QStringLiteral("outpatient");
    i.mainSymptom = cut(r.mainSymptom, 1000);
    i.significantSign = cut(r.significantSign, 200);
    i.otherCond = cut(r.otherCond, 1000);
    i.durationOfIllness = r.durationOfIllness;
    i.unitOfDuration = QStringLiteral("Day");
    i.temperature = r.temperature;
    i.bloodPressure = r.bloodPressure;
    i.pulse = r.pulse;
    i.respiratoryRate = r.respiratoryRate;
    i.weigh = r.weigh;
    // Otherwise the day stays invalid and is stored as NULL, even when the source line holds one.
    if (r.female)
        i.lastMenstruationPeriod = r.lastMenstruationPeriod;
    i.totals = totals;
    c.illnessType = notAvailable;
    return c;
}

EClaimBuild EClaimBuilder::build(const QList<EClaimSourceLine> &checked) const
{
    EClaimBuild result;
    // Tested before the lines, so NoFirmName is the answer when both are missing. A name of spaces
    // alone counts as missing.
    if (m_firmName.trimmed().isEmpty()) {
        result.fault = EClaimBuildFault::NoFirmName;
        return result;
    }
    if (checked.isEmpty()) {
        result.fault = EClaimBuildFault::NothingChecked;
        return result;
    }
    QHash<int, qsizetype> claimOfBill; // invoice -> index in result.claims
    QList<QHash<int, qsizetype>> serviceOfProc; // per claim: service -> index in its services
    QList<QList<QStringList>> teethOf; // per claim and service: its tooth numbers
    for (const EClaimSourceLine &r : checked) {
        auto found = claimOfBill.constFind(r.billId);
        if (found == claimOfBill.cend()) {
            // The size before the append is the position the new claim will take. The claims and
            // the two working lists each gain one entry here, which keeps ci valid in all three.
            found = claimOfBill.insert(r.billId, result.claims.size());
            result.claims.append(claimOf(r));
            serviceOfProc.append(QHash<int, qsizetype>());
            teethOf.append(QList<QStringList>());
        }
        const qsizetype ci = *found;
        // A line without a positive price adds no service and no tooth number. Its claim already
        // exists by now, so an invoice of such lines alone gives a claim with no services, with
        // totals taken from the invoice.
        if (r.unitPrice <= Currency())
            continue;
        // The reference holds for the rest of this pass because claims are appended only above it;
        // an append could move the list's elements.
        EClaim &claim = result.claims[ci];
        const Currency gross = r.unitPrice * r.qty;
        const EClaimAmounts line{gross, Currency(), gross - r.lineCoDisc - r.linePatDisc, r.lineCoDisc + r.linePatDisc};
        auto service = serviceOfProc[ci].constFind(r.procId);
        if (service == serviceOfProc[ci].cend()) {
            service = serviceOfProc[ci].insert(r.procId, claim.services.size());
            claim.services.append({QString::number(r.procId), r.billDate, cut(r.procName, 80), r.unitPrice,
                                   notAvailable, r.qty, QString(), line});
            teethOf[ci].append(QStringList());
        } else {
            // With 2 units at 100 and then 1 at 70, qty is 3, gross 270 and the unit price 90.
            // After rounding, qty times price may miss the gross slightly: 1 at 100 and 2 at 50
            // give 66.67 for a gross of 200. The gross stays exact because it is summed, not
            // recomputed.
            EClaimService &s = claim.services[*service];
            s.qty += r.qty;
            s.totals.gross += line.gross;
            s.totals.patientShare += line.patientShare;
            s.totals.net += line.net;
            // Lines of one service at different prices: the price per unit of their sum.
            if (s.unitPrice != r.unitPrice && s.qty > 0)
                s.unitPrice = s.totals.gross.dividedBy(s.qty).value_or(s.unitPrice).rounded(2);
        }
        QStringList &teeth = teethOf[ci][*service];
        // Trimmed before the comparison, so "11" and "11 " count as one tooth.
        const QString tooth = r.toothNo.trimmed();
        if (!tooth.isEmpty() && !teeth.contains(tooth))
            teeth.append(tooth);
    }
    // Runs after all lines are in, because a later line can add a tooth to an earlier service. The
    // position links the two: teethOf[ci][si] belongs to services[si] of claim ci.
    for (qsizetype ci = 0; ci < result.claims.size(); ++ci)
        for (qsizetype si = 0; si < result.claims[ci].services.size(); ++si)
            result.claims[ci].services[si].toothNo = toothText(teethOf[ci][si]);
    return result;
}

} // namespace billing
