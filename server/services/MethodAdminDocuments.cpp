// TMethodAdmin's document store methods: check a document in under a new
// name, hand a stored one out by name, delete a document with the rows that
// list it. They need a logged-in session like every data method. A document
// belongs to the record it is checked in for (DocumentStore): the check-in
// needs the Add or Edit right of that table's screen, a copy-out its Open
// right, and the removal of the file its Delete right; a document checked in
// for no record is its user's alone, and one stored before records were kept
// the administrator's (the right to edit users). A delete also needs the
// Delete right that the write rule asks of the table's rows, reaches only the
// columns that hold documents, and is refused outright for a table no
// screen's right guards (each user's own rows, the settings, the server's
// tables), where naming a document in a row would take nothing but a login.
// Documents
// travel whole as bytes in one message; the progress callback parameter of
// the check-ins is accepted and ignored, as the remote layer carries no
// callbacks. The second check-in also needs the check-in key of the server's
// settings file (section Documents, key CheckInKey, in the letter-pair form);
// without a key there it refuses every call.
#include "server/services/MethodAdmin.h"

#include "common/ProgramLog.h"
#include "platform/base/ProgramHome.h"
#include "platform/remote/Call.h"
#include "platform/remote/ProviderRegistry.h"
#include "platform/remote/Session.h"
#include "server/core/DocumentStore.h"
#include "server/security/TableWriters.h"
#include "server/security/UserRights.h"
#include "toolkit/core/IniFile.h"
#include "toolkit/core/UrlLetters.h"
#include "toolkit/core/VelLetters.h"

#include <QCryptographicHash>

using remote::Call;
using remote::ValueType;

namespace {

// The check-in key of the settings file; "" when none is set.
QString checkInKey()
{
    const QString stored = IniFile(ProgramHome::iniFile())
                               .readText(QStringLiteral("Documents"), QStringLiteral("CheckInKey"))
                               .value_or(QString());
    if (stored.isEmpty())
        return {};
    const TextResult decoded = Vel::DecodeLetters(stored);
    return decoded.ok() ? decoded.text : QString();
}

// Compares digests byte by byte to the end, so the time taken tells nothing
// about how much of the key was right.
bool sameKey(const QString &given, const QString &key)
{
    const QByteArray a = QCryptographicHash::hash(given.toUtf8(), QCryptographicHash::Sha256);
    const QByteArray b = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256);
    unsigned diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= unsigned(uchar(a[i]) ^ uchar(b[i]));
    return diff == 0 && !key.isEmpty();
}

const char NoPermission[] = "You do not have permission to do this task";

// Whether `user` holds `action` on the record a document belongs to: on a
// screen key of its table; on a table outside the schema, the right to edit
// users (as the write rule asks for its rows); on a document checked in for
// no record, he is the user who checked it in.
bool holdsOn(const remote::SessionUser &user, const DocumentStore::Owner &owner, const QString &action)
{
    if (owner.table.isEmpty())
        return owner.userId == user.id;
    const TableWriters::Row *row = TableWriters::Find(owner.table);
    if (!row)
        return UserRights::MayEditUsers(user);
    if (row->writer != TableWriters::Writer::Screens)
        return false;
    for (const QString &key : row->keys) {
        if (UserRights::Allows(user, key, action))
            return true;
    }
    return false;
}

// Whether `user` may be handed the stored document `name`: the Open right of
// its record; false and *error otherwise.
bool mayOpen(DocumentStore &store, const remote::SessionUser &user, const QString &name, QString *error)
{
    const std::optional<DocumentStore::Owner> owner = store.OwnerOf(name);
    if (!store.error().isEmpty()) {
        *error = store.error();
        return false;
    }
    if (owner ? holdsOn(user, *owner, QStringLiteral("Open")) : UserRights::MayEditUsers(user))
        return true;
    *error = QString::fromLatin1(NoPermission);
    return false;
}

bool urlLetters(const Call &call, int index, QString *text, QString *error)
{
    const TextResult r = Vel::DecodeUrlLetters(call.argText(index));
    if (!r.ok()) {
        *error = QStringLiteral("Parameter %1: %2").arg(index + 1).arg(r.error);
        return false;
    }
    *text = r.text;
    return true;
}

} // namespace

