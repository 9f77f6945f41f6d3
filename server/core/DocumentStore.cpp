// Storing, reading and removing documents in the storage folder.
#include "server/core/DocumentStore.h"

#include "platform/base/ProgramHome.h"
#include "platform/sql/SqlConnection.h"
#include "toolkit/data/TvelAdoConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

namespace {

// The stored name of a table or column as the database spells it; "" when none matches.
QString matching(const QStringList &names, const QString &wanted)
{
    // The wanted name is trimmed and compared without regard to case, so " orders" finds "Orders".
    // What comes back is the database's own spelling, which is why column() can put it into a
    // statement without carrying over any text of the caller.
    for (const QString &n : names)
        if (n.compare(wanted.trimmed(), Qt::CaseInsensitive) == 0)
            return n;
    return {};
}

} // namespace

QString DocumentStore::NewGuidHexName()
{
    // toRfc4122 gives the 16 raw bytes, so the hex text has 32 digits and no braces or hyphens.
    // Upper case matters: IsStoredName refuses "a" to "f".
    return QString::fromLatin1(QUuid::createUuid().toRfc4122().toHex().toUpper());
}

bool DocumentStore::IsStoredName(const QString &name)
{
    if (name.size() != 32)
        return false;
    for (const QChar c : name) {
        // The ranges are spelled out because QChar's own digit test also accepts digits of other
        // scripts. With no dot, slash or colon possible, a name that passes can be joined to the
        // folder without leading out of it.
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')))
            return false;
    }
    return true;
}

QString DocumentStore::Folder(bool keep)
{
    m_error.clear();
    TvelAdoConnection conn;
    // The shared pointer has an empty owner and merely points at m_conn, so the end of `conn` does
    // not delete a connection this class only refers to.
    conn.Attach(std::shared_ptr<sql::SqlConnection>(std::shared_ptr<void>(), &m_conn));
    QString stored = TvelAdoConnection::VariantText(conn.ReadSetting(2, QString())).trimmed();
    // A failed read must stop here: its empty text would otherwise look like an unset setting, and
    // with `keep` the fallback folder would be written over the configured one.
    if (!conn.ErrorMessage().isEmpty()) {
        m_error = conn.ErrorMessage();
        return {};
    }
    // A relative setting is resolved against the program's folder, not the process's working
    // directory; an absolute one passes through absoluteFilePath unchanged.
    const bool fallback = stored.isEmpty();
    QString folder = fallback ? ProgramHome::file(QStringLiteral("Files"))
                              : QDir(ProgramHome::path()).absoluteFilePath(QDir::fromNativeSeparators(stored));
    folder = QDir::cleanPath(folder);
    // mkpath also answers true when the folder is already there.
    if (!QDir().mkpath(folder)) {
        m_error = QStringLiteral("The storage folder %1 cannot be created").arg(folder);
        return {};
    }
    if (fallback && keep
        && !conn.SaveSetting(2, QStringLiteral("Storage path"), QDir::toNativeSeparators(folder), &m_error))
        return {};
    return folder;
}

bool DocumentStore::IsRecordTable(const QString &table)
{
    return table.compare(QLatin1String(RecordTable), Qt::CaseInsensitive) == 0;
}

QString DocumentStore::CheckIn(const QByteArray &data, const Owner &owner)
{
    // The file is written first and the row second, so a recorded name has its document behind it;
    // when the insert fails, the file just made is removed again.
    const QString folder = Folder(true);
    if (folder.isEmpty())
        return {};
    const QString name = NewGuidHexName();
    const QString path = QDir(folder).filePath(name);
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and gives it the final name only in commit(), so a
    // short write or a full disk leaves nothing under `name`.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        m_error = QStringLiteral("The document cannot be stored: ") + file.errorString();
        file.cancelWriting();
        return {};
    }
    const sql::SqlConnection::TrustedScope trusted(m_conn);
    const sql::SqlResult r = m_conn.execute(
        QStringLiteral("Insert Into Stored_Documents (Doc_name, Table_name, Field_name, User_id) Values (?, ?, ?, ?)"),
        {name, owner.table, owner.field, owner.userId});
    if (!r.ok) {
        m_error = QStringLiteral("The document cannot be recorded: ") + r.error;
        QFile::remove(path);
        return {};
    }
    return name;
}

bool DocumentStore::Spelled(const QString &table, const QString &field, QString *storedTable, QString *storedField)
{
    m_error.clear();
    QString from;
    const QString col = column(table, field, &from);
    // column() answers names in brackets, and the two ends are cut off again: "[Orders]" has 8
    // characters, and mid(1, 6) gives "Orders".
    if (col.isEmpty())
        return false;
    *storedTable = from.mid(1, from.size() - 2);
    *storedField = col.mid(1, col.size() - 2);
    return true;
}

