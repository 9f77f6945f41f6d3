// TMethodAdmin: data-access and provider methods of a session.
#include "server/services/MethodAdmin.h"

#include "common/ProgramLog.h"
#include "platform/base/Currency.h"
#include "platform/remote/Call.h"
#include "platform/remote/DataPacket.h"
#include "platform/remote/ProviderRegistry.h"
#include "platform/remote/Session.h"
#include "platform/sql/SqlConnection.h"
#include "server/security/PasswordField.h"
#include "server/core/ActivityLog.h"
#include "server/services/ProviderSaveRules.h"
#include "server/core/ServerCalendar.h"
#include "toolkit/core/TraceLog.h"
#include "toolkit/core/UrlLetters.h"
#include "toolkit/core/VelDates.h"
#include "toolkit/core/VelLetters.h"

#include <QMutex>
#include <cmath>
#include <limits>

using remote::Call;
using remote::ValueType;

namespace {

// Serves a session's lookups, script runs, deletes, clock readings and named providers. A data
// method typically puts a failure value in the call's result, decodes its arguments, borrows the
// session's database through openConnection, and sets the real result only at the end. Failures
// leave their text in m_errorMsg, which the client fetches with a separate call, so the order of
// calls matters: many methods clear that text when they start. Provider texts are kept in m_provs
// and handed to the session's provider registry, whose two handlers, set in the constructor, check
// changes and bring update errors back into the same error fields.
QDateTime now()
{
    return servercalendar::Now();
}

// The items every session's provider list starts with; none is in service
// until a client gives it its SQL.
struct StoredProvider
{
    const char *name;
    const char *commandText;
    const char *defaultValues;
};

// The entries with an empty text only reserve a name; SetProviderSQLEncr finds the name in the
// list and fills in the SQL instead of adding a second item.
const StoredProvider storedProviders[] = {
    {"Cust", "Select * From Customers", ""},
    {"CommonDS", "Select * From  CustomFields", ""},
    {"SecUser", "Select * From secUsers", "1"},
    {"User_log",
     "Select secLog.Log_date, secLog.Log_time, secLog.User_id, secLog.Op_security, secLog.OP_Remarks, "
     "secUsers.User_name From secLog Inner Join secUsers On secLog.User_id = secUsers.User_id",
     "1"},
    {"GeneralSearch", "", ""},
    {"GeneralDetails", "", ""},
    {"GeneralDetails2", "", ""},
    {"MasterData", "", ""},
    {"GeneralDetails3", "", ""},
    {"GeneralSearch3", "", ""},
    {"List_Names", "", ""},
    {"Lists", "", ""},
};

// Decodes one parameter in its wire form; false and *error when it is not
// in that form.
enum class Form { Letters, UrlLetters };

// Callers chain these calls with ||, so decoding stops at the first bad parameter and *error names
// that one. *text is written only on success.
bool decode(const Call &call, int index, Form form, QString *text, QString *error)
{
    const QString raw = call.argText(index);
    const TextResult r = form == Form::Letters ? Vel::DecodeLetters(raw) : Vel::DecodeUrlLetters(raw);
    // The index counts from 0 and the message from 1: a bad argument at index 2 is reported as
    // "Parameter 3".
    if (!r.ok()) {
        *error = QStringLiteral("Parameter %1: %2").arg(index + 1).arg(r.error);
        return false;
    }
    *text = r.text;
    return true;
}

// DSum's answer can arrive as a currency, a whole number, a floating-point number or text,
// depending on the column. Each is converted by its own route, and an empty optional means the
// text could not be read as an amount.
std::optional<Currency> currencyOf(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<Currency>())
        return value.value<Currency>();
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return Currency::fromUnits(value.toLongLong());
    case QMetaType::Double:
        return Currency::fromDouble(value.toDouble());
    default:
        // Trimmed first, so blanks around a number stored as text do not reach the parser.
        return Currency::parse(TvelAdoConnection::VariantText(value).trimmed());
    }
}

} // namespace

