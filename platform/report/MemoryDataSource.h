// Rows held in memory behind the report data interface: the fields are
// declared first, then rows are appended as lists of values in field order.
// Used where a report's rows are computed rather than read from a dataset.
#pragma once

#include "ReportDataSource.h"

#include <utility>
#include <vector>

class MemoryDataSource : public ReportDataSource
{
public:
    struct Field
    {
        QString name;
        FieldType type = FieldType::Text;
    };

    MemoryDataSource() = default;
    explicit MemoryDataSource(std::vector<Field> fields) : m_fields(std::move(fields)) {}

    void addField(const QString &name, FieldType type) { m_fields.push_back({name, type}); }
    // Appends a row; missing trailing values are null, extra values are dropped.
    void addRow(std::vector<ReportValue> values);
    void clearRows() { m_rows.clear(); }

    int fieldCount() const override { return int(m_fields.size()); }
    QString fieldName(int field) const override;
    FieldType fieldType(int field) const override;
    int rowCount() const override { return int(m_rows.size()); }
    ReportValue value(int row, int field) const override;

private:
    std::vector<Field> m_fields;
    std::vector<std::vector<ReportValue>> m_rows;
};
