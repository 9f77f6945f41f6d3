// The server's connection: lookups, scripts, schema questions and settings.
#include "toolkit/data/TvelAdoConnection.h"

#include "platform/base/Currency.h"
#include "platform/sql/SqlBatch.h"
#include "platform/sql/SqlConnection.h"
#include "toolkit/data/AdoErrorLog.h"

#include <QDir>

namespace {

// Joins the pieces as they stand. "Top 1 Name_e", "Items" and "Item_id = 5" give "Select Top 1
// Name_e From Items Where (Item_id = 5)".
QString selectText(const QString &field, const QString &table, const QString &criteria)
{
    QString s = QStringLiteral("Select ") + field + QStringLiteral(" From ") + table;
    // Criteria made only of blanks count as none, because an empty "Where ()" would be a syntax
    // error.
    if (!criteria.trimmed().isEmpty())
        s += QStringLiteral(" Where (") + criteria + QLatin1Char(')');
    return s;
}

// Expects the upper-case name without length that baseType() returns; "varchar(20)" itself would
// not match.
bool isTextType(const QString &t)
{
    return t == QLatin1String("VARCHAR") || t == QLatin1String("CHAR") || t == QLatin1String("NVARCHAR")
           || t == QLatin1String("NCHAR");
}

// Works on the result of baseType() as isTextType() does. A type in neither list, such as
// DATETIME, makes GetNextID() fail rather than guess a key.
bool isNumericType(const QString &t)
{
    static const QStringList numeric = {
        QStringLiteral("SMALLINT"),   QStringLiteral("INT"),     QStringLiteral("INTEGER"), QStringLiteral("TINYINT"),
        QStringLiteral("BIGINT"),     QStringLiteral("FLOAT"),   QStringLiteral("REAL"),    QStringLiteral("MONEY"),
        QStringLiteral("SMALLMONEY"), QStringLiteral("DECIMAL"), QStringLiteral("NUMERIC")};
    return numeric.contains(t);
}

// "VARCHAR(20)" -> "VARCHAR"
QString baseType(const QString &declared)
{
    QString t = declared.trimmed().toUpper();
    const qsizetype paren = t.indexOf(QLatin1Char('('));
    // Trimmed again after the cut, so "DECIMAL (10,2)" gives "DECIMAL" without the blank before
    // the parenthesis.
    if (paren >= 0)
        t = t.left(paren).trimmed();
    return t;
}

// Takes off one outer pair of brackets, so "[Items]" and "Items" compare equal. A two-part name
// keeps its inner brackets: "[dbo].[Items]" becomes "dbo].[Items", which TableExists() then
// answers with false.
QString bareName(QString name)
{
    name = name.trimmed();
    if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
        name = name.mid(1, name.size() - 2);
    return name;
}

} // namespace

TvelAdoConnection::TvelAdoConnection() = default;
TvelAdoConnection::~TvelAdoConnection() = default;

bool TvelAdoConnection::Open(const QString &file, bool create)
{
    // While a connection is open the file argument is not looked at; another file is opened only
    // after Close().
    if (m_connection) {
        ++m_totalUsers;
        return true;
    }
    QString error;
    m_connection = sql::SqlConnection::open(file, &error, create);
    if (!m_connection) {
        // Opening failures are kept in the message but not written to the statement log, since no
        // statement was run.
        m_errorMessage = error;
        return false;
    }
    ++m_totalUsers;
    return true;
}

bool TvelAdoConnection::OpenServer(const QString &dataFolder)
{
    if (m_connection) {
        ++m_totalUsers;
        return true;
    }
    QString error;
    // A relative folder is resolved against the current directory at this moment, so the engine
    // gets a full path.
    m_connection = sql::SqlConnection::openServer(QDir(dataFolder).absolutePath(), &error);
    if (!m_connection) {
        m_errorMessage = error;
        return false;
    }
    ++m_totalUsers;
    return true;
}

