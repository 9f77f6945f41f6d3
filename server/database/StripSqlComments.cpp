// Comment stripper for the creation batch and the upgrade scripts.
#include "server/database/StripSqlComments.h"

QString StripSqlComments(const QString &text)
{
    QString s = text;
    for (;;) {
        const qsizetype open = s.indexOf(QLatin1String("/*"));
        if (open < 0)
            break;
        const qsizetype close = s.indexOf(QLatin1String("*/"));
        if (close < 0)
            break;
        if (close < open) {
            // A "*/" before the first "/*": the block runs to the next "*/" after it.
            const qsizetype next = s.indexOf(QLatin1String("*/"), open + 2);
            if (next < 0)
                break;
            s.remove(open, next + 2 - open);
            continue;
        }
        s.remove(open, close + 2 - open);
    }
    qsizetype i = 0;
    while (i + 1 < s.size()) {
        if (s.at(i) == QLatin1Char('/') && s.at(i + 1) == QLatin1Char('/')) {
            qsizetype end = i;
            while (end < s.size() && s.at(end) != QLatin1Char('\r') && s.at(end) != QLatin1Char('\n'))
                ++end;
            s.remove(i, end - i);
        } else {
            ++i;
        }
    }
    return s;
}
