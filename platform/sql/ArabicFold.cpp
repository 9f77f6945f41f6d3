// Folding for the ARABIC_CI_AI collation and the T-SQL LIKE matcher (greedy
// walk with one backtrack point per "%").
#include "ArabicFold.h"

#include <QList>

namespace sql {

// The tests run from the cheapest to the most general: ASCII, the Arabic marks that vanish, the
// alef forms, combining accents, then precomposed Latin letters. A null result means the character
// is dropped, so callers have to test for it before they keep or compare it.
QChar arabicFoldChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return (u >= u'A' && u <= u'Z') ? QChar(u + 32) : c;
    if ((u >= 0x064B && u <= 0x065F) || u == 0x0670 || u == 0x0640)
        return QChar();
    switch (u) {
    case 0x0622:
    case 0x0623:
    case 0x0625:
    case 0x0671:
        return QChar(0x0627);
    default:
        break;
    }
    if (u >= 0x0300 && u <= 0x036F) // combining Latin accents
        return QChar();
    if (u < 0x0250 || (u >= 0x1E00 && u <= 0x1EFF)) {
        // A precomposed letter folds through the first character of its canonical decomposition:
        // U+00E9 splits into e and U+0301, so it becomes e. A letter without such a decomposition
        // is only case folded.
        QChar base = c;
        if (c.decompositionTag() == QChar::Canonical) {
            const QString d = c.decomposition();
            if (!d.isEmpty())
                base = d.front();
        }
        return base.toCaseFolded();
    }
    return c.toCaseFolded();
}

QString arabicFold(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const QChar f = arabicFoldChar(c);
        if (!f.isNull())
            out.append(f);
    }
    return out;
}

// Walks both texts at once without building folded copies, stepping over ignored characters on
// each side before a pair is compared. The order is that of the folded code units, not of an
// alphabet.
int arabicCompare(QStringView a, QStringView b)
{
    qsizetype i = 0, j = 0;
    for (;;) {
        QChar x, y;
        while (i < a.size() && (x = arabicFoldChar(a[i])).isNull())
            ++i;
        while (j < b.size() && (y = arabicFoldChar(b[j])).isNull())
            ++j;
        const bool endA = i >= a.size(), endB = j >= b.size();
        if (endA || endB) {
            // Trailing blanks do not count, as with padded comparisons.
            QStringView rest = endA ? b.mid(j) : a.mid(i);
            // What is left of the longer text decides: "ab  " equals "ab", while "ab c" is greater
            // because c counts.
            for (QChar r : rest)
                if (r != u' ' && !arabicFoldChar(r).isNull())
                    return endA ? -1 : 1;
            return 0;
        }
        if (x != y)
            return x.unicode() < y.unicode() ? -1 : 1;
        ++i;
        ++j;
    }
}

namespace {

struct PatternItem
{
    enum Kind { Literal, AnyOne, AnyRun, Class } kind = Literal;
    QChar ch;
    QString set; // Class: single characters
    QString ranges; // Class: pairs low, high
    bool negated = false;

    bool matches(QChar c) const
    {
        switch (kind) {
        case Literal:
            return c == ch;
        case AnyOne:
            return true;
        case Class: {
            bool in = set.contains(c);
            for (qsizetype k = 0; !in && k + 1 < ranges.size(); k += 2)
                in = c >= ranges[k] && c <= ranges[k + 1];
            return in != negated;
        }
        case AnyRun:
            return true;
        }
        return false;
    }
};

QVector<PatternItem> compile(QStringView p, QChar escape)
{
    QVector<PatternItem> items;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p[i];
        PatternItem it;
        if (!escape.isNull() && c == escape && i + 1 < p.size()) {
            it.ch = arabicFoldChar(p[++i]);
            if (!it.ch.isNull())
                items.append(it);
            continue;
        }
        if (c == u'%') {
            // Neighbouring "%" signs become one item, so "a%%b" compiles to three items.
            if (items.isEmpty() || items.last().kind != PatternItem::AnyRun) {
                it.kind = PatternItem::AnyRun;
                items.append(it);
            }
            continue;
        }
        if (c == u'_') {
            it.kind = PatternItem::AnyOne;
            items.append(it);
            continue;
        }
        if (c == u'[') {
            // The search for "]" starts past the first character of the class, so that character
            // may itself be "]": "[]x]" is the class of "]" and x. Without a closing "]" the
            // bracket is a plain character.
            const qsizetype close = p.indexOf(u']', i + 2 <= p.size() ? i + 2 : i + 1);
            if (close > i) {
                it.kind = PatternItem::Class;
                qsizetype k = i + 1;
                if (p[k] == u'^') {
                    it.negated = true;
                    ++k;
                }
                for (; k < close; ++k) {
                    const QChar lo = arabicFoldChar(p[k]);
                    // A "-" makes a range only between two characters of the class; in "[a-]" it
                    // stands for itself.
                    if (k + 2 < close && p[k + 1] == u'-') {
                        it.ranges.append(lo);
                        it.ranges.append(arabicFoldChar(p[k + 2]));
                        k += 2;
                    } else if (!lo.isNull()) {
                        it.set.append(lo);
                    }
                }
                items.append(it);
                i = close;
                continue;
            }
        }
        it.ch = arabicFoldChar(c);
        if (!it.ch.isNull())
            items.append(it);
    }
    return items;
}

} // namespace

bool tsqlLike(QStringView pattern, QStringView text, QChar escape)
{
    const QVector<PatternItem> items = compile(pattern, escape);
    const QString t = arabicFold(text);
    // Greedy matcher with one backtrack point per "%" (the classic wildcard walk).
    qsizetype pi = 0, ti = 0, starP = -1, starT = 0;
    while (ti < t.size()) {
        if (pi < items.size() && items[pi].kind == PatternItem::AnyRun) {
            starP = pi++;
            starT = ti;
        } else if (pi < items.size() && items[pi].matches(t[ti])) {
            ++pi;
            ++ti;
        } else if (starP >= 0) {
            // On a mismatch the last "%" takes one more character. Pattern "%ab" on "aab" pairs a
            // with the first a, fails on the second, then starts again there with starT at 1 and
            // matches.
            pi = starP + 1;
            ti = ++starT;
        } else {
            return false;
        }
    }
    // The text is used up, so the rest of the pattern may only be "%", which matches an empty run.
    while (pi < items.size() && items[pi].kind == PatternItem::AnyRun)
        ++pi;
    return pi == items.size();
}

} // namespace sql
