#include "PacketReader.h"

#include "platform/base/Currency.h"
#include "platform/base/WallClock.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace remote {

namespace {

// The texts a column of rows met last, each beside the bytes it was read
// from, so that a value repeated down the column (a doctor's name, a state,
// a file type) is decoded once and then shared by the rows that hold it: no
// decoding and no allocation for a repeat, and one copy in memory. A column
// whose texts seldom repeat (patients' names, notes) stops looking once its
// first rows show it, and then costs nothing more. The bytes are views into
// the text being read, so a table lives no longer than one reading.
class RecentTexts
{
public:
    // The text read before from the same bytes (plain UTF-8, no escapes);
    // null when none is kept, and then keep() may keep the text read now.
    const QString *find(QByteArrayView raw)
    {
        if (m_off)
            return nullptr;
        ++m_looks;
        if (!m_entries) {
            if (m_looks == 1)
                return nullptr; // a packet of one row makes no table
            m_entries = std::make_unique<Entry[]>(Sets * 2);
        }
        Entry *set = &m_entries[setOf(raw) * 2];
        if (set[0].holds(raw)) {
            ++m_hits;
            return &set[0].text;
        }
        if (set[1].holds(raw)) { // the set's last used first
            ++m_hits;
            set[0].swap(set[1]);
            return &set[0].text;
        }
        if (m_looks >= Trial && m_hits * 4 < m_looks) {
            m_off = true; // most texts differ: stop looking
            m_entries.reset();
            m_free = nullptr;
            return nullptr;
        }
        set[0].swap(set[1]); // the older goes
        m_free = &set[0];
        return nullptr;
    }
    // Keeps `text`, read from `raw`, where the last find() missed.
    void keep(QByteArrayView raw, const QString &text)
    {
        if (!m_free)
            return;
        m_free->bytes = raw.data();
        m_free->size = raw.size();
        m_free->text = text;
        m_free = nullptr;
    }

private:
    static constexpr int SetBits = 4;
    static constexpr size_t Sets = size_t(1) << SetBits; // of two texts each
    static constexpr qint64 Trial = 256; // texts looked up before a column may stop looking

    struct Entry
    {
        const char *bytes = nullptr;
        qsizetype size = -1; // holds no text
        QString text;

        bool holds(QByteArrayView raw) const
        {
            return size == raw.size() && (raw.isEmpty() || std::memcmp(bytes, raw.data(), size_t(raw.size())) == 0);
        }
        void swap(Entry &other)
        {
            std::swap(bytes, other.bytes);
            std::swap(size, other.size);
            text.swap(other.text);
        }
    };

    // The length and the first and last eight bytes, mixed: texts that
    // differ only in a number at their end still fall apart.
    static size_t setOf(QByteArrayView raw)
    {
        constexpr uint64_t K = 0x9E3779B97F4A7C15;
        const size_t n = size_t(raw.size());
        uint64_t first = 0;
        uint64_t last = 0;
        if (n >= 8) {
            std::memcpy(&first, raw.data(), 8);
            std::memcpy(&last, raw.data() + n - 8, 8);
        } else if (n > 0) {
            std::memcpy(&first, raw.data(), n);
        }
        const uint64_t h = ((first * K) ^ (last + n)) * K;
        return size_t(h >> (64 - SetBits));
    }

    std::unique_ptr<Entry[]> m_entries; // made at the second look
    Entry *m_free = nullptr; // where keep() puts the text
    qint64 m_looks = 0;
    qint64 m_hits = 0;
    bool m_off = false;
};

// A cursor over JSON text. Every reader answers false at malformed input and
// leaves the cursor where it stopped.
class Scanner
{
public:
    explicit Scanner(QByteArrayView text) : p(text.data()), end(text.data() + text.size()) {}