// Both handlers are called later by the provider registry. The first captures this and the second
// the session, so neither may be called once the object it captured is gone.
TMethodAdmin::TMethodAdmin(remote::Session &session) : m_session(session)
{
    session.providers().setUpdateErrorHandler(
        [this](const QString &provider, const remote::UpdateError &error) { onUpdateError(provider, error); });
    // A password is never set through a provider (SetUserPassword sets it),
    // and a list's row keeps the limits its screen checks.
    // Each change, taken or refused, goes into the users' activity by its
    // table and kind (never its values).
    session.providers().setBeforeUpdateHandler([&session](const QString &baseTable, remote::Change &change,
                                                          QString *why) {
        sql::SqlConnection *db = nullptr;
        // The password check comes first, and && stops at its refusal, so the save rules see only
        // a change it has accepted. PrepareChange receives the change by reference and may alter
        // it, which is another reason to keep this order.
        const bool taken = PasswordField::PrepareChange(baseTable, change, why)
                           && (!(db = session.openDatabase()) || ProviderSaveRules::Check(*db, baseTable, change, why));
        // Writes to the two configuration tables are left out of the users' activity, but they
        // have passed through the same checks above.
        if (!IsConfigurationTable(baseTable)) {
            const remote::SessionUser user = session.user();
            // *why is passed on only for a refused change, because ChangeActivityText takes an
            // empty refusal to mean that the change was taken.
            ActivityLog::Note(user.id, user.name, ChangeActivityText(baseTable, change.kind, taken ? QString() : *why));
        }
        // The answer decides whether the registry goes on with the change.
        return taken;
    });
    for (const StoredProvider &p : storedProviders) {
        TvelProviderItem &item = m_provs.Add();
        item.SetName(QString::fromUtf8(p.name));
        item.SetCommandText(QString::fromUtf8(p.commandText));
        item.SetDefaultValues(QString::fromUtf8(p.defaultValues));
    }
}

TMethodAdmin::~TMethodAdmin() = default;

// The comparison ignores case, as SQL table names do, so "settings" and "Settings" are treated
// alike.
bool TMethodAdmin::IsConfigurationTable(const QString &baseTable)
{
    return baseTable.compare(QLatin1String("Settings"), Qt::CaseInsensitive) == 0
           || baseTable.compare(QLatin1String("GridSettings"), Qt::CaseInsensitive) == 0;
}

// An added row of Customers gives "Customers row added"; a refused edit gives "Customers row
// changed refused: " and the reason. Any kind other than Insert and Delete reads as a change.
QString TMethodAdmin::ChangeActivityText(const QString &baseTable, remote::ChangeKind kind, const QString &refusal)
{
    const QString what = kind == remote::ChangeKind::Insert   ? QStringLiteral("row added")
                         : kind == remote::ChangeKind::Delete ? QStringLiteral("row deleted")
                                                              : QStringLiteral("row changed");
    // The arg() overload with several strings fills all the places in one pass, so a "%1" inside a
    // refusal text is not mistaken for a place to fill.
    return refusal.isEmpty() ? QStringLiteral("%1 %2").arg(baseTable, what)
                             : QStringLiteral("%1 %2 refused: %3").arg(baseTable, what, refusal);
}

// The clock belongs to servercalendar, not to one session: replacing it changes what now() returns
// for every object of this class.
void TMethodAdmin::SetClock(std::function<QDateTime()> clock)
{
    servercalendar::SetClock(std::move(clock));
}

int TMethodAdmin::IntDateOf(const QDateTime &moment)
{
    return Vel::QDateToIntDate(moment.date());
}

// Seconds are dropped, so 14:05:00 and 14:05:59 give the same number.
int TMethodAdmin::IntTimeOf(const QDateTime &moment)
{
    return Vel::MakeIntTime(moment.time().hour(), moment.time().minute());
}

// The criteria is appended behind a "where", so the SQL must end at a point where that clause can
// follow and must not have one already. "Select * From Customers" with "Name like 'A*'" becomes
// "Select * From Customers  where Name like 'A%'".
QString TMethodAdmin::ProviderText(const QString &sql, const QString &criteria)
{
    if (criteria.isEmpty())
        return sql;
    // Only the copy of the criteria has its stars turned into "%"; replacing them in the joined
    // text would also break the "Select *" in front.
    QString where = criteria;
    where.replace(QLatin1Char('*'), QLatin1Char('%'));
    return sql + QStringLiteral("  where ") + where;
}