void TvelAdoConnection::Attach(std::shared_ptr<sql::SqlConnection> connection)
{
    // The old connection is given up first, which also takes its user off the count. Replacing a
    // connection with one user therefore goes from 1 to 0 and back to 1, and nullptr simply leaves
    // the object closed.
    Close();
    m_connection = std::move(connection);
    if (m_connection)
        ++m_totalUsers;
}

void TvelAdoConnection::Close()
{
    if (!m_connection)
        return;
    // Only this object's share is dropped; a connection handed in through Attach() lives on while
    // its other holders keep it.
    m_connection.reset();
    if (m_totalUsers > 0)
        --m_totalUsers;
}

bool TvelAdoConnection::Connected() const
{
    return m_connection != nullptr;
}

// The pointer is borrowed: the caller must not delete it, nor use it after Close() or Attach()
// unless something else holds the connection.
sql::SqlConnection *TvelAdoConnection::Connection() const
{
    return m_connection.get();
}

// Successful calls do not clear the message, so ErrorMessage() tells something about a call only
// when that call reported failure. Callers pass the statement as it was before
// FixMySQLStatement(), so the log shows the text the program wrote.
void TvelAdoConnection::fail(const QString &message, const QString &statement)
{
    m_errorMessage = message;
    WriteAdoErrorLog(message + QLatin1Char(':') + statement);
}

bool TvelAdoConnection::Exec(const QString &script)
{
    if (!m_connection)
        return false;
    for (const QString &piece : sql::splitBatch(script)) {
        const QString statement = piece.trimmed();
        // A closing ";" or blank text between two separators leaves an empty piece, which is
        // skipped instead of being sent to the engine.
        if (statement.isEmpty())
            continue;
        const sql::SqlResult r = m_connection->execute(FixMySQLStatement(statement));
        if (!r.ok) {
            fail(r.error, statement);
            // Statements that ran before this one keep their effect, so a caller that needs all or
            // nothing must arrange the transaction itself.
            return false;
        }
    }
    return true;
}

bool TvelAdoConnection::ExecStatement(const QString &statement, const QVariantList &params)
{
    if (!m_connection)
        return false;
    const sql::SqlResult r = m_connection->execute(FixMySQLStatement(statement), params);
    if (!r.ok) {
        fail(r.error, statement);
        return false;
    }
    return true;
}

// Shared end of the table lookups. It keeps two kinds of "nothing" apart: an invalid QVariant
// means closed, while the integer 0 stands for no row, Null or an error. DSum() and NameLookup()
// build on this difference, so changing either value changes them too.
QVariant TvelAdoConnection::lookup(const QString &select, const QVariantList &params)
{
    if (!m_connection)
        return {};
    const sql::SqlResult r = m_connection->execute(FixMySQLStatement(select), params);
    if (!r.ok) {
        fail(r.error, select);
        return QVariant(0);
    }
    if (r.rows.isEmpty() || r.rows.first().isEmpty() || r.rows.first().first().isNull())
        return QVariant(0);
    return r.rows.first().first();
}

QVariant TvelAdoConnection::DLookup(const QString &tableName, const QString &fieldName, const QString &criteria,
                                    const QVariantList &params)
{
    // The first row alone: the others are neither made nor read (a value of
    // the table's every row would be held at once otherwise).
    return lookup(selectText(QStringLiteral("Top 1 ") + fieldName, tableName, criteria), params);
}

bool TvelAdoConnection::DLookup(const QString &sql, QVariantList &values)
{
    const int expected = values.size();
    // Cleared before the query runs, so a false answer never leaves values of an earlier call in
    // the list.
    for (QVariant &v : values)
        v = QVariant();
    const std::optional<sql::SqlResult> r = OpenRecordSet(sql, true);
    // Tested before the column count, so a query without rows answers false without logging a
    // mismatch.
    if (!r || r->rows.isEmpty())
        return false;
    if (r->columns.size() != expected) {
        fail(QStringLiteral("DLookup: number of fields not the same as output array."), sql);
        return false;
    }
    const QVector<QVariant> &row = r->rows.first();
    for (int i = 0; i < expected; ++i)
        values[i] = row.value(i);
    return true;
}

