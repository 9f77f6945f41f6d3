/*
 * Turns the data packet, the change log and the apply result into JSON objects and back. Packet
 * cells travel as bare JSON values, so the kind written with each column is what gives them a type
 * again, and the reader must have all columns before it touches a row. Change log values have no
 * column beside them and go through encodeValue and decodeValue instead. Writers cannot fail;
 * readers stop at the first bad item, answer false and leave the target partly filled, so a caller
 * should use it only after true.
 */
#include "DataPacket.h"

#include "WireValue.h"
#include "platform/base/Currency.h"
#include "platform/base/PlainDecimal.h"
#include "platform/base/WallClock.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <charconv>
#include <cmath>

namespace remote {

namespace {

constexpr qlonglong MaxExactInteger = 9007199254740992LL; // 2^53, exact in a JSON number

// These spellings are the wire form of a kind. kindFromName compares against the same strings, so
// writer and reader cannot drift apart, but changing one breaks peers that still send the old
// word.
const char *kindName(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Integer:
        return "integer";
    case FieldKind::Boolean:
        return "boolean";
    case FieldKind::Currency:
        return "currency";
    case FieldKind::Float:
        return "float";
    case FieldKind::Text:
        return "text";
    case FieldKind::DateTime:
        return "datetime";
    case FieldKind::Bytes:
        return "bytes";
    }
    return "text";
}

bool kindFromName(const QString &name, FieldKind *kind)
{
    // A new FieldKind must be added here as well as in kindName; otherwise it is written but not
    // recognised when read. On no match *kind is left untouched.
    static const FieldKind all[] = {FieldKind::Integer, FieldKind::Boolean,  FieldKind::Currency, FieldKind::Float,
                                    FieldKind::Text,    FieldKind::DateTime, FieldKind::Bytes};
    for (FieldKind k : all) {
        if (name == QLatin1String(kindName(k))) {
            *kind = k;
            return true;
        }
    }
    return false;
}

// Answers false in every case so that a reader can report and leave in one statement; a null error
// pointer just drops the text.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Row cells travel as plain JSON; the column's kind says how to read them back.
QJsonValue cellToJson(const QVariant &v, FieldKind kind)
{
    if (!v.isValid() || v.isNull())
        return QJsonValue::Null;
    switch (kind) {
    case FieldKind::Integer: {
        const qlonglong n = v.toLongLong();
        // A JSON number is a double, so integers beyond 2^53 would lose digits: 9007199254740993
        // would arrive as 9007199254740992. Such values go as decimal text, and cellFromJson
        // accepts both forms.
        if (n >= -MaxExactInteger && n <= MaxExactInteger)
            return double(n);
        return QString::number(n);
    }
    case FieldKind::Boolean:
        return v.toBool();
    case FieldKind::Currency:
        // A value that is already Currency is written from itself, with no detour through double
        // that could cost digits; other numeric types are converted first. The result is text, not
        // a JSON number, for the same reason.
        if (v.metaType() == QMetaType::fromType<Currency>())
            return v.value<Currency>().toString(4);
        return Currency::fromDouble(v.toDouble()).toString(4);
    case FieldKind::Float:
        return v.toDouble();
    case FieldKind::Text:
        return v.toString();
    case FieldKind::DateTime:
        return wallClockText(v.toDateTime());
    case FieldKind::Bytes:
        return QString::fromLatin1(v.toByteArray().toBase64());
    }
    return QJsonValue::Null;
}

// Several branches store into *out before the JSON type is checked, so *out means something only
// when the answer is true. A JSON null is accepted for every kind, whatever the column's nullable
// flag says.
bool cellFromJson(const QJsonValue &j, FieldKind kind, QVariant *out)
{
    if (j.isNull()) {
        *out = QVariant();
        return true;
    }
    switch (kind) {
    case FieldKind::Integer:
        if (j.isDouble()) {
            *out = qlonglong(j.toDouble());
            return true;
        }
        // The text form cellToJson uses for large integers. Text that is not a whole number, such
        // as "12a", clears ok and the cell is refused.
        if (j.isString()) {
            bool ok = false;
            *out = j.toString().toLongLong(&ok);
            return ok;
        }
        return false;
    case FieldKind::Boolean:
        *out = j.toBool();
        return j.isBool();
    case FieldKind::Currency: {
        // For a JSON value that is not a string, toString gives an empty text, so isString is
        // tested as well; a bare number is refused for this kind.
        const auto c = ParsePlainDecimal(j.toString());
        if (!j.isString() || !c)
            return false;
        *out = QVariant::fromValue(*c);
        return true;
    }
    case FieldKind::Float:
        *out = j.toDouble();
        return j.isDouble();
    case FieldKind::Text:
        *out = j.toString();
        return j.isString();
    case FieldKind::DateTime: {
        const QDateTime dt = parseIsoDateTime(j.toString());
        *out = dt;
        return j.isString() && dt.isValid();
    }
    case FieldKind::Bytes:
        *out = QByteArray::fromBase64(j.toString().toLatin1());
        return j.isString();
    }
    return false;
}

} // namespace

