#include "ProviderClient.h"

#include "PacketReader.h"
#include "RemoteConnection.h"

namespace remote {

bool ProviderClient::open(const QString &provider, DataPacket *packet, QString *error)
{
    PacketBuilder builder(packet);
    if (open(provider, builder, error))
        return true;
    *packet = DataPacket();
    return false;
}

bool ProviderClient::open(const QString &provider, PacketSink &sink, QString *error)
{
    QJsonObject req;
    req.insert(QLatin1String("provider"), provider);
    req.insert(QLatin1String("op"), QLatin1String("open"));
    QJsonObject answer;
    bool found = false;
    const bool answered = m_connection.request(
        req, &answer, error, [&](QByteArrayView text, QJsonObject *members, QString *why) {
            return readPacketAnswer(text, members, sink, &found, why);
        });
    if (answered && found)
        return true;
    if (answered && error)
        *error = QStringLiteral("The server answered without a data packet");
    return false;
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
