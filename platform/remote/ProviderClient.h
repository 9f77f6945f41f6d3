// The client's end of the named dataset providers: opens a provider of the
// client's session by name and sends a change log back to it. Client datasets
// work through this class; the provider must have been put in service by a
// remote method of the session first.
#pragma once

#include "DataPacket.h"
#include "PacketSink.h"

namespace remote {

class RemoteConnection;

class ProviderClient
{
public:
    explicit ProviderClient(RemoteConnection &connection) : m_connection(connection) {}

    // The provider's rows; false and *error ("Provider not exported: " + name,
    // the database's message, ...) otherwise.
    bool open(const QString &provider, DataPacket *packet, QString *error);
    // The same, the rows handed to `sink` as they are read; false as above,
    // or when the sink stopped the reading. A sink may have taken rows of an
    // answer that then proves false: it keeps them only when this is true.
    bool open(const QString &provider, PacketSink &sink, QString *error);
    // Applies the change log (see ProviderRegistry::applyUpdates); false and
    // *error when nothing could be tried. Refused changes come back in *result.
    bool applyUpdates(const QString &provider, const ChangeLog &log, int maxErrors, ApplyResult *result,
                      QString *error);

private:
    RemoteConnection &m_connection;
};

} // namespace remote
