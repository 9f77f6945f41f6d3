// An in-memory provider for the dataset tests: serves packets by provider
// name, records the change logs it is sent and answers with the errors a
// test asks for.
#pragma once

#include "platform/base/Currency.h"
#include "platform/dataset/ProviderLink.h"

#include <map>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

class FakeProvider : public ProviderLink
{
public:
    std::map<QString, remote::DataPacket> packets;
    std::vector<remote::ChangeLog> received;
    int opens = 0;
    bool answers = true; // false: the call itself fails with `callError`
    QString callError;
    remote::ApplyResult answer;

    bool open(const QString &name, remote::DataPacket *packet, QString *error) override
    {
        ++opens;
        const auto it = packets.find(name);
        if (!answers || it == packets.end()) {
            *error = answers ? QStringLiteral("Provider not exported: %1").arg(name) : callError;
            return false;
        }
        *packet = it->second;
        return true;
    }

    bool applyUpdates(const QString &, const remote::ChangeLog &log, int, remote::ApplyResult *result,
                      QString *error) override
    {
        if (!answers) {
            *error = callError;
            return false;
        }
        received.push_back(log);
        *result = answer;
        return true;
    }
};

inline remote::PacketColumn column(const char *name, const char *type, int size = 0, bool key = false)
{
    remote::PacketColumn c;
    c.name = QString::fromLatin1(name);
    c.type = QString::fromLatin1(type);
    c.kind = remote::fieldKindOf(c.type);
    c.size = size;
    c.key = key;
    c.nullable = !key;
    return c;
}

// Bills: Bill_type INT, Bill_id INT, Name VARCHAR(30), Total MONEY, Paid BIT.
inline remote::DataPacket billsPacket()
{
    remote::DataPacket p;
    p.columns = {column("Bill_type", "INT", 0, true), column("Bill_id", "INT", 0, true), column("Name", "VARCHAR", 30),
                 column("Total", "MONEY"), column("Paid", "BIT")};
    auto row = [](int type, int id, const char *name, const char *total, bool paid) {
        return QVector<QVariant>{qlonglong(type), qlonglong(id), QString::fromUtf8(name),
                                 QVariant::fromValue(*Currency::parse(QString::fromLatin1(total))), paid};
    };
    p.rows = {row(1, 10, "Salem", "100.25", false), row(1, 11, "Huda", "55.5", true), row(2, 10, "Omar", "0", false),
              row(2, 12, "huda ali", "1234.5678", true)};
    return p;
}
