/*
 * Keeps rows as lists of values in field order and answers indexes outside them with empty
 * results.
 */
#include "MemoryDataSource.h"

void MemoryDataSource::addRow(std::vector<ReportValue> values)
{
    // Lets value() index a row after checking only the field count, so fields must be declared
    // before rows are added.
    values.resize(m_fields.size());
    m_rows.push_back(std::move(values));
}

QString MemoryDataSource::fieldName(int field) const
{
    return field >= 0 && field < fieldCount() ? m_fields[size_t(field)].name : QString();
}

ReportDataSource::FieldType MemoryDataSource::fieldType(int field) const
{
    return field >= 0 && field < fieldCount() ? m_fields[size_t(field)].type : FieldType::Text;
}

ReportValue MemoryDataSource::value(int row, int field) const
{
    if (row < 0 || row >= rowCount() || field < 0 || field >= fieldCount())
        return {};
    return m_rows[size_t(row)][size_t(field)];
}
