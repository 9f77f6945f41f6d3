// How a client dataset takes a data packet's rows: straight from the packet
// reader while an answer is read (a provider opened over the wire), or in
// place from a packet already held (SetData, a link that hands over whole
// packets).
// Either way each cell is written into the store's typed column by the plan
// made for its field, with no list of rows in between.
#include "ClientDataSet.h"

#include "DatabaseError.h"
#include "IntegerField.h"

#include <algorithm>
#include <exception>

namespace {

using remote::PacketCell;

// How one data field takes its cells. A cell of the type the column usually
// carries (text, integers, money, flags) is written straight into the
// store's column; any other cell, or one out of the field's range or size,
// takes the field's full conversion.
struct CellLoader
{
    enum class Read : uint8_t { Text, Int32, Int64, Money, Flag, Convert };
    Read read = Read::Convert;
    int source = 0; // the cell's place in a packet row
    int maxLength = 0; // Text: longer texts take the conversion (which cuts them)
    qint64 min = 0; // Int32, Int64: the field's range
    qint64 max = 0;
    const Field *field = nullptr;
    void *values = nullptr; // the values of the store's column
};

// The direct read for the field, when its storage is the one that read writes.
CellLoader::Read directRead(const Field &field)
{
    using Read = CellLoader::Read;
    const StorageKind storage = field.storageKind();
    switch (field.DataType()) {
    case FieldType::String:
    case FieldType::Memo:
        return storage == StorageKind::Text ? Read::Text : Read::Convert;
    case FieldType::Integer:
    case FieldType::Smallint:
    case FieldType::Word:
    case FieldType::IntegerDate:
    case FieldType::IntegerTime:
    case FieldType::Largeint:
        return storage == StorageKind::Int32   ? Read::Int32
               : storage == StorageKind::Int64 ? Read::Int64
                                               : Read::Convert;
    case FieldType::Currency:
    case FieldType::BCD:
        return storage == StorageKind::Int64 ? Read::Money : Read::Convert;
    case FieldType::Boolean:
        return storage == StorageKind::Int32 ? Read::Flag : Read::Convert;
    default:
        return Read::Convert;
    }
}

// Writes the cell into record `at` of the loader's column when it needs no
// conversion (the text taken from the cell); false when it does (or is Null).
inline bool takeDirect(const CellLoader &l, PacketCell &cell, uint32_t at)
{
    using Type = PacketCell::Type;
    switch (l.read) {
    case CellLoader::Read::Text:
        if (cell.type != Type::Text || (l.maxLength > 0 && cell.text.size() > l.maxLength))
            return false;
        static_cast<QString *>(l.values)[at].swap(cell.text); // the slot held an empty text
        return true;
    case CellLoader::Read::Int32:
    case CellLoader::Read::Int64:
        if (cell.type != Type::Integer || cell.integer < l.min || cell.integer > l.max)
            return false;
        if (l.read == CellLoader::Read::Int32)
            static_cast<int32_t *>(l.values)[at] = int32_t(cell.integer);
        else
            static_cast<int64_t *>(l.values)[at] = cell.integer;
        return true;
    case CellLoader::Read::Money:
        if (cell.type != Type::Currency)
            return false;
        static_cast<int64_t *>(l.values)[at] = cell.integer;
        return true;
    case CellLoader::Read::Flag:
        if (cell.type != Type::Boolean)
            return false;
        static_cast<int32_t *>(l.values)[at] = cell.integer != 0 ? 1 : 0;
        return true;
    case CellLoader::Read::Convert:
        break;
    }
    return false;
}

// The same for a cell of a packet held whole, read in place.
inline bool takeDirect(const CellLoader &l, const QVariant &cell, uint32_t at)
{
    const QVariant::Private &d = cell.data_ptr();
    if (!d.typeInterface())
        return false; // Null
    const QMetaType type = d.type();
    qint64 n = 0;
    switch (l.read) {
    case CellLoader::Read::Text: {
        if (type != QMetaType::fromType<QString>())
            return false;
        const QString &text = d.get<QString>();
        if (l.maxLength > 0 && text.size() > l.maxLength)
            return false;
        QString shared(text); // the store's slot holds an empty string: swapping frees nothing
        static_cast<QString *>(l.values)[at].swap(shared);
        return true;
    }
    case CellLoader::Read::Int32:
    case CellLoader::Read::Int64:
        if (type == QMetaType::fromType<qlonglong>())
            n = d.get<qlonglong>();
        else if (type == QMetaType::fromType<int>())
            n = d.get<int>();
        else
            return false;
        if (n < l.min || n > l.max)
            return false;
        if (l.read == CellLoader::Read::Int32)
            static_cast<int32_t *>(l.values)[at] = int32_t(n);
        else
            static_cast<int64_t *>(l.values)[at] = n;
        return true;
    case CellLoader::Read::Money:
        if (type != QMetaType::fromType<Currency>())
            return false;
        static_cast<int64_t *>(l.values)[at] = d.get<Currency>().raw();
        return true;
    case CellLoader::Read::Flag:
        if (type != QMetaType::fromType<bool>())
            return false;
        static_cast<int32_t *>(l.values)[at] = d.get<bool>() ? 1 : 0;
        return true;
    case CellLoader::Read::Convert:
        break;
    }
    return false;
}

} // namespace

// Makes the dataset's fields for the packet's columns when it defines none,
// then takes the rows into a store of its own, which the dataset makes its
// rows only once the whole packet is read. A raise while the reader calls in
// (a missing field, a cell that does not convert) is kept and raised again
// by rethrow(), after the reader has stopped.
class ClientDataSet::Loader : public remote::PacketSink
{
public:
    Loader(ClientDataSet &dataSet, uint32_t expectedRows) : m_dataSet(dataSet), m_expected(expectedRows) {}