// Two wrappers can be attached here: conn, which lives for one call, and m_conn, which stays with
// this object because provider items point to it. A false return leaves the reason in *error.
bool TMethodAdmin::openConnection(Call &call, TvelAdoConnection &conn, QString *error)
{
    sql::SqlConnection *db = call.session().database(error);
    if (!db)
        return false;
    // The session owns the engine connection and outlives this call.
    conn.Attach(std::shared_ptr<sql::SqlConnection>(std::shared_ptr<void>(), db));
    // Attached by the first call that reaches the database and then left alone while it is
    // connected, so the items using m_conn are not disturbed by later calls.
    if (!m_conn.Connected())
        m_conn.Attach(std::shared_ptr<sql::SqlConnection>(std::shared_ptr<void>(), db));
    return true;
}

// Records the failure without touching the call, so the client receives the failure value set at
// the method's start and can then ask for the text. With a connection message "A" and a message
// "B", m_errorMsg becomes "A :B"; without the first it is just "B".
void TMethodAdmin::fail(const QString &logName, const QString &connectionMessage, const QString &message)
{
    m_errorMsg = connectionMessage.isEmpty() ? message : connectionMessage + QStringLiteral(" :") + message;
    AppendLog(logName + QLatin1Char(':') + message + QStringLiteral(" :") + message);
}

void TMethodAdmin::Get_Next_ID(Call &call)
{
    m_errorMsg.clear();
    // Set before anything can go wrong: every early return below answers 0.
    call.setResult(0);
    TvelAdoConnection conn;
    QString table, field, criteria, error;
    if (!decode(call, 0, Form::Letters, &table, &error) || !decode(call, 1, Form::Letters, &field, &error)
        || !decode(call, 2, Form::Letters, &criteria, &error) || !openConnection(call, conn, &error)) {
        fail(QStringLiteral("GetNextID"), {}, error);
        return;
    }
    const QVariant next = conn.GetNextID(table, field, criteria);
    if (!conn.ErrorMessage().isEmpty()) {
        fail(QStringLiteral("GetNextID"), conn.ErrorMessage(), conn.ErrorMessage());
        return;
    }
    // The number comes back as a double and must fit the integer result. 42.0 passes and is
    // answered as 42, while 42.5 and 2147483648.0 are refused, since a cast would cut off the
    // fraction or overflow.
    if (next.userType() != QMetaType::Double || next.toDouble() > std::numeric_limits<qint32>::max()
        || next.toDouble() != std::floor(next.toDouble())) {
        fail(QStringLiteral("GetNextID"), {},
             QStringLiteral("'%1' is not a valid integer value").arg(TvelAdoConnection::VariantText(next)));
        return;
    }
    call.setResult(int(next.toDouble()));
}

// The common course of DLookup, DMax, DMin and DSum, which differ in the function called and the
// form of the result. An empty optional means the failure is already recorded and emptyResult is
// in place, so the caller just returns; a null value inside a filled optional is still a
// successful answer.
std::optional<QVariant> TMethodAdmin::domainValue(Call &call, const QString &logName, const QVariant &emptyResult,
                                                  DomainFunction function)
{
    m_errorMsg.clear();
    call.setResult(emptyResult);
    TvelAdoConnection conn;
    QString table, field, criteria, error;
    // The criteria travels in the URL form here, whereas Get_Next_ID expects the plain letters
    // form for its third argument. A client must encode for the method it calls.
    if (!decode(call, 0, Form::Letters, &table, &error) || !decode(call, 1, Form::Letters, &field, &error)
        || !decode(call, 2, Form::UrlLetters, &criteria, &error) || !openConnection(call, conn, &error)) {
        fail(logName, {}, error);
        return std::nullopt;
    }
    // The function is a pointer to a member of TvelAdoConnection, called on this call's
    // connection. Errors are told by ErrorMessage() and not by the value, hence the check that
    // follows.
    const QVariant value = (conn.*function)(table, field, criteria, {});
    if (!conn.ErrorMessage().isEmpty()) {
        fail(logName, conn.ErrorMessage(), conn.ErrorMessage());
        return std::nullopt;
    }
    return value;
}

