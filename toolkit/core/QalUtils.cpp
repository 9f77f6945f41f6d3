// Base64, Arabic letters and the Qal log writer; see QalUtils.h.
#include "QalUtils.h"

#include "LogFile.h"
#include "ProgramPaths.h"
#include "VelText.h"

#include <QDate>
#include <QLocale>
#include <atomic>

namespace {

// Converts between Base64 and text whose characters stand for bytes 0 to 255, finds Arabic letters
// and writes the Qal log. Base64Encode takes its characters from this table and Base64Decode
// reverses it through sextet, so the two must agree. QalLogError passes dated lines to
// QalAppendLog while the errorLog switch is on; the switch is atomic, so threads can share it.
const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextet(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'A' && u <= u'Z')
        return u - u'A';
    if (u >= u'a' && u <= u'z')
        return u - u'a' + 26;
    if (u >= u'0' && u <= u'9')
        return u - u'0' + 52;
    if (u == u'+')
        return 62;
    return 63; // "/" and every character outside the alphabet
}

std::atomic<bool> errorLog{false};

} // namespace

namespace Qal {

TextResult Base64Encode(QStringView text)
{
    // A larger value would spill into the bits of its neighbour in the 24-bit group, so it is
    // refused before anything is encoded.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i].unicode() > 255)
            return TextResult::failure(QStringLiteral("Base64: the character at position %1 is above 255.").arg(i + 1));
    QString result;
    result.reserve((text.size() + 2) / 3 * 4);
    for (qsizetype i = 0; i < text.size(); i += 3) {
        const qsizetype left = text.size() - i;
        // Missing bytes count as zero. "AB" gives 0x414200, whose sextets 16, 20 and 8 are "QUI";
        // the fourth place becomes "=".
        const uint32_t group = (uint32_t(text[i].unicode()) << 16)
                               | (left > 1 ? uint32_t(text[i + 1].unicode()) << 8 : 0)
                               | (left > 2 ? uint32_t(text[i + 2].unicode()) : 0);
        result += QLatin1Char(alphabet[(group >> 18) & 63]);
        result += QLatin1Char(alphabet[(group >> 12) & 63]);
        result += left > 1 ? QLatin1Char(alphabet[(group >> 6) & 63]) : QLatin1Char('=');
        result += left > 2 ? QLatin1Char(alphabet[group & 63]) : QLatin1Char('=');
    }
    return TextResult::success(result);
}

TextResult Base64Decode(QStringView text)
{
    if (text.size() % 4 != 0)
        return TextResult::failure(QStringLiteral("Base64: Incorrect string format"));
    qsizetype fill = 0;
    // At most two "=" count as fill, and the size test keeps empty text, which passes the check
    // above, from being indexed.
    while (fill < 2 && fill < text.size() && text[text.size() - 1 - fill] == u'=')
        ++fill;
    QString result;
    result.reserve(text.size() / 4 * 3);
    for (qsizetype i = 0; i < text.size(); i += 4) {
        uint32_t group = 0;
        for (int k = 0; k < 4; ++k)
            group = (group << 6) | uint32_t(sextet(text[i + k]));
        // Only the last group is shortened. "QUI=" has fill 1: its "=" went in as 63, giving
        // 0x41423F, and the last byte, 0x3F, is left out.
        const qsizetype bytes = i + 4 == text.size() ? 3 - fill : 3;
        for (qsizetype k = 0; k < bytes; ++k)
            result += QChar(char16_t((group >> (16 - 8 * k)) & 0xFF));
    }
    return TextResult::success(result);
}

bool HasArabicLetters(QStringView text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // The vowel marks from U+064B on and further letters such as U+067E do not count; U+00D7,
        // the multiplication sign, does.
        if ((u >= 0x0621 && u <= 0x063A) || (u >= 0x0640 && u <= 0x064A) || u == 0x00D7)
            return true;
    }
    return false;
}

bool QalIsBlank(QStringView text)
{
    return Vel::IsBlank(text);
}

bool QalAppendLog(const QString &text, QString *error)
{
    return LogFile::appendLine(Vel::LogFileName(), text, error);
}

void SetQalErrorLog(bool on)
{
    errorLog.store(on);
}

bool QalErrorLog()
{
    return errorLog.load();
}

void QalLogError(const QString &text)
{
    if (!QalErrorLog())
        return;
    // The date's form follows the program's default locale, so it can differ between
    // installations.
    const QString today = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
    QalAppendLog(QStringLiteral("Error (") + today + QStringLiteral("): ") + text);
}

} // namespace Qal
