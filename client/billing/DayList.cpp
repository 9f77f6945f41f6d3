// The reception screens' day list.
#include "client/billing/DayList.h"

#include "client/finance/Daily_TransRules.h"
#include "platform/dataset/ClientDataSet.h"

#include <QStringList>

bool DayList::step(int days)
{
    const int day = StepShownDay(m_day, days);
    if (!day)
        return false;
    m_day = day;
    return true;
}

QVariantList DayList::RowKey(ClientDataSet &set, const QString &keyFields)
{
    QVariantList key;
    if (!set.Active() || set.IsEmpty())
        return key;
    for (const QString &name : keyFields.split(QLatin1Char(';')))
        key << set.FieldByName(name).AsVariant();
    return key;
}

void DayList::Restore(ClientDataSet &set, const QString &keyFields, const QVariantList &key)
{
    if (!set.Active() || set.IsEmpty())
        return;
    // One key field is located by its value, several by the list of theirs.
    if (key.isEmpty() || !set.Locate(keyFields, key.size() == 1 ? key.first() : QVariant(key)))
        set.First();
}
