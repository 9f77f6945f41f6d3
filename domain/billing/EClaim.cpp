// The e-claim's columns in table order and its JSON both ways.
#include "domain/billing/EClaim.h"

#include "domain/finance/MoneyJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <climits>

namespace billing {

namespace {

// Turns e-claim records into named, typed columns and carries a whole claim through JSON and back.
// The columns() methods set the names and value types; EClaimToJson writes those same columns
// through jsonOf, and EClaimFromJson finds them by name through Reader, so a renamed column must
// change on both sides. The readers of one claim share one error text, which keeps the first
// fault, while each has its own ok flag that the caller must collect. The answer to staging has a
// smaller JSON form, in which a position in outcomeNames stands for the enum value.
QVariant text(const QString &value)
{
    return value.isEmpty() ? QVariant() : QVariant(value);
}
QVariant money(Currency value)
{
    return QVariant::fromValue(value);
}
QVariant day(const QDate &value)
{
    return value.isValid() ? QVariant(value) : QVariant();
}
// fromValue keeps the exact type, int or qint64, which jsonOf tests to decide that the value is
// written as a number.
template <typename T>
QVariant optional(const std::optional<T> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}
QVariant optionalMoney(const std::optional<Currency> &value)
{
    return value ? money(*value) : QVariant();
}

// The names must match those Reader::totals builds from the same prefix: TOTINV gives
// TOTINVGRSAMT, TOTINVDISC, TOTINVPATSHARE and TOTINVNETAMT.
void appendTotals(EClaimColumns &c, const char *prefix, const EClaimAmounts &t)
{
    const QString p = QLatin1String(prefix);
    c.append({p + QStringLiteral("GRSAMT"), money(t.gross)});
    c.append({p + QStringLiteral("DISC"), money(t.discount)});
    c.append({p + QStringLiteral("PATSHARE"), money(t.patientShare)});
    c.append({p + QStringLiteral("NETAMT"), money(t.net)});
}

// ---- JSON ----

QJsonValue jsonOf(const QVariant &v)
{
    // An invalid variant becomes an explicit null, so the key is still written; it reads back as
    // an empty text, an invalid day or a missing number.
    if (!v.isValid())
        return QJsonValue::Null;
    // Amounts go as text because a JSON number passes through double, which cannot hold a decimal
    // fraction such as 0.1 exactly.
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>().toPlainString();
    if (v.metaType() == QMetaType::fromType<QDate>())
        return v.toDate().toString(Qt::ISODate);
    // A double holds every int exactly, and a qint64 exactly up to 2^53.
    if (v.metaType() == QMetaType::fromType<int>() || v.metaType() == QMetaType::fromType<qint64>())
        return double(v.toLongLong());
    return v.toString();
}

QJsonObject objectOf(const EClaimColumns &columns)
{
    QJsonObject o;
    // QJsonObject keeps its keys sorted, so the table order ends here and the reading side has to
    // go by name.
    for (const auto &[name, value] : columns)
        o.insert(name, jsonOf(value));
    return o;
}

// Reads typed values of one JSON object; the first wrong value is kept.
class Reader
{
public:
    // Keeps the pointer, not a copy, of why: it must not be null and must outlive the reader. The
    // text must start empty, because a text already there counts as an earlier fault and is left
    // alone.
    Reader(const QJsonObject &o, QString *why) : m_o(o), m_why(why) {}

