// The provider link over the remote layer's client connection: a client
// dataset opens a session's named provider and applies its change log there.
#pragma once

#include "ProviderLink.h"

namespace remote {
class RemoteConnection;
}

class ProviderClientLink : public ProviderLink
{
public:
    explicit ProviderClientLink(remote::RemoteConnection &connection) : m_connection(connection) {}

    bool open(const QString &providerName, remote::DataPacket *packet, QString *error) override;
    bool openInto(const QString &providerName, remote::PacketSink &sink, QString *error) override;
    bool applyUpdates(const QString &providerName, const remote::ChangeLog &log, int maxErrors,
                      remote::ApplyResult *result, QString *error) override;

private:
    remote::RemoteConnection &m_connection;
};
