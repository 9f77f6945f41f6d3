// The master list kit's SQL.
#include "client/core/MasterListRules.h"

// Joins table, field and condition texts with decimal keys into SQL pieces: field Item_id and key
// 7 give "Item_id=7".
QString NameListSelectSql(const QString &table)
{
    return QStringLiteral("Select * From %1 Order By Item_id;").arg(table);
}

QString KeyCriteria(const QString &keyField, qint64 key)
{
    return keyField + u'=' + QString::number(key);
}

QString UsageCriteria(const QString &condition, qint64 key)
{
    return condition.isEmpty() ? QString() : condition + QString::number(key);
}