void TMethodAdmin::checkIn(Call &call, int dataIndex, const QString &table, const QString &field)
{
    QString error;
    sql::SqlConnection *db = call.session().database(&error);
    const QVariant data = call.arg(dataIndex);
    if (db && data.isNull())
        error = QStringLiteral("No document was sent");
    const remote::SessionUser user = call.session().user();
    DocumentStore::Owner owner{QString(), QString(), user.id};
    if (db && error.isEmpty() && !table.trimmed().isEmpty()) {
        // The record's table and column, as the database spells them, on a
        // table whose rows the caller may add or edit.
        DocumentStore lookup(*db);
        const TableWriters::Row *row = TableWriters::Find(table.trimmed());
        if (row && row->writer != TableWriters::Writer::Screens)
            error = QStringLiteral("The table %1 holds no documents").arg(row->table);
        else if (!lookup.Spelled(table, field, &owner.table, &owner.field))
            error = lookup.error();
        else if (!holdsOn(user, owner, QStringLiteral("Add")) && !holdsOn(user, owner, QStringLiteral("Edit")))
            error = QString::fromLatin1(NoPermission);
    }
    if (!db || !error.isEmpty()) {
        m_errorMsg = error;
        AppendLog(QStringLiteral("DocCheckIn:") + error);
        return;
    }
    DocumentStore store(*db);
    const QString name = store.CheckIn(data.toByteArray(), owner);
    if (name.isEmpty()) {
        m_errorMsg = store.error();
        AppendLog(QStringLiteral("DocCheckIn:") + store.error());
        return;
    }
    call.setResult(name);
}

void TMethodAdmin::DocCheckIn(Call &call)
{
    // pUser_ID, pTableName, pFieldName, FCRI, pFileData, pCallBack, ProvName
    m_errorMsg.clear();
    call.setResult(QString());
    checkIn(call, 4, call.argText(1), call.argText(2));
}

void TMethodAdmin::DocCheckIn_2(Call &call)
{
    // pUser_ID, pTableName (the check-in key as letters), pFileData, pCallBack
    m_errorMsg.clear();
    call.setResult(QString());
    const TextResult given = Vel::DecodeLetters(call.argText(1));
    if (!given.ok() || !sameKey(given.text, checkInKey())) {
        m_errorMsg = QStringLiteral("Incorrect Login");
        return;
    }
    checkIn(call, 2, QString(), QString());
}

void TMethodAdmin::copyOut(Call &call, const QString &name, int indexArg)
{
    QString error;
    sql::SqlConnection *db = call.session().database(&error);
    if (!db) {
        m_errorMsg = error;
        AppendLog(QStringLiteral("DocCopyOutForPreview:") + error);
        return;
    }
    DocumentStore store(*db);
    QByteArray data;
    if (!mayOpen(store, call.session().user(), name, &error)) {
        m_errorMsg = error;
        AppendLog(QStringLiteral("DocCopyOutForPreview:") + error);
        return;
    }
    if (!store.Read(name, &data)) {
        m_errorMsg = store.error();
        AppendLog(QStringLiteral("DocCopyOutForPreview:") + store.error());
        return;
    }
    m_fileList.append({0, call.session().user().id, true});
    call.setArg(indexArg, int(m_fileList.size() - 1));
    call.setResult(data);
}

void TMethodAdmin::DocCopyOutForPreview(Call &call)
{
    // pUser_ID, pTableName, pFieldName, FCRI, CheckPath, out FIndex
    m_errorMsg.clear();
    call.setResult(QVariant());
    call.setArg(5, -1);
    const QString name = call.argText(4);
    if (name.isEmpty())
        return;
    QString table, field, criteria, error;
    if (!urlLetters(call, 1, &table, &error) || !urlLetters(call, 2, &field, &error)
        || !urlLetters(call, 3, &criteria, &error)) {
        m_errorMsg = error;
        AppendLog(QStringLiteral("DocCopyOutForPreview:") + error);
        return;
    }
    sql::SqlConnection *db = call.session().database(&error);
    if (!db) {
        m_errorMsg = error;
        return;
    }
    DocumentStore store(*db);
    if (!store.Listed(table, field, name)) {
        m_errorMsg = store.error();
        return;
    }
    copyOut(call, name, 5);
}

void TMethodAdmin::DocCopyOutForPreview_2(Call &call)
{
    // pUser_ID, CheckPath, out FIndex
    m_errorMsg.clear();
    call.setResult(QVariant());
    call.setArg(2, -1);
    const QString name = call.argText(1);
    if (!name.isEmpty())
        copyOut(call, name, 2);
}

