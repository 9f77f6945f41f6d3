// The URL-then-letter-pair form; see UrlLetters.h.
#include "UrlLetters.h"

#include "VelLetters.h"
#include "platform/base/CodePage1256.h"
#include "platform/base/HexDigit.h"

namespace {

// Carries text through two layers: its code-page bytes in URL form, then that form as letter
// pairs. EncodeUrlLetters runs UrlEncodeAnsi before EncodeLetters; DecodeUrlLetters undoes them in
// reverse order and hands on a failure of either step. keptInUrl picks the bytes written
// unchanged, and "+" and "%" are not among them because the decoder gives both a meaning of their
// own.
bool keptInUrl(unsigned char b)
{
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9')
           || QByteArrayView("!$'()*-.@_").contains(char(b));
}

} // namespace

namespace Vel {

QByteArray UrlEncodeAnsi(QStringView text)
{
    static const char digits[] = "0123456789abcdef";
    const QByteArray bytes = CodePage1256::encodeLossy(text);
    QByteArray url;
    // Three characters per byte is the longest form, so the buffer need not grow.
    url.reserve(bytes.size() * 3);
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (keptInUrl(b)) {
            url += char(b);
        } else if (b == ' ') {
            url += '+';
        } else {
            url += '%';
            // The high half comes first: byte 0xC7 becomes "%c7".
            url += digits[b >> 4];
            url += digits[b & 0x0F];
        }
    }
    return url;
}

TextResult UrlDecodeAnsi(QByteArrayView url)
{
    QByteArray bytes;
    bytes.reserve(url.size());
    for (qsizetype i = 0; i < url.size(); ++i) {
        const char c = url[i];
        if (c == '+') {
            bytes += ' ';
        } else if (c == '%') {
            // Both digits must lie inside the text, so "%4" at the end is refused without reading
            // past it.
            const bool complete = i + 2 < url.size();
            const int high = complete ? hexDigitValue(url[i + 1]) : -1;
            const int low = complete ? hexDigitValue(url[i + 2]) : -1;
            if (high < 0 || low < 0)
                return TextResult::failure(
                    QStringLiteral("URL decoding: \"%\" at position %1 is not followed by two hex digits.").arg(i + 1));
            bytes += char(high * 16 + low);
            // Skips the two digits; the loop's own step passes the "%".
            i += 2;
        } else {
            bytes += c;
        }
    }
    return TextResult::success(CodePage1256::decode(bytes));
}

QString EncodeUrlLetters(QStringView text)
{
    // The URL form holds only ASCII, which always has letter pairs.
    return EncodeLetters(QString::fromLatin1(UrlEncodeAnsi(text))).text;
}

TextResult DecodeUrlLetters(QStringView letters)
{
    const TextResult url = DecodeLetters(letters);
    if (!url)
        return url;
    return UrlDecodeAnsi(url.text.toLatin1());
}

} // namespace Vel
