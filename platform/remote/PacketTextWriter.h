// Writes a provider's answer text while its query runs: each row straight
// from the statement into the packet's JSON, numbers and texts from SQLite's
// own values, with no row of values made between (the server's path for
// opens of many rows). The text is the one packetAnswerText gives for the
// same answer and rows. The text counts against the call's memory
// (CallMemory) as it grows; with no room the writer is full at once, and
// refusal() says why.
#pragma once

#include "DataPacket.h"
#include "platform/sql/SqlRowSink.h"

#include <QByteArray>
#include <QByteArrayView>
#include <memory>

namespace remote {

class TextOut;

// The column of a data packet that a result's column becomes.
PacketColumn packetColumnOf(const sql::SqlColumn &column);

class PacketTextWriter : public sql::SqlRowSink
{
public:
    // `answer`: the answer object's compact text without its packet (as for
    // packetAnswerText), written after `headroom` bytes. With `partBytes`, the
    // writer is full once its text holds that many bytes. `expectedBytes`
    // (the size of the provider's last answer, say) is room made at once,
    // when the call's memory has it, where the text would otherwise grow
    // into it by doubling, each step a new buffer copied and faulted in.
    PacketTextWriter(QByteArrayView answer, int headroom, qint64 partBytes = 0, qint64 expectedBytes = 0);
    ~PacketTextWriter() override;

    void start(const QVector<sql::SqlColumn> &columns) override;
    void row(const sql::SqlRow &row) override;
    bool full() const override;

    // Whether the rows came here; when not, they are in the query's result.
    bool started() const { return m_started; }
    // The bytes of text written so far.
    qint64 size() const;
    // The whole answer's text; only once, after started().
    QByteArray finish();
    // Why the rows stopped before the last when the call's memory
    // (CallMemory) had no room for more of the text; empty when it had.
    const QString &refusal() const { return m_refusal; }

private:
    std::unique_ptr<TextOut> m_out;
    QVector<FieldKind> m_kinds;
    bool m_started = false;
    bool m_firstRow = true;
    qint64 m_partBytes = 0;
    qint64 m_counted = 0; // bytes of the text counted in the call's memory
    QString m_refusal;
};

} // namespace remote
