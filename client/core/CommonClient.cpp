// The data-access routines over the data module's proxy.
#include "CommonClient.h"
#include "QuietDataSetOpen.h"

#include "DataModule.h"
#include "RemoteCallError.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DatabaseError.h"
#include "toolkit/VelDialogs.h"
#include "toolkit/core/UrlLetters.h"
#include "toolkit/core/VelLetters.h"

#include <memory>
#include <vector>

namespace {

// Turns the client's lookups, statements and dataset work into calls on the data module's method
// proxy. Every server call here fetches the proxy through methodAdmin(), which raises
// RemoteCallError while there is none, and encodes its texts first. Opening a dataset registers
// the SQL under a provider name and then opens the dataset on that name; saving applies the cached
// changes and then refreshes the provider. The quiet open does the work and the plain one adds the
// error box.
TMethodAdminClient &methodAdmin()
{
    if (!DM || !DM->MethodAdminClient())
        throw RemoteCallError(QStringLiteral("Not connected to the server"));
    return *DM->MethodAdminClient();
}

// A name with a character the letter pairs cannot carry is refused, never sent mangled.
QString letters(const QString &text)
{
    const TextResult r = Vel::EncodeLetters(text);
    if (!r.ok())
        throw RemoteCallError(r.error);
    return r.text;
}

QString urlLetters(const QString &text)
{
    return Vel::EncodeUrlLetters(text);
}

// Datasets made for callers that had none; they live until the program ends.
std::vector<std::unique_ptr<ClientDataSet>> &applicationDataSets()
{
    // Held by unique_ptr, so the raw pointers handed to callers stay valid when the vector grows.
    // Callers must not delete them.
    static std::vector<std::unique_ptr<ClientDataSet>> sets;
    return sets;
}

// The two known error types carry their own QString message; anything else falls back to what(),
// read as UTF-8.
QString reasonOf(const std::exception &e)
{
    if (const auto *db = dynamic_cast<const DatabaseError *>(&e))
        return db->message();
    if (const auto *remote = dynamic_cast<const RemoteCallError *>(&e))
        return remote->message();
    return QString::fromStdString(e.what());
}

} // namespace

QVariant RemoteDLookup(const QString &table, const QString &expression, const QString &criteria)
{
    return methodAdmin().DLookup(letters(table), letters(expression), urlLetters(criteria));
}

QVariant RemoteDMin(const QString &table, const QString &expression, const QString &criteria)
{
    // An expression of Price is sent as "Min (Price) As The_Min_Value".
    return RemoteDLookup(table, QStringLiteral("Min (") + expression + QStringLiteral(") As The_Min_Value"), criteria);
}

// The criteria go in plain letter pairs here, not in the URL form the other lookups use, so a
// character the pairs cannot carry raises.
QVariant RemoteNextId(const QString &table, const QString &field, const QString &criteria)
{
    return methodAdmin().Get_Next_ID(letters(table), letters(field), letters(criteria));
}

int RemoteDCount(const QString &table, const QString &criteria)
{
    return methodAdmin().DCount(letters(table), urlLetters(criteria));
}

Currency RemoteDSum(const QString &table, const QString &expression, const QString &criteria)
{
    return methodAdmin().DSum(letters(table), letters(expression), urlLetters(criteria));
}

bool RemoteExec(const QString &statement)
{
    // The proxy is fetched inside the try, so a missing connection also answers false.
    try {
        return methodAdmin().Exec(urlLetters(statement));
    } catch (const std::exception &) {
        return false;
    }
}

void OpenRemoteDataSet(ClientDataSet *&dataSet, const QString &providerName, const QString &sql, const QString &)
{
    // The caller's pointer is set to the new dataset, so its next call reuses that one instead of
    // adding another.
    if (!dataSet) {
        applicationDataSets().push_back(std::make_unique<ClientDataSet>());
        dataSet = applicationDataSets().back().get();
    }
    QString error;
    if (!OpenRemoteDataSetQuietly(*dataSet, providerName, sql, error))
        ShowError(QStringLiteral("Error: ") + error);
}

bool OpenRemoteDataSetQuietly(ClientDataSet &dataSet, const QString &providerName, const QString &sql, QString &error)
{
    try {
        // Closed before the server and provider name change, so the old rows are gone even if a
        // later step fails.
        dataSet.Close();
        if (DM)
            dataSet.SetRemoteServer(&DM->ProviderConnection());
        dataSet.SetProviderName(providerName);
        // Must come before Open, which fetches by provider name and needs the new SQL registered
        // by then.
        methodAdmin().SetProviderSQLEncr(letters(providerName), urlLetters(sql), QString());
        dataSet.Open();
        return true;
    } catch (const std::exception &e) {
        error = reasonOf(e);
        // A second failure while closing is swallowed, so `error` keeps the first reason.
        try {
            dataSet.Close();
        } catch (const std::exception &) {
        }
        return false;
    }
}

bool ApplyAndRefresh(ClientDataSet &dataSet, const QString &providerName)
{
    try {
        dataSet.ApplyUpdates(0);
        // A failed refresh lands in the same catch as a failed save: it shows the reason and
        // answers false.
        methodAdmin().RefreshProvider(letters(providerName));
        return true;
    } catch (const std::exception &e) {
        QString serverText;
        try {
            serverText = methodAdmin().ErrorMessage();
        } catch (const std::exception &) {
        }
        // A server that kept no text (the connection broke) still gets a reason shown.
        ShowError(QStringLiteral("Error: ") + (serverText.isEmpty() ? reasonOf(e) : serverText));
        dataSet.CancelUpdates();
        return false;
    }
}

// With where "(A=1)", condition "B=2" and joinWithAnd true, the text becomes "(A=1) And (B=2)";
// with an empty where it is just "(B=2)".
void AppendCondition(const QString &condition, QString &where, bool joinWithAnd)
{
    if (condition.trimmed().isEmpty())
        return;
    if (!where.trimmed().isEmpty())
        where += joinWithAnd ? QStringLiteral(" And ") : QStringLiteral(" Or ");
    where += QLatin1Char('(') + condition + QLatin1Char(')');
}
