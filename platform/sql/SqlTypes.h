// Typed results of the database engine: every column says what it was declared
// as, how wide it is, whether it takes NULL and which table and column it comes
// from, so data packets and client fields can be built from a result alone.
//
// Values are QVariant: an invalid QVariant is NULL, qlonglong for the integer
// types, bool for BIT, Currency for MONEY/SMALLMONEY/DECIMAL/NUMERIC, double
// for FLOAT/REAL, QString for text, QByteArray for binary and QDateTime for
// DATETIME (kept in the file as ISO text).
#pragma once

#include <QString>
#include <QVariant>
#include <QVector>

namespace sql {

// One column of a result.
struct SqlColumn
{
    QString name; // as the select list names it
    QString declaredType; // upper case as declared ("MONEY", "VARCHAR", ...); "" for an expression
    int size = 0; // n of VARCHAR(n)/CHAR(n); 0 otherwise
    bool nullable = true;
    bool primaryKey = false;
    QString originTable; // base table the column comes from; "" for expressions
    QString originColumn; // column name in that table; "" for expressions
    int precision = 0; // p of DECIMAL(p,s)/NUMERIC(p,s); 0 otherwise
    int scale = 0; // s of DECIMAL(p,s)/NUMERIC(p,s); 4 for MONEY
};

struct SqlResult
{
    bool ok = true;
    QString error; // the engine's message when !ok
    int errorCode = 0; // SQLite extended result code when !ok
    QVector<SqlColumn> columns;
    QVector<QVector<QVariant>> rows;
    qint64 rowsAffected = 0; // for INSERT/UPDATE/DELETE

    static SqlResult failure(const QString &message, int code = 1)
    {
        SqlResult r;
        r.ok = false;
        r.error = message;
        r.errorCode = code;
        return r;
    }
    int columnIndex(const QString &name) const
    {
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
};

} // namespace sql
