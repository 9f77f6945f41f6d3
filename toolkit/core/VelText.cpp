// Token, number and replacement helpers; see VelText.h.
#include "VelText.h"

#include <QLocale>
#include <algorithm>

namespace Vel {

// Cuts separated texts into tokens, converts between text and numbers, replaces patterns and
// shades colours. The token readers consume the caller's string from the front, and the number
// readers fall back to 0. The colour functions share one resolver held in a static, so their
// answers for system colours depend on what SetSystemColorResolver last installed.
QString VarToText(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return value.toString();
}

bool TextIsTrue(QStringView text)
{
    return text.compare(u"TRUE", Qt::CaseInsensitive) == 0;
}

QVariant IfThenVar(bool flag, const QVariant &whenTrue, const QVariant &whenFalse)
{
    return flag ? whenTrue : whenFalse;
}

bool IsSeparator(QChar c, QStringView separators)
{
    return c.unicode() <= 255 && separators.contains(c);
}

int TokenCount(QStringView text, QStringView separators)
{
    int count = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        if (IsSeparator(text[i], separators)) {
            ++i;
            continue;
        }
        // Runs of separators were skipped above, while NextToken yields empty tokens for them:
        // "a,,b" counts 2 here but takes three NextToken calls to empty.
        ++count;
        while (i < text.size() && !IsSeparator(text[i], separators))
            ++i;
    }
    return count;
}

QString NextToken(QString &text, QStringView separators)
{
    qsizetype start = (!text.isEmpty() && IsSeparator(text[0], separators)) ? 1 : 0;
    qsizetype end = start;
    while (end < text.size() && !IsSeparator(text[end], separators))
        ++end;
    QString token = text.mid(start, end - start);
    // Removes the leading separator together with the token, so a non-empty text shrinks on each
    // call and a loop until empty ends.
    text.remove(0, end);
    return token;
}

int NextTokenInt(QString &text, QStringView separators)
{
    return StrToIntZero(NextToken(text, separators));
}

bool NextTokenBool(QString &text, QStringView separators)
{
    return TextIsTrue(NextToken(text, separators));
}

QString IntToStrPad(int width, int64_t value)
{
    const bool negative = value < 0;
    // Negating as unsigned keeps the smallest 64-bit value correct, whose magnitude does not fit
    // int64_t.
    const uint64_t magnitude = negative ? 0 - uint64_t(value) : uint64_t(value);
    QString digits = QString::number(magnitude);
    // Width 18 pads to 2 digits and width 16 adds nothing. The sign goes on afterwards and is not
    // counted: width 4 with -7 gives -0007.
    if (width > 0)
        digits = digits.rightJustified(width % 16, u'0');
    return negative ? u'-' + digits : digits;
}

bool IsBlank(QStringView text)
{
    // An empty text counts as blank; a no-break space (160) does not.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 32; });
}

int StrToIntZero(QStringView text)
{
    bool ok = false;
    // A number outside the 32-bit range clears ok as well, so it gives 0 and is not cut.
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

double StrToFloatZero(QStringView text)
{
    bool ok = false;
    const double value = QLocale().toDouble(text.trimmed(), &ok);
    return ok ? value : 0.0;
}

QString ReplaceText(const QString &text, const QString &pattern, const QString &value, ReplaceFlags flags)
{
    // An empty pattern would match at position 0 and insert the value there.
    if (pattern.isEmpty())
        return text;
    const Qt::CaseSensitivity cs = flags.ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    QString result = text;
    if (flags.replaceAll)
        return result.replace(pattern, value, cs);
    const qsizetype at = result.indexOf(pattern, 0, cs);
    if (at >= 0)
        result.replace(at, pattern.size(), value);
    return result;
}

TextResult Replace(const QString &text, const QStringList &patterns, const QStringList &values, ReplaceFlags flags)
{
    if (patterns.size() != values.size())
        return TextResult::failure(
            QStringLiteral("Replace: number of patterns doesn't match number of data elements."));
    QString result = text;
    // Each pass works on the output of the one before, so order matters: a to b followed by b to c
    // turns "a" into "c".
    for (qsizetype i = 0; i < patterns.size(); ++i)
        result = ReplaceText(result, patterns[i], values[i], flags);
    return TextResult::success(result);
}

namespace {

std::function<uint32_t(int)> &systemColorResolver()
{
    static std::function<uint32_t(int)> resolver;
    return resolver;
}

// The standard Windows colours by system colour index, as Windows numbers.
constexpr uint32_t standardSystemColors[] = {
    0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000, 0x000000, 0x000000, 0xB4B4B4,
    0xFCF7F4, 0xABABAB, 0xD77800, 0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969,
    0xE3E3E3, 0x000000, 0xE1FFFF, 0x000000, 0xCC6600, 0xEAD1B9, 0xF2E4D7, 0xFF9933, 0xF0F0F0};

} // namespace

bool IsSystemColor(uint32_t color)
{
    const uint32_t top = color & 0xFF000000;
    return top == 0xFF000000 || top == 0x80000000;
}

uint32_t ResolveSystemColor(uint32_t color)
{
    if (!IsSystemColor(color))
        return color;
    const int index = int(color & 0xFF);
    // The mask clears the top byte, so a resolved colour is not taken for a system colour again.
    if (systemColorResolver())
        return systemColorResolver()(index) & 0xFFFFFF;
    constexpr int count = int(sizeof(standardSystemColors) / sizeof(standardSystemColors[0]));
    // The table has 31 entries; a higher index gives black.
    return index < count ? standardSystemColors[index] : 0;
}

void SetSystemColorResolver(std::function<uint32_t(int index)> resolver)
{
    systemColorResolver() = std::move(resolver);
}

uint32_t ShiftColor(uint32_t color, int amount)
{
    color = ResolveSystemColor(color);
    uint32_t result = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        // Clamping each channel alone keeps a carry out of its neighbour: 0xF01020 plus 32 gives
        // 0xFF3040, as 0xF0 stops at 255.
        const int channel = std::clamp(int((color >> shift) & 0xFF) + amount, 0, 255);
        result |= uint32_t(channel) << shift;
    }
    return result;
}

} // namespace Vel