    bool start(const QVector<remote::PacketColumn> &columns, QString *) override
    {
        try {
            prepare(columns);
            return true;
        } catch (...) {
            m_failure = std::current_exception();
            return false;
        }
    }

    bool row(std::vector<PacketCell> &cells, QString *) override
    {
        if (m_failure)
            return false;
        try {
            if (m_rows == m_store.recordCount())
                grow(std::max<uint32_t>(1024, m_rows));
            const uint32_t r = m_rows++;
            const int columns = int(m_loaders.size());
            for (int slot = 0; slot < columns; ++slot) {
                const CellLoader &l = m_loaders[slot];
                PacketCell &cell = cells[size_t(l.source)];
                if (takeDirect(l, cell, r))
                    continue;
                if (cell.type == PacketCell::Type::Null)
                    m_store.setNull(slot, r);
                else
                    m_store.setValue(slot, r, l.field->toStored(cell.toVariant()));
            }
            return true;
        } catch (...) {
            m_failure = std::current_exception();
            return false;
        }
    }

    void expectRows(qsizetype rows) override
    {
        // Room for them all at once, rather than by doubling.
        const qint64 wanted = qint64(m_rows) + std::min<qint64>(rows, MaxExpectedRows);
        try {
            if (!m_failure && wanted > qint64(m_store.recordCount()))
                grow(uint32_t(wanted - m_store.recordCount()));
        } catch (...) {
            m_failure = std::current_exception();
        }
    }

    // A row of a packet held whole, read in place; raises what the field's
    // conversion raises. A short row's last cells are Null.
    void rowOfValues(const QVector<QVariant> &values)
    {
        const uint32_t r = m_rows++;
        const int given = int(values.size());
        const int columns = int(m_loaders.size());
        for (int slot = 0; slot < columns; ++slot) {
            const CellLoader &l = m_loaders[slot];
            if (l.source < given && takeDirect(l, values[l.source], r))
                continue;
            if (l.source >= given || !values[l.source].isValid())
                m_store.setNull(slot, r);
            else
                m_store.setValue(slot, r, l.field->toStored(values[l.source]));
        }
    }

    void rethrow() const
    {
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

    // The rows read; every record of it written.
    RecordStore take()
    {
        m_store.truncate(m_rows);
        return std::move(m_store);
    }

private:
    // A guess of more rows than this makes room only for this many.
    static constexpr qint64 MaxExpectedRows = 4 * 1024 * 1024;

    void prepare(const QVector<remote::PacketColumn> &columns)
    {
        ClientDataSet &ds = m_dataSet;
        const bool definesData = std::any_of(ds.m_fields.begin(), ds.m_fields.end(),
                                             [](const auto &f) { return f->Kind() == FieldKind::Data; });
        if (!definesData)
            ds.createDefaultFields(columns);
        ds.bindFields();
        m_loaders.clear();
        for (Field *f : ds.m_dataFields) {
            CellLoader l;
            l.source = int(std::find_if(columns.begin(), columns.end(),
                                        [&](const remote::PacketColumn &c) {
                                            return c.name.compare(f->FieldName(), Qt::CaseInsensitive) == 0;
                                        })
                           - columns.begin());
            if (l.source == columns.size())
                raiseDatabaseError(QStringLiteral("Field '%1' not found").arg(f->FieldName()),
                                   QStringLiteral("الحقل '%1' غير موجود").arg(f->FieldName()));
            l.read = directRead(*f);
            l.field = f;
            l.maxLength = f->Size();
            if (l.read == CellLoader::Read::Int32 || l.read == CellLoader::Read::Int64) {
                const auto &integer = static_cast<const IntegerField &>(*f);
                l.min = integer.MinValue();
                l.max = integer.MaxValue();
            }
            m_loaders.push_back(l);
        }
        m_store = ds.emptyStore();
        m_rows = 0;
        if (m_expected > 0)
            grow(m_expected);
    }

    // Adds `count` records for the rows to come; most cells are not Null,
    // so the records start without Null marks and every cell is written.
    void grow(uint32_t count)
    {
        m_store.appendRecords(count, false);
        for (int slot = 0; slot < int(m_loaders.size()); ++slot) {
            CellLoader &l = m_loaders[slot];
            switch (m_store.kind(slot)) {
            case StorageKind::Int32:
                l.values = m_store.int32Data(slot);
                break;
            case StorageKind::Int64:
                l.values = m_store.int64Data(slot);
                break;
            case StorageKind::Text:
                l.values = m_store.textData(slot);
                break;
            case StorageKind::Double:
                break; // never read directly
            }
        }
    }

    ClientDataSet &m_dataSet;
    uint32_t m_expected;
    std::vector<CellLoader> m_loaders;
    RecordStore m_store;
    uint32_t m_rows = 0;
    std::exception_ptr m_failure;
};

// Makes the packet's rows the dataset's. A cell that does not convert raises
// and leaves the rows held before as they were.
void ClientDataSet::loadPacket(const remote::DataPacket &packet)
{
    Loader loader(*this, uint32_t(packet.rows.size()));
    if (!loader.start(packet.columns, nullptr))
        loader.rethrow();
    for (const QVector<QVariant> &row : packet.rows)
        loader.rowOfValues(row);
    m_store = loader.take();
    resetRows();
}

// Opens the provider and makes its rows the dataset's as they are read;
// raises the provider's error, or what taking the rows raised, leaving the
// rows held before as they were.
void ClientDataSet::loadProvider()
{
    Loader loader(*this, 0);
    QString error;
    const bool opened = m_provider->openInto(m_providerName, loader, &error);
    loader.rethrow();
    if (!opened)
        throw DatabaseError(error);
    m_store = loader.take();
    resetRows();
}
