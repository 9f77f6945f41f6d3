// Writes a data packet straight to compact JSON text (packetToJsonText): the
// server's path for provider opens, where tens of thousands of rows go out at
// once. The text is the same JSON as packetToJson gives; only the work is
// less: one growing buffer written through a raw pointer, cells read out of
// their QVariants without conversions, and text turned from UTF-16 into
// escaped UTF-8 in a single pass. A provider's answer is written while its
// query runs (PacketTextWriter): cells go from the statement to the text,
// a text's UTF-8 bytes copied as they are kept.
#include "PacketTextWriter.h"

#include "platform/base/CallMemory.h"
#include "platform/base/ProcessHeap.h"
#include "platform/base/Currency.h"
#include "platform/base/WallClock.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace remote {

// A byte buffer written through a pointer; room(n) makes n bytes writable at
// the pointer, advance() moves past what was written.
class TextOut
{
public:
    explicit TextOut(qsizetype expected) { growTo(std::max<qsizetype>(expected, 256)); }

    char *room(qsizetype n)
    {
        if (m_end - m_at < n)
            grow(n);
        return m_at;
    }
    void advance(char *to) { m_at = to; }
    qsizetype size() const { return m_at - m_buffer.constData(); }
    qsizetype capacity() const { return m_buffer.size(); }

    void put(char c)
    {
        *room(1) = c;
        ++m_at;
    }
    void put(const char *text, qsizetype n)
    {
        std::memcpy(room(n), text, size_t(n));
        m_at += n;
    }
    template <qsizetype N>
    void put(const char (&literal)[N])
    {
        put(literal, N - 1);
    }

    // Room for `bytes` in all, made now (what is written is kept).
    void reserve(qsizetype bytes)
    {
        if (bytes > m_buffer.size())
            growTo(bytes);
    }

    QByteArray take()
    {
        m_buffer.resize(m_at - m_buffer.constData());
        return std::move(m_buffer);
    }

private:
    void grow(qsizetype n) { growTo(std::max(size() + n, m_buffer.size() * 2)); }

    // A large buffer comes from those the server kept (ProcessHeap), its
    // pages already there, when one is free.
    void growTo(qsizetype bytes)
    {
        const qsizetype used = m_at ? size() : 0;
        QByteArray kept = bytes >= ProcessHeap::MappedFromBytes ? ProcessHeap::TakeKeptBuffer(bytes) : QByteArray();
        if (kept.isNull()) {
            m_buffer.resize(bytes);
        } else {
            kept.resize(bytes);
            std::memcpy(kept.data(), m_buffer.constData(), size_t(used));
            m_buffer = std::move(kept);
        }
        m_at = m_buffer.data() + used;
        m_end = m_buffer.data() + m_buffer.size();
    }

    QByteArray m_buffer;
    char *m_at = nullptr;
    char *m_end = nullptr;
};

namespace {

constexpr qlonglong MaxExactInteger = 9007199254740992LL; // 2^53, exact in a JSON number

char *writeInteger(char *at, qlonglong n)
{
    return std::to_chars(at, at + 20, n).ptr;
}

// One character below 0x80 of a JSON string: as it is, or escaped when it
// is a quote, a backslash or a control character.
inline char *putAscii(char *o, unsigned c)
{
    static const char hex[] = "0123456789abcdef";
    if (c >= 0x20 && c != '"' && c != '\\') {
        *o++ = char(c);
        return o;
    }
    *o++ = '\\';
    switch (c) {
    case '"':
        *o++ = '"';
        break;
    case '\\':
        *o++ = '\\';
        break;
    case '\n':
        *o++ = 'n';
        break;
    case '\r':
        *o++ = 'r';
        break;
    case '\t':
        *o++ = 't';
        break;
    case '\b':
        *o++ = 'b';
        break;
    case '\f':
        *o++ = 'f';
        break;
    default:
        *o++ = 'u';
        *o++ = '0';
        *o++ = '0';
        *o++ = hex[c >> 4];
        *o++ = hex[c & 15];
    }
    return o;
}

// A JSON string of `text` in UTF-8: quotes, backslashes and control
// characters escaped, a surrogate half without its partner written as U+FFFD.
void putString(TextOut &out, QStringView text)
{
    const char16_t *u = text.utf16();
    const qsizetype n = text.size();
    char *o = out.room(n * 6 + 2); // the longest form of a UTF-16 unit is \u00XX
    *o++ = '"';
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = u[i];
        if (c < 0x80) {
            o = putAscii(o, c);
        } else if (c < 0x800) {
            *o++ = char(0xc0 | (c >> 6));
            *o++ = char(0x80 | (c & 0x3f));
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(u[i + 1])) {
            const char32_t code = QChar::surrogateToUcs4(c, u[++i]);
            *o++ = char(0xf0 | (code >> 18));
            *o++ = char(0x80 | ((code >> 12) & 0x3f));
            *o++ = char(0x80 | ((code >> 6) & 0x3f));
            *o++ = char(0x80 | (code & 0x3f));
        } else {
            const char16_t code = QChar::isSurrogate(c) ? char16_t(0xfffd) : c;
            *o++ = char(0xe0 | (code >> 12));
            *o++ = char(0x80 | ((code >> 6) & 0x3f));
            *o++ = char(0x80 | (code & 0x3f));
        }
    }
    *o++ = '"';
    out.advance(o);
}