std::optional<DocumentStore::Owner> DocumentStore::OwnerOf(const QString &name)
{
    m_error.clear();
    const sql::SqlConnection::TrustedScope trusted(m_conn);
    const sql::SqlResult r = m_conn.execute(
        QStringLiteral("Select Table_name, Field_name, User_id From Stored_Documents Where Doc_name = ?"), {name});
    if (!r.ok) {
        m_error = r.error;
        return std::nullopt;
    }
    // No row is not an error: m_error stays empty, which is how the caller tells this nullopt from
    // the one of a failed query.
    if (r.rows.isEmpty())
        return std::nullopt;
    return Owner{r.rows[0].value(0).toString(), r.rows[0].value(1).toString(), r.rows[0].value(2).toLongLong()};
}

bool DocumentStore::HoldsDocuments(const QString &table, const QString &field)
{
    const sql::SqlConnection::TrustedScope trusted(m_conn);
    const sql::SqlResult r =
        m_conn.execute(QStringLiteral("Select Count(*) From Stored_Documents Where "
                                      "Lower(Table_name) = Lower(?) And Lower(Field_name) = Lower(?)"),
                       {table.trimmed(), field.trimmed()});
    // An empty table name is refused because check-ins that named no record are stored with one
    // and would match it. A failed query answers false too.
    return r.ok && !table.trimmed().isEmpty() && r.rows.value(0).value(0).toLongLong() > 0;
}

std::optional<bool> DocumentStore::namedInTheDatabase(const QString &name)
{
    const sql::SqlConnection::TrustedScope trusted(m_conn);
    // Every column some document was checked in for is searched, not just the one recorded for
    // `name`, since a row elsewhere may hold the same name.
    const sql::SqlResult columns = m_conn.execute(
        QStringLiteral("Select Distinct Table_name, Field_name From Stored_Documents Where Table_name <> ''"));
    if (!columns.ok) {
        m_error = columns.error;
        return std::nullopt;
    }
    for (const QVariantList &c : columns.rows) {
        QString from;
        const QString col = column(c.value(0).toString(), c.value(1).toString(), &from);
        if (col.isEmpty())
            continue; // a column no longer there names nothing
        const sql::SqlResult r = m_conn.execute(QStringLiteral("Select 1 From ") + from + QStringLiteral(" Where ")
                                                    + col + QStringLiteral(" = ? Limit 1"),
                                                {name});
        // A column that cannot be read must not count as one without the name, or Delete would go
        // on to remove a document still in use.
        if (!r.ok) {
            m_error = r.error;
            return std::nullopt;
        }
        if (!r.rows.isEmpty())
            return true;
    }
    // column() leaves its message behind for each column skipped above; a plain "not named" must
    // not carry it.
    m_error.clear();
    return false;
}

QString DocumentStore::StoredPath(const QString &name)
{
    if (!IsStoredName(name)) {
        m_error = QStringLiteral("\"%1\" does not name a stored document").arg(name);
        return {};
    }
    const QString folder = Folder();
    if (folder.isEmpty())
        return {};
    const QFileInfo info(QDir(folder).filePath(name));
    // The canonical path has its links resolved and is empty when the file, or the target of a
    // link, does not exist.
    const QString real = info.canonicalFilePath();
    if (real.isEmpty() || !info.isFile()) {
        m_error = QStringLiteral("File not found ") + name;
        return {};
    }
    // Both sides are canonical, so a storage folder that is itself reached through a link still
    // matches. The directories must be equal: a link to a file in a subfolder is refused as well.
    if (QFileInfo(real).absolutePath() != QFileInfo(folder).canonicalFilePath()) {
        m_error = QStringLiteral("\"%1\" does not name a stored document").arg(name);
        return {};
    }
    return real;
}

bool DocumentStore::Read(const QString &name, QByteArray *data)
{
    const QString path = StoredPath(name);
    if (path.isEmpty())
        return false;
    QFile file(path);
    // The size is checked before anything is read, so an oversized document is not loaded into
    // memory. Exactly 41943040 bytes still pass.
    if (file.size() > MaxDocumentBytes) {
        m_error = QStringLiteral("The document %1 is too large to send").arg(name);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = file.errorString();
        return false;
    }
    *data = file.readAll();
    return true;
}

