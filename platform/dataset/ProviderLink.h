// What a client dataset needs of a provider on the server: the rows of a
// named provider as a data packet, and the change log sent back to it. The
// remote layer's provider client serves it over the connection; tests use an
// in-memory one.
#pragma once

#include "platform/remote/DataPacket.h"
#include "platform/remote/PacketSink.h"

#include <QString>

class ProviderLink
{
public:
    virtual ~ProviderLink() = default;
    // The provider's rows; false and *error otherwise.
    virtual bool open(const QString &providerName, remote::DataPacket *packet, QString *error) = 0;
    // The same rows handed to `sink`; the sink keeps them only when this is
    // true. A link over the wire hands them over as it reads them.
    virtual bool openInto(const QString &providerName, remote::PacketSink &sink, QString *error)
    {
        remote::DataPacket packet;
        return open(providerName, &packet, error) && remote::feedPacket(packet, sink, error);
    }
    // Applies the change log; false and *error when nothing could be tried.
    // Refused changes come back in *result. `maxErrors` -1 tries every entry.
    virtual bool applyUpdates(const QString &providerName, const remote::ChangeLog &log, int maxErrors,
                              remote::ApplyResult *result, QString *error) = 0;
};
