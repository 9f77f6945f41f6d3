// TMethodAdmin: the session class for data access and named providers. Every
// client session gets its own instance; it works on the session's own
// database connection and the session's providers.
//
// Error rule: no failure reaches the client as a broken call. A failing
// method answers 0, False or the empty value, keeps the reason for
// ErrorMessage (ErrorMessageCode for update errors) and appends the line
// "<log name>:<message> :<message>" to the program's log file; a method that
// succeeds writes nothing there. Every method but ErrorMessage,
// ErrorMessageCode and RefreshProvider starts by clearing the session's error
// text, so ErrorMessage always explains the last call that failed.
//
// Text parameters arrive in the wire forms the client uses: names as letter
// pairs; SQL, criteria and statements in the URL-then-letter-pair form;
// SetProviderSQL, SetProviderParams and CloseProvider plain.
#pragma once

#include <optional>

#include "HalvoranVersion.h"
#include "platform/remote/ServerClass.h"
#include "toolkit/data/TvelAdoConnection.h"
#include "toolkit/data/TvelProviderList.h"

#include <QDateTime>
#include <QString>
#include <functional>

namespace remote {
enum class ChangeKind;
class Session;
class ServerClassRegistry;
struct UpdateError;
} // namespace remote

class TMethodAdmin : public remote::ServerClass
{
public:
    static constexpr const char *ServerVersion = HalvoranVersion;

    explicit TMethodAdmin(remote::Session &session);
    ~TMethodAdmin() override;

    // Adds the class "TMethodAdmin" with its methods to the registry.
    static void Publish(remote::ServerClassRegistry &registry);
    // The server's clock, for GetServerDateAndTime and every check of today
    // (tests fix it; servercalendar::SetClock).
    static void SetClock(std::function<QDateTime()> clock);

    // The Integer date and Integer time of a moment.
    static int IntDateOf(const QDateTime &moment);
    static int IntTimeOf(const QDateTime &moment);
    // The provider text of SetProviderSQLEncr: with criteria, every "*" of
    // them becomes "%" and they follow the SQL after two blanks and "where".
    static QString ProviderText(const QString &sql, const QString &criteria);
    // A provider's change as the users' activity shows it: "LClinic row
    // added", "Proc_b row changed refused: <why>" (`refusal` empty when taken).
    static QString ChangeActivityText(const QString &baseTable, remote::ChangeKind kind, const QString &refusal);
    // The tables of the program's own configuration (the settings, each
    // user's column widths), whose rows the program writes by itself: their
    // changes are not the users' activity.
    static bool IsConfigurationTable(const QString &baseTable);

    void Get_Next_ID(remote::Call &call);
    void DLookup(remote::Call &call);
    void DMax(remote::Call &call);
    void DMin(remote::Call &call);
    void DCount(remote::Call &call);
    void DSum(remote::Call &call);
    void Exec(remote::Call &call);
    void DeleteRecord(remote::Call &call);
    void ErrorMessage(remote::Call &call);
    void ErrorMessageCode(remote::Call &call);
    void GetVersion(remote::Call &call);
    void GetServerDateAndTime(remote::Call &call);
    void GetCurrentSQLServerDateTime(remote::Call &call);
    void SetProviderSQLEncr(remote::Call &call);
    void RefreshProvider(remote::Call &call);
    void SetProviderSQL(remote::Call &call);
    void SetProviderParams(remote::Call &call);
    void CloseProvider(remote::Call &call);

    // Ledger, cash and voucher methods (MethodAdminLedgers.cpp).
    void RecalcCustLedger(remote::Call &call);
    void CustBalance(remote::Call &call);
    void CustBalancef(remote::Call &call);
    void CashAmount(remote::Call &call);
    void CashAmountDate(remote::Call &call);
    void DeleteVoucher(remote::Call &call);
    void CheckReservations(remote::Call &call);
    void CompanyExpired(remote::Call &call);
    void GetCustTotalCostLedger(remote::Call &call);
    void GetComapanyTotalCostLedger(remote::Call &call);

    // Document store methods (MethodAdminDocuments.cpp).
    void DocCheckIn(remote::Call &call);
    void DocCheckIn_2(remote::Call &call);
    void DocCopyOutForPreview(remote::Call &call);
    void DocCopyOutForPreview_2(remote::Call &call);
    void DocDelete(remote::Call &call);
    void FreeFileList(remote::Call &call);

    const QString &ErrorMsg() const { return m_errorMsg; }
    int ErrorCode() const { return m_errorCode; }
    TvelProviderList &Provs() { return m_provs; }

private:
    // Gives a provider already in service its new SQL text and, when asked,
    // requeries it; false with the error text kept when the requery fails.
    bool updateProviderInService(const QString &name, const QString &sql, bool requery);
    // A fresh data-layer connection on the session's database for one call,
    // so that its error text belongs to this call alone; false and *error
    // when the database cannot be opened.
    bool openConnection(remote::Call &call, TvelAdoConnection &conn, QString *error);
    // The error rule: keeps the reason and writes the log line.
    void fail(const QString &logName, const QString &connectionMessage, const QString &message);
    using DomainFunction = QVariant (TvelAdoConnection::*)(const QString &, const QString &, const QString &,
                                                           const QVariantList &);
    // Shared body of DLookup, DMax, DMin and DSum: clears the last error, sets
    // emptyResult, then runs function over the call's table, field and
    // criteria; nothing when the arguments, the database or the query failed.
    std::optional<QVariant> domainValue(remote::Call &call, const QString &logName, const QVariant &emptyResult,
                                        DomainFunction function);
    void onUpdateError(const QString &provider, const remote::UpdateError &error);
    void putInService(TvelProviderItem &item);
    static void PublishLedgers(remote::ServerClassInfo &spec);
    static void PublishDocuments(remote::ServerClassInfo &spec);
    // Shared body of both check-ins: stores the call's bytes (argument
    // `dataIndex`) and answers the new name.
    // Stores the document of argument `dataIndex` as the record of `table`
    // and `field` ("" for none: then the caller's own).
    void checkIn(remote::Call &call, int dataIndex, const QString &table, const QString &field);
    // Shared body of both copy-outs: reads the stored document `name`, records
    // it in the session's list and answers its bytes and index.
    void copyOut(remote::Call &call, const QString &name, int indexArg);
    // Runs a ledger method on the session's database under the error rule.
    template <typename F>
    void onLedgers(remote::Call &call, const QString &logName, const QVariant &failed, F &&body);

    remote::Session &m_session;
    TvelAdoConnection m_conn; // the session's connection, as the providers see it
    TvelProviderList m_provs;
    QString m_errorMsg;
    int m_errorCode = 0;
    // The documents handed out in this session, in order; an entry's index
    // stays valid for the whole session.
    struct TFileList
    {
        int Doc_Id = 0;
        qint64 User_Id = 0; // -1 once freed
        bool open = false;
    };
    QVector<TFileList> m_fileList;
};
