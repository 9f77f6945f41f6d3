// What a report reads from a dataset: the names and types of its fields, its
// row count and the value at a row and field. Reports bind their datasets by
// name ("db", "db1", "db2" ...) to objects of this interface, so the engine
// needs neither the client datasets nor a server; tests bind in-memory rows.
#pragma once

#include "ReportValue.h"

#include <QString>
#include <QStringList>

class ReportDataSource
{
public:
    enum class FieldType { Text, Integer, Float, Money, Boolean, Date, DateTime };

    virtual ~ReportDataSource() = default;

    virtual int fieldCount() const = 0;
    virtual QString fieldName(int field) const = 0;
    virtual FieldType fieldType(int field) const = 0;
    virtual int rowCount() const = 0;
    // Value at `row` (0-based) of `field`; null outside the ranges.
    virtual ReportValue value(int row, int field) const = 0;
    // Told when the report moves onto `row` of this dataset, before it prints.
    virtual void rowEntered(int row) const {}

    // Index of the field named `name` (case-insensitive), or -1.
    int fieldIndex(const QString &name) const;
    QStringList fieldNames() const;
};
