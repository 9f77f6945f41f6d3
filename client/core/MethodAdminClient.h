// TMethodAdminClient: the client's typed proxy of the server class
// TMethodAdmin, one member per method the client calls, parameters in the
// server's order. The proxy passes texts as it gets them: the callers put
// names in letter pairs and free text in the URL-then-letter-pair form. A
// call that fails raises RemoteCallError.
#pragma once

#include "platform/base/Currency.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace remote {
class RemoteConnection;
}

class TMethodAdminClient
{
public:
    explicit TMethodAdminClient(remote::RemoteConnection &connection) : m_connection(connection) {}

    int Get_Next_ID(const QString &tableName, const QString &fieldName, const QString &criteria);
    QString DLookup(const QString &tableName, const QString &fieldName, const QString &criteria);
    int DCount(const QString &tableName, const QString &criteria);
    Currency DSum(const QString &tableName, const QString &fieldName, const QString &criteria);
    bool Exec(const QString &ps);
    QString ErrorMessage();
    QString GetVersion();
    bool SetProviderSQLEncr(const QString &providerName, const QString &sql, const QString &cri);
    bool RefreshProvider(const QString &providerName);
    // The client never passes a progress callback.
    bool RecalcCustLedger(Currency customCust);
    Currency CashAmount();
    Currency CashAmountDate(int aDate);
    bool DeleteVoucher(int transType, int transId);
    void CheckReservations();

private:
    QVariant call(const char *method, const QVariantList &params = {});

    remote::RemoteConnection &m_connection;
};
