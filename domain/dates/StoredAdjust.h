// The adjustment a dated row keeps (its iAdjust column) is one the settings
// allow, whoever writes the row: a row read with any other adjustment would
// name a day far from the one its date was written for, and fall out of
// every list of a day. The server asks this for every write of an iAdjust
// column, through any path (server/security/AdjustBounds).
#pragma once

#include <QString>
#include <QVariant>

namespace days {

// Whether `value`, as the database hands a written column over (integers as
// qlonglong, reals as double, texts, NULL as a null QVariant), is an
// adjustment a row may keep: NULL (read as 0, as the column's readers do) or
// a whole number from MinAdjust to MaxAdjust. A text, a fraction or any
// other number is not.
bool IsStoredAdjust(const QVariant &value);
// Whether `value`, written as the working calendar's own adjustment (setting
// iHijriAdjust, which the settings' loader reads as a whole number in text),
// is one from MinAdjust to MaxAdjust. NULL is (the loader reads it as 0).
bool IsAdjustSetting(const QVariant &value);
// The refusal of a value that is not, naming the table, the column and the
// value, in English and in Arabic ("English | Arabic") for a screen of either
// language.
QString StoredAdjustRefusal(const QString &table, const QVariant &value,
                            const QString &column = QStringLiteral("iAdjust"));

} // namespace days
