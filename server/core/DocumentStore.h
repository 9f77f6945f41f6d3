// The document store: files kept in one storage folder under names the server
// makes itself (32 upper-case hexadecimal digits of a new GUID, no extension).
// The folder is setting 2 ("Storage path"); while that setting is empty the
// folder "Files" in the program's folder serves, and a check-in stores its
// path as setting 2. A document is reached only by a name of that form: any
// other name (a folder part, "..", a file the server did not make), or one
// whose real path (links resolved) lies outside the storage folder, is
// refused, so no file beside the documents (the server's key, its settings
// file, a database) is ever read or removed, wherever the folder is set.
// Rows that list documents are found by a table and a column that must exist
// in the database, compared with the document's name as a bound value.
//
// Each document belongs to the record it was checked in for: the store keeps,
// in its own table Stored_Documents (no client statement reads or writes it),
// the table and column whose rows name the document, or, for a check-in that
// named none, the user who checked it in. The columns some document was
// checked in for are the columns that hold documents; a stored file is
// removed only with the rows that named it, and only once no row of such a
// column names it any more.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace sql {
class SqlConnection;
}

class DocumentStore
{
public:
    // Largest document the store hands out: its Base64 form fits one message.
    static constexpr qint64 MaxDocumentBytes = 40 * 1024 * 1024;

    explicit DocumentStore(sql::SqlConnection &connection) : m_conn(connection) {}

    // A new stored-file name: the 16 bytes of a new GUID as 32 upper-case
    // hexadecimal digits.
    static QString NewGuidHexName();
    // Whether `name` has the form of a stored document's name: 32 upper-case
    // hexadecimal digits and nothing else.
    static bool IsStoredName(const QString &name);

    // The storage folder as an absolute path without a trailing separator,
    // created when missing; "" and error() when it cannot be had. While
    // setting 2 is empty, `keep` stores the folder used as setting 2 (a
    // check-in's; the server's own write).
    QString Folder(bool keep = false);
    // The record a document belongs to.
    struct Owner
    {
        QString table; // as the database spells it; "" when the check-in named no record
        QString field;
        qint64 userId = 0; // who checked it in
    };
    // The store's own table.
    static constexpr const char *RecordTable = "Stored_Documents";
    static bool IsRecordTable(const QString &table);

    // Stores `data` under a new name recorded as `owner`'s and answers the
    // name; "" and error() on failure, and then no file, whole or partial,
    // and no record is left behind.
    QString CheckIn(const QByteArray &data, const Owner &owner);
    // `table` and `field` as the database spells them; false and error() when
    // there is no such column.
    bool Spelled(const QString &table, const QString &field, QString *storedTable, QString *storedField);
    // The record `name` belongs to; nullopt when the store keeps none (a
    // document stored before records were kept), error() set when it cannot
    // be read.
    std::optional<Owner> OwnerOf(const QString &name);
    // Whether some document was checked in for `table`.`field`.
    bool HoldsDocuments(const QString &table, const QString &field);
    // The absolute path of the stored document `name` inside the folder; ""
    // and error() when the name is refused or no such document exists.
    QString StoredPath(const QString &name);
    // Reads the stored document `name`; false and error() otherwise.
    bool Read(const QString &name, QByteArray *data);
    // Whether a row of `table` holds `name` in `field`; false and error() when
    // none does or the table or column does not exist.
    bool Listed(const QString &table, const QString &field, const QString &name);
    // Removes, in one transaction, the rows of `table` whose `field` holds
    // `name`, and then, when no row of a column holding documents names it
    // any more, the stored file of that name and its record (*fileRemoved
    // tells which); false and error() when the name or the names of table and
    // column are refused, when no row named the document, when the file would
    // go and `mayRemoveFile` is false, or when a step fails (then nothing is
    // removed).
    bool Delete(const QString &table, const QString &field, const QString &name, bool mayRemoveFile,
                bool *fileRemoved = nullptr);

    QString error() const { return m_error; }

private:
    // "[table].[field]" checked against the database's tables and columns;
    // "" and error() when either does not exist.
    QString column(const QString &table, const QString &field, QString *quotedTable);
    // Whether a row of a column holding documents names `name`; nullopt and
    // error() when one cannot be read.
    std::optional<bool> namedInTheDatabase(const QString &name);

    sql::SqlConnection &m_conn;
    QString m_error;
};
