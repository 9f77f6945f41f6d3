/*
 * Appends JSON text straight to a byte array, with no document built. One flag, m_comma, says
 * whether the next item needs a comma before it: values set it, while an opening bracket or a key
 * clears it. Each value therefore passes through item() exactly once before its bytes go out, and
 * a caller needs only to call a key before each value in an object and to pair every begin with
 * its end. Strings are escaped on the way, with stretches that need no escape copied whole.
 */
#include "platform/base/JsonWriter.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <cmath>
#include <cstring>

namespace {

// Up to this size each whole number is held exactly by a double; number() writes those as
// integers.
constexpr double MaxWholeDouble = 9007199254740992.0; // 2^53

const char Hex[] = "0123456789abcdef";

// The escape of a character below U+0080 that needs one, else 0.
char shortEscape(char16_t c)
{
    switch (c) {
    case u'"':
        return '"';
    case u'\\':
        return '\\';
    case u'\b':
        return 'b';
    case u'\f':
        return 'f';
    case u'\n':
        return 'n';
    case u'\r':
        return 'r';
    case u'\t':
        return 't';
    default:
        return 0;
    }
}

void appendUnicodeEscape(QByteArray *out, char16_t c)
{
    const char text[6] = {'\\', 'u', Hex[(c >> 12) & 0xf], Hex[(c >> 8) & 0xf], Hex[(c >> 4) & 0xf], Hex[c & 0xf]};
    out->append(text, 6);
}

// A character below U+0080 as JSON writes it inside a string.
void appendAscii(QByteArray *out, char16_t c)
{
    if (c >= 0x20 && c != u'"' && c != u'\\') {
        out->append(char(c));
    } else if (const char e = shortEscape(c)) {
        const char text[2] = {'\\', e};
        out->append(text, 2);
    } else {
        appendUnicodeEscape(out, c);
    }
}

bool needsEscape(unsigned char c)
{
    return c < 0x20 || c == '"' || c == '\\';
}

// Text of ASCII characters none of which needs an escape.
bool plainAscii(QLatin1StringView text)
{
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x80 || needsEscape(c))
            return false;
    }
    return true;
}

} // namespace

// Writes the comma owed by the item before and marks one as owed by the next. Calling it twice for
// one value would put a stray comma in the output.
void JsonWriter::item()
{
    if (m_comma)
        m_out->append(',');
    m_comma = true;
}

void JsonWriter::open(char c)
{
    item();
    m_out->append(c);
    m_comma = false;
    ++m_depth;
}

// The closed container is itself an item of the one around it, so a comma is due next, even if it
// was empty and the flag still clear.
void JsonWriter::close(char c)
{
    Q_ASSERT(m_depth > 0);
    --m_depth;
    m_out->append(c);
    m_comma = true;
}

void JsonWriter::beginObject()
{
    open('{');
}

void JsonWriter::endObject()
{
    close('}');
}

void JsonWriter::beginArray()
{
    open('[');
}

void JsonWriter::endArray()
{
    close(']');
}

void JsonWriter::key(QLatin1StringView name)
{
    // string() calls item(), which handles the comma but leaves the flag set; it is cleared after
    // the colon so that the value follows directly.
    if (!plainAscii(name)) {
        string(name);
        m_out->append(':');
        m_comma = false;
        return;
    }
    // The usual name, written at once: ,"name":
    const qsizetype n = name.size();
    const qsizetype at = m_out->size();
    // Room for the name, two quotes, the colon and perhaps a comma: "id" after another member
    // takes 2 + 3 + 1 = 6 bytes. The comma is written by hand, so item() is not called on this
    // path.
    m_out->resize(at + n + 3 + (m_comma ? 1 : 0));
    char *p = m_out->data() + at;
    if (m_comma)
        *p++ = ',';
    *p++ = '"';
    std::memcpy(p, name.data(), size_t(n));
    p += n;
    *p++ = '"';
    *p = ':';
    m_comma = false;
}

