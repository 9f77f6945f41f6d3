// The e-claims of the checked lines.
#include "domain/billing/EClaimBuilder.h"

#include <QHash>
#include <QStringList>

namespace billing {

namespace {

const QString notAvailable = QStringLiteral("N/A");

// A free text cut to the width of its staging column.
QString cut(const QString &text, int width)
{
    return text.left(width);
}

QString orNotAvailable(const QString &text)
{
    return text.isEmpty() ? notAvailable : text;
}

// The tooth numbers of a service's lines: the distinct ones in order,
// joined by "," as far as whole numbers fit the column; "0" without any.
QString toothText(const QStringList &teeth)
{
    QString joined;
    for (const QString &t : teeth) {
        const QString next = joined.isEmpty() ? t : joined + u',' + t;
        if (next.size() > 10)
            break;
        joined = next;
    }
    return joined.isEmpty() ? QStringLiteral("0") : joined;
}

} // namespace

EClaimBuilder::EClaimBuilder(QString firmName, QDate today) : m_firmName(std::move(firmName)), m_today(today) { }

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
    return QString();
}

EClaim EClaimBuilder::claimOf(const EClaimSourceLine &r) const
{
    EClaim c;
    const QString number = QString::number(r.billId);
    const EClaimAmounts totals{r.totalCost, Currency(), r.totalCost - r.coDisc - r.patDisc, r.coDisc + r.patDisc};
    c.invoice = {number, number, r.billDate, QString::number(r.clinicId), totals};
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
    if (r.female)
        i.lastMenstruationPeriod = r.lastMenstruationPeriod;
    i.totals = totals;
    c.illnessType = notAvailable;
    return c;
}

EClaimBuild EClaimBuilder::build(const QList<EClaimSourceLine> &checked) const
{
    EClaimBuild result;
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
            found = claimOfBill.insert(r.billId, result.claims.size());
            result.claims.append(claimOf(r));
            serviceOfProc.append(QHash<int, qsizetype>());
            teethOf.append(QList<QStringList>());
        }
        const qsizetype ci = *found;
        if (r.unitPrice <= Currency())
            continue;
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
        const QString tooth = r.toothNo.trimmed();
        if (!tooth.isEmpty() && !teeth.contains(tooth))
            teeth.append(tooth);
    }
    for (qsizetype ci = 0; ci < result.claims.size(); ++ci)
        for (qsizetype si = 0; si < result.claims[ci].services.size(); ++si)
            result.claims[ci].services[si].toothNo = toothText(teethOf[ci][si]);
    return result;
}

} // namespace billing
