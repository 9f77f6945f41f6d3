// The laboratory transactions screen's rules.
#include "client/diagnostics/TeethTransactionRules.h"
#include "toolkit/core/VelDates.h"

namespace TeethTransactionRules {

bool KeyAccepted(KeyFilter filter, const QString &typed)
{
    for (const QChar c : typed) {
        if (c.isDigit() && c.unicode() < 0x80)
            continue;
        if (c == u'\b' || c.category() == QChar::Other_Control)
            continue;
        switch (filter) {
        case KeyFilter::Cost:
            if (c == u'.')
                continue;
            return false;
        case KeyFilter::Time:
            if (c == u':')
                continue;
            return false;
        case KeyFilter::Date:
            if (c == u'-' || c == u'/')
                continue;
            return false;
        }
    }
    return true;
}

QString PatientName(const QString &nameA, const QString &nameE, bool rightToLeft)
{
    if (rightToLeft || nameE.trimmed().isEmpty())
        return nameA;
    return nameE;
}

int NewTransactionDate(const QDateTime &now)
{
    return Vel::QDateToIntDate(now.date());
}

int NewTransactionTime(const QDateTime &now)
{
    return Vel::QTimeToIntTime(now.time());
}

} // namespace TeethTransactionRules