void TMethodAdmin::DLookup(Call &call)
{
    if (const auto value = domainValue(call, QStringLiteral("DLookup"), QString(), &TvelAdoConnection::DLookup))
        call.setResult(TvelAdoConnection::VariantText(*value));
}

void TMethodAdmin::DMax(Call &call)
{
    if (const auto value = domainValue(call, QStringLiteral("DMax"), QString(), &TvelAdoConnection::DMax))
        call.setResult(TvelAdoConnection::VariantText(*value));
}

// The value keeps its own type, as the method is published with a Variant result; DLookup and DMax
// turn theirs into text.
void TMethodAdmin::DMin(Call &call)
{
    if (const auto value = domainValue(call, QStringLiteral("DMin"), QVariant(), &TvelAdoConnection::DMin))
        call.setResult(*value);
}

// Takes no field argument, so the criteria is at index 1 and domainValue, which expects it at
// index 2, cannot be used.
void TMethodAdmin::DCount(Call &call)
{
    m_errorMsg.clear();
    call.setResult(0);
    TvelAdoConnection conn;
    QString table, criteria, error;
    if (!decode(call, 0, Form::Letters, &table, &error) || !decode(call, 1, Form::UrlLetters, &criteria, &error)
        || !openConnection(call, conn, &error))
        return fail(QStringLiteral("DCount"), {}, error);
    const int count = conn.DCount(table, criteria);
    if (!conn.ErrorMessage().isEmpty())
        return fail(QStringLiteral("DCount"), conn.ErrorMessage(), conn.ErrorMessage());
    call.setResult(count);
}

void TMethodAdmin::DSum(Call &call)
{
    const auto value =
        domainValue(call, QStringLiteral("DSum"), QVariant::fromValue(Currency()), &TvelAdoConnection::DSum);
    if (!value)
        return;
    // The query itself succeeded by now. A failure here concerns only the conversion, so fail gets
    // no connection message.
    const std::optional<Currency> sum = currencyOf(*value);
    if (!sum)
        return fail(QStringLiteral("DSum"), {},
                    QStringLiteral("'%1' is not a valid currency value").arg(TvelAdoConnection::VariantText(*value)));
    call.setResult(QVariant::fromValue(*sum));
}

// Succeeds only if the script ran and left no transaction open. A script that begins a
// transaction, updates rows and never commits answers false, and those updates are undone.
void TMethodAdmin::Exec(Call &call)
{
    m_errorMsg.clear();
    call.setResult(false);
    TvelAdoConnection conn;
    QString script, error;
    if (!decode(call, 0, Form::UrlLetters, &script, &error) || !openConnection(call, conn, &error))
        return fail(QStringLiteral("Exec"), {}, error);
    const bool ran = conn.Exec(script);
    // No transaction outlives the call: one left open would hold every
    // other session's writes until this client came back.
    sql::SqlConnection *db = conn.Connection();
    // Read before the rollback, which ends the transaction, because both failure messages below
    // depend on it.
    const bool leftOpen = db->inTransaction();
    if (leftOpen)
        db->rollback();
    if (!ran)
        return fail(QStringLiteral("Exec"), conn.ErrorMessage(),
                    leftOpen ? conn.ErrorMessage() + QStringLiteral("; the transaction it began was rolled back")
                             : conn.ErrorMessage());
    if (leftOpen)
        return fail(QStringLiteral("Exec"), {},
                    QStringLiteral("The statements began a transaction and did not end it: it was rolled back (a "
                                   "transaction must end in the call that begins it)"));
    call.setResult(true);
}

