// Letter-pair encoding and decoding; see VelLetters.h.
#include "VelLetters.h"

namespace {

// Turns text into letter pairs and back, one letter for each four bits. Both directions stop at
// the first bad character and return a failure with its 1-based position, dropping what was built
// so far.
int letterValue(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'P') ? int(u - u'A') : -1;
}

QString describe(QChar c)
{
    return QStringLiteral("U+") + QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

namespace Vel {

TextResult EncodeLetters(QStringView text)
{
    QString result;
    result.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Above 255 the shift by four bits would exceed 15 and leave the range A..P.
        if (c > 255)
            return TextResult::failure(
                QStringLiteral("EncodeLetters: the character %1 at position %2 is above 255 and has "
                               "no letter pair; URL-encode the text first.")
                    .arg(describe(text[i]))
                    .arg(i + 1));
        // Example: z is 0x7A, so the low part 10 gives K and the high part 7 gives H.
        result += QChar(u'A' + (c & 0x0F));
        result += QChar(u'A' + (c >> 4));
    }
    return TextResult::success(result);
}

std::optional<QChar> DecodeLetterPair(QStringView pair)
{
    if (pair.size() != 2)
        return std::nullopt;
    const int low = letterValue(pair[0]);
    const int high = letterValue(pair[1]);
    if (low < 0 || high < 0)
        return std::nullopt;
    // KH gives 10 + 16 * 7 = 122, which is z; the largest pair, PP, gives 255.
    return QChar(char16_t(low + 16 * high));
}

TextResult DecodeLetters(QStringView letters)
{
    // An even length guarantees that each step below has a full pair, so index i + 1 exists.
    if (letters.size() % 2 != 0)
        return TextResult::failure(
            QStringLiteral("DecodeLetters: the text has an odd length (%1); letter pairs come in twos.")
                .arg(letters.size()));
    QString result;
    result.reserve(letters.size() / 2);
    for (qsizetype i = 0; i < letters.size(); i += 2) {
        const auto c = DecodeLetterPair(letters.mid(i, 2));
        if (!c) {
            // The pair has two characters, so if the first is a valid letter the second must be
            // the bad one.
            const qsizetype bad = letterValue(letters[i]) < 0 ? i : i + 1;
            return TextResult::failure(
                QStringLiteral("DecodeLetters: the character %1 at position %2 is not a letter A..P.")
                    .arg(describe(letters[bad]))
                    .arg(bad + 1));
        }
        result += *c;
    }
    return TextResult::success(result);
}

} // namespace Vel
