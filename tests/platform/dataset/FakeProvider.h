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
    std::map<QString, DataPacket> packets;
    std::vector<ChangeLog> received;
    int opens = 0;
    ApplyResult answer{true, QString(), 0, QString(), 0, {}};
    QString openError;

    OpenResult open(const QString &name) override
    {
        ++opens;
        if (!openError.isEmpty())
            return {false, openError, {}};
        const auto it = packets.find(name);
        if (it == packets.end())
            return {false, QStringLiteral("Provider %1 not found").arg(name), {}};
        return {true, QString(), it->second};
    }

    ApplyResult applyUpdates(const QString &, const ChangeLog &log, int) override
    {
        received.push_back(log);
        return answer;
    }
};

// Bills: Bill_type INT, Bill_id INT, Name VARCHAR(30), Total MONEY, Paid BIT.
inline DataPacket billsPacket()
{
    DataPacket p;
    p.columns = {{QStringLiteral("Bill_type"), QStringLiteral("INT"), 0, false, false, true, {}, {}},
                 {QStringLiteral("Bill_id"), QStringLiteral("INT"), 0, false, false, true, {}, {}},
                 {QStringLiteral("Name"), QStringLiteral("VARCHAR(30)"), 30, true, false, false, {}, {}},
                 {QStringLiteral("Total"), QStringLiteral("MONEY"), 0, true, false, false, {}, {}},
                 {QStringLiteral("Paid"), QStringLiteral("BIT"), 0, true, false, false, {}, {}}};
    auto row = [](int type, int id, const char *name, const char *total, bool paid) {
        return std::vector<QVariant>{type, id, QString::fromUtf8(name),
                                     QVariant::fromValue(*Currency::parse(QString::fromLatin1(total))), paid};
    };
    p.rows = {row(1, 10, "Salem", "100.25", false), row(1, 11, "Huda", "55.5", true),
              row(2, 10, "Omar", "0", false), row(2, 12, "huda ali", "1234.5678", true)};
    return p;
}
