// Message framing on the TCP transport: each message is a 4-byte big-endian
// length followed by that many bytes of UTF-8 JSON. The reader collects bytes
// as they arrive and hands out whole messages; a length above the limit (or
// zero) makes the stream unusable, and the connection is then closed.
#pragma once

#include <QByteArray>

class QIODevice;

namespace remote {

constexpr qint64 DefaultMaxMessageBytes = 64 * 1024 * 1024;

// The frame of one message: its length, then its bytes.
QByteArray frameMessage(const QByteArray &json);
// Bytes a message leaves in front of itself to be framed in place.
constexpr int FrameHeadBytes = 4;
// Writes the length into the first FrameHeadBytes of `message`, which hold
// nothing yet; the message follows them.
void frameInPlace(QByteArray *message);

class FrameReader
{
public:
    enum class Status { Message, NeedMore, Broken };

    explicit FrameReader(qint64 maxMessageBytes = DefaultMaxMessageBytes) : m_max(maxMessageBytes) {}

    void append(const QByteArray &bytes) { m_buffer.append(bytes); }
    // Appends what `device` has to read, read straight into the buffer (a
    // large message's room is reserved once its head is in); the bytes read,
    // or -1 when the device failed.
    qint64 appendFrom(QIODevice &device);
    // The limit the next message is judged by.
    void setMaxMessageBytes(qint64 max) { m_max = max; }
    // Bytes read and not yet taken by a message.
    qsizetype buffered() const { return m_buffer.size() - m_offset; }
    // The length the next message's head gives; -1 until its head is in.
    qint64 nextLength() const;
    // Takes the next whole message out of the buffer when there is one.
    Status next(QByteArray *message);
    bool isBroken() const { return m_broken; }

private:
    QByteArray m_buffer;
    qsizetype m_offset = 0;
    qint64 m_max;
    bool m_broken = false;
};

} // namespace remote