// Sits outside the unnamed namespace because the header declares it for other callers;
// packetToJson uses it for each column.
QJsonObject packetColumnToJson(const PacketColumn &c)
{
    QJsonObject o;
    o.insert(QLatin1String("name"), c.name);
    o.insert(QLatin1String("type"), c.type);
    o.insert(QLatin1String("kind"), QLatin1String(kindName(c.kind)));
    o.insert(QLatin1String("size"), c.size);
    o.insert(QLatin1String("nullable"), c.nullable);
    o.insert(QLatin1String("readOnly"), c.readOnly);
    o.insert(QLatin1String("key"), c.key);
    o.insert(QLatin1String("originTable"), c.originTable);
    o.insert(QLatin1String("originColumn"), c.originColumn);
    return o;
}

namespace {

bool columnFromJson(const QJsonObject &o, PacketColumn *c, QString *error)
{
    c->name = o.value(QLatin1String("name")).toString();
    c->type = o.value(QLatin1String("type")).toString();
    if (c->name.isEmpty())
        return fail(error, QStringLiteral("Data packet column without a name"));
    // A missing or unknown kind is no error: it is worked out from the declared type, so a column
    // with type "MONEY" and no kind is read as Currency.
    if (!kindFromName(o.value(QLatin1String("kind")).toString(), &c->kind))
        c->kind = fieldKindOf(c->type);
    c->size = o.value(QLatin1String("size")).toInt();
    // Absent means nullable, as in PacketColumn's own default; the other flags fall back to false.
    c->nullable = o.value(QLatin1String("nullable")).toBool(true);
    c->readOnly = o.value(QLatin1String("readOnly")).toBool();
    c->key = o.value(QLatin1String("key")).toBool();
    c->originTable = o.value(QLatin1String("originTable")).toString();
    c->originColumn = o.value(QLatin1String("originColumn")).toString();
    return true;
}

// The map holds no column kinds, so encodeValue has only the value itself to go by. A key with an
// invalid QVariant is still written, which keeps "set to null" apart from "not set".
QJsonObject valuesToJson(const QVariantMap &values)
{
    QJsonObject o;
    for (auto it = values.begin(); it != values.end(); ++it)
        o.insert(it.key(), encodeValue(it.value()));
    return o;
}

bool valuesFromJson(const QJsonValue &json, QVariantMap *values, QString *error)
{
    // An absent member is allowed and leaves the map empty, since an insert has no "original" and
    // a delete no "changed". An explicit null is not absent and is refused.
    if (!json.isUndefined() && !json.isObject())
        return fail(error, QStringLiteral("Change values must be an object"));
    const QJsonObject o = json.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        QVariant v;
        if (!decodeValue(it.value(), &v, error))
            return false;
        values->insert(it.key(), v);
    }
    return true;
}

} // namespace

FieldKind fieldKindOf(const QString &declaredType)
{
    // Cuts off the size and normalises the rest: " decimal(10,2) " becomes "DECIMAL", which gives
    // Currency.
    const QString t = declaredType.trimmed().toUpper().section(QLatin1Char('('), 0, 0).trimmed();
    if (t == QLatin1String("BIT"))
        return FieldKind::Boolean;
    if (t == QLatin1String("INT") || t == QLatin1String("INTEGER") || t == QLatin1String("SMALLINT")
        || t == QLatin1String("TINYINT") || t == QLatin1String("BIGINT"))
        return FieldKind::Integer;
    if (t == QLatin1String("MONEY") || t == QLatin1String("SMALLMONEY") || t == QLatin1String("DECIMAL")
        || t == QLatin1String("NUMERIC"))
        return FieldKind::Currency;
    if (t == QLatin1String("FLOAT") || t == QLatin1String("REAL") || t == QLatin1String("DOUBLE"))
        return FieldKind::Float;
    if (t == QLatin1String("DATETIME") || t == QLatin1String("SMALLDATETIME") || t == QLatin1String("DATE")
        || t == QLatin1String("DATETIME2"))
        return FieldKind::DateTime;
    if (t == QLatin1String("IMAGE") || t == QLatin1String("VARBINARY") || t == QLatin1String("BINARY")
        || t == QLatin1String("BLOB"))
        return FieldKind::Bytes;
    // Character types such as VARCHAR end here without being listed.
    return FieldKind::Text;
}

