// What a named dataset provider hands to a client dataset and takes back from
// it: the data packet (column descriptions, then the rows) and the ordered
// change log with the answer to applying it. Values follow the database
// layer's QVariant convention: an invalid QVariant is null (apart from 0 and
// ""), qlonglong for integer columns, bool for BIT, Currency for money and
// decimals, double for floats, QString for text, QByteArray for binary and
// QDateTime for date-times. The JSON forms are those of docs/protocol.md.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <QVector>

namespace remote {

// How a column's values are held; derived from the declared type.
enum class FieldKind { Integer, Boolean, Currency, Float, Text, DateTime, Bytes };

// FieldKind of a declared database type ("INT", "MONEY", "VARCHAR", ...);
// unknown or empty names give Text.
FieldKind fieldKindOf(const QString &declaredType);

struct PacketColumn
{
    QString name;
    QString type; // declared type, upper case ("INT", "MONEY", "VARCHAR", ...)
    FieldKind kind = FieldKind::Text;
    int size = 0; // n of VARCHAR(n)/CHAR(n), 0 otherwise
    bool nullable = true;
    bool readOnly = false; // an expression: no table column behind it
    bool key = false; // part of the primary key of its table
    QString originTable; // "" for expressions
    QString originColumn;

    friend bool operator==(const PacketColumn &, const PacketColumn &) = default;
};

struct DataPacket
{
    QVector<PacketColumn> columns;
    QVector<QVector<QVariant>> rows;

    // Index of the column named `name` (case-insensitive); -1 when none.
    int indexOf(const QString &name) const;
};

enum class ChangeKind { Insert, Modify, Delete };

// One entry of the change log. `original` holds the values the row had when
// fetched (for Modify and Delete: every column of the packet); `changed` holds
// only the fields the client assigned (Insert) or altered (Modify). Both are
// keyed by column name; a present key with an invalid QVariant means null.
struct Change
{
    ChangeKind kind = ChangeKind::Modify;
    QVariantMap original;
    QVariantMap changed;
};

using ChangeLog = QVector<Change>;

struct UpdateError
{
    int index = -1; // position of the change in the log
    QString message; // the database's message, or "Record changed or deleted by another user"
    int code = 0; // the database's error code; 0 when the row was not found
};

// Answer of ApplyUpdates. When errors exceed the limit nothing is committed.
struct ApplyResult
{
    int errorCount = 0;
    QVector<UpdateError> errors;
    bool committed = false;
};

// JSON forms. The readers answer false with *error on malformed input.
QJsonObject packetToJson(const DataPacket &packet);
QJsonObject packetColumnToJson(const PacketColumn &column);
// The same JSON as packetToJson, written straight to compact text (the fast
// path for large packets; PacketWriter.cpp).
QByteArray packetToJsonText(const DataPacket &packet);
// An answer object's compact text with `packet` added as its last member
// "packet", after `headroom` bytes left for the caller.
QByteArray packetAnswerText(QByteArrayView answer, const DataPacket &packet, int headroom);
bool packetFromJson(const QJsonObject &json, DataPacket *packet, QString *error);
QJsonArray changeLogToJson(const ChangeLog &log);
bool changeLogFromJson(const QJsonArray &json, ChangeLog *log, QString *error);
QJsonObject applyResultToJson(const ApplyResult &result);
bool applyResultFromJson(const QJsonObject &json, ApplyResult *result, QString *error);

} // namespace remote
