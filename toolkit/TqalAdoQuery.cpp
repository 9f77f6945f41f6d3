// The query that stays closed without a connection.
#include "TqalAdoQuery.h"

QString TqalAdoQuery::About()
{
    return QStringLiteral("Qal Library 1.0");
}

bool TqalAdoQuery::Open(QString *error) const
{
    if (error)
        *error = QStringLiteral("Missing Connection or ConnectionString");
    return false;
}