    void skipSpace()
    {
        // The server writes no space between tokens: one test passes most.
        while (p < end && static_cast<unsigned char>(*p) <= ' '
               && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t'))
            ++p;
    }
    bool take(char c)
    {
        skipSpace();
        if (p < end && *p == c) {
            ++p;
            return true;
        }
        return false;
    }
    bool peek(char c)
    {
        skipSpace();
        return p < end && *p == c;
    }
    bool atEnd()
    {
        skipSpace();
        return p == end;
    }
    // Where the cursor stands, to read a token again another way.
    const char *position() const { return p; }
    // The bytes past the cursor.
    qsizetype remaining() const { return end - p; }
    void rewind(const char *to) { p = to; }

    // The raw text of a string token, without its quotes; *escaped tells
    // whether it holds backslash escapes.
    bool rawString(QByteArrayView *raw, bool *escaped)
    {
        if (!take('"'))
            return false;
        const char *start = p;
        *escaped = false;
        skipPlainText();
        while (p < end && *p != '"') {
            if (*p == '\\') {
                *escaped = true;
                if (++p == end)
                    return false;
            } else if (static_cast<unsigned char>(*p) < 0x20) {
                return false;
            }
            ++p;
        }
        if (p == end)
            return false;
        *raw = QByteArrayView(start, p - start);
        ++p;
        return true;
    }

    bool string(QString *out)
    {
        QByteArrayView raw;
        bool escaped = false;
        if (!rawString(&raw, &escaped))
            return false;
        if (!escaped) {
            if (!decodeUtf8(raw, out))
                *out = QString::fromUtf8(raw); // malformed bytes become U+FFFD
            return true;
        }
        return unescape(raw, out);
    }

    // A string token as string() reads it; a plain one is looked for among
    // the column's recent texts first, and kept there once decoded.
    bool string(QString *out, RecentTexts &recent)
    {
        QByteArrayView raw;
        bool escaped = false;
        if (!rawString(&raw, &escaped))
            return false;
        if (escaped)
            return unescape(raw, out);
        if (const QString *known = recent.find(raw)) {
            *out = *known;
            return true;
        }
        if (!decodeUtf8(raw, out))
            *out = QString::fromUtf8(raw); // malformed bytes become U+FFFD
        recent.keep(raw, *out);
        return true;
    }

    // A number token's text.
    bool numberText(QByteArrayView *raw)
    {
        skipSpace();
        const char *start = p;
        while (p < end
               && (static_cast<unsigned char>(*p - '0') < 10 || *p == '-' || *p == '+' || *p == '.' || *p == 'e'
                   || *p == 'E'))
            ++p;
        *raw = QByteArrayView(start, p - start);
        return p > start;
    }

    // A whole number of up to 18 digits (an optional minus first) that a
    // comma, bracket or brace ends, read as its digits are passed; false,
    // the cursor where it was, for any other token (the caller reads it the
    // long way). Most cells of a packet are such numbers.
    bool wholeNumber(qint64 *value)
    {
        const char *q = p;
        const bool negative = q < end && *q == '-';
        const char *digits = negative ? q + 1 : q;
        const char *last = end - digits > 18 ? digits + 18 : end;
        uint64_t v = 0;
        for (q = digits; q < last && static_cast<unsigned char>(*q - '0') < 10; ++q)
            v = v * 10 + unsigned(*q - '0');
        if (q == digits || q == end || (*q != ',' && *q != ']' && *q != '}'))
            return false;
        *value = negative ? -qint64(v) : qint64(v);
        p = q;
        return true;
    }

    // Money as the server writes it, "-123.4567" with up to 14 whole
    // digits, read in one pass into ten-thousandths; false, the cursor
    // where it was, for any other form.
    bool plainMoney(qint64 *raw)
    {
        const char *q = p;
        if (q == end || *q != '"')
            return false;
        ++q;
        const bool negative = q < end && *q == '-';
        if (negative)
            ++q;
        const char *digits = q;
        const char *last = end - digits > 14 ? digits + 14 : end;
        qint64 units = 0;
        for (; q < last && static_cast<unsigned char>(*q - '0') < 10; ++q)
            units = units * 10 + (*q - '0');
        if (q == digits || end - q < 6 || *q != '.')
            return false;
        qint64 fraction = 0;
        for (int i = 1; i <= 4; ++i) {
            const unsigned digit = static_cast<unsigned char>(q[i] - '0');
            if (digit > 9)
                return false;
            fraction = fraction * 10 + digit;
        }
        if (q[5] != '"')
            return false;
        const qint64 value = units * 10000 + fraction;
        *raw = negative ? -value : value;
        p = q + 6;
        return true;
    }

    bool literal(const char *word)
    {
        skipSpace();
        const qsizetype n = qstrlen(word);
        if (end - p < n || memcmp(p, word, size_t(n)) != 0)
            return false;
        p += n;
        return true;
    }

    // Skips one value of any kind; *span is its text.
    bool skipValue(QByteArrayView *span)
    {
        skipSpace();
        const char *start = p;
        if (p == end)
            return false;
        if (*p == '"') {
            QByteArrayView raw;
            bool escaped;
            if (!rawString(&raw, &escaped))
                return false;
        } else if (*p == '{' || *p == '[') {
            int depth = 0;
            while (p < end) {
                if (*p == '"') {
                    QByteArrayView raw;
                    bool escaped;
                    if (!rawString(&raw, &escaped))
                        return false;
                    continue;
                }
                if (*p == '{' || *p == '[')
                    ++depth;
                else if ((*p == '}' || *p == ']') && --depth == 0) {
                    ++p;
                    break;
                }
                ++p;
            }
            if (depth != 0)
                return false;
        } else {
            while (p < end && *p != ',' && *p != '}' && *p != ']' && *p != ' ' && *p != '\n' && *p != '\r'
                   && *p != '\t')
                ++p;
            if (p == start)
                return false;
        }
        *span = QByteArrayView(start, p - start);
        return true;
    }

private:
    // Eight bytes at a time (SWAR): the top bit of each byte of a word marks
    // the bytes that meet a test, so that a word of plain text is passed
    // with a few instructions instead of eight rounds of the byte loop.
    static constexpr uint64_t Ones = 0x0101010101010101;
    static constexpr uint64_t Tops = 0x8080808080808080;
    static uint64_t word(const void *at)
    {
        uint64_t w;
        std::memcpy(&w, at, sizeof w);
        return w;
    }
    // Marks bytes below `n` (n <= 128); a marked byte may mark the bytes
    // after it too, so the caller looks at such a word byte by byte.
    static uint64_t below(uint64_t w, unsigned n) { return (w - Ones * n) & ~w & Tops; }
    static uint64_t equal(uint64_t w, unsigned char c) { return below(w ^ (Ones * c), 1); }
    // The number of marked bytes of a word.
    static int marked(uint64_t m) { return int(((m >> 7) * Ones) >> 56); }

    // Passes whole words of a string's text that hold no quote, backslash
    // or control character; the byte loop reads the rest.
    void skipPlainText()
    {
        while (end - p >= 8) {
            const uint64_t w = word(p);
            if (equal(w, '"') | equal(w, '\\') | below(w, 0x20))
                return;
            p += 8;
        }
    }

    // Well-formed UTF-8 to UTF-16 in one allocation of the exact size; false
    // at malformed bytes, which the caller reads the lenient way.
    static bool decodeUtf8(QByteArrayView raw, QString *out)
    {
        const auto *p = reinterpret_cast<const unsigned char *>(raw.data());
        const auto *e = p + raw.size();
        // Every byte but a continuation byte (10xxxxxx) starts a UTF-16 unit;
        // a four-byte lead (11110xxx and above) starts two.
        qsizetype units = 0;
        const auto *q = p;
        for (; e - q >= 8; q += 8) {
            const uint64_t w = word(q);
            units += marked((~w | (w << 1)) & Tops) + marked(w & (w << 1) & (w << 2) & (w << 3) & Tops);
        }
        for (; q < e; ++q)
            units += ((*q & 0xc0) != 0x80) + (*q >= 0xf0);
        QString s(units, Qt::Uninitialized);
        auto *o = reinterpret_cast<char16_t *>(s.data());
        const auto *const oEnd = o + units;
        const auto more = [](const unsigned char *q) { return (*q & 0xc0) == 0x80; };
        while (p < e) {
            if (e - p >= 8 && !(word(p) & Tops)) { // eight ASCII bytes
                for (int i = 0; i < 8; ++i)
                    o[i] = char16_t(p[i]);
                o += 8;
                p += 8;
                continue;
            }
            const unsigned c = *p;
            if (c < 0x80) {
                *o++ = char16_t(c);
                ++p;
            } else if (c >= 0xc2 && c < 0xe0) {
                if (e - p < 2 || !more(p + 1))
                    return false;
                *o++ = char16_t(((c & 0x1f) << 6) | (p[1] & 0x3f));
                p += 2;
            } else if (c >= 0xe0 && c < 0xf0) {
                if (e - p < 3 || !more(p + 1) || !more(p + 2))
                    return false;
                const char16_t u = char16_t(((c & 0x0f) << 12) | ((p[1] & 0x3f) << 6) | (p[2] & 0x3f));
                if (u < 0x800 || QChar::isSurrogate(u))
                    return false;
                *o++ = u;
                p += 3;
            } else if (c >= 0xf0 && c < 0xf5) {
                if (e - p < 4 || !more(p + 1) || !more(p + 2) || !more(p + 3))
                    return false;
                const char32_t u = ((c & 0x07) << 18) | ((p[1] & 0x3f) << 12) | ((p[2] & 0x3f) << 6) | (p[3] & 0x3f);
                if (u < 0x10000 || u > 0x10ffff)
                    return false;
                *o++ = QChar::highSurrogate(u);
                *o++ = QChar::lowSurrogate(u);
                p += 4;
            } else {
                return false;
            }
        }
        if (o != oEnd)
            return false;
        *out = std::move(s);
        return true;
    }

    static bool hex4(const char *q, char16_t *unit)
    {
        unsigned v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = q[i];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= unsigned(c - 'A' + 10);
            else
                return false;
        }
        *unit = char16_t(v);
        return true;
    }

