#include "ProviderClient.h"

#include "PacketReader.h"
#include "RemoteConnection.h"

namespace remote {

bool ProviderClient::open(const QString &provider, DataPacket *packet, QString *error)
{
    QJsonObject req;
    req.insert(QLatin1String("provider"), provider);
    req.insert(QLatin1String("op"), QLatin1String("open"));
    QJsonObject answer;
    QByteArray packetText;
    return m_connection.request(req, &answer, error, "packet", &packetText)
           && packetFromJsonText(packetText, packet, error);
}

bool ProviderClient::applyUpdates(const QString &provider, const ChangeLog &log, int maxErrors,
                                  ApplyResult *result, QString *error)
{
    QJsonObject req;
    req.insert(QLatin1String("provider"), provider);
    req.insert(QLatin1String("op"), QLatin1String("applyUpdates"));
    req.insert(QLatin1String("maxErrors"), maxErrors);
    req.insert(QLatin1String("changes"), changeLogToJson(log));
    QJsonObject answer;
    return m_connection.request(req, &answer, error)
           && applyResultFromJson(answer.value(QLatin1String("apply")).toObject(), result, error);
}

} // namespace remote
