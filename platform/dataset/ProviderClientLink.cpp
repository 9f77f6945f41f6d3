/*
 * Forwards a client dataset's calls to a ProviderClient built afresh for each call over the one
 * connection, which is held by reference and must outlive the link.
 */
#include "ProviderClientLink.h"

#include "platform/remote/ProviderClient.h"

bool ProviderClientLink::open(const QString &providerName, remote::DataPacket *packet, QString *error)
{
    return remote::ProviderClient(m_connection).open(providerName, packet, error);
}

// Passes the sink straight on, without the whole packet the base class would fill first.
bool ProviderClientLink::openInto(const QString &providerName, remote::PacketSink &sink, QString *error)
{
    return remote::ProviderClient(m_connection).open(providerName, sink, error);
}

bool ProviderClientLink::applyUpdates(const QString &providerName, const remote::ChangeLog &log, int maxErrors,
                                      remote::ApplyResult *result, QString *error)
{
    return remote::ProviderClient(m_connection).applyUpdates(providerName, log, maxErrors, result, error);
}
