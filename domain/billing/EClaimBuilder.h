// The e-claims built from the invoice lines checked on the navigator. One
// company invoice is one claim, numbered by the invoice's number: its
// invoice row carries the invoice's header amounts once (gross Total_Cost,
// discount 0, patient share Total_Cost - Co_disc - Pat_disc, net Co_disc +
// Pat_disc), its service lines the checked lines priced above 0, its
// diagnosis the invoice's code when it has one, its general information the
// patient, contract, doctor and invoice's clinical values, and one illness
// row "N/A".
//
// A service billed on several lines of one invoice is one service line of
// the claim (the staging key is invoice and service): quantities, gross and
// shares are summed, so the claim's lines add up to its invoice. Free texts
// are cut to their staging columns' widths; identifiers are never cut (an
// identifier too long for its column fails the claim's write, reported).
#pragma once

#include "domain/billing/EClaim.h"

namespace billing {

// One checked line of the navigator with its invoice, patient, contract,
// insurer, doctor and clinic. Days are already in the Gregorian calendar
// (an invalid date where the record holds none); an empty text is none.
struct EClaimSourceLine
{
    // The invoice.
    int billId = 0;
    QDate billDate;
    int clinicId = 0;
    int doctorId = 0;
    Currency totalCost, coDisc, patDisc;
    QString diagnosisCode, diagnosisDescription; // DxCode and its description
    QString mainSymptom, significantSign, otherCond, bloodPressure;
    std::optional<qint64> durationOfIllness;
    std::optional<Currency> temperature;
    std::optional<int> pulse, respiratoryRate, weigh;
    QDate lastMenstruationPeriod;
    // The patient.
    QString fileId, firstNameE, lastNameE, fullNameE, memberId, nationality;
    QDate birthDate;
    std::optional<int> age;
    bool female = false;
    int nationalId = 0;
    // The contract, its insurance company, the doctor and the clinic.
    QString policyNo, payerId, tpaId, doctorName, clinicName, departmentCode;
    // The line.
    int procId = 0;
    QString procName, toothNo;
    int qty = 0;
    Currency unitPrice, lineCoDisc, linePatDisc;
};

// The statement of claim lines, one row per line of a known service with its
// invoice, patient, contract, insurer, diagnosis, doctor and clinic columns,
// the navigator's search and the server's staging reading the same: `where`
// and `order` are appended as they are given.
QString EClaimLinesSql(const QString &where, const QString &order);
// The navigator's order: the real day of the invoice's date (read with its
// iAdjust), invoice, patient's name, line.
QString EClaimLinesOrder();

enum class EClaimBuildFault {
    None,
    NoFirmName, // "Incorrect PMA Name."
    NothingChecked, // no line was checked
};

struct EClaimBuild
{
    EClaimBuildFault fault = EClaimBuildFault::None;
    QList<EClaim> claims; // in the order their invoices first appear
};

class EClaimBuilder
{
public:
    // `firmName` is the centre's name of the settings (the provider's
    // identity, its first 20 characters); `today` the claims' date.
    EClaimBuilder(QString firmName, QDate today);

    // The claims of `checked`; nothing with a fault when the firm has no
    // name or no line is checked.
    EClaimBuild build(const QList<EClaimSourceLine> &checked) const;

    // The fault's message in the interface language.
    static QString faultText(EClaimBuildFault fault, bool arabic);

private:
    EClaim claimOf(const EClaimSourceLine &first) const;

    QString m_firmName;
    QDate m_today;
};

} // namespace billing
