#include "ReportFormat.h"

#include <QRegularExpression>

namespace {

QString groupThousands(const QString &digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += u',';
        out += digits[i];
    }
    return out;
}

} // namespace

namespace ReportFormat {

bool isDatePattern(const QString &pattern)
{
    for (const char *t : {"d", "m", "y", "h", "n", "s"}) {
        if (pattern.contains(QLatin1String(t), Qt::CaseInsensitive) && !pattern.contains(u'0') && !pattern.contains(u'#'))
            return true;
    }
    return false;
}

QDateTime dateTimeOf(const ReportValue &value, const QString &pattern)
{
    if (value.type() == ReportValue::Type::Int || value.type() == ReportValue::Type::Money) {
        const qint64 v = value.toInt();
        if (v >= 10000101 && v <= 99991231)
            return QDate(int(v / 10000), int(v / 100 % 100), int(v % 100)).startOfDay();
        const bool timeOnly = !pattern.contains(u'd', Qt::CaseInsensitive) && !pattern.contains(u'y', Qt::CaseInsensitive);
        if (timeOnly && v >= 0 && v < 2400)
            return QDateTime(QDate(1899, 12, 30), QTime(int(v / 100), int(v % 100)));
        return {};
    }
    return value.toDateTime();
}

NumberPattern numberPattern(const QString &pattern)
{
    const qsizetype point = pattern.indexOf(u'.');
    const QString decimals = point < 0 ? QString() : pattern.mid(point + 1);
    NumberPattern p;
    p.minDecimals = int(decimals.count(u'0'));
    p.maxDecimals = int(decimals.count(u'0') + decimals.count(u'#'));
    p.grouping = pattern.left(point < 0 ? pattern.size() : point).contains(u',');
    return p;
}

QString number(const QString &pattern, const ReportValue &value)
{
    if (!value.isNumber())
        return value.toText();
    const auto [minDec, maxDec, grouping] = numberPattern(pattern);

    QString text;
    if (value.type() != ReportValue::Type::Float && maxDec <= 4)
        text = value.toMoney().rounded(maxDec).toString(maxDec);
    else
        text = QString::number(value.toDouble(), 'f', maxDec);
    if (maxDec > 0 && text.contains(u'.')) {
        qsizetype keep = text.size();
        while (keep > 0 && text[keep - 1] == u'0' && (keep - 1 - text.indexOf(u'.')) > minDec)
            --keep;
        text.truncate(keep);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    const bool negative = text.startsWith(u'-');
    if (negative)
        text.remove(0, 1);
    QString whole = text.section(u'.', 0, 0);
    const QString frac = text.contains(u'.') ? text.section(u'.', 1) : QString();
    if (grouping)
        whole = groupThousands(whole);
    QString out = whole + (frac.isEmpty() ? QString() : u'.' + frac);
    if (negative && out.contains(QRegularExpression(QStringLiteral("[1-9]"))))
        out.prepend(u'-');
    return out;
}

QString date(const QString &pattern, const ReportValue &value)
{
    const QDateTime dt = dateTimeOf(value, pattern);
    if (!dt.isValid())
        return value.toText();
    const QDate d = dt.date();
    const QTime t = dt.time();
    const bool twelve = pattern.contains(QLatin1String("ampm"), Qt::CaseInsensitive);
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    QString out;
    qsizetype i = 0;
    auto at = [&](const char *tok) { return pattern.mid(i, qsizetype(qstrlen(tok))).compare(QLatin1String(tok), Qt::CaseInsensitive) == 0; };
    while (i < pattern.size()) {
        const QChar c = pattern[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype end = pattern.indexOf(c, i + 1);
            out += pattern.mid(i + 1, (end < 0 ? pattern.size() : end) - i - 1);
            i = end < 0 ? pattern.size() : end + 1;
            continue;
        }
        int hour = t.hour();
        if (twelve) {
            hour %= 12;
            if (hour == 0)
                hour = 12;
        }
        if (at("yyyy")) { out += QString::number(d.year()).rightJustified(4, u'0'); i += 4; }
        else if (at("yy")) { out += two(d.year() % 100); i += 2; }
        else if (at("dd")) { out += two(d.day()); i += 2; }
        else if (at("d")) { out += QString::number(d.day()); i += 1; }
        else if (at("mm")) { out += two(d.month()); i += 2; }
        else if (at("m")) { out += QString::number(d.month()); i += 1; }
        else if (at("hh")) { out += two(hour); i += 2; }
        else if (at("h")) { out += QString::number(hour); i += 1; }
        else if (at("nn")) { out += two(t.minute()); i += 2; }
        else if (at("n")) { out += QString::number(t.minute()); i += 1; }
        else if (at("ss")) { out += two(t.second()); i += 2; }
        else if (at("s")) { out += QString::number(t.second()); i += 1; }
        else if (at("ampm")) { out += t.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm"); i += 4; }
        else { out += c; ++i; }
    }
    return out;
}

QString apply(const QString &pattern, const ReportValue &value)
{
    if (pattern.isEmpty())
        return value.toText();
    if (isDatePattern(pattern))
        return date(pattern, value);
    return number(pattern, value);
}

} // namespace ReportFormat