int DataPacket::indexOf(const QString &name) const
{
    // When two columns share a name, as a join may give, the first one wins.
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QJsonObject packetToJson(const DataPacket &packet)
{
    QJsonArray columns;
    for (const PacketColumn &c : packet.columns)
        columns.append(packetColumnToJson(c));
    QJsonArray rows;
    const int n = packet.columns.size();
    for (const auto &row : packet.rows) {
        QJsonArray r;
        // Cells beyond the last column are dropped. A row with too few cells gives a shorter
        // array, which packetFromJson refuses.
        for (int i = 0; i < n && i < row.size(); ++i)
            r.append(cellToJson(row[i], packet.columns[i].kind));
        rows.append(r);
    }
    QJsonObject o;
    o.insert(QLatin1String("columns"), columns);
    o.insert(QLatin1String("rows"), rows);
    return o;
}

bool packetFromJson(const QJsonObject &json, DataPacket *packet, QString *error)
{
    // Cleared first so that a reused packet keeps nothing from an earlier read.
    packet->columns.clear();
    packet->rows.clear();
    for (const QJsonValue &c : json.value(QLatin1String("columns")).toArray()) {
        PacketColumn col;
        // An entry that is not an object turns into an empty one here and fails for want of a
        // name.
        if (!columnFromJson(c.toObject(), &col, error))
            return false;
        packet->columns.append(col);
    }
    // A missing "rows" member reads as an empty array, so a packet with columns alone is valid.
    const QJsonArray rows = json.value(QLatin1String("rows")).toArray();
    packet->rows.reserve(rows.size());
    const int n = packet->columns.size();
    for (const QJsonValue &r : rows) {
        const QJsonArray cells = r.toArray();
        // Cells are matched to columns by position only, so the counts must agree exactly;
        // otherwise values could be read under the wrong column's kind.
        if (cells.size() != n)
            return fail(error, QStringLiteral("Data packet row with %1 cells for %2 columns").arg(cells.size()).arg(n));
        QVector<QVariant> row(n);
        for (int i = 0; i < n; ++i) {
            if (!cellFromJson(cells.at(i), packet->columns[i].kind, &row[i]))
                return fail(error,
                            QStringLiteral("Bad value in column %1 of the data packet").arg(packet->columns[i].name));
        }
        packet->rows.append(std::move(row));
    }
    return true;
}

QJsonArray changeLogToJson(const ChangeLog &log)
{
    QJsonArray a;
    // Array order is log order, and UpdateError::index refers to that position, so entries must
    // not be skipped or sorted.
    for (const Change &c : log) {
        QJsonObject o;
        o.insert(QLatin1String("kind"), c.kind == ChangeKind::Insert   ? QLatin1String("insert")
                                        : c.kind == ChangeKind::Delete ? QLatin1String("delete")
                                                                       : QLatin1String("modify"));
        // An insert carries only "changed", a delete only "original", and a modify both.
        if (c.kind != ChangeKind::Insert)
            o.insert(QLatin1String("original"), valuesToJson(c.original));
        if (c.kind != ChangeKind::Delete)
            o.insert(QLatin1String("changed"), valuesToJson(c.changed));
        a.append(o);
    }
    return a;
}

bool changeLogFromJson(const QJsonArray &json, ChangeLog *log, QString *error)
{
    log->clear();
    for (const QJsonValue &v : json) {
        const QJsonObject o = v.toObject();
        // Declared afresh for each entry because valuesFromJson adds to the maps without clearing
        // them.
        Change c;
        const QString kind = o.value(QLatin1String("kind")).toString();
        if (kind == QLatin1String("insert"))
            c.kind = ChangeKind::Insert;
        else if (kind == QLatin1String("modify"))
            c.kind = ChangeKind::Modify;
        else if (kind == QLatin1String("delete"))
            c.kind = ChangeKind::Delete;
        else
            return fail(error, QStringLiteral("Unknown change kind \"%1\"").arg(kind));
        // Both members are read whatever the kind; the one the writer left out just gives an empty
        // map.
        if (!valuesFromJson(o.value(QLatin1String("original")), &c.original, error)
            || !valuesFromJson(o.value(QLatin1String("changed")), &c.changed, error))
            return false;
        log->append(c);
    }
    return true;
}

QJsonObject applyResultToJson(const ApplyResult &result)
{
    QJsonArray errors;
    for (const UpdateError &e : result.errors) {
        QJsonObject o;
        o.insert(QLatin1String("index"), e.index);
        o.insert(QLatin1String("message"), e.message);
        o.insert(QLatin1String("code"), e.code);
        errors.append(o);
    }
    QJsonObject o;
    o.insert(QLatin1String("errorCount"), result.errorCount);
    o.insert(QLatin1String("errors"), errors);
    o.insert(QLatin1String("committed"), result.committed);
    return o;
}

bool applyResultFromJson(const QJsonObject &json, ApplyResult *result, QString *error)
{
    // The one member that must be present: without this test, an answer lacking it would read as
    // zero errors.
    if (!json.value(QLatin1String("errorCount")).isDouble())
        return fail(error, QStringLiteral("ApplyUpdates answer without an error count"));
    result->errorCount = json.value(QLatin1String("errorCount")).toInt();
    result->committed = json.value(QLatin1String("committed")).toBool();
    result->errors.clear();
    for (const QJsonValue &v : json.value(QLatin1String("errors")).toArray()) {
        const QJsonObject o = v.toObject();
        // An error without a usable index gets -1, the value UpdateError starts with, and not 0,
        // which would blame the first change.
        result->errors.append({o.value(QLatin1String("index")).toInt(-1), o.value(QLatin1String("message")).toString(),
                               o.value(QLatin1String("code")).toInt()});
    }
    return true;
}

} // namespace remote
