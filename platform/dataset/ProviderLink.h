// What a client dataset needs of a provider on the server: the rows of a
// named provider as a data packet, and the change log sent back to it. The
// remote layer's client connection implements it; tests use an in-memory one.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

// One column of a data packet, as the provider describes it.
struct PacketColumn
{
    QString name;
    QString typeName; // the declared type: "INT", "MONEY", "VARCHAR(60)" ...
    int size = 0;
    bool nullable = true;
    bool readOnly = false;
    bool key = false;
    QString originTable;
    QString originColumn;
};

// Rows hold one value per column: int or qlonglong for integers, bool for
// BIT, Currency for money, double, QString, QDateTime; invalid for Null.
struct DataPacket
{
    std::vector<PacketColumn> columns;
    std::vector<std::vector<QVariant>> rows;
};

enum class ChangeKind { Insert, Modify, Delete };

// One changed record: the values as fetched (none for an insert) and as
// they are now (none for a delete), one per field of `ChangeLog::fields`.
struct ChangeEntry
{
    ChangeKind kind = ChangeKind::Modify;
    std::vector<QVariant> original;
    std::vector<QVariant> current;
};

struct ChangeLog
{
    QStringList fields;
    std::vector<ChangeEntry> entries;
};

struct OpenResult
{
    bool ok = false;
    QString error;
    DataPacket packet;
};

// The server's answer to a change log. `failed` lists the entries it could
// not apply; with an error limit of 0 it applies nothing after the first.
struct ApplyResult
{
    bool ok = false;      // false: the call itself failed, see `error`
    QString error;
    int errorCount = 0;
    QString message;      // the first error's message
    int code = 0;         // the first error's code
    std::vector<int> failed;
};

class ProviderLink
{
public:
    virtual ~ProviderLink() = default;
    virtual OpenResult open(const QString &providerName) = 0;
    // `maxErrors` -1 lets every entry be tried.
    virtual ApplyResult applyUpdates(const QString &providerName, const ChangeLog &log, int maxErrors) = 0;
};
