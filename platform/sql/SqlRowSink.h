// Hands a statement's rows over as SQLite steps to them, so that a caller
// writing them elsewhere (a data packet's text) reads each cell straight from
// the statement: no row of QVariants is made and kept first.
#pragma once

#include "SqlCatalog.h"
#include "SqlTypes.h"

#include <QByteArrayView>
#include <QVariant>
#include <QVector>

struct sqlite3_stmt;
struct sqlite3_value;

class Currency;

namespace sql {

// The row a statement stands on, read cell by cell. Valid only inside
// SqlRowSink::row.
class SqlRow
{
public:
    // How SQLite holds a cell (its storage class, not the column's type).
    enum class Storage { Integer = 1, Float = 2, Text = 3, Blob = 4, Null = 5 };

    SqlRow(sqlite3_stmt *stmt, const QVector<ValueKind> &kinds, const QVector<int> &scales)
        : m_stmt(stmt), m_kinds(kinds), m_scales(scales)
    {}

    // The kind of column i's declared type.
    ValueKind kind(int i) const { return m_kinds[i]; }
    Storage storage(int i) const;
    qint64 integer(int i) const;
    double real(int i) const;
    // The cell's text as UTF-8 (a Text cell's bytes as kept).
    QByteArrayView utf8(int i) const;
    // A money or decimal cell held as a number, as the result's value would
    // hold it (rounded to the column's scale); false for other cells.
    bool currency(int i, Currency *out) const;
    // The cell as SqlResult's rows hold it (SqlTypes.h).
    QVariant value(int i) const;

    // Cell i read through one look-up in the statement: each accessor above
    // looks the cell up again (and takes the connection's lock to do it),
    // which a writer reading every cell of many rows pays several times a
    // cell. Valid, as the row, only inside SqlRowSink::row.
    class Cell
    {
    public:
        Storage storage() const;
        qint64 integer() const;
        double real() const;
        // A Text cell's bytes as kept; a null view when SQLite had no memory
        // to give them.
        QByteArrayView utf8() const;
        // As SqlRow::currency.
        bool currency(Currency *out) const;

    private:
        friend class SqlRow;
        Cell(sqlite3_value *value, ValueKind kind, int scale) : m_value(value), m_kind(kind), m_scale(scale) {}
        sqlite3_value *m_value;
        ValueKind m_kind;
        int m_scale;
    };
    Cell cell(int i) const;

private:
    sqlite3_stmt *m_stmt;
    const QVector<ValueKind> &m_kinds;
    const QVector<int> &m_scales;
};

class SqlRowSink
{
public:
    virtual ~SqlRowSink() = default;
    // The result's columns, before its first row, once every one of them has
    // a declared type. A result with a column typed only by its values (an
    // untyped expression) is not handed over: its rows come back in the
    // SqlResult as always, and start is never called.
    virtual void start(const QVector<SqlColumn> &columns) = 0;
    virtual void row(const SqlRow &row) = 0;
    // Asked after each row where the caller may stop and keep the statement
    // standing (SqlConnection's cursor): true stops the handing over there.
    virtual bool full() const { return false; }
};

} // namespace sql