void putInteger(TextOut &out, qlonglong n)
{
    char *o = out.room(22);
    const bool exact = n >= -MaxExactInteger && n <= MaxExactInteger;
    if (!exact)
        *o++ = '"';
    o = writeInteger(o, n);
    if (!exact)
        *o++ = '"';
    out.advance(o);
}

// Money as exact decimal text with four places: "-1234.5000".
void putCurrency(TextOut &out, Currency c)
{
    const qint64 raw = c.raw();
    const quint64 magnitude = raw < 0 ? quint64(0) - quint64(raw) : quint64(raw);
    char *o = out.room(30);
    *o++ = '"';
    if (raw < 0)
        *o++ = '-';
    o = std::to_chars(o, o + 20, magnitude / 10000).ptr;
    quint64 f = magnitude % 10000;
    o[0] = '.';
    for (int i = 4; i >= 1; --i, f /= 10)
        o[i] = char('0' + f % 10);
    o += 5;
    *o++ = '"';
    out.advance(o);
}

// Shortest text that reads back as the same double; JSON has no infinity
// or NaN, so those go as null.
void putFloat(TextOut &out, double d)
{
    if (!std::isfinite(d)) {
        out.put("null");
        return;
    }
    char *o = out.room(32);
    out.advance(std::to_chars(o, o + 32, d).ptr);
}

// Cells of other types than their column's usual one (an int in an integer
// column, a double in a money column, ...) take the general conversions.
void putConverted(TextOut &out, const QVariant &v, FieldKind kind)
{
    if (v.isNull()) {
        out.put("null");
        return;
    }
    switch (kind) {
    case FieldKind::Integer:
        putInteger(out, v.toLongLong());
        return;
    case FieldKind::Boolean:
        out.put(v.toBool() ? "true" : "false", v.toBool() ? 4 : 5);
        return;
    case FieldKind::Currency:
        putCurrency(out, v.metaType() == QMetaType::fromType<Currency>() ? v.value<Currency>()
                                                                         : Currency::fromDouble(v.toDouble()));
        return;
    case FieldKind::Float:
        putFloat(out, v.toDouble());
        return;
    case FieldKind::Text:
        putString(out, v.toString());
        return;
    case FieldKind::DateTime: {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid()) {
            out.put("\"\"");
            return;
        }
        char *o = out.room(25);
        *o++ = '"';
        o = writeWallClockText(o, dt.date(), dt.time());
        *o++ = '"';
        out.advance(o);
        return;
    }
    case FieldKind::Bytes: {
        const QByteArray base64 = v.toByteArray().toBase64();
        out.put('"');
        out.put(base64.constData(), base64.size());
        out.put('"');
        return;
    }
    }
    out.put("null");
}