QString TvelAdoConnection::NameLookup(const QString &tableName, const QString &criteria, bool rightToLeft,
                                      const QString &arabicField, const QString &englishField,
                                      const QVariantList &params)
{
    const QString field = rightToLeft ? arabicField : englishField;
    // Asked beforehand because a failed lookup answers 0, which could not be told from a missing
    // row.
    if (!FieldExists(tableName, field)) {
        fail(rightToLeft ? QStringLiteral("ربما أحد أو كلا الحقلين [Name_a] و [Name_e] غير موجود.")
                         : QStringLiteral("Either [Name_a] or [Name_e] field doesn't exist."),
             tableName + QLatin1Char('.') + field);
        return {};
    }
    const QString text = VariantText(DLookup(tableName, field, criteria, params));
    // DLookup() answers the integer 0 when nothing was found, which reads as "0" here and is
    // turned into an empty name. A stored name that is exactly "0" is therefore answered as empty
    // too.
    return text == QLatin1String("0") ? QString() : text;
}

int TvelAdoConnection::DCount(const QString &tableName, const QString &criteria, const QVariantList &params)
{
    // The aggregate goes through DLookup() as if it were a field: "Select Top 1 Count(*) As
    // The_Total_Count From ...". On a closed connection the invalid value converts to 0.
    return DLookup(tableName, QStringLiteral("Count(*) As The_Total_Count"), criteria, params).toInt();
}

QVariant TvelAdoConnection::DMax(const QString &tableName, const QString &fieldName, const QString &criteria,
                                 const QVariantList &params)
{
    return DLookup(tableName, QStringLiteral("Max(") + fieldName + QStringLiteral(") As The_Max_Value"), criteria,
                   params);
}

QVariant TvelAdoConnection::DMin(const QString &tableName, const QString &fieldName, const QString &criteria,
                                 const QVariantList &params)
{
    return DLookup(tableName, QStringLiteral("Min(") + fieldName + QStringLiteral(") As The_Min_Value"), criteria,
                   params);
}

QVariant TvelAdoConnection::DSum(const QString &tableName, const QString &fieldName, const QString &criteria,
                                 const QVariantList &params)
{
    const QVariant v = DLookup(tableName, QStringLiteral("Sum(") + fieldName + QStringLiteral(") As The_Sum_Amount"),
                               criteria, params);
    // A sum over no rows is Null in SQL and has already become 0 in lookup(), so what arrives
    // empty here is chiefly the closed connection's value.
    if (VariantText(v).trimmed().isEmpty())
        return QVariant(QStringLiteral("0"));
    return v;
}

QString TvelAdoConnection::NextTextKey(const QString &maxText)
{
    // An empty key becomes "0", so that back() below has a character to read and the first key
    // comes out as "1".
    QString s = maxText.isEmpty() ? QStringLiteral("0") : maxText;
    if (s.back() < QLatin1Char('0') || s.back() > QLatin1Char('9'))
        return s + QLatin1Char('1');
    // Count the trailing digits up with carry: "A9" -> "A10", "A19" -> "A20", "99" -> "100".
    qsizetype i = s.size() - 1;
    // Runs from the right over the trailing digits only. In "A19" the 9 turns to 0 and the 1 to 2,
    // giving "A20" at once.
    while (i >= 0 && s.at(i) >= QLatin1Char('0') && s.at(i) <= QLatin1Char('9')) {
        if (s.at(i) != QLatin1Char('9')) {
            s[i] = QChar(s.at(i).unicode() + 1);
            return s;
        }
        s[i] = QLatin1Char('0');
        --i;
    }
    // Reached when every trailing digit was a 9 and is now 0. i stands just before them, or at -1
    // when the key is all digits: "A9" is "A0" here and becomes "A10", "99" is "00" and becomes
    // "100".
    s.insert(i + 1, QLatin1Char('1'));
    return s;
}