QString DocumentStore::column(const QString &table, const QString &field, QString *quotedTable)
{
    // Names of tables and columns cannot be bound as values, so they are looked up in the database
    // first. The fields are asked for under the stored table name, and not at all when the table
    // is unknown.
    const QString t = matching(m_conn.tableNames(), table);
    const QString f = t.isEmpty() ? QString() : matching(m_conn.fieldNames(t), field);
    if (t.isEmpty() || f.isEmpty()) {
        m_error = QStringLiteral("No column %1 in a table %2").arg(field, table);
        return {};
    }
    *quotedTable = QLatin1Char('[') + t + QLatin1Char(']');
    return QLatin1Char('[') + f + QLatin1Char(']');
}

bool DocumentStore::Listed(const QString &table, const QString &field, const QString &name)
{
    m_error.clear();
    QString from;
    const QString col = column(table, field, &from);
    if (col.isEmpty())
        return false;
    const sql::SqlResult r = m_conn.execute(QStringLiteral("Select Count(*) From ") + from + QStringLiteral(" Where ")
                                                + col + QStringLiteral(" = ?"),
                                            {name});
    if (!r.ok) {
        m_error = r.error;
        return false;
    }
    // value(0) on an empty result gives an empty value, which counts as 0.
    if (r.rows.value(0).value(0).toLongLong() < 1) {
        m_error = QStringLiteral("The required document (%1) not found in database!.").arg(name);
        return false;
    }
    return true;
}

// Everything that can be refused without touching data is checked before the transaction opens.
// After that, each failing step returns without a commit, so the rows deleted first are not lost
// when a later step fails.
bool DocumentStore::Delete(const QString &table, const QString &field, const QString &name, bool mayRemoveFile,
                           bool *fileRemoved)
{
    if (fileRemoved)
        *fileRemoved = false;
    m_error.clear();
    if (!IsStoredName(name)) {
        m_error = QStringLiteral("\"%1\" does not name a stored document").arg(name);
        return false;
    }
    QString from;
    const QString col = column(table, field, &from);
    if (col.isEmpty())
        return false;
    const QString folder = Folder();
    if (folder.isEmpty())
        return false;
    // A file whose real path leaves the folder is never removed.
    const QString path = QDir(folder).filePath(name);
    // exists() follows links and is false for a link whose target is gone; isSymLink() catches
    // that one, and StoredPath then refuses it. A file that is simply missing does not stop the
    // removal of its rows.
    const bool exists = QFileInfo::exists(path) || QFileInfo(path).isSymLink();
    if (exists && StoredPath(name).isEmpty())
        return false;

    sql::SqlTransaction transaction(m_conn);
    if (!transaction.ok()) {
        m_error = m_conn.lastError();
        return false;
    }
    const sql::SqlResult r = m_conn.execute(
        QStringLiteral("Delete From ") + from + QStringLiteral(" Where ") + col + QStringLiteral(" = ?"), {name});
    if (!r.ok) {
        m_error = r.error;
        return false;
    }
    if (r.rowsAffected < 1) {
        // A file no row names is no caller's to remove through this table.
        m_error = QStringLiteral("The required document (%1) not found in database!.").arg(name);
        return false;
    }
    // Another row still naming the document keeps it.
    const std::optional<bool> named = namedInTheDatabase(name);
    if (!named)
        return false;
    // The caller's rows go, while the file and its record stay. This is a success with
    // *fileRemoved still false, and mayRemoveFile plays no part in it.
    if (*named)
        return transaction.commit(&m_error);
    if (!mayRemoveFile) {
        m_error = QStringLiteral("The document %1 belongs to a record you may not delete").arg(name);
        return false;
    }
    {
        const sql::SqlConnection::TrustedScope trusted(m_conn);
        const sql::SqlResult record =
            m_conn.execute(QStringLiteral("Delete From Stored_Documents Where Doc_name = ?"), {name});
        // The number of rows is not checked: a document without a record can be deleted too.
        if (!record.ok) {
            m_error = record.error;
            return false;
        }
    }
    // The file is moved aside until the rows are gone for good, so a failing
    // commit can put it back.
    const QString parked = path + QStringLiteral(".removing");
    // The parked name is 9 characters longer than the 32 IsStoredName accepts, so no request can
    // reach the file meanwhile.
    if (exists && !QFile::rename(path, parked)) {
        m_error = QStringLiteral("The stored document %1 cannot be removed").arg(name);
        return false;
    }
    if (!transaction.commit(&m_error)) {
        if (exists)
            QFile::rename(parked, path);
        return false;
    }
    // Only now, with the rows gone for good, is the step taken that cannot be undone.
    if (exists)
        QFile::remove(parked);
    // Also set when there was no file to begin with: the last row and the record are gone.
    if (fileRemoved)
        *fileRemoved = true;
    return true;
}