// The table and criteria are the client's own text and are joined as they stand. An empty criteria
// leaves a bare "where" at the end, which is not valid SQL, so it does not turn into a delete of
// the whole table.
void TMethodAdmin::DeleteRecord(Call &call)
{
    m_errorMsg.clear();
    call.setResult(false);
    TvelAdoConnection conn;
    QString table, criteria, error;
    if (!decode(call, 0, Form::Letters, &table, &error) || !decode(call, 1, Form::UrlLetters, &criteria, &error)
        || !openConnection(call, conn, &error))
        return fail(QStringLiteral("DeleteRecord"), {}, error);
    const QString statement = QStringLiteral("Delete From ") + table + QStringLiteral(" where ") + criteria;
    if (!conn.ExecStatement(statement, {}))
        return fail(QStringLiteral("DeleteRecord"), conn.ErrorMessage(), conn.ErrorMessage());
    call.setResult(true);
}

// Reads the text without clearing it, so a client can ask again and get the same answer until
// another method changes it.
void TMethodAdmin::ErrorMessage(Call &call)
{
    call.setResult(m_errorMsg);
}

// The code comes from onUpdateError. Methods here that clear m_errorMsg leave it as it is, so it
// may belong to an earlier update than the current text.
void TMethodAdmin::ErrorMessageCode(Call &call)
{
    call.setResult(m_errorCode);
}

void TMethodAdmin::GetVersion(Call &call)
{
    m_errorMsg.clear();
    call.setResult(QString::fromLatin1(ServerVersion));
}

void TMethodAdmin::GetServerDateAndTime(Call &call)
{
    m_errorMsg.clear();
    // One reading serves both results. With two, a call at midnight could pair the old day with
    // 00:00 of the new one.
    const QDateTime moment = now();
    call.setArg(0, IntDateOf(moment));
    call.setArg(1, IntTimeOf(moment));
}

void TMethodAdmin::GetCurrentSQLServerDateTime(Call &call)
{
    m_errorMsg.clear();
    const QDateTime none(QDate(1899, 12, 30), QTime(0, 0));
    // The failure value, a fixed valid date; a client tells a failure by the error text.
    call.setResult(none);
    TvelAdoConnection conn;
    QString error;
    if (!openConnection(call, conn, &error))
        return fail(QStringLiteral("GetCurrentSQLServerDateTime"), {}, error);
    const std::optional<sql::SqlResult> rows = conn.OpenRecordSet(QStringLiteral("Select getdate()"));
    // Covers a failed query as well as one that returned no row or no column; in the latter case
    // the connection has no message, so a text is supplied.
    if (!rows || rows->rows.isEmpty() || rows->rows.first().isEmpty())
        return fail(QStringLiteral("GetCurrentSQLServerDateTime"), conn.ErrorMessage(),
                    conn.ErrorMessage().isEmpty() ? QStringLiteral("No date from the database") : conn.ErrorMessage());
    const QVariant value = rows->rows.first().first();
    QDateTime moment = value.toDateTime();
    // A value that does not convert directly is tried once more as ISO text with milliseconds
    // before the call gives up.
    if (!moment.isValid())
        moment = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (!moment.isValid())
        return fail(QStringLiteral("GetCurrentSQLServerDateTime"), {},
                    QStringLiteral("'%1' is not a valid date and time").arg(value.toString()));
    call.setResult(moment);
}

// The item is given m_conn, not the caller's conn, which is destroyed when the call returns.
// openConnection must therefore have succeeded first, so that m_conn is attached.
void TMethodAdmin::putInService(TvelProviderItem &item)
{
    if (item.Connection() != &m_conn)
        item.SetConnection(&m_conn);
    m_session.providers().setSql(item.Name(), item.CommandText());
}

