// Takes a data packet's rows as they are read, one row of typed cells at a
// time, so that a client dataset can write them straight into its own
// columns with no list of rows in between. The packet reader fills the
// cells from the wire; feedPacket fills them from a packet already held.
#pragma once

#include "DataPacket.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <vector>

namespace remote {

// One cell in the form the reader met it. Texts are given to be taken
// (moved out); a cell of any other form (date-times, bytes, or a held
// packet's value of another type) is kept whole in `other`.
struct PacketCell
{
    enum class Type : quint8 { Null, Integer, Boolean, Currency, Float, Text, Other };
    Type type = Type::Null;
    qint64 integer = 0; // Integer; Boolean 0 or 1; Currency its raw ten-thousandths
    double real = 0; // Float
    QString text; // Text
    QVariant other; // Other

    // The cell as a packet's row holds it (DataPacket.h's convention).
    QVariant toVariant() const;
    // The cell holding `value`; toVariant() gives back `value` itself.
    void setVariant(const QVariant &value);
};

class PacketSink
{
public:
    virtual ~PacketSink() = default;
    // The packet's columns, before any row. False stops the reading.
    virtual bool start(const QVector<PacketColumn> &columns, QString *error) = 0;
    // The next row, one cell per column in the columns' order; the sink may
    // take the cells' texts. False stops the reading.
    virtual bool row(std::vector<PacketCell> &cells, QString *error) = 0;
    // About how many rows are still to come, told once a few are read, so
    // that the sink may make room for them at once; only a guess.
    virtual void expectRows(qsizetype rows) {}
};

// Hands a held packet to a sink, its cells as setVariant makes them.
bool feedPacket(const DataPacket &packet, PacketSink &sink, QString *error);

// The sink that builds a DataPacket's rows.
class PacketBuilder : public PacketSink
{
public:
    explicit PacketBuilder(DataPacket *packet) : m_packet(packet) {}
    bool start(const QVector<PacketColumn> &columns, QString *error) override;
    bool row(std::vector<PacketCell> &cells, QString *error) override;
    void expectRows(qsizetype rows) override;

private:
    DataPacket *m_packet;
};

} // namespace remote
