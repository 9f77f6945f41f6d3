// TvelAdoConnection: the server's database connection with what the rest of the
// server asks of the database: single-value lookups, counts, sums, extremes, the
// next free key, scripts of statements, ad hoc record sets, schema questions and
// the settings table read and written row by row.
//
// It never lets a database error of a lookup, script or record set escape and
// never shows a message box (it runs in server session threads): it keeps the
// message in ErrorMessage() and appends a line to the daily statement-error log,
// then answers the operation's error value (0, the empty value, False or no
// record set). Values are QVariant: an invalid QVariant is the empty value.
//
// Table, field and criteria texts are pasted into SQL as they are; callers quote
// the values they put into criteria, or pass them as bound parameters ("?"
// markers in the criteria, values in `params`).
#pragma once

#include "platform/sql/SqlTypes.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <optional>

namespace sql {
class SqlConnection;
}

class TvelAdoConnection
{
public:
    // Database kinds; only etMySQL_ changes behaviour (statement rewrite).
    enum TMMDBEnginType2 { etNone_, etAccess_, etSQLServer_, etOracle_, etMySQL_ };

    TvelAdoConnection();
    ~TvelAdoConnection();
    TvelAdoConnection(const TvelAdoConnection &) = delete;
    TvelAdoConnection &operator=(const TvelAdoConnection &) = delete;

    // Opens the database file (creating it when `create`). On an open connection
    // it only counts one more user. False and ErrorMessage() on failure.
    bool Open(const QString &file, bool create = false);
    // Opens a connection to no database ("master") of the data folder, from
    // which Create Database, Use and sp_databases reach that folder's databases.
    bool OpenServer(const QString &dataFolder);
    // Works on a connection opened elsewhere, such as a session's (nullptr closes).
    void Attach(std::shared_ptr<sql::SqlConnection> connection);
    void Close();
    bool Connected() const;
    // The engine connection, or nullptr while closed.
    sql::SqlConnection *Connection() const;

    // Runs a script of statements separated by ";" (not inside literals), in
    // order and without a transaction; stops at the first failing statement
    // and answers False. False at once when the connection is closed.
    bool Exec(const QString &script);
    // Runs one statement with bound parameters ("?" markers); a failure is
    // kept and logged as Exec does. False at once when closed.
    bool ExecStatement(const QString &statement, const QVariantList &params);

    // First column of the first row of "Select Top 1 <field> From <table> [Where (<criteria>)]":
    // only that row is made and read. No row, Null or an error give the
    // integer 0; a closed connection the empty value.
    QVariant DLookup(const QString &tableName, const QString &fieldName, const QString &criteria,
                     const QVariantList &params = {});
    // Copies the first row of `sql` into `values`, whose size gives the expected
    // column count. False when there is no row, on error or when the counts differ.
    bool DLookup(const QString &sql, QVariantList &values);
    // The Arabic field's value when `rightToLeft`, else the English one's, as text;
    // nothing found gives "". A missing field gives "" and sets ErrorMessage().
    QString NameLookup(const QString &tableName, const QString &criteria, bool rightToLeft,
                       const QString &arabicField = QStringLiteral("Name_a"),
                       const QString &englishField = QStringLiteral("Name_e"), const QVariantList &params = {});
    // Row count; 0 for no rows, on error and when closed.
    int DCount(const QString &tableName, const QString &criteria, const QVariantList &params = {});
    QVariant DMax(const QString &tableName, const QString &fieldName, const QString &criteria,
                  const QVariantList &params = {});
    QVariant DMin(const QString &tableName, const QString &fieldName, const QString &criteria,
                  const QVariantList &params = {});
    // Sum; no rows give 0, a closed connection the text "0".
    QVariant DSum(const QString &tableName, const QString &fieldName, const QString &criteria,
                  const QVariantList &params = {});
    // The key after the largest one among the rows matching the criteria: for a
    // numeric field the largest value plus one as a floating-point number (1 for
    // none); for a text field the largest text counted up by one ("B9" gives
    // "B10", "C" gives "C1", none gives "1"). Other field types give the empty
    // value and ErrorMessage(). The number is computed, not reserved.
    QVariant GetNextID(const QString &tableName, const QString &fieldName, const QString &criteria,
                       const QVariantList &params = {});

    // Runs `sql` and returns its rows; nothing when closed or on error.
    std::optional<sql::SqlResult> OpenRecordSet(const QString &sql, bool readOnly = true,
                                                const QVariantList &params = {});

    // Case-insensitive questions on the tables of the database; False when closed.
    bool TableExists(const QString &tableName);
    bool FieldExists(const QString &tableName, const QString &fieldName);

    // The value of a setting (first row with that id). A missing row is written
    // with an empty name and the default, and the default answered; a Null or
    // empty value answers the default too. Closed: the default.
    QVariant ReadSetting(int settingId, const QVariant &defaultValue);
    // Writes a setting: the row of that id is updated (its name filled in when
    // empty), else a row is added. False and *error on failure.
    bool SaveSetting(int settingId, const QString &settingName, const QVariant &value, QString *error = nullptr);

    // The statement as the MySQL engine needs it; unchanged for every other kind.
    QString FixMySQLStatement(const QString &sql) const;

    QString ErrorMessage() const { return m_errorMessage; }
    int TotalUsers() const { return m_totalUsers; }
    QString SettingsTableName() const { return m_settings; }
    void SetSettingsTableName(const QString &name) { m_settings = name; }
    TMMDBEnginType2 AppDBType() const { return m_appDbType; }
    void SetAppDBType(TMMDBEnginType2 type) { m_appDbType = type; }

    // A value as the text a lookup caller reads ("" for empty and Null).
    static QString VariantText(const QVariant &value);
    // The text key after `maxText` ("" counts as "0").
    static QString NextTextKey(const QString &maxText);

private:
    QVariant lookup(const QString &select, const QVariantList &params);
    void fail(const QString &message, const QString &statement);

    std::shared_ptr<sql::SqlConnection> m_connection;
    QString m_errorMessage;
    QString m_settings = QStringLiteral("Settings");
    TMMDBEnginType2 m_appDbType = etNone_;
    int m_totalUsers = 0;
};
