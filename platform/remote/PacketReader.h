// Reads the JSON text of a data packet straight into its rows, without first
// building a JSON document: large provider opens spend most of their client
// time here. It reads the packets the server writes (packetToJsonText) and
// refuses malformed ones; it also takes a packet out of a whole answer object
// without reading the packet twice.
#pragma once

#include "DataPacket.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>

namespace remote {

// Reads a packet object ({"columns": [...], "rows": [...]}); false and *error
// on malformed text.
bool packetFromJsonText(QByteArrayView text, DataPacket *packet, QString *error);

// Splits an answer object into its members: every member but `bigMember` is
// read into *members, the text of `bigMember` (when present) is left in
// *bigText unread. False on malformed text.
bool splitAnswer(QByteArrayView text, const char *bigMember, QJsonObject *members,
                 QByteArrayView *bigText);

} // namespace remote
