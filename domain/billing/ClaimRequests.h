// What the claims screen asks the server's claim service and what it
// answers. A save carries the claim (a new one numbered 0: its number is
// taken inside the save); the server checks its period against its own
// today in the working calendar; the answer carries the claim's number and the count
// of invoices it stamps, or why nothing was done. Both travel as JSON objects.
#pragma once

#include "domain/billing/ClaimPeriodCheck.h"

#include <QString>
#include <optional>

namespace billing {

struct ClaimSaveRequest
{
    ClaimPeriod claim;
    // A saved claim as the screen read it: the server refuses the save when
    // the stored claim no longer has these dates (another user changed it).
    std::optional<ClaimPeriod> original;
};

QString ClaimSaveRequestToJson(const ClaimSaveRequest &request);
// None when the text is no such object; `why` says what is wrong.
std::optional<ClaimSaveRequest> ClaimSaveRequestFromJson(const QString &json, QString *why = nullptr);

enum class ClaimRefusal {
    None,
    Period, // the period check refused: the answer's fault says why
    NoPermission, // the user lacks the right of Company_Claim
    RecordMissing, // the claim is no longer there, or another user changed it since it was read
    Failure, // the database failed: the message says how
};

struct ClaimAnswer
{
    ClaimRefusal refusal = ClaimRefusal::None;
    ClaimPeriodFault fault = ClaimPeriodFault::None;
    QString message;
    int claimId = 0;
    int invoiceCount = 0; // the invoices stamped with the claim after a save

    bool ok() const { return refusal == ClaimRefusal::None; }
};

QString ClaimAnswerToJson(const ClaimAnswer &answer);
// An answer that cannot be read comes back as Failure with the reason.
ClaimAnswer ClaimAnswerFromJson(const QString &json);

// What a screen shows for a refused answer, in the interface language: the
// period fault's message, the permission refusal, or "Error: " and the
// server's text.
QString ClaimAnswerText(const ClaimAnswer &answer, bool arabic);

} // namespace billing
