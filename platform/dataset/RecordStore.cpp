/*
 * Grows, shrinks and fills the columns of a record store so that each column's null bits and
 * values stay as long as the record count. A column uses just one of its four vectors, the one its
 * kind picks, which is why the methods switch on the kind and leave the other vectors empty.
 * Single cells go in and out as QVariants through setValue() and value(), and whole records are
 * loops over these two. Cell access takes column and record numbers that exist already:
 * addColumn() and the append methods have to come first.
 */
#include "RecordStore.h"

void RecordStore::Bits::resize(uint32_t count, bool value)
{
    if (count <= m_count)
        return;
    const uint64_t fill = value ? ~uint64_t(0) : 0;
    // With 70 bits, 70 & 63 is 6, so `used` is 0x3F: bits 0 to 5 of the last word stay and bits 6
    // to 63 take the fill. At a multiple of 64 the last word is full, and at 0 there is no word
    // for back() to answer, so both skip this.
    if (m_count & 63) { // the bits past the count in the last word become `value` too
        const uint64_t used = (uint64_t(1) << (m_count & 63)) - 1;
        m_words.back() = (m_words.back() & used) | (fill & ~used);
    }
    // Rounds up to whole words: 70 bits take (70 + 63) / 64 = 2. Words added here are filled
    // whole, also past `count`.
    m_words.resize((size_t(count) + 63) / 64, fill);
    m_count = count;
}

void RecordStore::Bits::truncate(uint32_t count)
{
    if (count >= m_count)
        return;
    // Cutting 130 bits to 70 leaves two words, with the old bits 70 to 127 still in the second.
    m_words.resize((size_t(count) + 63) / 64); // resize() sets the bits past the count when it grows
    m_count = count;
}

void RecordStore::truncate(uint32_t count)
{
    if (count >= m_records)
        return;
    m_records = count;
    for (Column &c : m_columns) {
        c.null.truncate(count);
        switch (c.kind) {
        case StorageKind::Int32:
            // Only shrinks here, so the allocator never gets to leave a number unset.
            c.i32.resize(count);
            break;
        case StorageKind::Int64:
            c.i64.resize(count);
            break;
        case StorageKind::Double:
            c.f64.resize(count);
            break;
        case StorageKind::Text:
            c.str.resize(count);
            break;
        }
    }
}

void RecordStore::clear()
{
    // The columns go along with the records, so addColumn() has to be called again before the
    // store can hold values.
    m_columns.clear();
    m_records = 0;
}

void RecordStore::addColumn(StorageKind kind)
{
    Column c;
    c.kind = kind;
    // Records that exist already get a Null cell in the new column.
    c.null.resize(m_records, true);
    switch (kind) {
    case StorageKind::Int32:
        // The explicit 0 matters: growing without a value would leave the numbers unset through
        // UnsetAllocator, and a Null cell has to read as 0.
        c.i32.assign(m_records, 0);
        break;
    case StorageKind::Int64:
        c.i64.assign(m_records, 0);
        break;
    case StorageKind::Double:
        c.f64.assign(m_records, 0.0);
        break;
    case StorageKind::Text:
        c.str.resize(m_records);
        break;
    }
    m_columns.push_back(std::move(c));
}

uint32_t RecordStore::appendRecord()
{
    for (Column &c : m_columns) {
        // m_records is still the old count during the loop; it goes up only in the return, which
        // answers the old count as the new record's number.
        c.null.resize(m_records + 1, true);
        switch (c.kind) {
        case StorageKind::Int32:
            c.i32.push_back(0);
            break;
        case StorageKind::Int64:
            c.i64.push_back(0);
            break;
        case StorageKind::Double:
            c.f64.push_back(0.0);
            break;
        case StorageKind::Text:
            c.str.emplace_back();
            break;
        }
    }
    return m_records++;
}

uint32_t RecordStore::appendRecords(uint32_t count, bool null)
{
    const uint32_t first = m_records;
    m_records += count;
    for (Column &c : m_columns) {
        c.null.resize(m_records, null);
        switch (c.kind) {
        case StorageKind::Int32:
            // Without a value the new numbers stay unset, which spares zeroing memory that the
            // bulk load overwrites. Their null bits are clear too, so a number the load skipped
            // would read as a real value.
            null ? c.i32.resize(m_records, 0) : c.i32.resize(m_records);
            break;
        case StorageKind::Int64:
            null ? c.i64.resize(m_records, 0) : c.i64.resize(m_records);
            break;
        case StorageKind::Double:
            null ? c.f64.resize(m_records, 0.0) : c.f64.resize(m_records);
            break;
        case StorageKind::Text:
            c.str.resize(m_records);
            break;
        }
    }
    return first;
}

void RecordStore::reserve(uint32_t records)
{
    for (Column &c : m_columns) {
        // Sets aside capacity only; the record count and the values stay as they are.
        c.null.reserve(records);
        switch (c.kind) {
        case StorageKind::Int32:
            c.i32.reserve(records);
            break;
        case StorageKind::Int64:
            c.i64.reserve(records);
            break;
        case StorageKind::Double:
            c.f64.reserve(records);
            break;
        case StorageKind::Text:
            c.str.reserve(records);
            break;
        }
    }
}

void RecordStore::setNull(int column, uint32_t record)
{
    Column &c = m_columns[column];
    // The value is reset along with the bit, since integer() and the typed readers answer it
    // without testing for Null.
    c.null.set(record);
    switch (c.kind) {
    case StorageKind::Int32:
        c.i32[record] = 0;
        break;
    case StorageKind::Int64:
        c.i64[record] = 0;
        break;
    case StorageKind::Double:
        c.f64[record] = 0.0;
        break;
    case StorageKind::Text:
        c.str[record] = QString();
        break;
    }
}

QVariant RecordStore::value(int column, uint32_t record) const
{
    const Column &c = m_columns[column];
    if (c.null.test(record))
        return QVariant();
    switch (c.kind) {
    case StorageKind::Int32:
        return QVariant(int(c.i32[record]));
    case StorageKind::Int64:
        // The cast fixes the variant's type as qlonglong, whichever type int64_t is on the
        // platform.
        return QVariant(qlonglong(c.i64[record]));
    case StorageKind::Double:
        return QVariant(c.f64[record]);
    case StorageKind::Text:
        return QVariant(c.str[record]);
    }
    return QVariant();
}

void RecordStore::setValue(int column, uint32_t record, const QVariant &stored)
{
    if (!stored.isValid() || stored.isNull()) {
        setNull(column, record);
        return;
    }
    // The setters called here also clear the null bit. A value that cannot be converted, such as
    // the text "abc" for an Int32 column, becomes 0 and not Null.
    switch (m_columns[column].kind) {
    case StorageKind::Int32:
        setInt32(column, record, stored.toInt());
        break;
    case StorageKind::Int64:
        setInt64(column, record, stored.toLongLong());
        break;
    case StorageKind::Double:
        setReal(column, record, stored.toDouble());
        break;
    case StorageKind::Text:
        setText(column, record, stored.toString());
        break;
    }
}

std::vector<QVariant> RecordStore::recordValues(uint32_t record) const
{
    std::vector<QVariant> values;
    values.reserve(m_columns.size());
    for (int c = 0; c < columnCount(); ++c)
        values.push_back(value(c, record));
    return values;
}

void RecordStore::setRecordValues(uint32_t record, const std::vector<QVariant> &stored)
{
    // Stops at the shorter of the two: columns past the end of the list keep their values, and
    // surplus values are ignored.
    for (int c = 0; c < columnCount() && c < int(stored.size()); ++c)
        setValue(c, record, stored[c]);
}
