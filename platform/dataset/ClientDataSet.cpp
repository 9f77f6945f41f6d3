/*
 * Keeps a table of records in memory, lets fields read and edit the current one, and logs posted
 * changes until a provider accepts them. Values sit in m_store under fixed record numbers; m_all
 * orders the records on show, m_view holds the subset a filter accepts, and m_cur is a row in
 * whichever of the two is in use. Opening fills the store, builds the view and then places the
 * cursor, in that order. An edit or insert ends in Post or Cancel before the cursor moves on; Post
 * feeds m_log, from which Delta builds what ApplyUpdates sends.
 */
#include "ClientDataSet.h"

#include "DataSource.h"
#include "DatabaseError.h"
#include "FieldFactory.h"
#include "FilterExpression.h"

#include <algorithm>
#include <typeinfo>

namespace {

[[noreturn]] void raise(const QString &english, const QString &arabic)
{
    raiseDatabaseError(english, arabic);
}

// Restores a value when the scope ends, whatever way it ends.
template <class T>
class Restore
{
public:
    // m_saved is initialised from target before the body overwrites it, so nested scopes on one
    // variable unwind in turn, each putting back what it found.
    Restore(T &target, T value) : m_target(target), m_saved(target) { target = value; }
    ~Restore() { m_target = m_saved; }

private:
    T &m_target;
    T m_saved;
};

// A null equals only another null: null against a stored 0 counts as a difference, although both
// convert to 0. Valid values are compared in the type of their column, doubles exactly.
bool sameStored(const QVariant &a, const QVariant &b, StorageKind kind)
{
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    switch (kind) {
    case StorageKind::Int32:
    case StorageKind::Int64:
        return a.toLongLong() == b.toLongLong();
    case StorageKind::Double:
        return a.toDouble() == b.toDouble();
    case StorageKind::Text:
        return a.toString() == b.toString();
    }
    return false;
}

} // namespace

ClientDataSet::ClientDataSet() = default;

ClientDataSet::~ClientDataSet()
{
    // Walks a copy, so the loop stays valid if a source takes itself out of m_sources while it is
    // being detached.
    for (DataSource *source : std::vector<DataSource *>(m_sources))
        source->SetDataSet(nullptr);
}

// ---- fields ---------------------------------------------------------------

Field &ClientDataSet::AddField(std::unique_ptr<Field> field)
{
    // Slots and store columns are laid out at opening, so a field added later would have no column
    // to read.
    if (Active())
        raise(QStringLiteral("Cannot perform this operation on an open dataset"),
              QStringLiteral("لا يمكن تنفيذ هذه العملية على مجموعة بيانات مفتوحة"));
    if (FindField(field->FieldName()))
        raise(QStringLiteral("Duplicate field name '%1'").arg(field->FieldName()),
              QStringLiteral("اسم الحقل '%1' مكرر").arg(field->FieldName()));
    // Fields made from packet columns give way to fields defined by hand. The retired ones are
    // dropped too, so a later opening does not take them back.
    if (m_defaultFields)
        destroyDefaultFields();
    m_retiredFields.clear();
    attachField(*field);
    field->m_index = int(m_fields.size());
    m_fields.push_back(std::move(field));
    return *m_fields.back();
}

