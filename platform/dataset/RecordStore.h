// The rows of a client dataset, kept by column: each column is one typed
// vector (32-bit integers, 64-bit integers, doubles or texts) with a null
// bit per record, so a row costs little more than its values. Records are
// numbered from 0 in the order they were added and keep their number for
// the life of the store, which is what bookmarks and the change log rely on.
// A Null cell holds 0 or an empty text, so a number or text can be read
// without looking at the null bit first.
#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// Leaves numbers it makes without a value unset, so that a column can grow
// by many records that are written at once without being zeroed first.
template <class T>
struct UnsetAllocator : std::allocator<T>
{
    template <class U>
    struct rebind
    {
        using other = UnsetAllocator<U>;
    };
    template <class U>
    void construct(U *p) noexcept
    {
        ::new (static_cast<void *>(p)) U;
    }
    template <class U, class... Args>
    void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
};

enum class StorageKind { Int32, Int64, Double, Text };

class RecordStore
{
public:
    void clear();
    void addColumn(StorageKind kind);
    int columnCount() const { return int(m_columns.size()); }
    StorageKind kind(int column) const { return m_columns[column].kind; }

    // Adds a record with every value Null and answers its number.
    uint32_t appendRecord();
    // Adds `count` records with every value Null and answers the first
    // one's number. With `null` false the records are for a bulk load that
    // writes every value (through the column data below, or setNull): their
    // texts start empty but their numbers start unset and not Null.
    uint32_t appendRecords(uint32_t count, bool null = true);
    uint32_t recordCount() const { return m_records; }
    // Drops the records from `count` on (those added last).
    void truncate(uint32_t count);
    void reserve(uint32_t records);

    bool isNull(int column, uint32_t record) const { return m_columns[column].null.test(record); }
    int32_t int32(int column, uint32_t record) const { return m_columns[column].i32[record]; }
    int64_t int64(int column, uint32_t record) const { return m_columns[column].i64[record]; }
    double real(int column, uint32_t record) const { return m_columns[column].f64[record]; }
    const QString &text(int column, uint32_t record) const { return m_columns[column].str[record]; }
    // A column's values in record order, for loading many records at once;
    // valid until records are added.
    int32_t *int32Data(int column) { return m_columns[column].i32.data(); }
    int64_t *int64Data(int column) { return m_columns[column].i64.data(); }
    QString *textData(int column) { return m_columns[column].str.data(); }
    // An Int32 or Int64 column's value; 0 for Null.
    int64_t integer(int column, uint32_t record) const
    {
        const Column &c = m_columns[column];
        return c.kind == StorageKind::Int32 ? c.i32[record] : c.i64[record];
    }

    void setNull(int column, uint32_t record);
    void setInt32(int column, uint32_t record, int32_t value)
    {
        Column &c = m_columns[column];
        c.null.reset(record);
        c.i32[record] = value;
    }
    void setInt64(int column, uint32_t record, int64_t value)
    {
        Column &c = m_columns[column];
        c.null.reset(record);
        c.i64[record] = value;
    }
    void setReal(int column, uint32_t record, double value)
    {
        Column &c = m_columns[column];
        c.null.reset(record);
        c.f64[record] = value;
    }
    void setText(int column, uint32_t record, const QString &value)
    {
        Column &c = m_columns[column];
        c.null.reset(record);
        c.str[record] = value;
    }

    // The value in its stored form (int, qlonglong, double, QString); an
    // invalid QVariant for Null.
    QVariant value(int column, uint32_t record) const;
    // Writes a value already in the column's stored form; invalid means Null.
    void setValue(int column, uint32_t record, const QVariant &stored);

    std::vector<QVariant> recordValues(uint32_t record) const;
    void setRecordValues(uint32_t record, const std::vector<QVariant> &stored);

private:
    // One bit per record, in whole words so that adding many records at
    // once fills memory rather than bits.
    class Bits
    {
    public:
        bool test(uint32_t i) const { return (m_words[i >> 6] >> (i & 63)) & 1; }
        void set(uint32_t i) { m_words[i >> 6] |= uint64_t(1) << (i & 63); }
        void reset(uint32_t i) { m_words[i >> 6] &= ~(uint64_t(1) << (i & 63)); }
        // Grows to `count` bits, the new ones all `value`.
        void resize(uint32_t count, bool value);
        void reserve(uint32_t count) { m_words.reserve((size_t(count) + 63) / 64); }
        // Keeps the first `count` bits.
        void truncate(uint32_t count);

    private:
        std::vector<uint64_t> m_words;
        uint32_t m_count = 0;
    };

    struct Column
    {
        StorageKind kind;
        Bits null;
        std::vector<int32_t, UnsetAllocator<int32_t>> i32;
        std::vector<int64_t, UnsetAllocator<int64_t>> i64;
        std::vector<double, UnsetAllocator<double>> f64;
        std::vector<QString> str;
    };
    std::vector<Column> m_columns;
    uint32_t m_records = 0;
};