void TMethodAdmin::FreeFileList(Call &call)
{
    m_errorMsg.clear();
    const qint64 index = call.argInt(0);
    if (index < 0 || index >= m_fileList.size()) {
        call.setResult(false);
        return;
    }
    m_fileList[index].open = false;
    m_fileList[index].User_Id = -1;
    call.setResult(true);
}

void TMethodAdmin::DocDelete(Call &call)
{
    // pUser_ID, pTableName, pFieldName, FCRI (the document's name), pFileData, pCallBack, ProvName
    m_errorMsg.clear();
    call.setResult(false);
    QString table, field, name, provider, error;
    const auto failed = [&](const QString &message) {
        m_errorMsg = message;
        AppendLog(QStringLiteral("DocDelete:") + message);
    };
    if (!urlLetters(call, 1, &table, &error) || !urlLetters(call, 2, &field, &error)
        || !urlLetters(call, 3, &name, &error) || !urlLetters(call, 6, &provider, &error))
        return failed(error);
    const TableWriters::Row *row = TableWriters::Find(table.trimmed());
    if (row && row->writer != TableWriters::Writer::Screens)
        return failed(QStringLiteral("The table %1 holds no documents").arg(row->table));
    sql::SqlConnection *db = call.session().database(&error);
    if (!db)
        return failed(error);
    DocumentStore store(*db);
    const remote::SessionUser user = call.session().user();
    const std::optional<DocumentStore::Owner> owner = store.OwnerOf(name);
    if (!store.error().isEmpty())
        return failed(store.error());
    bool mayRemoveFile = true;
    if (!owner) { // stored before records were kept
        if (!UserRights::MayEditUsers(user))
            return failed(QString::fromLatin1(NoPermission));
    } else {
        // Its own record's column, or another column that holds documents.
        QString storedTable, storedField;
        if (!store.Spelled(table, field, &storedTable, &storedField))
            return failed(store.error());
        const auto same = [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; };
        const bool ownColumn =
            owner->table.isEmpty() || (same(storedTable, owner->table) && same(storedField, owner->field));
        if (!ownColumn && !store.HoldsDocuments(storedTable, storedField))
            return failed(QStringLiteral("The document %1 belongs to another record").arg(name));
        mayRemoveFile = holdsOn(user, *owner, QStringLiteral("Delete"));
    }
    if (!store.Delete(table, field, name, mayRemoveFile))
        return failed(store.error());
    if (!provider.isEmpty() && !m_session.providers().refresh(provider, &error))
        AppendLog(QStringLiteral("DocDelete:") + error);
    call.setResult(true);
}

void TMethodAdmin::PublishDocuments(remote::ServerClassInfo &spec)
{
    using remote::in;
    using remote::out;
    const auto I = ValueType::Integer, T = ValueType::Text, Bytes = ValueType::Bytes, V = ValueType::Variant;
    // A check-in stores a file (and the storage folder's setting); a delete
    // removes rows of the table the client names, under the write rule.
    spec.statementsOfNextMethods(remote::Statements::Own);
    spec.method(QStringLiteral("DocCheckIn"), {in(I), in(T), in(T), in(T), in(Bytes), in(V), in(T)}, T,
                &TMethodAdmin::DocCheckIn)
        .method(QStringLiteral("DocCheckIn_2"), {in(I), in(T), in(Bytes), in(V)}, T, &TMethodAdmin::DocCheckIn_2)
        .method(QStringLiteral("DocCopyOutForPreview"), {in(I), in(T), in(T), in(T), in(T), out(I)}, Bytes,
                &TMethodAdmin::DocCopyOutForPreview)
        .method(QStringLiteral("DocCopyOutForPreview_2"), {in(I), in(T), out(I)}, Bytes,
                &TMethodAdmin::DocCopyOutForPreview_2)
        .statementsOfNextMethods(remote::Statements::Client)
        .method(QStringLiteral("DocDelete"), {in(I), in(T), in(T), in(T), in(Bytes), in(V), in(T)}, ValueType::Boolean,
                &TMethodAdmin::DocDelete)
        .method(QStringLiteral("FreeFileList"), {in(I)}, ValueType::Boolean, &TMethodAdmin::FreeFileList);
}
