// Message framing on the TCP transport: each message is a 4-byte big-endian
// length followed by that many bytes of UTF-8 JSON. The reader collects bytes
// as they arrive and hands out whole messages; a length above the limit (or
// zero) makes the stream unusable, and the connection is then closed.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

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

    void append(const QByteArray &bytes)
    {
        dropTaken();
        m_buffer.append(bytes);
    }
    // Appends what `device` has to read, read straight into the buffer (a
    // large message's room is reserved once its head is in); the bytes read,
    // or -1 when the device failed.
    qint64 appendFrom(QIODevice &device);
    // Room for `bytes` more at the end of the buffer, for the caller to read
    // into; added() then tells how many it put there (0 or less: none).
    char *room(qsizetype bytes);
    void added(qsizetype bytes);
    // The limit the next message is judged by.
    void setMaxMessageBytes(qint64 max) { m_max = max; }
    // Bytes read and not yet taken by a message.
    qsizetype buffered() const { return m_buffer.size() - m_offset; }
    // The length the next message's head gives; -1 until its head is in.
    qint64 nextLength() const;
    // Takes the next whole message out of the buffer when there is one.
    Status next(QByteArray *message);
    // The same, the message seen where it stands in the buffer, which keeps
    // its room for the messages after it; the view holds until the reader
    // is used again.
    Status next(QByteArrayView *message);
    // Gives the buffer's room back when it holds no bytes and more than
    // `keep` of room.
    void shrink(qsizetype keep);
    bool isBroken() const { return m_broken; }

private:
    // Whether the next message is whole; *length its length. Breaks the
    // stream at a bad length.
    Status whole(quint32 *length);
    // Drops the bytes of the messages already taken as views.
    void dropTaken();

    QByteArray m_buffer;
    qsizetype m_offset = 0; // where the next message starts
    qsizetype m_filled = 0; // the bytes read when room() was given
    qint64 m_max;
    bool m_broken = false;
};

} // namespace remote
