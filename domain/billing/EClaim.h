// An e-claim as the staging tables of the outside e-claims service hold it:
// one company invoice is one claim, numbered by the invoice's number, with
// its invoice row (wsl_invoices), its service lines (wsl_service_details,
// one per service), its diagnoses (wsl_claim_diagnosis), its general
// information (wsl_geninfo) and its illness row (wsl_claim_illness).
//
// Every value is typed: texts are QString (an empty text is stored as NULL,
// the text "Null" is a text), amounts Currency, days QDate (an invalid date
// is NULL), counts integers, a missing number std::nullopt. columns() gives
// each record's columns in table order with those values as QVariant
// (QString, int, qint64, Currency, QDate; an invalid QVariant for NULL),
// which the server binds as they are. A claim travels to the server as JSON
// (EClaimToJson / EClaimFromJson): amounts as exact decimal texts with a
// point, days as "yyyy-MM-dd", no regional format anywhere.
#pragma once

#include "platform/base/Currency.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <optional>

class JsonTree;

namespace billing {

// A record's columns in table order with their typed values.
using EClaimColumns = QList<QPair<QString, QVariant>>;

// The four amounts of an invoice, a service line or a claim.
struct EClaimAmounts
{
    Currency gross, discount, patientShare, net;

    friend bool operator==(const EClaimAmounts &, const EClaimAmounts &) = default;
};

struct EClaimInvoice
{
    QString invoiceNo;
    QString provClaimNo;
    QDate invoiceDate;
    QString invoiceDept;
    EClaimAmounts totals;

    EClaimColumns columns() const;
};

struct EClaimService
{
    QString serviceCode;
    QDate serviceDate;
    QString description;
    Currency unitPrice;
    QString unitType;
    int qty = 0;
    QString toothNo;
    EClaimAmounts totals;

    // The columns of the line's row of invoice `invoiceNo`.
    EClaimColumns columns(const QString &invoiceNo) const;
};

struct EClaimDiagnosis
{
    QString code;
    QString description;

    EClaimColumns columns(const QString &provClaimNo) const;
};

struct EClaimGeneralInfo
{
    QString providerId, payerId, tpaId, memberId, policyNo, planType;
    QString fullName, firstName, lastName, patFileNo, accCode;
    QDate memberDob;
    std::optional<int> memberAge;
    QString unitAge, gender, nationality, phyId, phyName, phyCategory, deptCode, visitType;
    QDate claimDate;
    QString claimType, mainSymptom, significantSign, otherCond;
    std::optional<qint64> durationOfIllness;
    QString unitOfDuration;
    std::optional<Currency> temperature;
    QString bloodPressure;
    std::optional<int> pulse, respiratoryRate, weigh;
    QDate lastMenstruationPeriod;
    EClaimAmounts totals;

    EClaimColumns columns(const QString &provClaimNo) const;
};

struct EClaim
{
    EClaimInvoice invoice;
    QList<EClaimService> services;
    QList<EClaimDiagnosis> diagnoses;
    EClaimGeneralInfo info;
    QString illnessType;

    QString claimNo() const { return invoice.provClaimNo; }
};

QString EClaimToJson(const EClaim &claim);
// None when the text is no claim; `why` names the first value that is wrong.
std::optional<EClaim> EClaimFromJson(const QString &json, QString *why = nullptr);

// What staging one claim did.
enum class EClaimStaged {
    Staged, // the claim was new: every row of it was written
    LinesAdded, // its invoice was staged before: only service lines it lacked were added
    NothingNew, // everything of it was staged before
    Refused, // the invoice is no company invoice in force, or the user may not send claims
    Failed, // a write failed: nothing of the claim was written
};

struct EClaimStageAnswer
{
    EClaimStaged outcome = EClaimStaged::Failed;
    int servicesWritten = 0;
    QString message; // why, for Refused and Failed

    bool ok() const { return outcome != EClaimStaged::Refused && outcome != EClaimStaged::Failed; }
    bool wroteSomething() const { return outcome == EClaimStaged::Staged || outcome == EClaimStaged::LinesAdded; }
};

// What a client asks: the claim of one company invoice, which the server
// builds from the stored invoice, its lines, the patient and the contract.
struct EClaimRequest
{
    int billId = 0;
};
QJsonObject toJson(const EClaimRequest &request);
QByteArray toJsonText(const EClaimRequest &request, QStringView requestId = {});
bool fromJson(const QJsonObject &json, EClaimRequest *request, QString *error);
bool fromJson(const JsonTree &tree, int object, EClaimRequest *request, QString *error);

QString EClaimStageAnswerToJson(const EClaimStageAnswer &answer);
// An answer that cannot be read comes back as Failed with the reason.
EClaimStageAnswer EClaimStageAnswerFromJson(const QString &json);

} // namespace billing