    QString text(const char *name)
    {
        const QJsonValue v = m_o.value(QLatin1String(name));
        if (v.isNull() || v.isUndefined())
            return QString();
        // The comma operator records the fault and still returns an empty text, so reading goes on
        // and the caller learns of it from ok().
        if (!v.isString())
            return wrong(name), QString();
        return v.toString();
    }
    Currency money(const char *name)
    {
        // A text that does not parse is already reported by optionalMoney, and the second wrong()
        // then changes nothing. The call matters for a null or missing value, which is a fault for
        // a required amount.
        const std::optional<Currency> c = optionalMoney(name);
        if (!c)
            wrong(name);
        return c.value_or(Currency());
    }
    std::optional<Currency> optionalMoney(const char *name)
    {
        const QJsonValue v = m_o.value(QLatin1String(name));
        if (v.isNull() || v.isUndefined())
            return std::nullopt;
        const std::optional<Currency> c = v.isString() ? Currency::parse(v.toString()) : std::nullopt;
        if (!c)
            wrong(name);
        return c;
    }
    QDate day(const char *name)
    {
        const QJsonValue v = m_o.value(QLatin1String(name));
        if (v.isNull() || v.isUndefined())
            return QDate();
        // A value that is not a string gives an invalid date and so the same fault as an
        // unreadable one; null has already been let through as no date.
        const QDate d = v.isString() ? QDate::fromString(v.toString(), Qt::ISODate) : QDate();
        if (!d.isValid())
            wrong(name);
        return d;
    }
    std::optional<qint64> optionalInteger(const char *name)
    {
        const QJsonValue v = m_o.value(QLatin1String(name));
        if (v.isNull() || v.isUndefined())
            return std::nullopt;
        // The cast drops the fraction: 2.5 becomes 2, differs from the original and is refused,
        // while 2.0 passes.
        if (!v.isDouble() || v.toDouble() != double(qint64(v.toDouble())))
            return wrong(name), std::nullopt;
        return qint64(v.toDouble());
    }
    std::optional<int> optionalInt(const char *name)
    {
        const std::optional<qint64> v = optionalInteger(name);
        // Tested before the narrowing cast below, which could not keep a number such as
        // 3000000000.
        if (v && (*v < INT_MIN || *v > INT_MAX))
            return wrong(name), std::nullopt;
        return v ? std::optional<int>(int(*v)) : std::nullopt;
    }
    int integer(const char *name)
    {
        const std::optional<int> v = optionalInt(name);
        if (!v)
            wrong(name);
        return v.value_or(0);
    }
    EClaimAmounts totals(const char *prefix)
    {
        // The joined name is a temporary, but it lives until the end of the return expression, so
        // its pointer stays valid while money() runs.
        const auto m = [&](const char *suffix) { return money((QByteArray(prefix) + suffix).constData()); };
        return {m("GRSAMT"), m("DISC"), m("PATSHARE"), m("NETAMT")};
    }
    bool ok() const { return m_ok; }

private:
    void wrong(const char *name)
    {
        if (m_why->isEmpty())
            *m_why = QStringLiteral("%1 is not a valid value").arg(QLatin1String(name));
        m_ok = false;
    }

