/*
 * Turns a byte stream into length-prefixed messages and writes such frames. Bytes land at the end
 * of m_buffer through append(), appendFrom(), or room() followed by added(); both forms of next()
 * then have whole() judge the head at m_offset before they take the message behind it. Taken bytes
 * may stay in front of m_offset for a while, so that small messages don't each move the rest. Once
 * a bad length has set m_broken, no further message comes out.
 */
#include "FrameReader.h"

#include <QIODevice>
#include <algorithm>
#include <QtEndian>

namespace remote {

namespace {

// Past this many bytes taken, what follows them is moved to the front.
constexpr qsizetype TakenBytesKept = 1024 * 1024;

} // namespace

QByteArray frameMessage(const QByteArray &json)
{
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(json.size()), frame.data());
    frame.append(json);
    return frame;
}

// The length leaves out the head itself: a buffer of 104 bytes gets 100, written as 00 00 00 64.
// The buffer must already hold at least FrameHeadBytes.
void frameInPlace(QByteArray *message)
{
    qToBigEndian<quint32>(quint32(message->size() - FrameHeadBytes), message->data());
}

void FrameReader::dropTaken()
{
    if (m_offset == 0)
        return;
    if (m_offset == m_buffer.size()) {
        m_buffer.resize(0); // keeps its room
        m_offset = 0;
    } else if (m_offset > TakenBytesKept) {
        m_buffer.remove(0, m_offset);
        m_offset = 0;
    }
}

char *FrameReader::room(qsizetype bytes)
{
    dropTaken();
    // Counted after dropTaken(), which may shorten the buffer. added() cuts back to this count, so
    // nothing else may change the buffer in between.
    m_filled = m_buffer.size();
    m_buffer.resize(m_filled + bytes); // the new bytes are left as they are until read
    return m_buffer.data() + m_filled;
}

void FrameReader::added(qsizetype bytes)
{
    // A failed read gives -1, which counts as 0: the unfilled room is cut off and not taken for
    // message bytes.
    m_buffer.resize(m_filled + std::max<qsizetype>(bytes, 0)); // keeps the room
}

qint64 FrameReader::appendFrom(QIODevice &device)
{
    const qint64 available = device.bytesAvailable();
    if (available <= 0)
        return 0;
    char *at = room(qsizetype(available));
    const qint64 got = device.read(at, available);
    added(qsizetype(got));
    return got;
}

void FrameReader::shrink(qsizetype keep)
{
    if (m_offset == m_buffer.size() && m_buffer.capacity() > keep) {
        m_buffer = QByteArray();
        m_offset = 0;
    }
}

qint64 FrameReader::nextLength() const
{
    // The length is not judged here: zero or one above the limit comes back as it stands, and
    // whole() refuses it.
    if (m_broken || m_buffer.size() - m_offset < 4)
        return -1;
    return qFromBigEndian<quint32>(m_buffer.constData() + m_offset);
}

FrameReader::Status FrameReader::whole(quint32 *length)
{
    if (m_broken)
        return Status::Broken;
    const qsizetype available = m_buffer.size() - m_offset;
    if (available < 4)
        return Status::NeedMore;
    *length = qFromBigEndian<quint32>(m_buffer.constData() + m_offset);
    if (*length == 0 || qint64(*length) > m_max) {
        m_broken = true;
        m_buffer.clear();
        m_offset = 0;
        return Status::Broken;
    }
    // With a length of 10, 14 bytes at hand make the message whole and 13 do not.
    if (available - 4 < qsizetype(*length)) {
        dropTaken();
        m_buffer.reserve(m_offset + 4 + *length); // a large message grows its buffer once
        return Status::NeedMore;
    }
    return Status::Message;
}

FrameReader::Status FrameReader::next(QByteArrayView *message)
{
    quint32 length = 0;
    const Status status = whole(&length);
    if (status != Status::Message)
        return status;
    *message = QByteArrayView(m_buffer.constData() + m_offset + 4, length);
    // The bytes stay where they are for the view; a later dropTaken() removes them.
    m_offset += 4 + qsizetype(length);
    return Status::Message;
}

FrameReader::Status FrameReader::next(QByteArray *message)
{
    quint32 length = 0;
    const Status status = whole(&length);
    if (status != Status::Message)
        return status;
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
    } else if (m_offset > TakenBytesKept) {
        // What follows is copied out, so that a large message's room goes.
        m_buffer = m_buffer.mid(m_offset);
        m_offset = 0;
    }
    return Status::Message;
}

} // namespace remote