void TMethodAdmin::SetProviderSQLEncr(Call &call)
{
    m_errorMsg.clear();
    call.setResult(false);
    TvelAdoConnection conn;
    QString name, sqlText, criteria, error;
    // conn is not used afterwards; opening it makes sure the database is reachable and m_conn is
    // attached before putInService relies on it.
    if (!decode(call, 0, Form::Letters, &name, &error) || !decode(call, 1, Form::UrlLetters, &sqlText, &error)
        || !decode(call, 2, Form::UrlLetters, &criteria, &error) || !openConnection(call, conn, &error)) {
        m_errorMsg = error;
        return;
    }
    if (name.trimmed().isEmpty()) {
        m_errorMsg = QStringLiteral("A provider needs a name");
        return;
    }
    // A known name has its text replaced, and a new one is appended, which makes its index Count()
    // - 1.
    int index = m_provs.IndexOfProvider(name);
    if (index < 0) {
        m_provs.Add().SetName(name);
        index = m_provs.Count() - 1;
    }
    TvelProviderItem &item = m_provs.GetProviderItem(index);
    item.SetCommandText(ProviderText(sqlText, criteria));
    putInService(item);
    call.setResult(true);
}

void TMethodAdmin::RefreshProvider(Call &call)
{
    // The error text of a save that came just before is kept for the client.
    call.setResult(false);
    QString name, error;
    if (!decode(call, 0, Form::Letters, &name, &error)) {
        m_errorMsg = error;
        return;
    }
    // On success m_errorMsg is left untouched, so the message of a save that failed just before
    // can still be fetched.
    if (!m_session.providers().refresh(name, &error)) {
        m_errorMsg = error;
        return;
    }
    call.setResult(true);
}

// Arguments are read as plain text, without the decoding that SetProviderSQLEncr does. An unknown
// name answers false and is only traced, leaving the error text empty.
void TMethodAdmin::SetProviderSQL(Call &call)
{
    m_errorMsg.clear();
    call.setResult(false);
    const QString name = call.argText(0);
    const int index = m_provs.IndexOfProvider(name);
    if (index < 0) {
        Vel::TraceWrite(QStringLiteral("\r\nSetParams: Provider name (") + name + QStringLiteral(") not found."));
        return;
    }
    TvelProviderItem &item = m_provs.GetProviderItem(index);
    item.SetCommandText(call.argText(1));
    const QString params = call.argText(2);
    // Parameters are put into the original text rather than a previously filled one. With none,
    // the provider receives the new text but is not queried again until a refresh.
    const QString text =
        params.isEmpty() ? item.CommandText() : TvelProviderItem::SubstituteParams(item.OriginalCommandText(), params);
    call.setResult(updateProviderInService(name, text, !params.isEmpty()));
}

// Differs from SetProviderSQL in that an unknown name answers true. The item is not changed: the
// filled text goes only to the registry, so each call starts again from the original.
void TMethodAdmin::SetProviderParams(Call &call)
{
    m_errorMsg.clear();
    call.setResult(false);
    const QString name = call.argText(0);
    const int index = m_provs.IndexOfProvider(name);
    if (index < 0) {
        Vel::TraceWrite(QStringLiteral("\r\nSetParams: Provider name (") + name + QStringLiteral(") not found."));
        call.setResult(true);
        return;
    }
    const TvelProviderItem &item = m_provs.GetProviderItem(index);
    call.setResult(updateProviderInService(
        name, TvelProviderItem::SubstituteParams(item.OriginalCommandText(), call.argText(1)), true));
}

// A provider that is not in service counts as success, since there is nothing to update yet.
bool TMethodAdmin::updateProviderInService(const QString &name, const QString &sql, bool requery)
{
    if (!m_session.providers().contains(name))
        return true;
    // The new text must be set before the refresh, which would otherwise query the old one. If the
    // refresh fails, the new text stays in place.
    m_session.providers().setSql(name, sql);
    QString error;
    if (requery && !m_session.providers().refresh(name, &error)) {
        m_errorMsg = error;
        return false;
    }
    return true;
}

void TMethodAdmin::CloseProvider(Call &call)
{
    m_errorMsg.clear();
    call.setResult(false);
    const QString name = call.argText(0);
    if (m_provs.IndexOfProvider(name) < 0) {
        AppendLog(QStringLiteral("\r\nSetParams: Provider name (") + name + QStringLiteral(") not found."));
        return;
    }
    // Only the registry's provider is closed. The item stays in m_provs, so the same name can be
    // put in service again.
    m_session.providers().close(name);
    call.setResult(true);
}