void putCell(TextOut &out, const QVariant &v, FieldKind kind)
{
    const QMetaType type = v.metaType();
    const int id = type.id();
    if (id == QMetaType::UnknownType) {
        out.put("null");
        return;
    }
    switch (kind) {
    case FieldKind::Integer:
        if (id == QMetaType::LongLong)
            return putInteger(out, *static_cast<const qlonglong *>(v.constData()));
        break;
    case FieldKind::Boolean:
        if (id == QMetaType::Bool) {
            if (*static_cast<const bool *>(v.constData()))
                out.put("true");
            else
                out.put("false");
            return;
        }
        break;
    case FieldKind::Currency:
        if (type == QMetaType::fromType<Currency>())
            return putCurrency(out, *static_cast<const Currency *>(v.constData()));
        break;
    case FieldKind::Float:
        if (id == QMetaType::Double)
            return putFloat(out, *static_cast<const double *>(v.constData()));
        break;
    case FieldKind::Text:
        if (id == QMetaType::QString)
            return putString(out, *static_cast<const QString *>(v.constData()));
        break;
    default:
        break;
    }
    putConverted(out, v, kind);
}

} // namespace

namespace {

qsizetype expectedSize(const DataPacket &packet)
{
    return 256 + packet.rows.size() * (2 + packet.columns.size() * 12);
}

// The answer's members up to its closing brace and the packet's name.
void putAnswerHead(TextOut &out, QByteArrayView answer, int headroom)
{
    out.advance(out.room(headroom) + headroom);
    const QByteArrayView members = answer.trimmed().chopped(1); // up to the closing brace
    out.put(members.data(), members.size());
    if (members.trimmed() != "{")
        out.put(',');
    out.put("\"packet\":");
}

// The packet up to its first row.
void putPacketHead(TextOut &out, const QVector<PacketColumn> &packetColumns)
{
    QJsonArray columns;
    for (const PacketColumn &c : packetColumns)
        columns.append(packetColumnToJson(c));
    out.put("{\"columns\":");
    const QByteArray head = QJsonDocument(columns).toJson(QJsonDocument::Compact);
    out.put(head.constData(), head.size());
    out.put(",\"rows\":[");
}

void putPacket(TextOut &out, const DataPacket &packet)
{
    putPacketHead(out, packet.columns);
    const int n = int(packet.columns.size());
    for (qsizetype r = 0; r < packet.rows.size(); ++r) {
        const QVector<QVariant> &row = packet.rows[r];
        if (r > 0)
            out.put(',');
        out.put('[');
        for (int i = 0; i < n; ++i) {
            if (i > 0)
                out.put(',');
            if (i < row.size())
                putCell(out, row[i], packet.columns[i].kind);
            else
                out.put("null");
        }
        out.put(']');
    }
    out.put("]}");
}

// Length of the well-formed UTF-8 sequence at p (a byte of 0x80 or more);
// 0 when it is malformed: an overlong form, a surrogate, past U+10FFFF, cut short.
int utf8SequenceLength(const unsigned char *p, const unsigned char *end)
{
    const unsigned c = *p;
    const auto more = [&](int k) { return end - p > k && (p[k] & 0xc0) == 0x80; };
    if (c >= 0xc2 && c < 0xe0)
        return more(1) ? 2 : 0;
    if (c >= 0xe0 && c < 0xf0) {
        if (!more(1) || !more(2))
            return 0;
        const unsigned u = ((c & 0x0f) << 12) | ((p[1] & 0x3fu) << 6) | (p[2] & 0x3fu);
        return u >= 0x800 && (u < 0xd800 || u > 0xdfff) ? 3 : 0;
    }
    if (c >= 0xf0 && c < 0xf5) {
        if (!more(1) || !more(2) || !more(3))
            return 0;
        const unsigned u = ((c & 0x07) << 18) | ((p[1] & 0x3fu) << 12) | ((p[2] & 0x3fu) << 6) | (p[3] & 0x3fu);
        return u >= 0x10000 && u <= 0x10ffff ? 4 : 0;
    }
    return 0;
}

// A JSON string of UTF-8 text, byte for byte what putString writes for the
// same characters; false, with nothing written, when the bytes are not
// well-formed UTF-8 or begin with a byte order mark, which QString's reading
// drops (such text then goes that way).
bool putUtf8String(TextOut &out, QByteArrayView text)
{
    if (text.size() >= 3 && std::memcmp(text.data(), "\xef\xbb\xbf", 3) == 0)
        return false;
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const auto *const end = p + text.size();
    char *o = out.room(text.size() * 6 + 2);
    *o++ = '"';
    while (p < end) {
        const unsigned char c = *p;
        if (c >= 0x80) {
            const int n = utf8SequenceLength(p, end);
            if (n == 0)
                return false;
            std::memcpy(o, p, size_t(n));
            o += n;
            p += n;
            continue;
        }
        ++p;
        o = putAscii(o, c);
    }
    *o++ = '"';
    out.advance(o);
    return true;
}

// Whether the zone's offset is the same all of `date`'s day (the last day
// asked is kept: rows come in order as a rule).
bool steadyOffsetOn(QDate date)
{
    thread_local qint64 lastDay = std::numeric_limits<qint64>::min();
    thread_local bool lastSteady = false;
    const qint64 day = date.toJulianDay();
    if (day != lastDay) {
        lastSteady =
            QDateTime(date, QTime(0, 0)).offsetFromUtc() == QDateTime(date, QTime(23, 59, 59, 999)).offsetFromUtc();
        lastDay = day;
    }
    return lastSteady;
}

// A date-time kept as "yyyy-mm-dd hh:mm:ss.zzz" (or with a "T") of a real
// day and time, on a day the zone keeps one offset: the value the result
// would hold writes these very characters, so they are copied. False, with
// nothing written, for any other text (a time in the hour a zone skips
// among them), which then goes the long way.
bool putKeptDateTime(TextOut &out, QByteArrayView s)
{
    if (s.size() != 23 || s[4] != '-' || s[7] != '-' || (s[10] != ' ' && s[10] != 'T') || s[13] != ':' || s[16] != ':'
        || s[19] != '.')
        return false;
    static constexpr int at[] = {0, 5, 8, 11, 14, 17, 20};
    static constexpr int width[] = {4, 2, 2, 2, 2, 2, 3};
    int v[7];
    for (int k = 0; k < 7; ++k) {
        v[k] = 0;
        for (int d = 0; d < width[k]; ++d) {
            const char c = s[at[k] + d];
            if (c < '0' || c > '9')
                return false;
            v[k] = v[k] * 10 + (c - '0');
        }
    }
    if (!QDate::isValid(v[0], v[1], v[2]) || !QTime::isValid(v[3], v[4], v[5], v[6])
        || !steadyOffsetOn(QDate(v[0], v[1], v[2])))
        return false;
    char *o = out.room(25);
    *o++ = '"';
    std::memcpy(o, s.data(), 23);
    o[10] = 'T';
    o += 23;
    *o++ = '"';
    out.advance(o);
    return true;
}

using Storage = sql::SqlRow::Storage;
using sql::ValueKind;

// A cell straight from the statement where SQLite holds it as the column's
// type has it; any other cell is read as the result would hold it and
// written as putCell writes that value.
void putStatementCell(TextOut &out, const sql::SqlRow &row, int i, FieldKind kind)
{
    const sql::SqlRow::Cell cell = row.cell(i);
    const Storage storage = cell.storage();
    if (storage == Storage::Null) {
        out.put("null");
        return;
    }
    const ValueKind valueKind = row.kind(i);
    const bool number = storage == Storage::Integer || storage == Storage::Float;
    switch (kind) {
    case FieldKind::Integer:
        if (valueKind == ValueKind::Integer && storage == Storage::Integer)
            return putInteger(out, cell.integer());
        break;
    case FieldKind::Float:
        if (valueKind == ValueKind::Float && number)
            return putFloat(out, cell.real());
        break;
    case FieldKind::Boolean:
        if (valueKind == ValueKind::Bit && number) {
            if (cell.real() != 0)
                out.put("true");
            else
                out.put("false");
            return;
        }
        break;
    case FieldKind::Currency: {
        Currency c;
        if (cell.currency(&c))
            return putCurrency(out, c);
        break;
    }
    case FieldKind::Text:
        if (valueKind == ValueKind::Text && storage == Storage::Text) {
            const QByteArrayView text = cell.utf8();
            if (text.data() && putUtf8String(out, text))
                return;
        }
        break;
    case FieldKind::DateTime:
        if (valueKind == ValueKind::DateTime && storage == Storage::Text) {
            const QByteArrayView text = cell.utf8();
            if (!text.data())
                break;
            if (putKeptDateTime(out, text))
                return;
            const QDateTime dt = parseWallClockText(text);
            if (dt.isValid()) {
                char *o = out.room(25);
                *o++ = '"';
                o = writeWallClockText(o, dt.date(), dt.time());
                *o++ = '"';
                out.advance(o);
                return;
            }
        }
        break;
    case FieldKind::Bytes:
        break;
    }
    putCell(out, row.value(i), kind);
}

} // namespace

