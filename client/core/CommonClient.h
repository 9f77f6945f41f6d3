// The routines every client screen reaches the database through: scalar
// lookups, counts, sums and new numbers, free statements, and opening and
// saving client datasets through the server's named providers. They put
// names in letter pairs and free text in the URL-then-letter-pair form and
// call the data module's TMethodAdmin proxy.
//
// Failures: the open routine shows "Error: " and the reason and leaves the
// dataset closed; the save routine shows "Error: " and the server's last
// error text and cancels the cached changes; the statement routine answers
// false; lookups, counts, sums and new numbers raise RemoteCallError.
#pragma once

#include "platform/base/Currency.h"

#include <QString>
#include <QVariant>

class ClientDataSet;

QVariant RemoteDLookup(const QString &table, const QString &expression, const QString &criteria);
// The smallest value of the expression, as RemoteDLookup answers it.
QVariant RemoteDMin(const QString &table, const QString &expression, const QString &criteria);
QVariant RemoteNextId(const QString &table, const QString &field, const QString &criteria);
int RemoteDCount(const QString &table, const QString &criteria);
Currency RemoteDSum(const QString &table, const QString &expression, const QString &criteria);
// True when the server ran the statement; never raises, shows nothing.
bool RemoteExec(const QString &statement);

// Registers the SQL under the provider name and opens the dataset on it.
// A null `dataSet` gets a new dataset that lives until the program ends.
// `criteria` is not used; the SQL carries its own conditions.
void OpenRemoteDataSet(ClientDataSet *&dataSet, const QString &providerName, const QString &sql,
                       const QString &criteria = QString());
// Sends the cached changes and has the server requery the provider; false
// when the save failed (the reason was shown and the changes cancelled).
bool ApplyAndRefresh(ClientDataSet &dataSet, const QString &providerName);

// Appends "(condition)" to the where text, behind " And " or " Or " when the
// where text already holds something; a blank condition changes nothing.
void AppendCondition(const QString &condition, QString &where, bool joinWithAnd);