void JsonWriter::key(QStringView name)
{
    string(name);
    m_out->append(':');
    m_comma = false;
}

// The name must be valid UTF-8 already, as only the characters JSON escapes are looked for.
void JsonWriter::utf8Key(QByteArrayView name)
{
    utf8(name);
    m_out->append(':');
    m_comma = false;
}

void JsonWriter::string(QStringView text)
{
    item();
    appendString(m_out, text);
}

void JsonWriter::string(QLatin1StringView text)
{
    item();
    if (plainAscii(text)) {
        const qsizetype at = m_out->size();
        m_out->resize(at + text.size() + 2);
        char *p = m_out->data() + at;
        *p++ = '"';
        std::memcpy(p, text.data(), size_t(text.size()));
        p[text.size()] = '"';
        return;
    }
    m_out->append('"');
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // A Latin-1 byte is its own code point, so two bytes are enough: 0xe9 becomes c3 a9.
        if (c >= 0x80) { // two bytes of UTF-8
            const char two[2] = {char(0xc0 | (c >> 6)), char(0x80 | (c & 0x3f))};
            m_out->append(two, 2);
        } else if (needsEscape(c)) {
            appendAscii(m_out, c);
        } else {
            m_out->append(ch);
        }
    }
    m_out->append('"');
}

void JsonWriter::utf8(QByteArrayView text)
{
    item();
    appendUtf8String(m_out, text);
}

