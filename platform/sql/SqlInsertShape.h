// Literal inserts (scripts, seed rows, screens that write their values into the
// text) differ only in their values. Taking the plain literals of the VALUES
// lists out as bound values gives one text per statement shape, so its
// translation and its prepared statement are made once and reused.
#pragma once

#include <QString>
#include <QVariantList>

namespace sql {

// For "INSERT [INTO] t [(cols)] VALUES (…)[, (…)]" whose items include plain
// literals (numbers, signed numbers, strings): the text with each such literal
// replaced by ":hvN" and the values in marker order. False for anything else.
bool insertShape(const QString &text, QString *shape, QVariantList *values);

} // namespace sql
