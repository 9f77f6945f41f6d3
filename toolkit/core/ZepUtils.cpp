// The Zep helpers; see ZepUtils.h.
#include "ZepUtils.h"

#include "LogFile.h"
#include "ProgramPaths.h"
#include "QalUtils.h"

#include <QLocale>
#include <atomic>

namespace {
// Forwards most calls to the Vel and Qal helpers and adds its own token cutter, date conversion
// and exception log. The atomic switch governs ZepLogException only; a direct ZepAppendLog call
// writes whatever its state.
std::atomic<bool> errorLog{false};
}

namespace Zep {

bool ZepIsBlank(QStringView text)
{
    return Vel::IsBlank(text);
}

bool ZepHasArabicLetters(QStringView text)
{
    return Qal::HasArabicLetters(text);
}

QString ZepNextToken(QString &text, QStringView separators)
{
    qsizetype start = 0;
    // The whole run is skipped, where Vel::NextToken drops one separator and can return empty
    // tokens. Here an empty token means that nothing but separators was left, and the text is then
    // empty too.
    while (start < text.size() && Vel::IsSeparator(text[start], separators))
        ++start;
    qsizetype end = start;
    while (end < text.size() && !Vel::IsSeparator(text[end], separators))
        ++end;
    const QString token = text.mid(start, end - start);
    text.remove(0, end);
    return token;
}

QVariant ZepIfThenVar(bool flag, const QVariant &whenTrue, const QVariant &whenFalse)
{
    return flag ? whenTrue : whenFalse;
}

QString ZepReplaceText(const QString &text, const QString &oldText, const QString &newText, Vel::ReplaceFlags flags)
{
    return Vel::ReplaceText(text, oldText, newText, flags);
}

QString ZepIntToStr(int64_t value)
{
    return QString::number(value);
}

Vel::DateTimeValue ZepIntDateToDate(int intDate)
{
    int year = 0, month = 0, day = 0;
    Vel::SplitIntDate(intDate, year, month, day);
    // QDate accepts negative years, so the range is tested here first.
    if (year < 1 || year > 9999)
        return 0;
    return Vel::QDateToDateTime(QDate(year, month, day));
}

bool ZepAppendLog(const QString &text, QString *error)
{
    return LogFile::appendLine(Vel::LogFileName(), text, error);
}

void SetZepErrorLog(bool on)
{
    errorLog.store(on);
}

bool ZepErrorLog()
{
    return errorLog.load();
}

void ZepLogException(const QString &text)
{
    if (!ZepErrorLog())
        return;
    const QString today = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
    // The result is not looked at, so a failed write does not disturb the caller's error handling.
    ZepAppendLog(QStringLiteral("Exception (") + today + QStringLiteral("): ") + text);
}

} // namespace Zep
