// The claim service's requests and answers as JSON.
#include "domain/billing/ClaimRequests.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace billing {

namespace {

// The adjustment is not sent, so a claim read back by periodOf has 0 there and the receiver has to
// set it before its dates are read as real days.
QJsonObject claimObject(const ClaimPeriod &c)
{
    return QJsonObject{{QStringLiteral("Claim_id"), c.claimId},
                       {QStringLiteral("Contract_id"), c.contractId},
                       {QStringLiteral("Claim_Date"), c.claimDate},
                       {QStringLiteral("Date_From"), c.dateFrom},
                       {QStringLiteral("Date_To"), c.dateTo}};
}

// Parses the text and accepts only an object at the top; `why` may be null when the caller does
// not need the reason.
std::optional<QJsonObject> objectOf(const QString &json, QString *why)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (!doc.isObject()) {
        // Text that parses but holds an array leaves no parse error, so that case needs its own
        // reason.
        if (why)
            *why = error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not an object");
        return std::nullopt;
    }
    return doc.object();
}

// Shared by writer and reader, so the two cannot drift apart.
const char *const originalKey = "Original";

// The claim's five integers; false with *why when one is missing or no integer.
bool periodOf(const QJsonObject &o, ClaimPeriod *period, QString *why)
{
    // The order must follow the fields of ClaimPeriod, because the values are assigned to it by
    // position below; swapping two keys would silently swap two fields.
    const char *const keys[] = {"Claim_id", "Contract_id", "Claim_Date", "Date_From", "Date_To"};
    int values[5] = {};
    for (int i = 0; i < 5; ++i) {
        const QJsonValue v = o.value(QLatin1String(keys[i]));
        // A missing key or a quoted number is no double and is refused. 12.5 is a double, but
        // toInt gives 0 for it, which differs from 12.5, so it is refused too instead of being cut
        // to 12.
        if (!v.isDouble() || v.toDouble() != double(v.toInt())) {
            if (why)
                *why = QStringLiteral("%1 is not an integer").arg(QLatin1String(keys[i]));
            return false;
        }
        values[i] = v.toInt();
    }
    *period = {values[0], values[1], values[2], values[3], values[4]};
    return true;
}

QString text(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace

QString ClaimSaveRequestToJson(const ClaimSaveRequest &request)
{
    QJsonObject o = claimObject(request.claim);
    // The key is left out when there is no original, and the reader takes its absence as none.
    if (request.original)
        o.insert(QLatin1String(originalKey), claimObject(*request.original));
    return text(o);
}

std::optional<ClaimSaveRequest> ClaimSaveRequestFromJson(const QString &json, QString *why)
{
    const std::optional<QJsonObject> o = objectOf(json, why);
    if (!o)
        return std::nullopt;
    ClaimSaveRequest request;
    if (!periodOf(*o, &request.claim, why))
        return std::nullopt;
    // Asks for the key itself, so an Original of null counts as present and is refused rather than
    // taken as absent.
    if (o->contains(QLatin1String(originalKey))) {
        const QJsonValue original = o->value(QLatin1String(originalKey));
        request.original.emplace();
        if (!original.isObject() || !periodOf(original.toObject(), &*request.original, why)) {
            // When Original is no object periodOf never ran, so the reason is set here; otherwise
            // the reason periodOf gave is kept.
            if (why && !original.isObject())
                *why = QStringLiteral("Original is not an object");
            return std::nullopt;
        }
    }
    return request;
}

QString ClaimAnswerToJson(const ClaimAnswer &a)
{
    // The refusal and the fault travel as their enumerator numbers, so both programs must agree on
    // the order; inserting an enumerator in the middle changes the meaning of the later numbers.
    return text(QJsonObject{{QStringLiteral("Refusal"), int(a.refusal)},
                            {QStringLiteral("Fault"), int(a.fault)},
                            {QStringLiteral("Message"), a.message},
                            {QStringLiteral("Claim_id"), a.claimId},
                            {QStringLiteral("Count"), a.invoiceCount}});
}

ClaimAnswer ClaimAnswerFromJson(const QString &json)
{
    ClaimAnswer a;
    QString why;
    const std::optional<QJsonObject> o = objectOf(json, &why);
    // A missing or non-integer value becomes -1, which lies below None and so fails the range test
    // that follows.
    const int refusal = o ? o->value(QStringLiteral("Refusal")).toInt(-1) : -1;
    const int fault = o ? o->value(QStringLiteral("Fault")).toInt(-1) : -1;
    // The upper bounds name the last enumerators; one added after Failure or Overlap would be
    // rejected here until the bound moves with it.
    if (refusal < int(ClaimRefusal::None) || refusal > int(ClaimRefusal::Failure) || fault < int(ClaimPeriodFault::None)
        || fault > int(ClaimPeriodFault::Overlap)) {
        a.refusal = ClaimRefusal::Failure;
        a.message = o ? QStringLiteral("unreadable claim answer") : why;
        return a;
    }
    a.refusal = ClaimRefusal(refusal);
    a.fault = ClaimPeriodFault(fault);
    // From here a missing field is tolerated: it becomes an empty text or 0, and the answer still
    // counts as read.
    a.message = o->value(QStringLiteral("Message")).toString();
    a.claimId = o->value(QStringLiteral("Claim_id")).toInt();
    a.invoiceCount = o->value(QStringLiteral("Count")).toInt();
    return a;
}

QString ClaimAnswerText(const ClaimAnswer &a, bool arabic)
{
    switch (a.refusal) {
    case ClaimRefusal::None:
        return {};
    case ClaimRefusal::Period:
        return ClaimPeriodCheck::message(a.fault, arabic);
    case ClaimRefusal::NoPermission:
        return QString::fromUtf8(arabic ? "ليس لديك الصلاحية لعمل هذه الوظيفة"
                                        : "You do not have permission to do this task");
    case ClaimRefusal::RecordMissing:
        return QString::fromUtf8(arabic ? "تم تغيير السجل أو حذفه من قبل مستخدم آخر"
                                        : "Record changed or deleted by another user");
    case ClaimRefusal::Failure:
        // Leaves the switch for the general text below, where the answer's own message is shown
        // untranslated.
        break;
    }
    return QStringLiteral("Error: ") + a.message;
}

} // namespace billing
