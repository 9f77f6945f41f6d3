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
// in the database, compared with the document's name as a bound value; a
// stored file is removed only with the rows that named it.
#pragma once

#include <QByteArray>
#include <QString>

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
    // Stores `data` under a new name and answers the name; "" and error()
    // on failure, and then no file, whole or partial, is left behind.
    QString CheckIn(const QByteArray &data);
    // The absolute path of the stored document `name` inside the folder; ""
    // and error() when the name is refused or no such document exists.
    QString StoredPath(const QString &name);
    // Reads the stored document `name`; false and error() otherwise.
    bool Read(const QString &name, QByteArray *data);
    // Whether a row of `table` holds `name` in `field`; false and error() when
    // none does or the table or column does not exist.
    bool Listed(const QString &table, const QString &field, const QString &name);
    // Removes, in one transaction, the rows of `table` whose `field` holds
    // `name`, and then the stored file of that name; false and error() when
    // the name or the names of table and column are refused, when no row
    // named the document, or when either step fails (then nothing is removed).
    bool Delete(const QString &table, const QString &field, const QString &name);

    QString error() const { return m_error; }

private:
    // "[table].[field]" checked against the database's tables and columns;
    // "" and error() when either does not exist.
    QString column(const QString &table, const QString &field, QString *quotedTable);

    sql::SqlConnection &m_conn;
    QString m_error;
};
