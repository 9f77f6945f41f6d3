/*
 * Answers a report's questions about fields and rows from a live client dataset. Indexes are
 * checked against the current counts first, so a bad one gives an empty name, Text or a null value
 * instead of reaching the dataset. Reading a cell puts the dataset on the row only for the length
 * of the call, whereas entering a row moves its cursor and leaves it there. Rows count from 0 here
 * and from 1 in RecNo.
 */
#include "ClientDataSetSource.h"

#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Field.h"

int ClientDataSetSource::fieldCount() const
{
    return m_dataSet.FieldCount();
}

QString ClientDataSetSource::fieldName(int field) const
{
    return field >= 0 && field < fieldCount() ? m_dataSet.Fields(field)->FieldName() : QString();
}

ReportDataSource::FieldType ClientDataSetSource::fieldType(int field) const
{
    if (field < 0 || field >= fieldCount())
        return FieldType::Text;
    // The leading :: picks the dataset's enum; the plain name inside this class is the report's.
    switch (m_dataSet.Fields(field)->DataType()) {
    case ::FieldType::Smallint:
    case ::FieldType::Integer:
    case ::FieldType::Word:
    case ::FieldType::Largeint:
    case ::FieldType::IntegerDate:
    case ::FieldType::IntegerTime:
        return FieldType::Integer;
    case ::FieldType::Float:
        return FieldType::Float;
    case ::FieldType::Currency:
    case ::FieldType::BCD:
        return FieldType::Money;
    case ::FieldType::Boolean:
        return FieldType::Boolean;
    case ::FieldType::DateTime:
        return FieldType::DateTime;
    default:
        return FieldType::Text;
    }
}

int ClientDataSetSource::rowCount() const
{
    // A closed dataset has no rows, which also makes value() return null and rowEntered() do
    // nothing.
    return m_dataSet.Active() ? m_dataSet.RowCount() : 0;
}

ReportValue ClientDataSetSource::value(int row, int field) const
{
    if (row < 0 || row >= rowCount() || field < 0 || field >= fieldCount())
        return {};
    // Must stand before the field is read: the reads below take their row from this scope.
    ClientDataSet::ActiveRecordScope scope(m_dataSet, row);
    const Field &f = *m_dataSet.Fields(field);
    // A report reads every object's fields on every row: a field held in a
    // typed column is read as its type, without a QVariant made and read
    // again; the value is the one AsVariant gives.
    using Read = Field::DirectRead;
    const Read read = f.directReadNow();
    if (read == Read::None)
        return ReportValue::fromVariant(f.AsVariant());
    // A plain number or flag could not show a null, so null is settled before the typed reads.
    if (f.IsNull())
        return {};
    switch (read) {
    case Read::Int32:
    case Read::Int64:
        return qint64(f.AsLargeInt());
    case Read::Money:
        return f.AsCurrency();
    case Read::Flag:
        return f.AsBoolean();
    case Read::Text: {
        const QString &text = f.AsString();
        return text.isNull() ? ReportValue() : ReportValue(text);
    }
    case Read::None:
        break;
    }
    return ReportValue::fromVariant(f.AsVariant());
}

void ClientDataSetSource::rowEntered(int row) const
{
    // Row 0 is record 1. A cursor already there is not set again.
    if (row >= 0 && row < rowCount() && m_dataSet.RecNo() != row + 1)
        m_dataSet.SetRecNo(row + 1);
}
