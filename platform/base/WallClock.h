// Date-times as the wall clock of this machine shows them, made and written
// quickly. The database keeps DATETIME values as wall-clock text and data
// packets carry them so; a result of many rows makes and writes one per cell.
//
// A QDateTime in Qt's local time asks the C library for the zone at every
// construction, which looks at the zone file each time: thousands of times
// slower than the rest of a cell's work. wallClockDateTime gives the same
// instant with the zone's offset fixed (learnt once per day, per hour on the days it
// changes),
// so date(), time(), comparisons and toLocalTime() are those of the local
// value.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

// The date-time the wall clock shows as `date` `time`; invalid when either is.
QDateTime wallClockDateTime(QDate date, QTime time);

// "yyyy-MM-ddTHH:mm:ss.zzz" of the wall-clock date and time (`separator`
// between date and time: 'T', or a blank as the database keeps them).
QString wallClockText(QDate date, QTime time, char16_t separator = u'T');
QString wallClockText(const QDateTime &dt, char16_t separator = u'T');
// The same 23 characters written as bytes at `out`; answers the end.
char *writeWallClockText(char *out, QDate date, QTime time, char separator = 'T');

// The date-time of exactly that form (either separator); invalid for any other text.
QDateTime parseWallClockText(QStringView text);
QDateTime parseWallClockText(QByteArrayView ascii);
// The wall-clock form above quickly, any other ISO 8601 form through Qt;
// invalid when the text is neither.
QDateTime parseIsoDateTime(QStringView text);
