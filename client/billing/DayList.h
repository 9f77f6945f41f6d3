// The day list the reception screens share: the shown day in the working
// calendar, its steps by one day, and the row kept across a refresh by its
// key fields. No widgets; the screens load and locate through it.
#pragma once

#include <QString>
#include <QVariantList>

class ClientDataSet;

class DayList
{
public:
    int ShownDay() const { return m_day; }
    void SetShownDay(int day) { m_day = day; }
    // One day before / after (Hijri days step through their Gregorian day);
    // false, the day kept, when the shown day is no real day.
    bool Prior() { return step(-1); }
    bool Next() { return step(1); }

    // The key of the current row of `set` (empty for a closed or empty list).
    static QVariantList RowKey(ClientDataSet &set, const QString &keyFields);
    // Back to the row of `key` after a reload; the first row when the key is
    // empty or its row is gone.
    static void Restore(ClientDataSet &set, const QString &keyFields, const QVariantList &key);

private:
    bool step(int days);
    int m_day = 0;
};