void JsonWriter::integer(qint64 n)
{
    item();
    // The longest number has 19 digits and a sign. Digits are filled in from the end, as division
    // yields the lowest first, and the do loop runs once even for 0.
    char digits[24];
    char *end = digits + sizeof digits;
    char *p = end;
    // In unsigned arithmetic, so that the lowest int64 has its digits too.
    quint64 u = n < 0 ? 0 - quint64(n) : quint64(n);
    do {
        *--p = char('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (n < 0)
        *--p = '-';
    m_out->append(p, end - p);
}

void JsonWriter::number(double d)
{
    // JSON has no infinity or NaN, so null stands for them. null() and integer() call item()
    // themselves, which is why this method does so only further down.
    if (!std::isfinite(d)) {
        null();
        return;
    }
    if (d == std::trunc(d) && std::abs(d) <= MaxWholeDouble) {
        integer(qint64(d)); // -0 included: it is written "0"
        return;
    }
    item();
    m_out->append(QByteArray::number(d, 'g', QLocale::FloatingPointShortest));
}

void JsonWriter::boolean(bool b)
{
    item();
    m_out->append(b ? QByteArrayView("true") : QByteArrayView("false"));
}

void JsonWriter::null()
{
    item();
    m_out->append("null");
}

// The amount goes out as a JSON string, not a number, so that a reader does not round it through a
// double. The text is built backwards: raw -125000 gives fraction 5000, cut to 5 with one digit,
// then the point, 12 and the sign, making "-12.5".
void JsonWriter::currency(const Currency &c)
{
    // Currency::toPlainString's text, written from the digits at once.
    const qint64 raw = c.raw();
    const quint64 magnitude = raw < 0 ? 0 - quint64(raw) : quint64(raw);
    char text[32];
    char *const end = text + sizeof text;
    char *p = end;
    *--p = '"';
    quint64 fraction = magnitude % quint64(Currency::Scale);
    if (fraction != 0) {
        int digits = 4;
        while (fraction % 10 == 0) {
            fraction /= 10;
            --digits;
        }
        // Counts digits rather than stopping at 0, which keeps the zeros after the point: raw 500
        // has fraction 500, cut to 5 with two digits, and comes out as 0.05.
        for (int i = 0; i < digits; ++i) {
            *--p = char('0' + fraction % 10);
            fraction /= 10;
        }
        *--p = '.';
    }
    quint64 units = magnitude / quint64(Currency::Scale);
    do {
        *--p = char('0' + units % 10);
        units /= 10;
    } while (units != 0);
    if (raw < 0)
        *--p = '-';
    *--p = '"';
    item();
    m_out->append(p, end - p);
}

// Recurses through arrays and objects; the members keep the order in which QJsonObject iterates
// them.
void JsonWriter::value(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Bool:
        boolean(v.toBool());
        return;
    case QJsonValue::Double:
        // A number the value holds as an integer is written whole, past 2^53 too.
        if (const QVariant n = v.toVariant(); n.typeId() == QMetaType::LongLong)
            integer(n.toLongLong());
        else
            number(v.toDouble());
        return;
    case QJsonValue::String:
        string(QStringView(v.toString()));
        return;
    case QJsonValue::Array: {
        beginArray();
        for (const QJsonValue &e : v.toArray())
            value(e);
        endArray();
        return;
    }
    case QJsonValue::Object: {
        beginObject();
        const QJsonObject o = v.toObject();
        for (auto i = o.begin(); i != o.end(); ++i) {
            key(QStringView(i.key()));
            value(i.value());
        }
        endObject();
        return;
    }
    default: // null, and undefined as the document writes it
        null();
        return;
    }
}

// The bytes go in unchecked and must be one complete JSON value; only the comma before it is seen
// to.
void JsonWriter::raw(QByteArrayView json)
{
    item();
    m_out->append(json);
}

// Turns UTF-16 into quoted UTF-8. It works on `out` alone and leaves the comma flag to the caller,
// so item() must have run before.
void JsonWriter::appendString(QByteArray *out, QStringView text)
{
    // The least the result can take; escapes and characters beyond ASCII make the array grow
    // further.
    out->reserve(out->size() + text.size() + 2);
    out->append('"');
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();
    while (p < end) {
        // A run that needs no escape and is ASCII, copied at once.
        const char16_t *run = p;
        while (p < end && *p < 0x80 && *p >= 0x20 && *p != u'"' && *p != u'\\')
            ++p;
        if (p > run) {
            const qsizetype n = p - run;
            const qsizetype at = out->size();
            out->resize(at + n);
            char *to = out->data() + at;
            for (qsizetype i = 0; i < n; ++i)
                to[i] = char(run[i]);
        }
        if (p == end)
            break;
        const char16_t c = *p++;
        if (c < 0x80) {
            // The run above stopped at this character, so one below 0x80 is sure to need an
            // escape.
            appendAscii(out, c);
        } else if (c < 0x800) {
            const char two[2] = {char(0xc0 | (c >> 6)), char(0x80 | (c & 0x3f))};
            // p < end is tested before the second half is read, as a text may end on a high
            // surrogate. The pair d83d de00 becomes U+1F600, written f0 9f 98 80.
            out->append(two, 2);
        } else if (QChar::isHighSurrogate(c) && p < end && QChar::isLowSurrogate(*p)) {
            const char32_t u = QChar::surrogateToUcs4(c, *p++);
            const char four[4] = {char(0xf0 | (u >> 18)), char(0x80 | ((u >> 12) & 0x3f)),
                                  char(0x80 | ((u >> 6) & 0x3f)), char(0x80 | (u & 0x3f))};
            out->append(four, 4);
        } else if (QChar::isSurrogate(c)) {
            appendUnicodeEscape(out, c); // half a pair, as the document writes it
        } else {
            const char three[3] = {char(0xe0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3f)), char(0x80 | (c & 0x3f))};
            out->append(three, 3);
        }
    }
    out->append('"');
}

// Expects valid UTF-8: bytes from 0x80 up are copied as they are. Each run goes out when a
// character to escape ends it, and the rest after the loop, which is the whole text when nothing
// needs an escape.
void JsonWriter::appendUtf8String(QByteArray *out, QByteArrayView text)
{
    out->reserve(out->size() + text.size() + 2);
    out->append('"');
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!needsEscape(c))
            continue;
        out->append(text.data() + run, i - run);
        appendAscii(out, c);
        run = i + 1;
    }
    out->append(text.data() + run, text.size() - run);
    out->append('"');
}
