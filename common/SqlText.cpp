// Quoting and number parsing for text typed by users.
#include "common/SqlText.h"

#include <limits>

// Copies the text between two outer quotes in one pass, so an empty text still gives a valid
// literal ''. The reserve covers only those two quotes; each doubled quote may grow the string
// further.
QString SqlText::quoted(QStringView text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'\'';
    for (QChar c : text) {
        out += c;
        if (c == u'\'')
            out += u'\'';
    }
    out += u'\'';
    return out;
}

QString SqlText::likePattern(QStringView text, Star star)
{
    QString out;
    out.reserve(text.size() + 8);
    for (QChar c : text) {
        // Each source character is handled once, so the brackets added here are not escaped again.
        // A "]" needs no escape because it is special only after an opening "[". With
        // Star::AnyText, 5%* gives 5[%]%.
        if (c == u'%' || c == u'_' || c == u'[') {
            out += u'[';
            out += c;
            out += u']';
        } else if (c == u'*' && star == Star::AnyText) {
            out += u'%';
        } else {
            out += c;
        }
    }
    return out;
}

QString SqlText::likeLiteral(QStringView text, QStringView prefix, QStringView suffix, Star star)
{
    // Quoting comes last so that quotes in all three parts are doubled.
    return quoted(prefix.toString() + likePattern(text, star) + suffix.toString());
}

std::optional<int64_t> SqlText::parseInteger(QStringView text)
{
    const QStringView t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        negative = t[i] == u'-';
        ++i;
    }
    // A blank text or a lone sign holds no digit and is refused here, not read as 0.
    if (i == t.size())
        return std::nullopt;
    // Accumulate as a negative number so that the 64-bit minimum fits.
    int64_t value = 0;
    constexpr int64_t min = std::numeric_limits<int64_t>::min();
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= 0x0660 && c <= 0x0669)
            digit = c - 0x0660;
        else if (c >= 0x06F0 && c <= 0x06F9)
            digit = c - 0x06F0;
        // Tests before multiplying, since signed overflow is undefined. The division rounds
        // towards zero: at -922337203685477580 a further 8 still fits, a 9 does not.
        if (digit < 0 || value < (min + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        if (value == min)
            return std::nullopt;
        value = -value;
    }
    return value;
}

std::optional<int32_t> SqlText::parseInt32(QStringView text)
{
    const std::optional<int64_t> value = parseInteger(text);
    if (!value || *value < std::numeric_limits<int32_t>::min() || *value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return int32_t(*value);
}
