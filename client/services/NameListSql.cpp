// The name lists' SQL texts.
#include "client/services/NameListSql.h"

// Builds the select and criteria texts by plain concatenation: the table name goes in exactly as
// passed, and the row id as a decimal integer.
QString ItemNamesSql(const QString &table)
{
    return QStringLiteral("Select Item_id,name_a As NameA,name_e As NameE  From  ") + table;
}

QString ItemRowCriteria(int itemId)
{
    return QStringLiteral("Item_id=") + QString::number(itemId);
}

QString DoctorNamesSql()
{
    return QStringLiteral("Select Doctor_id,name_a As NameA,name_e As NameE  From  Doctors");
}

QString DoctorListSql()
{
    return QStringLiteral("Select Doctor_id,Name_a,Name_e From Doctors");
}