PacketColumn packetColumnOf(const sql::SqlColumn &c)
{
    PacketColumn p;
    p.name = c.name;
    p.type = c.declaredType;
    p.kind = fieldKindOf(c.declaredType); // the engine types every column, expressions included
    p.size = c.size;
    p.nullable = c.nullable;
    p.readOnly = c.originTable.isEmpty() || c.originColumn.isEmpty();
    p.key = c.primaryKey;
    p.originTable = c.originTable;
    p.originColumn = c.originColumn;
    return p;
}

PacketTextWriter::PacketTextWriter(QByteArrayView answer, int headroom, qint64 partBytes, qint64 expectedBytes)
    : m_out(std::make_unique<TextOut>(64 * 1024)), m_partBytes(partBytes), m_counted(m_out->capacity())
{
    // A little over the expected size, so that a few rows more do not double it.
    constexpr qint64 MaxExpected = 64 * 1024 * 1024;
    const qint64 wanted = std::min(expectedBytes + expectedBytes / 16 + headroom + answer.size(), MaxExpected);
    QString refused;
    if (wanted > m_counted && CallMemory::take(2 * (wanted - m_counted), &refused)) {
        m_out->reserve(wanted);
        m_counted = m_out->capacity();
    }
    putAnswerHead(*m_out, answer, headroom);
}