    QJsonObject m_o;
    QString *m_why;
    bool m_ok = true;
};

QString compact(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

std::optional<QJsonObject> parseObject(const QString &json, QString *why)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    // Valid JSON whose root is an array parses without an error, hence the second text. A null why
    // means the caller wants no reason.
    if (!doc.isObject()) {
        if (why)
            *why = error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not an object");
        return std::nullopt;
    }
    return doc.object();
}

// Indexed by EClaimStaged, so the order must follow the enum and a new outcome needs its name at
// the same position. The names themselves travel in the JSON, so both ends must agree on them.
const char *const outcomeNames[] = {"Staged", "LinesAdded", "NothingNew", "Refused", "Failed"};

} // namespace

EClaimColumns EClaimInvoice::columns() const
{
    EClaimColumns c{{QStringLiteral("INVOICENO"), text(invoiceNo)},
                    {QStringLiteral("PROVCLAIMNO"), text(provClaimNo)},
                    {QStringLiteral("INVOICEDATE"), day(invoiceDate)},
                    {QStringLiteral("INVOICEDEPT"), text(invoiceDept)}};
    appendTotals(c, "TOTINV", totals);
    return c;
}

// A service line does not hold the number of its invoice, so the caller passes it to tie the row
// to the invoice row.
EClaimColumns EClaimService::columns(const QString &invoiceNo) const
{
    EClaimColumns c{{QStringLiteral("INVOICENO"), text(invoiceNo)},
                    {QStringLiteral("SERVICECODE"), text(serviceCode)},
                    {QStringLiteral("SERVICEDATE"), day(serviceDate)},
                    {QStringLiteral("SERVICEDESC"), text(description)},
                    {QStringLiteral("UNITSERVICEPRICE"), money(unitPrice)},
                    {QStringLiteral("UNITSERVICETYPE"), text(unitType)},
                    {QStringLiteral("QTY"), qty},
                    {QStringLiteral("TOOTHNO"), text(toothNo)}};
    appendTotals(c, "TOTSERVICE", totals);
    return c;
}

// Neither a diagnosis nor the general information holds the claim number. EClaimToJson passes
// claimNo() to both, so their rows carry the same PROVCLAIMNO as the invoice.
EClaimColumns EClaimDiagnosis::columns(const QString &provClaimNo) const
{
    return {{QStringLiteral("PROVCLAIMNO"), text(provClaimNo)},
            {QStringLiteral("DIAGNOSISCODE"), text(code)},
            {QStringLiteral("DIAGNOSISDESC"), text(description)}};
}

EClaimColumns EClaimGeneralInfo::columns(const QString &provClaimNo) const
{
    EClaimColumns c{
        {QStringLiteral("PROVCLAIMNO"), text(provClaimNo)},
        {QStringLiteral("PROVIDERID"), text(providerId)},
        {QStringLiteral("PAYERID"), text(payerId)},
        {QStringLiteral("TPAID"), text(tpaId)},
        {QStringLiteral("MEMBERID"), text(memberId)},
        {QStringLiteral("POLICYNO"), text(policyNo)},
        {QStringLiteral("PLANTYPE"), text(planType)},
        {QStringLiteral("FULLNAME"), text(fullName)},
        {QStringLiteral("FIRSTNAME"), text(firstName)},
        {QStringLiteral("LASTNAME"), text(lastName)},
        {QStringLiteral("PATFILENO"), text(patFileNo)},
        {QStringLiteral("ACCCODE"), text(accCode)},
        {QStringLiteral("MEMBERDOB"), day(memberDob)},
        {QStringLiteral("MEMBERAGE"), optional(memberAge)},
        {QStringLiteral("UNITAGE"), text(unitAge)},
        {QStringLiteral("GENDER"), text(gender)},
        {QStringLiteral("NATIONALITY"), text(nationality)},
        {QStringLiteral("PHYID"), text(phyId)},
        {QStringLiteral("PHYNAME"), text(phyName)},
        {QStringLiteral("PHYCATEGORY"), text(phyCategory)},
        {QStringLiteral("DEPTCODE"), text(deptCode)},
        {QStringLiteral("VISITTYPE"), text(visitType)},
        {QStringLiteral("CLAIMDATE"), day(claimDate)},
        {QStringLiteral("CLAIMTYPE"), text(claimType)},
        {QStringLiteral("MAINSYMPTOM"), text(mainSymptom)},
        {QStringLiteral("SIGNIFICANTSIGN"), text(significantSign)},
        {QStringLiteral("OTHERCOND"), text(otherCond)},
        {QStringLiteral("DURATIONOFILLNESS"), optional(durationOfIllness)},
        {QStringLiteral("UNITOFDURATION"), text(unitOfDuration)},
        {QStringLiteral("TEMPERATURE"), optionalMoney(temperature)},
        {QStringLiteral("BLOODPRESSURE"), text(bloodPressure)},
        {QStringLiteral("PULSE"), optional(pulse)},
        {QStringLiteral("RESPIRATORYRATE"), optional(respiratoryRate)},
        {QStringLiteral("WEIGH"), optional(weigh)},
        {QStringLiteral("LASTMENSTRUATIONPERIOD"), day(lastMenstruationPeriod)},
    };
    appendTotals(c, "TOTCLAIM", totals);
    return c;
}

QString EClaimToJson(const EClaim &claim)
{
    QJsonArray services, diagnoses;
    // The invoice number is repeated in each service object, but EClaimFromJson takes it from the
    // invoice part alone.
    for (const EClaimService &s : claim.services)
        services.append(objectOf(s.columns(claim.invoice.invoiceNo)));
    for (const EClaimDiagnosis &d : claim.diagnoses)
        diagnoses.append(objectOf(d.columns(claim.claimNo())));
    return compact(QJsonObject{{QStringLiteral("invoice"), objectOf(claim.invoice.columns())},
                               {QStringLiteral("services"), services},
                               {QStringLiteral("diagnoses"), diagnoses},
                               {QStringLiteral("geninfo"), objectOf(claim.info.columns(claim.claimNo()))},
                               {QStringLiteral("illness"), claim.illnessType}});
}

std::optional<EClaim> EClaimFromJson(const QString &json, QString *whyOut)
{
    const std::optional<QJsonObject> o = parseObject(json, whyOut);
    if (!o)
        return std::nullopt;
    EClaim c;
    bool ok = true;
    // Kept apart from whyOut, which may be null or hold an old text; Reader can handle neither,
    // since it writes through the pointer untested and only into an empty text.
    QString first; // the first value found wrong
    QString *why = &first;
    const auto part = [&](const QJsonValue &v, const char *name) {
        // The test of ok keeps the text of an earlier fault. For anything but an object,
        // toObject() gives an empty one, so the reading code needs no separate path.
        if (!v.isObject() && ok) {
            ok = false;
            *why = QStringLiteral("%1 is not an object").arg(QLatin1String(name));
        }
        return v.toObject();
    };

    Reader invoice(part(o->value(QStringLiteral("invoice")), "invoice"), why);
    c.invoice.invoiceNo = invoice.text("INVOICENO");
    c.invoice.provClaimNo = invoice.text("PROVCLAIMNO");
    c.invoice.invoiceDate = invoice.day("INVOICEDATE");
    c.invoice.invoiceDept = invoice.text("INVOICEDEPT");
    c.invoice.totals = invoice.totals("TOTINV");
    // Each reader's flag is folded in before the next call of part(), which relies on ok to know
    // whether a reason is already recorded.
    ok = ok && invoice.ok();

    // A missing array reads as an empty one, so a claim without service lines is accepted;
    // EClaimBuilder makes such claims.
    for (const QJsonValue &v : o->value(QStringLiteral("services")).toArray()) {
        Reader r(part(v, "a service line"), why);
        EClaimService s;
        s.serviceCode = r.text("SERVICECODE");
        s.serviceDate = r.day("SERVICEDATE");
        s.description = r.text("SERVICEDESC");
        s.unitPrice = r.money("UNITSERVICEPRICE");
        s.unitType = r.text("UNITSERVICETYPE");
        // A null or missing quantity is a fault here, unlike the optional counts of the general
        // information.
        s.qty = r.integer("QTY");
        s.toothNo = r.text("TOOTHNO");
        s.totals = r.totals("TOTSERVICE");
        ok = ok && r.ok();
        c.services.append(s);
    }
    for (const QJsonValue &v : o->value(QStringLiteral("diagnoses")).toArray()) {
        Reader r(part(v, "a diagnosis"), why);
        // Values in braces are read left to right, so when both are wrong the code is the one
        // named.
        c.diagnoses.append({r.text("DIAGNOSISCODE"), r.text("DIAGNOSISDESC")});
        ok = ok && r.ok();
    }

    Reader g(part(o->value(QStringLiteral("geninfo")), "geninfo"), why);
    EClaimGeneralInfo &i = c.info;
    i.providerId = g.text("PROVIDERID");
    i.payerId = g.text("PAYERID");
    i.tpaId = g.text("TPAID");
    i.memberId = g.text("MEMBERID");
    i.policyNo = g.text("POLICYNO");
    i.planType = g.text("PLANTYPE");
    i.fullName = g.text("FULLNAME");
    i.firstName = g.text("FIRSTNAME");
    i.lastName = g.text("LASTNAME");
    i.patFileNo = g.text("PATFILENO");
    i.accCode = g.text("ACCCODE");
    i.memberDob = g.day("MEMBERDOB");
    // Stays nullopt when null or missing, so an unknown age does not turn into 0.
    i.memberAge = g.optionalInt("MEMBERAGE");
    i.unitAge = g.text("UNITAGE");
    i.gender = g.text("GENDER");
    i.nationality = g.text("NATIONALITY");
    i.phyId = g.text("PHYID");
    i.phyName = g.text("PHYNAME");
    i.phyCategory = g.text("PHYCATEGORY");
    i.deptCode = g.text("DEPTCODE");
    i.visitType = g.text("VISITTYPE");
    i.claimDate = g.day("CLAIMDATE");
    i.claimType = g.text("CLAIMTYPE");
    i.mainSymptom = g.text("MAINSYMPTOM");
    i.significantSign = g.text("SIGNIFICANTSIGN");
    i.otherCond = g.text("OTHERCOND");
    i.durationOfIllness = g.optionalInteger("DURATIONOFILLNESS");
    i.unitOfDuration = g.text("UNITOFDURATION");
    i.temperature = g.optionalMoney("TEMPERATURE");
    i.bloodPressure = g.text("BLOODPRESSURE");
    i.pulse = g.optionalInt("PULSE");
    i.respiratoryRate = g.optionalInt("RESPIRATORYRATE");
    i.weigh = g.optionalInt("WEIGH");
    i.lastMenstruationPeriod = g.day("LASTMENSTRUATIONPERIOD");
    i.totals = g.totals("TOTCLAIM");
    ok = ok && g.ok();

    // The key must hold a string, but an empty one is accepted.
    const QJsonValue illness = o->value(QStringLiteral("illness"));
    if (!illness.isString() && ok) {
        ok = false;
        *why = QStringLiteral("illness is not a text");
    }
    c.illnessType = illness.toString();

    // Tested last and only while no fault is known, so that a more exact reason is not replaced.
    // Both numbers are needed: the service rows are tied by the first, the diagnoses and the
    // general information by the second.
    if (ok && (c.invoice.invoiceNo.isEmpty() || c.invoice.provClaimNo.isEmpty())) {
        ok = false;
        *why = QStringLiteral("the claim has no number");
    }
    // A faulty claim is dropped whole, so a caller does not receive one with defaults in place of
    // its wrong values.
    if (!ok) {
        if (whyOut)
            *whyOut = first;
        return std::nullopt;
    }
    return c;
}

QString EClaimStageAnswerToJson(const EClaimStageAnswer &answer)
{
    // Here "services" is the number of lines written, not the array that the same key holds in a
    // claim.
    return compact(QJsonObject{{QStringLiteral("outcome"), QLatin1String(outcomeNames[int(answer.outcome)])},
                               {QStringLiteral("services"), answer.servicesWritten},
                               {QStringLiteral("message"), answer.message}});
}

EClaimStageAnswer EClaimStageAnswerFromJson(const QString &json)
{
    QString why;
    const std::optional<QJsonObject> o = parseObject(json, &why);
    // Starts with the struct's defaults, Failed and 0 services, so the two unreadable cases need
    // only fill in the message.
    EClaimStageAnswer a;
    if (!o) {
        a.message = QStringLiteral("Unreadable answer: ") + why;
        return a;
    }
    const QString outcome = o->value(QStringLiteral("outcome")).toString();
    for (int i = 0; i < int(std::size(outcomeNames)); ++i)
        if (outcome == QLatin1String(outcomeNames[i])) {
            // The loop index is the enum value because outcomeNames follows the enum: "LinesAdded"
            // is found at 1. The comparison is exact, including case.
            a.outcome = EClaimStaged(i);
            a.servicesWritten = o->value(QStringLiteral("services")).toInt();
            a.message = o->value(QStringLiteral("message")).toString();
            return a;
        }
    a.message = QStringLiteral("Unreadable answer: no outcome");
    return a;
}

// io gets the JSON name and the member itself, so a new member of the request has to be added here
// to reach it.
template <typename IO>
void fields(IO &io, EClaimRequest &r)
{
    io("billId", r.billId);
}

HALVORAN_JSON_FORM(EClaimRequest)

} // namespace billing
