// Turns one change of a client's change log into the statement that applies
// it to the provider's base table. Only columns that come from the base table
// are written (expressions and columns of joined tables never are); rows are
// found by the primary key, or by every original value where the packet holds
// no key of the base table. An update also compares the original values of
// the fields it writes, so a row another user changed in one of them
// meanwhile is not found and the change fails ("Record changed or deleted by
// another user") instead of overwriting theirs. An insert names only the fields the client
// assigned, so the database's defaults fill the others.
#pragma once

#include "DataPacket.h"

#include <QString>
#include <QVariantList>

namespace remote {

struct ResolvedStatement
{
    QString sql; // empty when the change writes nothing (a modify of joined columns only)
    QVariantList params; // bound to the "?" markers in order
    bool mustMatchRow = false; // an update or delete: no row matched is an error
};

// The table a provider's SQL selects from first ("Select ... From Customers c
// Join ..." gives Customers); "" when the text names none.
QString baseTableOf(const QString &sqlText);

// Builds the statement of `change`; false and *error when it cannot be built
// (no base table, a key value missing).
bool resolveChange(const Change &change, const QVector<PacketColumn> &columns, const QString &baseTable,
                   ResolvedStatement *statement, QString *error);

// The message of an update or delete that found no row.
QString recordChangedMessage();

} // namespace remote