    static bool unescape(QByteArrayView raw, QString *out)
    {
        QString s;
        s.reserve(raw.size());
        const char *q = raw.data();
        const char *e = q + raw.size();
        while (q < e) {
            const char *run = q;
            while (q < e && *q != '\\')
                ++q;
            if (q > run)
                s += QString::fromUtf8(run, q - run);
            if (q == e)
                break;
            if (++q == e)
                return false;
            switch (*q) {
            case '"':
                s += u'"';
                break;
            case '\\':
                s += u'\\';
                break;
            case '/':
                s += u'/';
                break;
            case 'b':
                s += u'\b';
                break;
            case 'f':
                s += u'\f';
                break;
            case 'n':
                s += u'\n';
                break;
            case 'r':
                s += u'\r';
                break;
            case 't':
                s += u'\t';
                break;
            case 'u': {
                char16_t unit;
                if (e - q < 5 || !hex4(q + 1, &unit))
                    return false;
                s += QChar(unit);
                q += 4;
                break;
            }
            default:
                return false;
            }
            ++q;
        }
        *out = s;
        return true;
    }

    const char *p;
    const char *end;
};

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

template <class T>
bool parseNumber(QByteArrayView raw, T *value)
{
    const auto r = std::from_chars(raw.data(), raw.data() + raw.size(), *value);
    return r.ec == std::errc() && r.ptr == raw.data() + raw.size();
}

// A whole number as parseNumber reads it (an optional minus, then digits,
// the whole token). Up to 18 digits cannot overflow and are read by a plain
// loop: most cells of a packet are such numbers, and from_chars checks for
// overflow at every digit.
bool parseInteger(QByteArrayView raw, qint64 *value)
{
    const char *p = raw.data();
    const char *end = p + raw.size();
    const bool negative = p < end && *p == '-';
    const char *digits = negative ? p + 1 : p;
    if (end - digits < 1 || end - digits > 18)
        return parseNumber(raw, value);
    qint64 v = 0;
    for (const char *q = digits; q < end; ++q) {
        const unsigned digit = unsigned(static_cast<unsigned char>(*q)) - unsigned('0');
        if (digit > 9)
            return false;
        v = v * 10 + qint64(digit);
    }
    *value = negative ? -v : v;
    return true;
}

// "-123.4567" as the server writes money; anything else goes the long way.
bool parseCurrency(QByteArrayView raw, qint64 *out)
{
    const void *dotAt = raw.isEmpty() ? nullptr : std::memchr(raw.data(), '.', size_t(raw.size()));
    const qsizetype dot = dotAt ? static_cast<const char *>(dotAt) - raw.data() : -1;
    qint64 units = 0;
    qint64 fraction = 0;
    const bool negative = raw.startsWith('-');
    // The fraction is four digits, never a signed number of its own.
    if (dot > 0 && raw.size() - dot == 5 && raw[dot + 1] != '-'
        && parseInteger(raw.sliced(negative ? 1 : 0, dot - (negative ? 1 : 0)), &units)
        && parseInteger(raw.sliced(dot + 1), &fraction) && units >= 0
        && units <= std::numeric_limits<qint64>::max() / Currency::Scale - 1) {
        const qint64 rawValue = units * Currency::Scale + fraction;
        *out = negative ? -rawValue : rawValue;
        return true;
    }
    const auto c = Currency::parse(QString::fromLatin1(raw));
    if (!c)
        return false;
    *out = c->raw();
    return true;
}

// One cell of a column of `kind`; a text column's texts are shared through
// `recent`.
bool readCell(Scanner &s, FieldKind kind, RecentTexts &recent, PacketCell *out)
{
    using Type = PacketCell::Type;
    if (s.peek('n')) {
        out->type = Type::Null;
        return s.literal("null");
    }
    switch (kind) {
    case FieldKind::Integer: {
        out->type = Type::Integer;
        if (s.wholeNumber(&out->integer))
            return true;
        QByteArrayView raw;
        if (s.peek('"')) {
            bool escaped;
            if (!s.rawString(&raw, &escaped) || escaped)
                return false;
        } else if (!s.numberText(&raw)) {
            return false;
        }
        out->type = Type::Integer;
        return parseInteger(raw, &out->integer);
    }
    case FieldKind::Boolean:
        out->type = Type::Boolean;
        if (s.literal("true"))
            out->integer = 1;
        else if (s.literal("false"))
            out->integer = 0;
        else
            return false;
        return true;
    case FieldKind::Float: {
        QByteArrayView raw;
        out->type = Type::Float;
        return s.numberText(&raw) && parseNumber(raw, &out->real);
    }
    case FieldKind::Currency: {
        out->type = Type::Currency;
        if (s.plainMoney(&out->integer))
            return true;
        QByteArrayView raw;
        bool escaped;
        return s.rawString(&raw, &escaped) && !escaped && parseCurrency(raw, &out->integer);
    }
    case FieldKind::Text:
        out->type = Type::Text;
        return s.string(&out->text, recent);
    case FieldKind::DateTime: {
        // The wall-clock form straight from the bytes; any other form as text.
        const char *at = s.position();
        QByteArrayView raw;
        bool escaped;
        if (!s.rawString(&raw, &escaped))
            return false;
        QDateTime dt = escaped ? QDateTime() : parseWallClockText(raw);
        if (!dt.isValid()) {
            QString text;
            s.rewind(at);
            if (!s.string(&text))
                return false;
            dt = parseIsoDateTime(text);
        }
        out->type = Type::Other;
        out->other = dt;
        return dt.isValid();
    }
    case FieldKind::Bytes: {
        QByteArrayView raw;
        bool escaped;
        if (!s.rawString(&raw, &escaped) || escaped)
            return false;
        auto r = QByteArray::fromBase64Encoding(raw.toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
        if (!r)
            return false;
        out->type = Type::Other;
        out->other = r.decoded;
        return true;
    }
    }
    return false;
}

bool readRows(Scanner &s, const QVector<PacketColumn> &columns, PacketSink &sink, QString *error)
{
    const int n = int(columns.size());
    std::vector<FieldKind> kinds;
    for (const PacketColumn &c : columns)
        kinds.push_back(c.kind);
    if (!s.take('['))
        return fail(error, QStringLiteral("Data packet rows must be an array"));
    if (s.take(']'))
        return true;
    std::vector<PacketCell> cells(static_cast<size_t>(n));
    std::vector<RecentTexts> recent(static_cast<size_t>(n));
    // Once a few rows are read, the bytes they took tell about how many
    // rows the rest of the text holds.
    constexpr qsizetype Sample = 64;
    const char *first = s.position();
    qsizetype rows = 0;
    do {
        if (!s.take('['))
            return fail(error, QStringLiteral("A data packet row must be an array"));
        for (int i = 0; i < n; ++i) {
            if (i > 0 && !s.take(','))
                return fail(error, QStringLiteral("Data packet row with fewer cells than columns"));
            if (!readCell(s, kinds[i], recent[size_t(i)], &cells[i]))
                return fail(error, QStringLiteral("Bad value in column %1 of the data packet").arg(columns[i].name));
        }
        if (!s.take(']'))
            return fail(error, QStringLiteral("Data packet row with more cells than columns"));
        if (!sink.row(cells, error))
            return false;
        if (++rows == Sample)
            sink.expectRows(s.remaining() * Sample / std::max<qsizetype>(1, s.position() - first));
    } while (s.take(','));
    if (!s.take(']'))
        return fail(error, QStringLiteral("Malformed data packet rows"));
    return true;
}

// Calls member(key) for every member of an object; member reads the value.
template <class F>
bool forEachMember(Scanner &s, F member)
{
    if (!s.take('{'))
        return false;
    if (s.take('}'))
        return true;
    do {
        QString key;
        if (!s.string(&key) || !s.take(':') || !member(key))
            return false;
    } while (s.take(','));
    return s.take('}');
}

bool parseValue(QByteArrayView span, QJsonValue *value)
{
    QByteArray wrapped;
    wrapped.reserve(span.size() + 2);
    wrapped.append('[').append(span.data(), span.size()).append(']');
    QJsonParseError e;
    const QJsonDocument doc = QJsonDocument::fromJson(wrapped, &e);
    if (e.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return false;
    *value = doc.array().at(0);
    return true;
}

// Reads a packet object at the cursor into the sink. The server writes the
// columns first, so the rows are read where they stand; rows coming before
// the columns are read once the columns are known.
bool readPacket(Scanner &s, PacketSink &sink, QString *why)
{
    DataPacket head;
    QByteArrayView rowsText;
    bool haveColumns = false;
    bool haveRows = false;
    const bool ok = forEachMember(s, [&](const QString &key) {
        if (key == QLatin1String("rows")) {
            if (haveRows)
                return false;
            haveRows = true;
            if (haveColumns)
                return readRows(s, head.columns, sink, why);
            return s.skipValue(&rowsText);
        }
        QByteArrayView span;
        if (!s.skipValue(&span))
            return false;
        if (key == QLatin1String("columns")) {
            QJsonValue columns;
            if (haveColumns || !parseValue(span, &columns) || !columns.isArray())
                return false;
            QJsonObject object;
            object.insert(QLatin1String("columns"), columns);
            if (!packetFromJson(object, &head, why) || !sink.start(head.columns, why))
                return false;
            haveColumns = true;
        }
        return true;
    });
    if (!ok)
        return false;
    if (!haveColumns) {
        *why = QStringLiteral("Data packet without columns");
        return false;
    }
    if (rowsText.isEmpty())
        return true;
    Scanner rows(rowsText);
    return readRows(rows, head.columns, sink, why) && rows.atEnd();
}

} // namespace

bool packetFromJsonText(QByteArrayView text, DataPacket *packet, QString *error)
{
    Scanner s(text);
    QString why;
    PacketBuilder builder(packet);
    packet->columns.clear();
    packet->rows.clear();
    if (!readPacket(s, builder, &why) || !s.atEnd()) {
        packet->columns.clear();
        packet->rows.clear();
        return fail(error, why.isEmpty() ? QStringLiteral("Malformed data packet") : why);
    }
    return true;
}

bool readPacketAnswer(QByteArrayView text, QJsonObject *members, PacketSink &sink, bool *found, QString *error)
{
    Scanner s(text);
    *found = false;
    QString why;
    const bool ok = forEachMember(s, [&](const QString &key) {
        if (key == QLatin1String("packet")) {
            if (*found)
                return false;
            *found = true;
            return readPacket(s, sink, &why);
        }
        QByteArrayView span;
        QJsonValue value;
        if (!s.skipValue(&span) || !parseValue(span, &value))
            return false;
        members->insert(key, value);
        return true;
    });
    if (!ok || !s.atEnd())
        return fail(error, why.isEmpty() ? QStringLiteral("The server sent a malformed answer") : why);
    return true;
}

bool readPacketAnswer(QByteArrayView text, QJsonObject *members, DataPacket *packet, bool *found, QString *error)
{
    PacketBuilder builder(packet);
    if (readPacketAnswer(text, members, builder, found, error))
        return true;
    packet->rows.clear();
    return false;
}

} // namespace remote