PacketTextWriter::~PacketTextWriter() = default;

void PacketTextWriter::start(const QVector<sql::SqlColumn> &columns)
{
    QVector<PacketColumn> packetColumns;
    packetColumns.reserve(columns.size());
    m_kinds.clear();
    for (const sql::SqlColumn &c : columns) {
        packetColumns.append(packetColumnOf(c));
        m_kinds.append(packetColumns.last().kind);
    }
    putPacketHead(*m_out, packetColumns);
    m_started = true;
}

void PacketTextWriter::row(const sql::SqlRow &row)
{
    TextOut &out = *m_out;
    if (!m_firstRow)
        out.put(',');
    m_firstRow = false;
    out.put('[');
    const int n = int(m_kinds.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            out.put(',');
        putStatementCell(out, row, i, m_kinds[i]);
    }
    out.put(']');
    // The text counts against the call's memory as it grows: twice, the
    // buffer growing into a new one and the framed answer made of it.
    if (m_refusal.isEmpty() && out.capacity() > m_counted) {
        if (CallMemory::take(2 * (out.capacity() - m_counted), &m_refusal))
            m_counted = out.capacity();
    }
}

bool PacketTextWriter::full() const
{
    return (m_partBytes > 0 && m_out->size() >= m_partBytes) || !m_refusal.isEmpty();
}

qint64 PacketTextWriter::size() const
{
    return m_out->size();
}

QByteArray PacketTextWriter::finish()
{
    m_out->put("]}}");
    return m_out->take();
}

QByteArray packetToJsonText(const DataPacket &packet)
{
    TextOut out(expectedSize(packet));
    putPacket(out, packet);
    return out.take();
}

QByteArray packetAnswerText(QByteArrayView answer, const DataPacket &packet, int headroom)
{
    TextOut out(headroom + answer.size() + expectedSize(packet));
    putAnswerHead(out, answer, headroom);
    putPacket(out, packet);
    out.put('}');
    return out.take();
}

} // namespace remote