QVariant TvelAdoConnection::GetNextID(const QString &tableName, const QString &fieldName, const QString &criteria,
                                      const QVariantList &params)
{
    if (!m_connection)
        return {};
    // The condition is never true, so no row is read, yet the result still describes the columns
    // and their declared types.
    const QString probe = QStringLiteral("Select * From ") + tableName + QStringLiteral(" Where 1=0");
    const sql::SqlResult shape = m_connection->execute(FixMySQLStatement(probe));
    if (!shape.ok) {
        fail(shape.error, probe);
        return {};
    }
    // Stays empty when no column has the wanted name; neither type test then matches and the call
    // ends in the error at the bottom.
    QString type;
    const QString wanted = bareName(fieldName);
    for (const sql::SqlColumn &c : shape.columns) {
        if (c.name.compare(wanted, Qt::CaseInsensitive) == 0) {
            type = baseType(c.declaredType);
            break;
        }
    }
    QString maxText = VariantText(DMax(tableName, fieldName, criteria, params));
    // Without matching rows DMax() already gives 0. This covers a largest value that is itself an
    // empty text.
    if (maxText.isEmpty())
        maxText = QStringLiteral("0");
    if (isTextType(type))
        return NextTextKey(maxText);
    if (isNumericType(type))
        return QVariant(maxText.toDouble() + 1.0);
    fail(QStringLiteral("GetNextID error: Unsupported field data type."), tableName + QLatin1Char('.') + fieldName);
    return {};
}

std::optional<sql::SqlResult> TvelAdoConnection::OpenRecordSet(const QString &sql, bool readOnly,
                                                               const QVariantList &params)
{
    Q_UNUSED(readOnly);
    if (!m_connection)
        return std::nullopt;
    sql::SqlResult r = m_connection->execute(FixMySQLStatement(sql), params);
    if (!r.ok) {
        // Unlike fail(), the kept message carries the statement too, on a second line; the log
        // entry has the usual form.
        m_errorMessage = r.error + QStringLiteral("\r\n") + sql;
        WriteAdoErrorLog(r.error + QLatin1Char(':') + sql);
        return std::nullopt;
    }
    return r;
}

