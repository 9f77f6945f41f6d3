// Writes a data packet straight to compact JSON text (packetToJsonText): the
// server's path for provider opens, where tens of thousands of rows go out at
// once. The text is the same JSON as packetToJson gives; only the work is
// less: one growing buffer written through a raw pointer, cells read out of
// their QVariants without conversions, and text turned from UTF-16 into
// escaped UTF-8 in a single pass.
#include "DataPacket.h"

#include "platform/base/Currency.h"
#include "platform/base/WallClock.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace remote {

namespace {

constexpr qlonglong MaxExactInteger = 9007199254740992LL; // 2^53, exact in a JSON number

// A byte buffer written through a pointer; room(n) makes n bytes writable at
// the pointer, advance() moves past what was written.
class TextOut
{
public:
    explicit TextOut(qsizetype expected)
    {
        m_buffer.resize(std::max<qsizetype>(expected, 256));
        m_at = m_buffer.data();
        m_end = m_at + m_buffer.size();
    }

    char *room(qsizetype n)
    {
        if (m_end - m_at < n)
            grow(n);
        return m_at;
    }
    void advance(char *to) { m_at = to; }

    void put(char c) { *room(1) = c; ++m_at; }
    void put(const char *text, qsizetype n)
    {
        std::memcpy(room(n), text, size_t(n));
        m_at += n;
    }
    template <qsizetype N>
    void put(const char (&literal)[N]) { put(literal, N - 1); }

    QByteArray take()
    {
        m_buffer.resize(m_at - m_buffer.constData());
        return std::move(m_buffer);
    }

private:
    void grow(qsizetype n)
    {
        const qsizetype used = m_at - m_buffer.constData();
        m_buffer.resize(std::max(used + n, m_buffer.size() * 2));
        m_at = m_buffer.data() + used;
        m_end = m_buffer.data() + m_buffer.size();
    }

    QByteArray m_buffer;
    char *m_at = nullptr;
    char *m_end = nullptr;
};

char *writeInteger(char *at, qlonglong n)
{
    return std::to_chars(at, at + 20, n).ptr;
}

// A JSON string of `text` in UTF-8: quotes, backslashes and control
// characters escaped, a surrogate half without its partner written as U+FFFD.
void putString(TextOut &out, QStringView text)
{
    static const char hex[] = "0123456789abcdef";
    const char16_t *u = text.utf16();
    const qsizetype n = text.size();
    char *o = out.room(n * 6 + 2); // the longest form of a UTF-16 unit is \u00XX
    *o++ = '"';
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = u[i];
        if (c < 0x80) {
            if (c >= 0x20 && c != '"' && c != '\\') {
                *o++ = char(c);
                continue;
            }
            *o++ = '\\';
            switch (c) {
            case '"': *o++ = '"'; break;
            case '\\': *o++ = '\\'; break;
            case '\n': *o++ = 'n'; break;
            case '\r': *o++ = 'r'; break;
            case '\t': *o++ = 't'; break;
            case '\b': *o++ = 'b'; break;
            case '\f': *o++ = 'f'; break;
            default:
                *o++ = 'u';
                *o++ = '0';
                *o++ = '0';
                *o++ = hex[c >> 4];
                *o++ = hex[c & 15];
            }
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
    case FieldKind::Integer: putInteger(out, v.toLongLong()); return;
    case FieldKind::Boolean: out.put(v.toBool() ? "true" : "false", v.toBool() ? 4 : 5); return;
    case FieldKind::Currency:
        putCurrency(out, v.metaType() == QMetaType::fromType<Currency>() ? v.value<Currency>()
                                                                         : Currency::fromDouble(v.toDouble()));
        return;
    case FieldKind::Float: putFloat(out, v.toDouble()); return;
    case FieldKind::Text: putString(out, v.toString()); return;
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

void putPacket(TextOut &out, const DataPacket &packet)
{
    QJsonArray columns;
    for (const PacketColumn &c : packet.columns)
        columns.append(packetColumnToJson(c));
    const int n = int(packet.columns.size());
    out.put("{\"columns\":");
    const QByteArray head = QJsonDocument(columns).toJson(QJsonDocument::Compact);
    out.put(head.constData(), head.size());
    out.put(",\"rows\":[");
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

} // namespace

QByteArray packetToJsonText(const DataPacket &packet)
{
    TextOut out(expectedSize(packet));
    putPacket(out, packet);
    return out.take();
}

QByteArray packetAnswerText(QByteArrayView answer, const DataPacket &packet, int headroom)
{
    TextOut out(headroom + answer.size() + expectedSize(packet));
    out.advance(out.room(headroom) + headroom);
    const QByteArrayView members = answer.trimmed().chopped(1); // up to the closing brace
    out.put(members.data(), members.size());
    if (members.trimmed() != "{")
        out.put(',');
    out.put("\"packet\":");
    putPacket(out, packet);
    out.put('}');
    return out.take();
}

} // namespace remote
