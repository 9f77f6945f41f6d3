// The TMethodAdmin proxy: wire names "TMethodAdmin.<method>", money as
// Currency, Integer dates as 32-bit integers.
#include "MethodAdminClient.h"

#include "ProxyCall.h"

namespace {

// Turns each typed member into one remote call: the arguments become a list by position, call()
// puts the class name before the method and sends it through proxy::invoke, and the answer is
// converted to the member's return type. A failed call throws out of invoke before that
// conversion, so a 0, false or empty text comes from a call that succeeded. Amounts pass through
// money and moneyOf.
QVariant money(Currency value)
{
    return QVariant::fromValue(value);
}

Currency moneyOf(const QVariant &value)
{
    // canConvert may also hold for types with a registered conversion, so the type id is compared
    // too: just a variant that holds a Currency is taken as it is, without a detour through
    // double.
    if (value.canConvert<Currency>() && value.userType() == qMetaTypeId<Currency>())
        return value.value<Currency>();
    return value.isNull() ? Currency() : Currency::fromDouble(value.toDouble());
}

} // namespace

QVariant TMethodAdminClient::call(const char *method, const QVariantList &params)
{
    return proxy::invoke(m_connection, QStringLiteral("TMethodAdmin.") + QLatin1String(method), params).result;
}

int TMethodAdminClient::Get_Next_ID(const QString &tableName, const QString &fieldName, const QString &criteria)
{
    return call("Get_Next_ID", {tableName, fieldName, criteria}).toInt();
}

QString TMethodAdminClient::DLookup(const QString &tableName, const QString &fieldName, const QString &criteria)
{
    return call("DLookup", {tableName, fieldName, criteria}).toString();
}

int TMethodAdminClient::DCount(const QString &tableName, const QString &criteria)
{
    return call("DCount", {tableName, criteria}).toInt();
}

Currency TMethodAdminClient::DSum(const QString &tableName, const QString &fieldName, const QString &criteria)
{
    return moneyOf(call("DSum", {tableName, fieldName, criteria}));
}

bool TMethodAdminClient::Exec(const QString &ps)
{
    return call("Exec", {ps}).toBool();
}

QString TMethodAdminClient::ErrorMessage()
{
    return call("ErrorMessage").toString();
}

QString TMethodAdminClient::GetVersion()
{
    return call("GetVersion").toString();
}

bool TMethodAdminClient::SetProviderSQLEncr(const QString &providerName, const QString &sql, const QString &cri)
{
    return call("SetProviderSQLEncr", {providerName, sql, cri}).toBool();
}

bool TMethodAdminClient::RefreshProvider(const QString &providerName)
{
    return call("RefreshProvider", {providerName}).toBool();
}

bool TMethodAdminClient::RecalcCustLedger(Currency customCust)
{
    // Parameters count by position, so an empty variant fills the second place.
    return call("RecalcCustLedger", {money(customCust), QVariant()}).toBool();
}

Currency TMethodAdminClient::CashAmount()
{
    return moneyOf(call("CashAmount"));
}

Currency TMethodAdminClient::CashAmountDate(int aDate)
{
    return moneyOf(call("CashAmountDate", {aDate}));
}

bool TMethodAdminClient::DeleteVoucher(int transType, int transId)
{
    return call("DeleteVoucher", {transType, transId}).toBool();
}

void TMethodAdminClient::CheckReservations()
{
    call("CheckReservations");
}
