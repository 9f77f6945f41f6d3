// The history record's check texts as the history screen shows them: the
// items of the four check lists, the boxes of the mental status examination
// by row heading, and the conversions between a text of "0"/"1" characters
// (character n for item or box n) and ticks.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace MedHistoryCodec {

// The items of check list `list` (0 to 3), the same in both languages.
const QStringList &ListItems(int list);

// One row of the mental status examination: its heading and its boxes,
// numbered as their characters of Mental_state (1 to 47).
struct MentalRow
{
    QString heading;
    QList<int> boxes;
};
const std::vector<MentalRow> &MentalRows();
QString MentalBoxCaption(int box);

// Tick n when character n is "1"; a text shorter than `count` leaves the
// rest unticked, characters beyond it are ignored.
QList<bool> TextToTicks(const QString &text, int count);
// One "0" or "1" per tick, in order.
QString TicksToText(const QList<bool> &ticks);
// `count` zeros: nothing ticked.
inline QString NoTicks(int count)
{
    return QString(count, u'0');
}

} // namespace MedHistoryCodec
