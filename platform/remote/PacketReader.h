// Reads the JSON text of a data packet straight into its rows, without first
// building a JSON document: large provider opens spend most of their client
// time here. It reads the packets the server writes (packetToJsonText) and
// refuses malformed ones; it also reads a packet inside a whole answer object
// in the same single pass.
#pragma once

#include "DataPacket.h"
#include "PacketSink.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>

namespace remote {

// Reads a packet object ({"columns": [...], "rows": [...]}); false and *error
// on malformed text.
bool packetFromJsonText(QByteArrayView text, DataPacket *packet, QString *error);

// Reads an answer object that may carry a data packet in its member
// "packet": the packet is read where it stands into *packet (*found tells
// whether there was one), every other member into *members. False and
// *error on malformed text.
bool readPacketAnswer(QByteArrayView text, QJsonObject *members, DataPacket *packet, bool *found, QString *error);
// The same, the packet's rows handed to `sink` as they are read.
bool readPacketAnswer(QByteArrayView text, QJsonObject *members, PacketSink &sink, bool *found, QString *error);

} // namespace remote
