// Money as the wire writes it.
#include "platform/base/PlainDecimal.h"

std::optional<Currency> ParsePlainDecimal(QStringView text)
{
    // An optional "-", one or more ASCII digits, then optionally "." and one
    // to four digits; nothing else, not even a space.
    qsizetype i = 0;
    const bool negative = !text.isEmpty() && text.front() == u'-';
    if (negative)
        ++i;
    const qsizetype wholeStart = i;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
        ++i;
    if (i == wholeStart)
        return std::nullopt;
    if (i < text.size()) {
        if (text[i] != u'.')
            return std::nullopt;
        const qsizetype fracStart = ++i;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
            ++i;
        if (i != text.size() || i == fracStart || i - fracStart > 4)
            return std::nullopt;
    }
    return Currency::parse(text);
}