// Called by the registry when a change cannot be saved; it stores what ErrorMessage and
// ErrorMessageCode later hand to the client.
void TMethodAdmin::onUpdateError(const QString &, const remote::UpdateError &error)
{
    m_errorMsg = error.message;
    m_errorCode = error.code;
    AppendLog(QStringLiteral("Update Error:") + QString::number(error.code) + QLatin1Char(':') + error.message);
}

// The order of the declared parameters is the index order the methods read them by, so a parameter
// added or moved here needs the same change in the method's decode or argText calls.
void TMethodAdmin::Publish(remote::ServerClassRegistry &registry)
{
    using remote::Access;
    using remote::in;
    using remote::out;
    using remote::Work;
    const auto T = ValueType::Text;
    auto spec = remote::ServerClassInfo::of<TMethodAdmin>(QStringLiteral("TMethodAdmin"));
    // The data-access and provider methods run the client's own SQL text
    // (statements, criteria, provider texts): the session's write rule
    // judges every write they make.
    spec.statementsOfNextMethods(remote::Statements::Client);
    spec.method(QStringLiteral("Get_Next_ID"), {in(T), in(T), in(T)}, ValueType::Integer, &TMethodAdmin::Get_Next_ID)
        .method(QStringLiteral("DLookup"), {in(T), in(T), in(T)}, T, &TMethodAdmin::DLookup)
        .method(QStringLiteral("DMax"), {in(T), in(T), in(T)}, T, &TMethodAdmin::DMax)
        .method(QStringLiteral("DMin"), {in(T), in(T), in(T)}, ValueType::Variant, &TMethodAdmin::DMin)
        .method(QStringLiteral("DCount"), {in(T), in(T)}, ValueType::Integer, &TMethodAdmin::DCount)
        .method(QStringLiteral("DSum"), {in(T), in(T), in(T)}, ValueType::Currency, &TMethodAdmin::DSum)
        .method(QStringLiteral("Exec"), {in(T)}, ValueType::Boolean, &TMethodAdmin::Exec)
        .method(QStringLiteral("DeleteRecord"), {in(T), in(T)}, ValueType::Boolean, &TMethodAdmin::DeleteRecord)
        // These four read only what the session or the program holds.
        .method(QStringLiteral("ErrorMessage"), {}, T, &TMethodAdmin::ErrorMessage, Access::BeforeLogin, Work::Quick)
        .method(QStringLiteral("ErrorMessageCode"), {}, ValueType::Integer, &TMethodAdmin::ErrorMessageCode,
                Access::AfterLogin, Work::Quick)
        .method(QStringLiteral("GetVersion"), {}, T, &TMethodAdmin::GetVersion, Access::BeforeLogin, Work::Quick)
        .method(QStringLiteral("GetServerDateAndTime"), {out(ValueType::Integer), out(ValueType::Integer)},
                ValueType::None, &TMethodAdmin::GetServerDateAndTime, Access::AfterLogin, Work::Quick)
        .method(QStringLiteral("GetCurrentSQLServerDateTime"), {}, ValueType::DateTime,
                &TMethodAdmin::GetCurrentSQLServerDateTime)
        .method(QStringLiteral("SetProviderSQLEncr"), {in(T), in(T), in(T)}, ValueType::Boolean,
                &TMethodAdmin::SetProviderSQLEncr)
        .method(QStringLiteral("RefreshProvider"), {in(T)}, ValueType::Boolean, &TMethodAdmin::RefreshProvider)
        .method(QStringLiteral("SetProviderSQL"), {in(T), in(T), in(T)}, ValueType::Boolean,
                &TMethodAdmin::SetProviderSQL)
        .method(QStringLiteral("SetProviderParams"), {in(T), in(T)}, ValueType::Boolean,
                &TMethodAdmin::SetProviderParams)
        .method(QStringLiteral("CloseProvider"), {in(T)}, ValueType::Boolean, &TMethodAdmin::CloseProvider);
    // Both add their methods to the same spec, so they must run before it is moved into the
    // registry.
    PublishLedgers(spec);
    PublishDocuments(spec);
    registry.add(std::move(spec));
}