// Screens and grids look fields up by name on every record and cell: the
// names are compared where they stand, without a copy of either.
Field *ClientDataSet::FindField(const QString &name) const
{
    // Only the wanted name is trimmed, and comparing the sizes first rejects most candidates
    // cheaply. The first match in field order wins.
    const QStringView wanted = QStringView(name).trimmed();
    for (const auto &f : m_fields)
        if (f->m_name.size() == wanted.size() && QStringView(f->m_name).compare(wanted, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

Field &ClientDataSet::FieldByName(const QString &name) const
{
    Field *f = FindField(name);
    if (!f)
        raise(QStringLiteral("Field '%1' not found").arg(name), QStringLiteral("الحقل '%1' غير موجود").arg(name));
    return *f;
}

// Names are separated by semicolons and empty parts are skipped, so "A;;B" gives two fields. An
// unknown name raises through FieldByName, so the list holds no null pointers.
std::vector<Field *> ClientDataSet::GetFieldList(const QString &names) const
{
    std::vector<Field *> list;
    for (const QString &name : names.split(u';', Qt::SkipEmptyParts))
        list.push_back(&FieldByName(name));
    return list;
}

// One field per packet column, ahead of the calculated and lookup fields
// defined already; a column named like one of those is left out.
// A column made again at a new opening takes back the field of the last
// opening when name, class and size match, so the display format, text
// handlers and events a screen gave it stay: a save or refresh that reopens
// the dataset shows the values as before.
void ClientDataSet::createDefaultFields(const QVector<remote::PacketColumn> &columns)
{
    std::vector<std::unique_ptr<Field>> made;
    for (const remote::PacketColumn &column : columns) {
        if (FindField(column.name))
            continue;
        std::unique_ptr<Field> field = FieldFactory::create(column);
        // An entry taken over earlier in this loop has been moved from and is null, hence the test
        // of old before its use.
        const auto kept = std::find_if(m_retiredFields.begin(), m_retiredFields.end(), [&](const auto &old) {
            return old && old->FieldName().compare(column.name, Qt::CaseInsensitive) == 0
                   && typeid(*old) == typeid(*field) && old->Size() == field->Size();
        });
        if (kept != m_retiredFields.end()) {
            std::unique_ptr<Field> old = std::move(*kept);
            old->SetFieldName(field->FieldName());
            old->SetIsKey(field->IsKey());
            // The flag is only ever switched on here: a writable column leaves a read-only setting
            // of the kept field as it was.
            if (field->ReadOnly())
                old->SetReadOnly(true);
            field = std::move(old);
        }
        made.push_back(std::move(field));
        attachField(*made.back());
        made.back()->m_default = true;
    }
    m_retiredFields.clear();
    m_fields.insert(m_fields.begin(), std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
    // Inserting at the front shifted the fields defined by hand, so every index is numbered again
    // from 0.
    for (size_t i = 0; i < m_fields.size(); ++i)
        m_fields[i]->m_index = int(i);
    m_defaultFields = true;
}

// Moves the default fields to m_retiredFields instead of deleting them, so createDefaultFields can
// take them back. Fields defined by hand stay in m_fields.
void ClientDataSet::destroyDefaultFields()
{
    m_retiredFields.clear();
    for (auto &f : m_fields)
        if (f->m_default) {
            // A retired field no longer has a column of its own, so its shortcut into the store is
            // switched off.
            f->m_direct = Field::DirectRead::None;
            m_retiredFields.push_back(std::move(f));
        }
    // The moved-out fields left null pointers behind; they must go before the loop below
    // dereferences each entry.
    m_fields.erase(std::remove(m_fields.begin(), m_fields.end(), nullptr), m_fields.end());
    for (size_t i = 0; i < m_fields.size(); ++i)
        m_fields[i]->m_index = int(i);
    // Both lists hold plain pointers, some of them to retired fields. They stay empty until
    // bindFields fills them again.
    m_dataFields.clear();
    m_calcFields.clear();
    m_defaultFields = false;
}

// Fields get the addresses of the store and the active record number, not copies, so they follow
// each cursor move without being told.
void ClientDataSet::attachField(Field &field)
{
    field.m_dataSet = this;
    field.m_rows = &m_store;
    field.m_activeRecord = &m_active;
}

// Gives each data field its store column and each calculated or lookup
// field its slot.
void ClientDataSet::bindFields()
{
    // Data fields and the others are numbered separately, each from 0. Data, Lookup, Data in field
    // order gives slots 0, 0 and 1: the first and last index store columns 0 and 1, the middle one
    // indexes m_calcValues.
    m_dataFields.clear();
    m_calcFields.clear();
    for (const auto &f : m_fields) {
        f->m_direct = Field::DirectRead::None;
        if (f->Kind() == FieldKind::Data) {
            f->m_slot = int(m_dataFields.size());
            m_dataFields.push_back(f.get());
            // A direct read is taken only over the column it reads.
            using Read = Field::DirectRead;
            const Read read = f->directRead();
            const StorageKind storage = f->storageKind();
            // Each direct read expects one storage kind. Flag over an Int32 column fits; Flag over
            // Text does not and becomes None.
            const bool fits = ((read == Read::Int32 || read == Read::Flag) && storage == StorageKind::Int32)
                              || ((read == Read::Int64 || read == Read::Money) && storage == StorageKind::Int64)
                              || (read == Read::Text && storage == StorageKind::Text);
            f->m_direct = fits ? read : Read::None;
        } else {
            f->m_slot = int(m_calcFields.size());
            m_calcFields.push_back(f.get());
        }
    }
    // The slots may have changed meaning, so cached results are dropped and m_calcRecord is set to
    // a number that no record has.
    m_calcValues.assign(m_calcFields.size(), QVariant());
    m_calcRecord = -1;
}

// Adds columns in m_dataFields order, which makes column number and m_slot the same. bindFields
// must have run first.
RecordStore ClientDataSet::emptyStore() const
{
    RecordStore store;
    for (const Field *f : m_dataFields)
        store.addColumn(f->storageKind());
    return store;
}

// ---- values ---------------------------------------------------------------

QVariant ClientDataSet::storedValue(const Field &field) const
{
    // The active record may be an override set by a filter or lookup, not the one under the
    // cursor. Without a record every field reads as null.
    const qint64 rec = activeRecord();
    if (rec < 0)
        return QVariant();
    if (field.Kind() != FieldKind::Data)
        return calcValue(field);
    return m_store.value(field.m_slot, uint32_t(rec));
}

qint64 ClientDataSet::calcInteger(const Field &field) const
{
    return calcValue(field).toLongLong();
}

QString ClientDataSet::calcText(const Field &field) const
{
    return calcValue(field).toString();
}

// Gives the value before pending changes: null for a new record, the logged original for a record
// already changed, the edit backup while a first edit is open, and otherwise the store itself.
QVariant ClientDataSet::oldStoredValue(const Field &field) const
{
    const qint64 rec = activeRecord();
    if (rec < 0 || field.Kind() != FieldKind::Data)
        return QVariant();
    const Status status = m_status[rec];
    if (status == Status::Inserted || (m_state == DataSetState::Insert && rec == activeRecord() && m_override < 0))
        return QVariant();
    // The original comes before the edit backup: on a second edit the backup already holds the
    // values of the first Post.
    const auto original = m_originals.find(uint32_t(rec));
    if (original != m_originals.end())
        return original->second[field.m_slot];
    if (m_state == DataSetState::Edit && m_override < 0)
        return m_editBackup[field.m_slot];
    return m_store.value(field.m_slot, uint32_t(rec));
}

const QVariant &ClientDataSet::calcValue(const Field &field) const
{
    // Values are cached for one record and worked out on the first read. While a calculation runs
    // the test is skipped, so an OnCalcFields handler may read calculated fields without starting
    // it again.
    if (!m_calculating && m_calcRecord != activeRecord())
        calculate();
    return m_calcValues[field.m_slot];
}

void ClientDataSet::calculate() const
{
    auto *self = const_cast<ClientDataSet *>(this);
    // Marked before the work starts and cleared to nulls below, so a lookup that finds nothing, or
    // a field the handler leaves alone, does not show the previous record's value.
    m_calcRecord = activeRecord();
    std::fill(m_calcValues.begin(), m_calcValues.end(), QVariant());
    Restore<bool> calculating(m_calculating, true);
    // Lookup fields are filled before OnCalcFields runs, so the handler can use their results. A
    // lookup whose dataset is missing or closed stays null.
    for (Field *f : m_calcFields) {
        if (f->Kind() != FieldKind::Lookup || !f->LookupDataSet() || !f->LookupDataSet()->Active())
            continue;
        QVariantList keys;
        for (Field *k : GetFieldList(f->KeyFields()))
            keys << k->AsVariant();
        // One key is passed bare and several as a list, the form keyValuesFor expects.
        const QVariant key = keys.size() == 1 ? keys.first() : QVariant(keys);
        m_calcValues[f->m_slot] =
            f->toStored(f->LookupDataSet()->Lookup(f->LookupKeyFields(), key, f->LookupResultField()));
    }
    if (OnCalcFields) {
        // In the CalcFields state checkEditing refuses writes to data fields, while writeField
        // lets calculated ones through because m_calculating is set. Both are restored even if the
        // handler throws.
        Restore<DataSetState> state(self->m_state, DataSetState::CalcFields);
        self->OnCalcFields(*self);
    }
}

void ClientDataSet::checkEditing(const Field &field) const
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        raise(QStringLiteral("Dataset not in edit or insert mode"),
              QStringLiteral("مجموعة البيانات ليست في وضع التعديل أو الإضافة"));
    // An override points the fields at a record other than the one being edited, so a write now
    // would land in the wrong row.
    if (m_override >= 0)
        raise(QStringLiteral("Field '%1' cannot be modified").arg(field.DisplayName()),
              QStringLiteral("لا يمكن تعديل الحقل '%1'").arg(field.DisplayName()));
}

// Route for all writes to a field. Calculated and lookup fields branch off first; a data field is
// checked, converted, stored, validated and only then announced.
void ClientDataSet::writeField(Field &field, const QVariant &value)
{
    if (field.Kind() != FieldKind::Data) {
        // During a calculation even a lookup field is written to the cache. At other times writing
        // a lookup field sets its keys instead, and writing a calculated one is an error.
        if (m_calculating)
            writeCalculated(field, value);
        else if (field.Kind() == FieldKind::Lookup)
            writeLookupKey(field, value);
        else
            raise(QStringLiteral("Field '%1' cannot be modified").arg(field.DisplayName()),
                  QStringLiteral("لا يمكن تعديل الحقل '%1'").arg(field.DisplayName()));
        return;
    }
    checkEditing(field);
    if (field.ReadOnly())
        raise(QStringLiteral("Field '%1' cannot be modified").arg(field.DisplayName()),
              QStringLiteral("لا يمكن تعديل الحقل '%1'").arg(field.DisplayName()));
    const QVariant stored = field.toStored(value);
    const uint32_t rec = uint32_t(activeRecord());
    // The value is stored before OnValidate, so the handler reads the new one through the field.
    // If it throws, the old value goes back and no change is announced.
    const QVariant previous = m_store.value(field.m_slot, rec);
    m_store.setValue(field.m_slot, rec, stored);
    if (field.OnValidate) {
        try {
            field.OnValidate(field);
        } catch (...) {
            m_store.setValue(field.m_slot, rec, previous);
            throw;
        }
    }
    m_modified = true;
    // Calculated fields may depend on this value, so they are worked out again at the next read,
    // including a read from the notification below.
    m_calcRecord = -1;
    // Notes which fields of a new record were set at all. Delta uses it to send a field set to
    // null on purpose and to leave out one that was never touched.
    if (m_status[rec] == Status::Inserted) {
        std::vector<bool> &assigned = m_assigned[rec];
        assigned.resize(m_dataFields.size());
        assigned[field.m_slot] = true;
    }
    notify(DataEvent::FieldChanged, &field, m_cur);
    if (field.OnChange)
        field.OnChange(field);
}

void ClientDataSet::writeCalculated(Field &field, const QVariant &value)
{
    m_calcValues[field.m_slot] = field.toStored(value);
}

// Runs the lookup backwards: it searches the lookup dataset by its result field and writes the key
// found there into this dataset. Choosing a name that belongs to key 7 writes 7 to the key field;
// the shown name follows by calculation.
void ClientDataSet::writeLookupKey(Field &field, const QVariant &value)
{
    checkEditing(field);
    const std::vector<Field *> keys = GetFieldList(field.KeyFields());
    QVariant found;
    if (field.LookupDataSet() && value.isValid())
        found = field.LookupDataSet()->Lookup(field.LookupResultField(), value, field.LookupKeyFields());
    // A null value or a failed search leaves parts short or holding a null, and value() gives null
    // past the end, so the key fields are cleared.
    const QVariantList parts = keys.size() == 1 ? QVariantList{found} : found.toList();
    for (size_t i = 0; i < keys.size(); ++i)
        keys[i]->SetAsVariant(parts.value(int(i)));
}

// ---- opening and closing --------------------------------------------------

void ClientDataSet::raiseInactive()
{
    raise(QStringLiteral("Cannot perform this operation on a closed dataset"),
          QStringLiteral("لا يمكن تنفيذ هذه العملية على مجموعة بيانات مغلقة"));
}

// Opens straight from a packet without asking the provider. If loading fails, the store is emptied
// and the default fields are retired, so nothing half loaded remains.
void ClientDataSet::SetData(const remote::DataPacket &packet)
{
    Close();
    fire(BeforeOpen);
    try {
        loadPacket(packet);
    } catch (...) {
        m_store.clear();
        if (m_defaultFields)
            destroyDefaultFields();
        throw;
    }
    // Only the columns are kept: opened again, the dataset starts empty.
    m_localPacket = remote::DataPacket();
    m_localPacket->columns = packet.columns;
    finishOpen();
}

// Makes the freshly filled store the unchanged starting point: three records give the order 0, 1,
// 2 with an empty log. m_base remembers this order for CancelUpdates, while m_all follows inserts
// and deletions.
void ClientDataSet::resetRows()
{
    const uint32_t count = m_store.recordCount();
    m_all.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        m_all[i] = i;
    m_base = m_all;
    m_status.assign(count, Status::Unchanged);
    m_originals.clear();
    m_log.clear();
    m_assigned.clear();
    m_modified = false;
    m_calcRecord = -1;
}

void ClientDataSet::Open()
{
    if (Active())
        return;
    fire(BeforeOpen);
    try {
        // A provider takes precedence over a kept packet, so the columns saved by SetData or
        // CreateDataSet matter only when there is none.
        if (m_provider) {
            loadProvider();
        } else if (m_localPacket) {
            loadPacket(*m_localPacket);
        } else {
            raise(QStringLiteral("Missing data provider or data packet"),
                  QStringLiteral("مزود البيانات أو حزمة البيانات غير موجود"));
        }
    } catch (...) {
        m_store.clear();
        if (m_defaultFields)
            destroyDefaultFields();
        throw;
    }
    finishOpen();
}

void ClientDataSet::CreateDataSet()
{
    if (Active())
        Close();
    if (m_fields.empty())
        raise(QStringLiteral("Field definition list is empty"), QStringLiteral("لا توجد تعريفات للحقول"));
    fire(BeforeOpen);
    // The order matters: emptyStore needs the slots from bindFields, and resetRows counts the
    // records of the new store.
    bindFields();
    m_store = emptyStore();
    resetRows();
    // The column names and sizes are kept so that Open can work again after Close, starting
    // without rows.
    m_localPacket = remote::DataPacket();
    for (Field *f : m_dataFields) {
        remote::PacketColumn column;
        column.name = f->FieldName();
        column.size = f->Size();
        m_localPacket->columns.push_back(column);
    }
    finishOpen();
}

// Last step of each way to open; the store and m_all must be ready. The view comes before the
// cursor, because setCursor turns a row into a record through the view.
void ClientDataSet::finishOpen()
{
    m_state = DataSetState::Browse;
    try {
        rebuildView();
    } catch (...) {
        // A filter that cannot be read leaves the dataset closed.
        m_state = DataSetState::Inactive;
        m_store.clear();
        m_all.clear();
        setCursor(-1);
        if (m_defaultFields)
            destroyDefaultFields();
        throw;
    }
    setCursor(view().empty() ? -1 : 0);
    m_bof = true;
    m_eof = view().empty();
    notify(DataEvent::ActiveChanged);
    fire(AfterOpen);
    // The controls read the record before AfterOpen could shape its fields.
    if (AfterOpen)
        notify(DataEvent::RecordChanged, nullptr, m_cur);
    if (!IsEmpty())
        fire(AfterScroll);
}

// Does not post an open edit or look at the change log; whatever is still pending is dropped with
// the rows unless a BeforeClose handler deals with it.
void ClientDataSet::Close()
{
    if (!Active())
        return;
    fire(BeforeClose);
    m_state = DataSetState::Inactive;
    m_bof = m_eof = true;
    m_store.clear();
    m_all.clear();
    m_view.clear();
    setCursor(-1);
    m_base.clear();
    m_status.clear();
    m_originals.clear();
    m_log.clear();
    m_assigned.clear();
    m_editBackup.clear();
    m_modified = false;
    m_calcRecord = -1;
    m_filterExpression.reset(); // it names fields that closing may remove; read again on opening
    // Controls hear of the closing while the default fields still exist, and can let go of them
    // before the next lines retire them.
    notify(DataEvent::ActiveChanged);
    if (m_defaultFields)
        destroyDefaultFields();
    fire(AfterClose);
}

// Loads the rows again and tries to stay on the same record, found by its key values. Without a
// provider only the view is rebuilt. Unsent changes block it, since loading replaces the records
// they refer to.
void ClientDataSet::Refresh()
{
    checkActive();
    CheckBrowseMode();
    if (ChangeCount() > 0)
        raise(QStringLiteral("Must apply updates before refreshing data"),
              QStringLiteral("يجب حفظ التعديلات قبل تحديث البيانات"));
    fire(BeforeRefresh);
    std::vector<Field *> keys;
    for (Field *f : m_dataFields)
        if (f->IsKey())
            keys.push_back(f);
    // The key values are copied out now, because the record they come from is gone once the store
    // has been loaded again.
    std::vector<QVariant> keyValues;
    for (Field *k : keys)
        keyValues.push_back(storedValue(*k));
    const bool hadCurrent = activeRecord() >= 0;
    const int recNo = m_cur;
    if (m_provider)
        loadProvider();
    rebuildView();
    int row = keys.empty() || !hadCurrent ? -1 : findRow(keys, keyValues, 0);
    // Without a key match the old row position is used, cut to the new size: row 4 in a view that
    // now has 3 rows becomes min(4, 2) = 2.
    if (row < 0)
        row = std::min(recNo, int(view().size()) - 1);
    setCursor(view().empty() ? -1 : std::max(row, 0));
    m_bof = m_eof = view().empty();
    m_calcRecord = -1;
    notify(DataEvent::DataSetChanged);
    fire(AfterRefresh);
}

// ---- navigation -----------------------------------------------------------

int ClientDataSet::RecordCount() const
{
    if (!Active())
        return 0;
    const int count = int(view().size());
    // The row being inserted is already in the view but not yet posted, so it is not counted: 4
    // rows during an insert report 3.
    return m_state == DataSetState::Insert ? count - 1 : count;
}

int ClientDataSet::RecNo() const
{
    // Numbers start at 1, one above m_cur. -1 stands for no position: closed, inserting or empty.
    if (!Active() || m_state == DataSetState::Insert || m_cur < 0)
        return -1;
    return m_cur + 1;
}

// Moves the cursor to `row` of the view; every change to the view ends
// here too, so that the record under the cursor stays the one fields read.
void ClientDataSet::setCursor(int row)
{
    const std::vector<uint32_t> &rows = view();
    m_cur = row;
    m_curRecord = row >= 0 && size_t(row) < rows.size() ? qint64(rows[size_t(row)]) : -1;
    // Keeps an override that is in force, as the cursor may move while a scope is reading another
    // record.
    setOverride(m_override);
    m_calcRecord = -1;
}

void ClientDataSet::First()
{
    checkActive();
    // The open edit is settled before the view is read, since posting or cancelling can remove a
    // row.
    CheckBrowseMode();
    fire(BeforeScroll);
    setCursor(view().empty() ? -1 : 0);
    m_bof = true;
    m_eof = view().empty();
    notify(DataEvent::Scrolled, nullptr, m_cur);
    fire(AfterScroll);
}

void ClientDataSet::Last()
{
    checkActive();
    CheckBrowseMode();
    fire(BeforeScroll);
    // An empty view gives -1, the value for no row.
    setCursor(int(view().size()) - 1);
    m_eof = true;
    m_bof = view().empty();
    notify(DataEvent::Scrolled, nullptr, m_cur);
    fire(AfterScroll);
}

// Walking a dataset is mostly Next on a browsing dataset without events or
// controls, so every check here is an inline test that costs next to
// nothing when there is nothing to do.
int ClientDataSet::MoveBy(int distance)
{
    checkActive();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        CheckBrowseMode();
    fire(BeforeScroll);
    const int count = int(view().size());
    if (count == 0) {
        m_bof = m_eof = true;
        return 0;
    }
    // The end flags mean that a move tried to pass an end, not that the cursor rests there. With 5
    // rows and the cursor on 3, moving 1 lands on 4 with m_eof false; moving 4 aims at 7, sets
    // m_eof, stops at 4 and returns 1. That is what lets a loop visit the last row before it ends.
    int target = m_cur + distance;
    if (distance > 0) {
        m_bof = false;
        m_eof = target >= count;
        target = std::min(target, count - 1);
    } else if (distance < 0) {
        m_eof = false;
        m_bof = target < 0;
        target = std::max(target, 0);
    }
    const int moved = target - m_cur;
    if (moved != 0) {
        setCursor(target);
        notify(DataEvent::Scrolled, nullptr, m_cur);
        fire(AfterScroll);
    }
    return moved;
}

void ClientDataSet::SetRecNo(int recNo)
{
    checkActive();
    // A number outside 1 to the row count, or the current one, is ignored and fires no events.
    if (recNo >= 1 && recNo <= int(view().size()) && recNo - 1 != m_cur)
        MoveBy(recNo - 1 - m_cur);
}

// Holds the store record number, not the view row, so it still means the same record after rows
// are inserted or removed around it. While an override is active the result is invalid.
Bookmark ClientDataSet::GetBookmark() const
{
    const qint64 rec = Active() && m_override < 0 ? activeRecord() : -1;
    return Bookmark{rec};
}

bool ClientDataSet::BookmarkValid(const Bookmark &bookmark) const
{
    if (!bookmark.isValid() || !Active())
        return false;
    const auto &v = view();
    // A record that is deleted or filtered out is not in the view, so its bookmark is not valid
    // for now.
    return std::find(v.begin(), v.end(), uint32_t(bookmark.record)) != v.end();
}

void ClientDataSet::GotoBookmark(const Bookmark &bookmark)
{
    checkActive();
    const auto &v = view();
    const auto it = bookmark.isValid() ? std::find(v.begin(), v.end(), uint32_t(bookmark.record)) : v.end();
    if (it == v.end())
        raise(QStringLiteral("Record not found"), QStringLiteral("السجل غير موجود"));
    CheckBrowseMode();
    fire(BeforeScroll);
    setCursor(int(it - view().begin()));
    m_bof = m_eof = false;
    notify(DataEvent::Scrolled, nullptr, m_cur);
    fire(AfterScroll);
}

// Turns the caller's values into stored form, one per field. A single field takes the value
// itself; several need a list of exactly that many, so two fields with three values raise an
// error.
std::vector<QVariant> ClientDataSet::keyValuesFor(const std::vector<Field *> &fields, const QVariant &values) const
{
    QVariantList list;
    if (fields.size() == 1)
        list << values;
    else
        list = values.toList();
    if (list.size() != int(fields.size()))
        raise(QStringLiteral("Wrong number of key values"), QStringLiteral("عدد قيم المفاتيح غير صحيح"));
    std::vector<QVariant> stored;
    for (size_t i = 0; i < fields.size(); ++i) {
        const QVariant &v = list[int(i)];
        // A partial text is compared as typed, so it is not converted.
        stored.push_back(fields[i]->storageKind() == StorageKind::Text ? (v.isValid() ? QVariant(v.toString()) : v)
                                                                       : fields[i]->toStored(v));
    }
    return stored;
}

bool ClientDataSet::matches(uint32_t record, const std::vector<Field *> &fields, const std::vector<QVariant> &stored,
                            LocateOptions options)
{
    // The scope is opened with -1 only to save the old override. The next line sets the real one,
    // as the scope takes a view row and this method has a store record number.
    ActiveRecordScope scope(*this, -1);
    setOverride(record);
    for (size_t i = 0; i < fields.size(); ++i) {
        const QVariant have = storedValue(*fields[i]);
        const QVariant &want = stored[i];
        // Case and partial matching apply to texts alone: with loPartialKey "Inv" finds "Invoice",
        // but 12 does not find 123. Nulls go to sameStored, where a null matches only a null.
        if (fields[i]->storageKind() == StorageKind::Text && have.isValid() && want.isValid()) {
            const Qt::CaseSensitivity cs = options & loCaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
            const QString h = have.toString(), w = want.toString();
            const bool ok = options & loPartialKey ? h.startsWith(w, cs) : h.compare(w, cs) == 0;
            if (!ok)
                return false;
        } else if (!sameStored(have, want, fields[i]->storageKind())) {
            return false;
        }
    }
    return true;
}

int ClientDataSet::findRow(const std::vector<Field *> &fields, const std::vector<QVariant> &stored,
                           LocateOptions options)
{
    // A straight scan in view order, so the first match wins, rows hidden by the filter are not
    // found, and the cost grows with the number of rows.
    const auto &v = view();
    for (size_t row = 0; row < v.size(); ++row)
        if (matches(v[row], fields, stored, options))
            return int(row);
    return -1;
}

bool ClientDataSet::Locate(const QString &keyFields, const QVariant &values, LocateOptions options)
{
    checkActive();
    CheckBrowseMode();
    const std::vector<Field *> fields = GetFieldList(keyFields);
    const std::vector<QVariant> stored = keyValuesFor(fields, values);
    // Fired before the search, so a failed Locate has raised BeforeScroll without AfterScroll. The
    // cursor and the end flags then stay as they were.
    fire(BeforeScroll);
    const int row = findRow(fields, stored, options);
    if (row < 0)
        return false;
    setCursor(row);
    m_bof = m_eof = false;
    notify(DataEvent::Scrolled, nullptr, m_cur);
    fire(AfterScroll);
    return true;
}

// Reads from the first matching row without moving the cursor, settling an edit or firing scroll
// events, which lets another dataset call it while calculating. A closed dataset or no match gives
// null; several result fields give a list.
QVariant ClientDataSet::Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields)
{
    if (!Active())
        return QVariant();
    const std::vector<Field *> fields = GetFieldList(keyFields);
    const std::vector<Field *> results = GetFieldList(resultFields);
    const int row = findRow(fields, keyValuesFor(fields, keyValues), 0);
    if (row < 0)
        return QVariant();
    // The results are read through the normal field path with the found row as the active record;
    // the override ends when the method returns.
    ActiveRecordScope scope(*this, row);
    if (results.size() == 1)
        return results.front()->AsVariant();
    QVariantList list;
    for (Field *f : results)
        list << f->AsVariant();
    return list;
}

ClientDataSet::ActiveRecordScope::ActiveRecordScope(ClientDataSet &dataSet, int row)
    : m_dataSet(dataSet), m_saved(dataSet.m_override)
{
    const auto &v = dataSet.view();
    // The row is turned into a record number once. A row outside the view sets no override, so
    // fields read the cursor's record.
    dataSet.setOverride(row >= 0 && row < int(v.size()) ? qint64(v[row]) : -1);
}

ClientDataSet::ActiveRecordScope::~ActiveRecordScope()
{
    // Restores the earlier override instead of clearing it, so a lookup made inside a filter
    // returns to the record being filtered.
    m_dataSet.setOverride(m_saved);
}

// ---- editing --------------------------------------------------------------

void ClientDataSet::setState(DataSetState state)
{
    if (m_state == state)
        return;
    m_state = state;
    notify(DataEvent::StateChanged);
}

void ClientDataSet::CheckBrowseMode()
{
    checkActive();
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    // Controls hand over text still being typed first. Only then does m_modified tell whether to
    // post or cancel, and an insert that nobody filled in disappears again.
    UpdateRecord();
    if (m_modified)
        Post();
    else
        Cancel();
}

void ClientDataSet::Edit()
{
    checkActive();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return;
    if (m_readOnly)
        raise(QStringLiteral("Cannot modify a read-only dataset"),
              QStringLiteral("لا يمكن تعديل مجموعة بيانات للقراءة فقط"));
    // There is no record to edit, so an edit on an empty dataset becomes an insert.
    if (IsEmpty()) {
        Insert();
        return;
    }
    fire(BeforeEdit);
    // The copy is what Cancel restores and what Post keeps as the original on the first change.
    m_editBackup = m_store.recordValues(uint32_t(activeRecord()));
    m_modified = false;
    setState(DataSetState::Edit);
    fire(AfterEdit);
}

void ClientDataSet::Insert()
{
    insertRecord(false);
}

void ClientDataSet::Append()
{
    insertRecord(true);
}

void ClientDataSet::insertRecord(bool append)
{
    checkActive();
    CheckBrowseMode();
    if (m_readOnly)
        raise(QStringLiteral("Cannot modify a read-only dataset"),
              QStringLiteral("لا يمكن تعديل مجموعة بيانات للقراءة فقط"));
    fire(BeforeInsert);
    fire(BeforeScroll);
    // Insert puts the new row at the cursor and pushes that one down; Append, or having no current
    // row, puts it at the end of the view.
    const int row = append || m_cur < 0 ? int(view().size()) : m_cur;
    const int previous = m_cur;
    // The store always grows at its end and m_status with it, so the record number indexes both.
    // Only the view decides where the row is shown.
    const uint32_t rec = m_store.appendRecord();
    m_status.push_back(Status::Inserted);
    insertViewRow(row, rec);
    setCursor(row);
    m_bof = m_eof = false;
    m_editBackup.clear();
    // Set directly and not by setState, so that controls hear of the new row before the change of
    // state.
    m_state = DataSetState::Insert;
    notify(DataEvent::RowInserted, nullptr, row);
    notify(DataEvent::StateChanged);
    try {
        // The handler runs in the Insert state and can write default values. If it throws, the row
        // leaves the view, its record is marked Dead, and the cursor returns to its old row, valid
        // again because the extra row is gone.
        fire(OnNewRecord);
    } catch (...) {
        removeViewRow(row);
        m_status[rec] = Status::Dead;
        m_state = DataSetState::Browse;
        setCursor(previous);
        m_bof = m_eof = view().empty();
        notify(DataEvent::RowRemoved, nullptr, row);
        notify(DataEvent::StateChanged);
        throw;
    }
    // Defaults written by OnNewRecord do not count as changes by the user: leaving such a record
    // untouched cancels it.
    m_modified = false;
    fire(AfterInsert);
    fire(AfterScroll);
}

void ClientDataSet::UpdateRecord()
{
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        notify(DataEvent::UpdateRecord);
}

void ClientDataSet::Post()
{
    checkActive();
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    UpdateRecord();
    fire(BeforePost);
    // Checked after BeforePost, so a handler can still fill a required field. An error here leaves
    // the dataset in edit or insert mode with its backup intact.
    for (Field *f : m_dataFields)
        if (f->Required() && f->IsNull())
            raise(QStringLiteral("Field '%1' must have a value").arg(f->DisplayName()),
                  QStringLiteral("يجب إدخال قيمة للحقل '%1'").arg(f->DisplayName()));
    const uint32_t rec = uint32_t(activeRecord());
    if (m_state == DataSetState::Insert) {
        // A new record is logged even if nothing was changed in it; an edit is logged only when a
        // field was written.
        logChange(rec, Status::Inserted);
    } else if (m_modified) {
        // The original is taken only on the first change. Editing 10 to 12, posting, then 12 to 15
        // keeps 10, and Delta reports 10 to 15 as one change.
        if (m_status[rec] == Status::Unchanged)
            m_originals[rec] = m_editBackup;
        // A new record edited again before it is sent stays Inserted, since the provider has not
        // seen it yet.
        logChange(rec, m_status[rec] == Status::Inserted ? Status::Inserted : Status::Modified);
    }
    m_editBackup.clear();
    m_modified = false;
    m_calcRecord = -1;
    setState(DataSetState::Browse);
    notify(DataEvent::RecordChanged, nullptr, m_cur);
    fire(AfterPost);
}

void ClientDataSet::Cancel()
{
    checkActive();
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    fire(BeforeCancel);
    const int row = m_cur;
    const uint32_t rec = uint32_t(activeRecord());
    if (m_state == DataSetState::Insert) {
        removeViewRow(row);
        // The record never reached the log, so no log entry needs removing. Its place in the store
        // stays, marked Dead, to keep the other record numbers fixed.
        m_status[rec] = Status::Dead;
        m_assigned.erase(rec);
        // Cancelling the last of 4 rows leaves 3, and the cursor goes from row 3 to min(3, 2) = 2.
        setCursor(view().empty() ? -1 : std::min(row, int(view().size()) - 1));
        m_bof = m_eof = view().empty();
        m_state = DataSetState::Browse;
        notify(DataEvent::RowRemoved, nullptr, row);
        notify(DataEvent::StateChanged);
    } else {
        m_store.setRecordValues(rec, m_editBackup);
        m_state = DataSetState::Browse;
        m_calcRecord = -1;
        notify(DataEvent::StateChanged);
        notify(DataEvent::RecordChanged, nullptr, row);
    }
    m_editBackup.clear();
    m_modified = false;
    fire(AfterCancel);
}

void ClientDataSet::Delete()
{
    checkActive();
    if (m_state == DataSetState::Insert) {
        Cancel();
        return;
    }
    if (IsEmpty())
        raise(QStringLiteral("Cannot perform this operation on an empty dataset"),
              QStringLiteral("لا يمكن تنفيذ هذه العملية على مجموعة بيانات فارغة"));
    if (m_readOnly)
        raise(QStringLiteral("Cannot modify a read-only dataset"),
              QStringLiteral("لا يمكن تعديل مجموعة بيانات للقراءة فقط"));
    fire(BeforeDelete);
    fire(BeforeScroll);
    const int row = m_cur;
    const uint32_t rec = uint32_t(activeRecord());
    // Unposted edits are undone first, so the original saved below holds the values from before
    // the edit.
    if (m_state == DataSetState::Edit)
        m_store.setRecordValues(rec, m_editBackup);
    switch (m_status[rec]) {
    // A new record that was never sent leaves the log altogether, since the provider needs no word
    // of it. It is surely in the log, because an unposted insert has gone to Cancel above.
    case Status::Inserted:
        m_status[rec] = Status::Dead;
        m_log.erase(std::find(m_log.begin(), m_log.end(), rec));
        m_assigned.erase(rec);
        break;
    case Status::Unchanged:
        m_originals[rec] = m_store.recordValues(rec);
        logChange(rec, Status::Deleted);
        break;
    // A Modified record already has its original and its log entry; only the status changes.
    default:
        m_status[rec] = Status::Deleted;
        break;
    }
    removeViewRow(row);
    setCursor(view().empty() ? -1 : std::min(row, int(view().size()) - 1));
    m_bof = m_eof = view().empty();
    m_editBackup.clear();
    m_modified = false;
    m_state = DataSetState::Browse;
    notify(DataEvent::RowRemoved, nullptr, row);
    notify(DataEvent::StateChanged);
    fire(AfterDelete);
    fire(AfterScroll);
}

void ClientDataSet::insertViewRow(int row, uint32_t record)
{
    if (!m_filterActive) {
        m_all.insert(m_all.begin() + row, record);
        return;
    }
    // View rows and m_all positions differ under a filter. With m_all 0, 1, 2, 3 and m_view 1, 3,
    // inserting record 4 at view row 1 finds record 3 and gives 0, 1, 2, 4, 3 and 1, 4, 3. The
    // search must come before m_view changes.
    auto at = m_all.end();
    if (row < int(m_view.size()))
        at = std::find(m_all.begin(), m_all.end(), m_view[row]);
    m_all.insert(at, record);
    m_view.insert(m_view.begin() + row, record);
}

void ClientDataSet::removeViewRow(int row)
{
    // The record number is read before either list is changed. m_base is left alone, so
    // CancelUpdates can bring a deleted row back.
    const uint32_t record = view()[row];
    if (m_filterActive)
        m_view.erase(m_view.begin() + row);
    m_all.erase(std::find(m_all.begin(), m_all.end(), record));
}

// ---- change log -----------------------------------------------------------

void ClientDataSet::logChange(uint32_t record, Status status)
{
    // A record is logged once, at the place of its first change, and later changes only update its
    // status.
    if (std::find(m_log.begin(), m_log.end(), record) == m_log.end())
        m_log.push_back(record);
    m_status[record] = status;
}

QVariant ClientDataSet::userValue(int slot, const QVariant &stored) const
{
    if (!stored.isValid())
        return QVariant();
    const QVariant value = m_dataFields[slot]->fromStored(stored);
    // Int values are widened to 64 bits, so the log carries integers in one type. Null stays null
    // and is not turned into 0.
    return value.typeId() == QMetaType::Int ? QVariant(qlonglong(value.toInt())) : value;
}

remote::ChangeLog ClientDataSet::Delta() const
{
    remote::ChangeLog log;
    for (uint32_t rec : m_log) {
        remote::Change change;
        const auto original = m_originals.find(rec);
        // Modified and Deleted records carry all their original values; an Inserted one has none
        // and sends an empty set.
        if (original != m_originals.end())
            for (size_t i = 0; i < m_dataFields.size(); ++i)
                change.original.insert(m_dataFields[i]->FieldName(), userValue(int(i), original->second[i]));
        switch (m_status[rec]) {
        case Status::Inserted: {
            change.kind = remote::ChangeKind::Insert;
            const auto assigned = m_assigned.find(rec);
            for (size_t i = 0; i < m_dataFields.size(); ++i) {
                const QVariant stored = m_store.value(int(i), rec);
                const bool set = assigned != m_assigned.end() && i < assigned->second.size() && assigned->second[i];
                // A field that is null is sent only if it was assigned, so the receiver can tell a
                // chosen null from a field left alone.
                if (set || stored.isValid())
                    change.changed.insert(m_dataFields[i]->FieldName(), userValue(int(i), stored));
            }
            break;
        }
        case Status::Modified:
            change.kind = remote::ChangeKind::Modify;
            for (size_t i = 0; i < m_dataFields.size(); ++i) {
                const QVariant stored = m_store.value(int(i), rec);
                // Compared with the first original, not the last Post: a value changed and then
                // changed back is not listed. The iterator is valid here because Post saves an
                // original before it marks a record Modified.
                if (!sameStored(stored, original->second[i], m_dataFields[i]->storageKind()))
                    change.changed.insert(m_dataFields[i]->FieldName(), userValue(int(i), stored));
            }
            break;
        case Status::Deleted:
            change.kind = remote::ChangeKind::Delete;
            break;
        default:
            continue;
        }
        log.push_back(std::move(change));
    }
    return log;
}

// Sends the log and settles each record by the answer. When it throws, the local log and statuses
// are still unchanged, so the call can be repeated. The return value is the number of changes
// refused but tolerated.
int ClientDataSet::ApplyUpdates(int maxErrors)
{
    checkActive();
    CheckBrowseMode();
    if (ChangeCount() == 0)
        return 0;
    if (!m_provider)
        raise(QStringLiteral("Missing data provider or data packet"),
              QStringLiteral("مزود البيانات أو حزمة البيانات غير موجود"));
    const remote::ChangeLog log = Delta();
    remote::ApplyResult result;
    QString error;
    if (!m_provider->applyUpdates(m_providerName, log, maxErrors, &result, &error))
        throw DatabaseError(error.isEmpty() ? QStringLiteral("The changes could not be sent") : error);
    // Fails when nothing was committed because of errors, or when there are more errors than
    // allowed. With maxErrors 0 a single error is enough; a negative limit switches off the second
    // test.
    if ((!result.committed && result.errorCount > 0) || (maxErrors >= 0 && result.errorCount > maxErrors)) {
        const remote::UpdateError first = result.errors.isEmpty() ? remote::UpdateError() : result.errors.first();
        throw DatabaseError(first.message.isEmpty() ? QStringLiteral("The server refused the changes") : first.message,
                            first.code);
    }
    std::vector<uint32_t> kept;
    // An error index is a position in the log sent, and so in m_log, which needs Delta to give one
    // change per entry in the same order. With m_log 4, 7, 9 and an error at index 1, record 7
    // stays pending while 4 and 9 are settled. Two errors on one change keep it once.
    for (const remote::UpdateError &e : result.errors)
        if (e.index >= 0 && e.index < int(m_log.size())
            && std::find(kept.begin(), kept.end(), m_log[e.index]) == kept.end())
            kept.push_back(m_log[e.index]);
    for (uint32_t rec : m_log) {
        if (std::find(kept.begin(), kept.end(), rec) != kept.end())
            continue;
        // A confirmed deletion becomes Dead; a confirmed insert or change becomes the new
        // unchanged state, with no original kept.
        m_status[rec] = m_status[rec] == Status::Deleted ? Status::Dead : Status::Unchanged;
        m_originals.erase(rec);
        m_assigned.erase(rec);
    }
    m_log = kept;
    rebuildBase();
    return result.errorCount;
}

// Accepts all posted changes locally without calling the provider. Afterwards CancelUpdates can no
// longer undo them.
void ClientDataSet::MergeChangeLog()
{
    checkActive();
    CheckBrowseMode();
    for (uint32_t rec : m_log) {
        m_status[rec] = m_status[rec] == Status::Deleted ? Status::Dead : Status::Unchanged;
        m_originals.erase(rec);
    }
    m_log.clear();
    m_assigned.clear();
    rebuildBase();
}

// The base order after applying: the rows now shown that came from the
// server, with deletions still waiting kept where they were.
void ClientDataSet::rebuildBase()
{
    // Takes m_all without the inserts still waiting, then walks the old base to put waiting
    // deletions back. With m_base 0, 1, 2 and record 1 deleted, m_all is 0, 2; record 1 goes in
    // after its predecessor 0 and the result is 0, 1, 2.
    std::vector<uint32_t> base;
    for (uint32_t rec : m_all)
        if (m_status[rec] != Status::Inserted)
            base.push_back(rec);
    uint32_t previous = UINT32_MAX;
    for (uint32_t rec : m_base) {
        if (m_status[rec] == Status::Deleted) {
            // UINT32_MAX means that no living record came before, so the row goes to the front.
            auto at = previous == UINT32_MAX ? base.begin() : std::find(base.begin(), base.end(), previous) + 1;
            base.insert(at, rec);
        }
        // Dead records are not in base, so they cannot serve as the predecessor to search for.
        if (m_status[rec] != Status::Dead)
            previous = rec;
    }
    m_base = base;
}

void ClientDataSet::CancelUpdates()
{
    checkActive();
    // The open edit is thrown away, not posted, so it does not enter the log being undone.
    Cancel();
    const qint64 current = activeRecord();
    for (uint32_t rec : m_log) {
        if (m_status[rec] == Status::Inserted) {
            m_status[rec] = Status::Dead;
            continue;
        }
        // Modified and Deleted records both get their originals back; the deleted ones return to
        // sight through m_base below.
        m_store.setRecordValues(rec, m_originals[rec]);
        m_status[rec] = Status::Unchanged;
    }
    m_originals.clear();
    m_log.clear();
    m_assigned.clear();
    m_all = m_base;
    rebuildView();
    const auto &v = view();
    const auto it = current >= 0 ? std::find(v.begin(), v.end(), uint32_t(current)) : v.end();
    // Stays on the same record if it is still there. Otherwise the old row is cut to the range of
    // the view, so -1 becomes 0 and a row past the end becomes the last.
    setCursor(v.empty() ? -1 : (it != v.end() ? int(it - v.begin()) : std::min(std::max(m_cur, 0), int(v.size()) - 1)));
    m_bof = m_eof = v.empty();
    notify(DataEvent::DataSetChanged);
}

// ---- filter ---------------------------------------------------------------

void ClientDataSet::SetFilter(const QString &expression)
{
    if (Active() && m_filtered)
        CheckBrowseMode();
    // Parsed before anything is stored, so an expression that cannot be read leaves the old filter
    // in place. On a closed dataset only the text is kept, and rebuildView parses it at opening,
    // when the fields are there.
    std::unique_ptr<FilterExpression> parsed;
    if (!expression.trimmed().isEmpty() && Active())
        parsed = std::make_unique<FilterExpression>(expression, *this);
    m_filterText = expression;
    m_filterExpression = std::move(parsed);
    if (Active() && m_filtered) {
        rebuildView();
        setCursor(view().empty() ? -1 : 0);
        m_bof = true;
        m_eof = view().empty();
        notify(DataEvent::DataSetChanged);
    }
}

void ClientDataSet::SetFiltered(bool on)
{
    if (on == m_filtered)
        return;
    if (Active())
        CheckBrowseMode();
    m_filtered = on;
    if (!Active())
        return;
    rebuildView();
    setCursor(view().empty() ? -1 : 0);
    m_bof = true;
    m_eof = view().empty();
    notify(DataEvent::DataSetChanged);
}

bool ClientDataSet::passesFilter(uint32_t record)
{
    ActiveRecordScope scope(*this, -1);
    setOverride(record);
    // The state tells code called from here that a filter is running, and both it and the override
    // are restored on each way out.
    Restore<DataSetState> state(m_state, DataSetState::Filter);
    // The expression and the handler must both accept. The handler is not asked about a record the
    // expression has refused.
    if (m_filterExpression && !m_filterExpression->accepts())
        return false;
    bool accept = true;
    if (OnFilterRecord)
        OnFilterRecord(*this, accept);
    return accept;
}

// Decides which list is the view and fills m_view in m_all order. It does not touch the cursor, so
// callers must follow it with setCursor, or m_curRecord would still refer to the old view.
void ClientDataSet::rebuildView()
{
    if (m_filtered && !m_filterExpression && !m_filterText.trimmed().isEmpty())
        m_filterExpression = std::make_unique<FilterExpression>(m_filterText, *this);
    // Filtering may be switched on with neither text nor handler; m_all then serves directly and
    // m_view stays empty.
    m_filterActive = m_filtered && (m_filterExpression || OnFilterRecord);
    m_view.clear();
    if (!m_filterActive)
        return;
    for (uint32_t rec : m_all)
        if (passesFilter(rec))
            m_view.push_back(rec);
}

// ---- controls -------------------------------------------------------------

void ClientDataSet::DisableControls()
{
    ++m_disableCount;
}

void ClientDataSet::EnableControls()
{
    // Calls nest: only the one that brings the count to 0 goes on, and a call without a matching
    // DisableControls does nothing.
    if (m_disableCount == 0 || --m_disableCount > 0)
        return;
    // The flags are cleared before notifying, so events held back by a handler that disables the
    // controls again are not lost.
    const bool state = std::exchange(m_pendingState, false);
    const bool data = std::exchange(m_pendingData, false);
    if (data)
        notify(DataEvent::DataSetChanged);
    if (state)
        notify(DataEvent::StateChanged);
}

void ClientDataSet::notifySources(DataEvent event, Field *field, int row)
{
    // Opening and closing reach the controls at once even while they are
    // disabled: closing may remove the fields they hold.
    if (m_disableCount > 0 && event != DataEvent::ActiveChanged) {
        // Held-back events shrink to two flags: any number of scrolls and field changes become a
        // single DataSetChanged. An UpdateRecord request is not kept for later.
        if (event == DataEvent::StateChanged)
            m_pendingState = true;
        else if (event != DataEvent::UpdateRecord)
            m_pendingData = true;
        return;
    }
    // Walks a copy, since a source may add or remove sources while it handles the event.
    for (DataSource *source : std::vector<DataSource *>(m_sources))
        source->dataEvent(event, field, row);
}

void ClientDataSet::addDataSource(DataSource *source)
{
    // Adding a source twice has no effect, so it receives each event once.
    if (std::find(m_sources.begin(), m_sources.end(), source) == m_sources.end())
        m_sources.push_back(source);
}

void ClientDataSet::removeDataSource(DataSource *source)
{
    m_sources.erase(std::remove(m_sources.begin(), m_sources.end(), source), m_sources.end());
}

bool ClientDataSet::FocusControl(Field *field)
{
    // Asks the sources in the order they were added and stops at the first one that takes the
    // focus.
    for (DataSource *source : std::vector<DataSource *>(m_sources))
        if (source->focusControl(field))
            return true;
    return false;
}
