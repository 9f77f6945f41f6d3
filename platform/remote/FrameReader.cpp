#include "FrameReader.h"

#include <QIODevice>
#include <algorithm>
#include <QtEndian>

namespace remote {

QByteArray frameMessage(const QByteArray &json)
{
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(json.size()), frame.data());
    frame.append(json);
    return frame;
}

void frameInPlace(QByteArray *message)
{
    qToBigEndian<quint32>(quint32(message->size() - FrameHeadBytes), message->data());
}

qint64 FrameReader::appendFrom(QIODevice &device)
{
    const qint64 available = device.bytesAvailable();
    if (available <= 0)
        return 0;
    const qsizetype used = m_buffer.size();
    m_buffer.resize(used + qsizetype(available)); // the new bytes are left as they are until read
    const qint64 got = device.read(m_buffer.data() + used, available);
    m_buffer.resize(used + qsizetype(std::max<qint64>(got, 0)));
    return got;
}

qint64 FrameReader::nextLength() const
{
    if (m_broken || m_buffer.size() - m_offset < 4)
        return -1;
    return qFromBigEndian<quint32>(m_buffer.constData() + m_offset);
}

FrameReader::Status FrameReader::next(QByteArray *message)
{
    if (m_broken)
        return Status::Broken;
    const qsizetype available = m_buffer.size() - m_offset;
    if (available < 4)
        return Status::NeedMore;
    const quint32 length = qFromBigEndian<quint32>(m_buffer.constData() + m_offset);
    if (length == 0 || qint64(length) > m_max) {
        m_broken = true;
        m_buffer.clear();
        m_offset = 0;
        return Status::Broken;
    }
    if (available - 4 < qsizetype(length)) {
        m_buffer.reserve(m_offset + 4 + length); // a large message grows its buffer once
        return Status::NeedMore;
    }
    const qsizetype end = m_offset + 4 + qsizetype(length);
    if (m_offset == 0 && end == m_buffer.size()) {
        // The message is all the buffer holds: it takes the buffer, uncopied.
        *message = std::move(m_buffer);
        message->remove(0, 4);
        m_buffer = QByteArray();
        return Status::Message;
    }
    *message = m_buffer.mid(m_offset + 4, length);
    m_offset = end;
    if (m_offset == m_buffer.size()) {
        m_buffer.clear();
        m_offset = 0;
    } else if (m_offset > 1024 * 1024) {
        // What follows is copied out, so that a large message's room goes.
        m_buffer = m_buffer.mid(m_offset);
        m_offset = 0;
    }
    return Status::Message;
}

} // namespace remote
