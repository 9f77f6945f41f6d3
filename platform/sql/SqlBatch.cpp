// Splitting a batch at ";" and GO lines, skipping quoted literals, quoted
// names and comments.
#include "SqlBatch.h"

namespace sql {

namespace {

// True when the line starting at `i` holds only "GO" (any case) and blanks.
bool isGoLine(const QString &s, int i, int *lineEnd)
{
    int end = s.indexOf(QLatin1Char('\n'), i);
    if (end < 0)
        end = s.size();
    *lineEnd = end;
    return QStringView(s).mid(i, end - i).trimmed().compare(QLatin1String("GO"), Qt::CaseInsensitive) == 0;
}

} // namespace

// Scans once, with `start` at the beginning of the current statement. Quotes and comments are
// jumped over whole, so the ";" and GO tests only see text outside them. For "a;b" the cut at
// index 1 yields "a", `start` becomes 2 and the tail yields "b".
QStringList splitBatch(const QString &s)
{
    QStringList out;
    int start = 0;
    auto cut = [&](int end) {
        const QString piece = s.mid(start, end - start).trimmed();
        if (!piece.isEmpty())
            out << piece;
    };
    const int n = s.size();
    bool lineStart = true;
    for (int i = 0; i < n; ++i) {
        const QChar c = s[i];
        if (lineStart) {
            int lineEnd = 0;
            if (isGoLine(s, i, &lineEnd)) {
                cut(i);
                // The next piece begins at the line break after GO, which trimming removes;
                // `lineStart` stays true, so a GO on the following line is seen too.
                start = lineEnd;
                i = lineEnd;
                continue;
            }
        }
        lineStart = c == u'\n';
        if (c == u'\'' || c == u'"' || c == u'[') {
            const QChar close = c == u'[' ? u']' : c;
            ++i;
            while (i < n) {
                if (s[i] == close) {
                    // A doubled closing character is an escaped one: in 'it''s' the scan steps
                    // over both and goes on.
                    if (i + 1 < n && s[i + 1] == close) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
        } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            // Stops just before the line break, so the main loop still sees it and sets
            // `lineStart`.
            while (i + 1 < n && s[i + 1] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            const int end = s.indexOf(QLatin1String("*/"), i + 2);
            // An unclosed comment runs to the end of the batch.
            i = end < 0 ? n : end + 1;
        } else if (c == u';') {
            cut(i);
            start = i + 1;
        }
    }
    if (start < n)
        cut(n);
    return out;
}

} // namespace sql
