// The document store: files kept in one storage folder under names the server
// makes itself (32 upper-case hexadecimal digits of a new GUID, no extension).
// The folder is setting 2 ("Storage path"); while that setting is empty the
// folder "Files" in the program's folder serves, and a check-in stores its
// path as setting 2. A document is reached only by such a plain name: a name
// with a folder part, or one whose real path (links resolved) lies outside the
// storage folder, is refused. Rows that list documents are found by a table
// and a column that must exist in the database, compared with the document's
// name as a bound value.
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
    // Whether `name` can name a stored document: a plain file name, no folder
    // part, not "." or "..".
    static bool IsPlainName(const QString &name);

    // The storage folder as an absolute path without a trailing separator,
    // created when missing; "" and error() when it cannot be had.
    QString Folder();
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
    // `name`, and the stored file of that name; false and error() when the
    // name or the names of table and column are refused, or either step
    // fails (then nothing is removed).
    bool Delete(const QString &table, const QString &field, const QString &name);

    QString error() const { return m_error; }

private:
    // "[table].[field]" checked against the database's tables and columns;
    // "" and error() when either does not exist.
    QString column(const QString &table, const QString &field, QString *quotedTable);

    sql::SqlConnection &m_conn;
    QString m_error;
};
