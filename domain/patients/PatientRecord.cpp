// The patient row's JSON form: one key per column, numbers as JSON numbers,
// flags as true/false, texts as strings.
#include "domain/patients/PatientRecord.h"

#include "domain/dates/StoredAdjust.h"
#include "platform/base/RealDates.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace patients {

namespace {

// The member pointer lets the same table drive writing and reading, so a column added to a table
// is handled in both directions at once. The length is enforced on reading only.
struct TextColumn
{
    const char *name;
    QString PatientRecord::*member;
    int maxLength; // 0: no limit (memo columns)
};
struct IntColumn
{
    const char *name;
    int PatientRecord::*member;
};
struct FlagColumn
{
    const char *name;
    bool PatientRecord::*member;
};

constexpr TextColumn textColumns[] = {
    {"Cust_name", &PatientRecord::Cust_name, 60}, {"Cust_name_e", &PatientRecord::Cust_name_e, 60},
    {"Phone", &PatientRecord::Phone, 80},         {"Card_id", &PatientRecord::Card_id, 20},
    {"Address", &PatientRecord::Address, 0},      {"Remarks", &PatientRecord::Remarks, 0},
};
// Reg_date, Birth_date and iAdjust get further checks in PatientRecordFromJson, which knows them
// by their member pointers. A new date column must be named there too, or any whole number would
// pass.
constexpr IntColumn intColumns[] = {
    {"File_type", &PatientRecord::File_type},   {"File_id", &PatientRecord::File_id},
    {"Reg_date", &PatientRecord::Reg_date},     {"National_id", &PatientRecord::National_id},
    {"Birth_date", &PatientRecord::Birth_date}, {"Cust_Age", &PatientRecord::Cust_Age},
    {"Class_id", &PatientRecord::Class_id},     {"iAdjust", &PatientRecord::iAdjust},
};
constexpr FlagColumn flagColumns[] = {
    {"Female", &PatientRecord::Female},
    {"Is_active", &PatientRecord::Is_active},
};
// Cust_id stands outside the tables because it is 64 bits wide, while IntColumn points to int
// members.
constexpr char custIdColumn[] = "Cust_id";
// Whole numbers a JSON number (a double) carries exactly.
constexpr double largestExact = 9007199254740992.0;

// Both bounds are allowed values, and *out is written only on success. The text "5" fails as it is
// no JSON number, and 2.5 fails because it differs from its truncated value 2.
bool wholeNumber(const QJsonValue &value, double low, double high, double *out)
{
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    if (d != std::trunc(d) || d < low || d > high)
        return false;
    *out = d;
    return true;
}

} // namespace

// Writes every column without checking any; the limits are applied when the text is read.
// QJsonObject keeps its keys sorted, so the order of the inserts does not show in the result.
QString PatientRecordToJson(const PatientRecord &record)
{
    QJsonObject o;
    o.insert(QLatin1String(custIdColumn), double(record.Cust_id));
    for (const TextColumn &c : textColumns)
        o.insert(QLatin1String(c.name), record.*c.member);
    for (const IntColumn &c : intColumns)
        o.insert(QLatin1String(c.name), record.*c.member);
    for (const FlagColumn &c : flagColumns)
        o.insert(QLatin1String(c.name), record.*c.member);
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Walks the keys that were sent, not the tables, so a column left out is no error and keeps the
// default of PatientRecord: without Is_active the patient reads as active. The first wrong column
// ends the reading, and no half-filled record is handed out.
std::optional<PatientRecord> PatientRecordFromJson(const QString &json, QString *why)
{
    // Lets each failing check set the reason and leave in a single return; a caller that wants no
    // reason may pass a null why.
    const auto refuse = [why](const QString &reason) -> std::optional<PatientRecord> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &parseError);
    if (!doc.isObject())
        return refuse(QStringLiteral("The patient's row is not a JSON object"));
    const QJsonObject o = doc.object();
    PatientRecord record;
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QString key = it.key();
        const QJsonValue value = it.value();
        const QString wrong = QStringLiteral("The patient's column %1 holds a wrong value").arg(key);
        double number = 0;
        if (key == QLatin1String(custIdColumn)) {
            // 0 must pass, as it marks a new patient. The upper bound keeps to ids that a double
            // carries exactly.
            if (!wholeNumber(value, 0, largestExact, &number))
                return refuse(wrong);
            record.Cust_id = qint64(number);
            continue;
        }
        bool known = false;
        for (const TextColumn &c : textColumns) {
            if (key != QLatin1String(c.name))
                continue;
            known = true;
            // A JSON null counts as an empty text, while a number or a flag is refused and not
            // converted.
            if (!value.isString() && !value.isNull())
                return refuse(wrong);
            const QString text = value.toString();
            // Too long a text is refused, never cut: a Cust_name of 60 characters passes and one
            // of 61 does not. The columns with 0 skip the test.
            if (c.maxLength > 0 && text.size() > c.maxLength)
                return refuse(
                    QStringLiteral("The patient's column %1 takes at most %2 characters").arg(key).arg(c.maxLength));
            record.*c.member = text;
        }
        for (const IntColumn &c : intColumns) {
            if (key != QLatin1String(c.name))
                continue;
            known = true;
            // The bounds are those of a 32-bit int, which makes the int conversions below exact.
            // 3000000000 is refused here before it could be converted.
            if (!wholeNumber(value, -2147483648.0, 2147483647.0, &number))
                return refuse(wrong);
            // A date column holds no date (0) or a day of its calendar.
            const bool dateColumn = c.member == &PatientRecord::Reg_date || c.member == &PatientRecord::Birth_date;
            if (dateColumn && number != 0 && !dates::IsRealIntDate(int(number)))
                return refuse(QStringLiteral("The patient's column %1 holds %2, no day of the calendar")
                                  .arg(key)
                                  .arg(int(number)));
            // The adjustment the dates are read with is one the settings allow.
            if (c.member == &PatientRecord::iAdjust && !days::IsStoredAdjust(qlonglong(number)))
                return refuse(days::StoredAdjustRefusal(QStringLiteral("Customers"), qlonglong(number)));
            record.*c.member = int(number);
        }
        // Only JSON true and false are taken; 1 or "true" is refused.
        for (const FlagColumn &c : flagColumns) {
            if (key != QLatin1String(c.name))
                continue;
            known = true;
            if (!value.isBool())
                return refuse(wrong);
            record.*c.member = value.toBool();
        }
        // Reached with known still false when no table holds the key, since Cust_id has already
        // gone on to the next key. A misspelt column is thus reported instead of being lost
        // silently.
        if (!known)
            return refuse(QStringLiteral("The patient's row has no column %1").arg(key));
    }
    return record;
}

} // namespace patients