bool TvelAdoConnection::TableExists(const QString &tableName)
{
    if (!m_connection)
        return false;
    const QString name = bareName(tableName);
    // A name that could close the bracket or the statement is no table name.
    if (name.isEmpty() || name.contains(QLatin1Char(']')) || name.contains(QLatin1Char(';'))
        || name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
        return false;
    // Existence is tested by selecting nothing from the table, so any error of the engine counts
    // as "no such table". It is an expected answer and is neither kept nor logged.
    const sql::SqlResult r =
        m_connection->execute(QStringLiteral("Select * From [") + name + QStringLiteral("] Where 1=0"));
    return r.ok;
}

bool TvelAdoConnection::FieldExists(const QString &tableName, const QString &fieldName)
{
    if (!TableExists(tableName))
        return false;
    const sql::SqlResult r =
        m_connection->execute(QStringLiteral("Select * From [") + bareName(tableName) + QStringLiteral("] Where 1=0"));
    const QString wanted = bareName(fieldName);
    for (const sql::SqlColumn &c : r.columns)
        if (c.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QVariant TvelAdoConnection::ReadSetting(int settingId, const QVariant &defaultValue)
{
    if (!m_connection)
        return defaultValue;
    // SQLite's own text: the value column holds text (SaveSetting writes it
    // so), and a translated statement would first read every table's columns
    // (the server's start reads its settings before anything else needs them).
    const sql::SqlResult r = m_connection->executeNative(QStringLiteral("SELECT Setting_value FROM ") + m_settings
                                                             + QStringLiteral(" WHERE Setting_id = ?"),
                                                         {settingId});
    if (!r.ok) {
        m_errorMessage = r.error;
        return defaultValue;
    }
    // The first read of an unknown setting creates its row, so reading can write. If that fails
    // the message is kept, but the caller still gets the default.
    if (r.rows.isEmpty()) {
        QString error;
        if (!SaveSetting(settingId, QString(), defaultValue, &error))
            m_errorMessage = error;
        return defaultValue;
    }
    const QVariant value = r.rows.first().value(0);
    // An emptied setting falls back to the default, but its row is left as it is.
    if (value.isNull() || VariantText(value).isEmpty())
        return defaultValue;
    return value;
}

bool TvelAdoConnection::SaveSetting(int settingId, const QString &settingName, const QVariant &value, QString *error)
{
    // Answers false so that each failure can be returned in one step. Errors go only to the
    // caller's string, not to ErrorMessage(); ReadSetting() copies them there itself.
    auto report = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    if (!m_connection)
        return report(QStringLiteral("The database connection is closed."));
    const QString text = VariantText(value);
    const sql::SqlResult found = m_connection->execute(QStringLiteral("Select Setting_name, Dept_ID, User_ID From ")
                                                           + m_settings + QStringLiteral(" Where Setting_id = ?"),
                                                       {settingId});
    if (!found.ok)
        return report(found.error);
    sql::SqlResult written;
    if (found.rows.isEmpty()) {
        written =
            m_connection->execute(QStringLiteral("Insert Into ") + m_settings
                                      + QStringLiteral(" (Setting_id, Setting_name, Setting_value) Values (?, ?, ?)"),
                                  {settingId, settingName, text});
    } else {
        const QVector<QVariant> &row = found.rows.first();
        // A name already stored wins over the one passed in. The given name is used only where the
        // row has none, as in rows ReadSetting() created.
        const QString name = VariantText(row.value(0)).isEmpty() ? settingName : VariantText(row.value(0));
        // The condition repeats the Dept_ID and User_ID just read, so rows with the same
        // Setting_id but other values there are not overwritten.
        written = m_connection->execute(QStringLiteral("Update ") + m_settings
                                            + QStringLiteral(" Set Setting_name = ?, Setting_value = ?"
                                                             " Where Setting_id = ? And Dept_ID = ? And User_ID = ?"),
                                        {name, text, settingId, row.value(1), row.value(2)});
    }
    if (!written.ok)
        return report(written.error);
    return true;
}

QString TvelAdoConnection::FixMySQLStatement(const QString &sql) const
{
    if (m_appDbType != etMySQL_)
        return sql;
    QString s = sql;
    // Brackets go first because "[dbo].[Items]" contains no "dbo." until they are gone. "Select
    // [Name_e] From [dbo].[Items]" ends as "select name_e from items".
    s.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    s = s.toLower();
    // Must come before the prefix is removed, since the prefix is what tells this name from other
    // uses of "dayname".
    s.replace(QLatin1String("dbo.dayname"), QLatin1String("dbo.daynames"), Qt::CaseInsensitive);
    s.remove(QLatin1String("dbo."), Qt::CaseInsensitive);
    // By default MySQL does not accept a blank between a built-in aggregate's name and its
    // parenthesis.
    s.replace(QLatin1String("count ("), QLatin1String("count("), Qt::CaseInsensitive);
    return s;
}

QString TvelAdoConnection::VariantText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.metaType() == QMetaType::fromType<Currency>())
        return value.value<Currency>().toPlainString();
    // Handled apart because QVariant itself would write "true" and "false" in lower case.
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (value.metaType().id() == QMetaType::Double) {
        const double d = value.toDouble();
        // Fifteen significant digits hide binary rounding, so 0.1 + 0.2 reads "0.3". From 1e15 on
        // the text takes exponent form, "1e+15".
        return QString::number(d, 'g', 15);
    }
    return value.toString();
}
