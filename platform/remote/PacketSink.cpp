/*
 * Carries table rows through a PacketSink one at a time, as typed cells, in place of a list of
 * variants. feedPacket turns a held packet's rows into cells, and PacketBuilder turns cells back
 * into a packet's rows. start() must come before the first row(), since it sets the columns and
 * drops rows left in the target packet. A false from either call ends the feed at once, with the
 * sink's error text passed through.
 */
#include "PacketSink.h"

#include "platform/base/Currency.h"

#include <algorithm>

namespace remote {

QVariant PacketCell::toVariant() const
{
    switch (type) {
    case Type::Null:
        return QVariant();
    case Type::Integer:
        return QVariant(qlonglong(integer));
    case Type::Boolean:
        return QVariant(integer != 0);
    case Type::Currency:
        return QVariant::fromValue(Currency::fromRaw(integer));
    case Type::Float:
        return QVariant(real);
    case Type::Text:
        return QVariant(text);
    case Type::Other:
        return other;
    }
    return QVariant();
}

// Types are matched exactly, so an int, unlike a qlonglong, lands in Other and keeps its own type.
// Only the field that `type` selects is written; the others may hold values of an earlier row.
void PacketCell::setVariant(const QVariant &value)
{
    // Read in place: the conversions of QVariant cost more than the copy.
    const QMetaType t = value.metaType();
    const void *data = value.constData();
    if (!value.isValid())
        type = Type::Null;
    else if (t == QMetaType::fromType<qlonglong>())
        type = Type::Integer, integer = *static_cast<const qlonglong *>(data);
    else if (t == QMetaType::fromType<QString>())
        type = Type::Text, text = *static_cast<const QString *>(data);
    else if (t == QMetaType::fromType<Currency>())
        type = Type::Currency, integer = static_cast<const Currency *>(data)->raw();
    else if (t == QMetaType::fromType<bool>())
        type = Type::Boolean, integer = *static_cast<const bool *>(data) ? 1 : 0;
    else if (t == QMetaType::fromType<double>())
        type = Type::Float, real = *static_cast<const double *>(data);
    else
        type = Type::Other, other = value;
}

bool feedPacket(const DataPacket &packet, PacketSink &sink, QString *error)
{
    if (!sink.start(packet.columns, error))
        return false;
    // One set of cells serves all rows, so each cell must be set again per row. With 3 columns, a
    // row of 2 values fills cells 0 and 1 and makes cell 2 Null; a row of 5 loses its last two.
    std::vector<PacketCell> cells(packet.columns.size());
    for (const QVector<QVariant> &row : packet.rows) {
        const size_t given = std::min(cells.size(), size_t(row.size()));
        for (size_t i = 0; i < given; ++i)
            cells[i].setVariant(row[qsizetype(i)]);
        for (size_t i = given; i < cells.size(); ++i) // a short row's last cells are Null
            cells[i].type = PacketCell::Type::Null;
        if (!sink.row(cells, error))
            return false;
    }
    return true;
}

bool PacketBuilder::start(const QVector<PacketColumn> &columns, QString *)
{
    m_packet->columns = columns;
    m_packet->rows.clear();
    return true;
}

bool PacketBuilder::row(std::vector<PacketCell> &cells, QString *)
{
    QVector<QVariant> values;
    values.reserve(qsizetype(cells.size()));
    for (PacketCell &cell : cells) {
        if (cell.type == PacketCell::Type::Text) {
            // A QVariant takes a text only by copy (a count up, and down when
            // the cell's text is replaced): an empty text goes in and the
            // cell's is swapped into it.
            QVariant &value = values.emplaceBack(QString());
            // The cell is left with an empty text.
            static_cast<QString *>(value.data())->swap(cell.text);
        } else {
            values.emplaceBack(cell.toVariant());
        }
    }
    m_packet->rows.append(std::move(values));
    return true;
}

void PacketBuilder::expectRows(qsizetype rows)
{
    // The guess is capped at 4,194,304 further rows, so a wild one cannot claim unbounded memory;
    // rows beyond it still append.
    m_packet->rows.reserve(m_packet->rows.size() + std::min<qsizetype>(rows, 4 * 1024 * 1024));
}

} // namespace remote
