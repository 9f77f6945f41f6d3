// The client dataset: typed fields over an in-memory copy of a provider's
// rows (or over rows of its own, for datasets with defined fields), a cursor
// with bookmarks, the browse/edit/insert state machine with the platform's
// events, calculated and lookup fields, a client-side filter and the change
// log that ApplyUpdates sends back through the provider link.
//
// Failures raise DatabaseError; a SilentAbort (or any exception) thrown by a
// before-event ends the operation with the dataset as it was.
#pragma once

#include "Field.h"
#include "ProviderLink.h"
#include "RecordStore.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class DataSource;
class FilterExpression;

enum class DataSetState { Inactive, Browse, Edit, Insert, CalcFields, Filter };

enum class DataEvent {
    ActiveChanged,
    StateChanged,
    DataSetChanged,
    Scrolled,
    RecordChanged,
    FieldChanged,
    RowInserted,
    RowRemoved,
    UpdateRecord
};

enum class LocateOption { CaseInsensitive = 1, PartialKey = 2 };
using LocateOptions = int;
constexpr LocateOptions loCaseInsensitive = int(LocateOption::CaseInsensitive);
constexpr LocateOptions loPartialKey = int(LocateOption::PartialKey);

struct Bookmark
{
    qint64 record = -1;
    bool isValid() const { return record >= 0; }
    friend bool operator==(Bookmark, Bookmark) = default;
};

class ClientDataSet
{
public:
    using Event = std::function<void(ClientDataSet &)>;

    ClientDataSet();
    ~ClientDataSet();
    ClientDataSet(const ClientDataSet &) = delete;
    ClientDataSet &operator=(const ClientDataSet &) = delete;

    // Fields. Defined fields are added while the dataset is closed. Opening
    // without defined data fields creates one field per packet column, ahead
    // of any calculated and lookup fields; closing removes those again.
    Field &AddField(std::unique_ptr<Field> field);
    template <class F, class... Args>
    F &Add(Args &&...args)
    {
        return static_cast<F &>(AddField(std::make_unique<F>(std::forward<Args>(args)...)));
    }
    int FieldCount() const { return int(m_fields.size()); }
    Field *Fields(int index) const { return m_fields[index].get(); }
    Field *FindField(const QString &name) const;
    // Raises DatabaseError "Field 'X' not found".
    Field &FieldByName(const QString &name) const;
    // The fields named in "A;B", in that order; raises for an unknown name.
    std::vector<Field *> GetFieldList(const QString &names) const;

    // The provider the rows come from.
    void SetRemoteServer(ProviderLink *link) { m_provider = link; }
    ProviderLink *RemoteServer() const { return m_provider; }
    void SetProviderName(const QString &name) { m_providerName = name; }
    QString ProviderName() const { return m_providerName; }
    // The dataset's own name on its form (as messages about it name it).
    void SetName(const QString &name) { m_name = name; }
    QString Name() const { return m_name; }
    // Opens on rows given directly instead of a provider's; the dataset keeps
    // them as its own, so opened again after closing it starts empty.
    void SetData(const remote::DataPacket &packet);

    void Open();
    void Close();
    void SetActive(bool active) { active ? Open() : Close(); }
    bool Active() const { return m_state != DataSetState::Inactive; }
    // Opens an empty dataset over the defined fields.
    void CreateDataSet();
    // Fetches the rows again, keeping the cursor on the same key where it can;
    // raises while changes are waiting to be applied.
    void Refresh();
    DataSetState State() const { return m_state; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on) { m_readOnly = on; }

    // Navigation.
    void First();
    void Last();
    void Next()
    {
        if (!stepQuietly())
            MoveBy(1);
    }
    void Prior() { MoveBy(-1); }
    int MoveBy(int distance);
    bool Bof() const { return m_bof; }
    bool Eof() const { return m_eof; }
    // No record to show; a record being inserted counts.
    bool IsEmpty() const { return !Active() || view().empty(); }
    // The records held; a record being inserted counts once it is posted.
    int RecordCount() const;
    // 1-based position of the current record; -1 while inserting or when empty.
    int RecNo() const;
    void SetRecNo(int recNo);
    Bookmark GetBookmark() const;
    bool BookmarkValid(const Bookmark &bookmark) const;
    // Raises DatabaseError "Record not found" for a bookmark of a deleted record.
    void GotoBookmark(const Bookmark &bookmark);
    // Moves to the first record whose fields "A;B" equal `values` (a list for
    // several fields); false, without moving, when none does.
    bool Locate(const QString &keyFields, const QVariant &values, LocateOptions options = 0);
    // The result fields of the first record matching, without moving; Null when none.
    QVariant Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields);

    // Editing.
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    // Lets the controls write what they hold (OnUpdateData) before a post.
    void UpdateRecord();
    // Gives the focus to the first control of the dataset's data sources that
    // shows the field (an edit, or a grid's column); false when none could.
    bool FocusControl(Field *field);
    bool Modified() const { return m_modified; }
    // Posts a pending edit that changed something, cancels one that did not.
    void CheckBrowseMode();

    // The change log.
    int ChangeCount() const { return int(m_log.size()); }
    // The unapplied changes in the order they were first made: for a modify
    // the fetched row and the fields that differ from it, for an insert the
    // fields assigned, for a delete the fetched row.
    remote::ChangeLog Delta() const;
    // Sends the change log to the provider. Raises DatabaseError with the
    // server's message when it reports more errors than `maxErrors` (-1: no
    // limit), keeping the log as it was; else clears the applied entries and
    // answers the error count.
    int ApplyUpdates(int maxErrors);
    // Drops every unapplied change: the rows are back as last fetched.
    void CancelUpdates();
    // Takes the changes as applied.
    void MergeChangeLog();

    // Client-side filter: an expression such as "NameE Like 'ab%'" and/or
    // OnFilterRecord, in force while Filtered is on.
    void SetFilter(const QString &expression);
    QString Filter() const { return m_filterText; }
    void SetFiltered(bool on);
    bool Filtered() const { return m_filtered; }
    std::function<void(ClientDataSet &, bool &accept)> OnFilterRecord;

    // Controls.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }
    // Shows the current values again in every control, e.g. after a field's
    // OnGetText was set on an open dataset.
    void UpdateControls() { notify(DataEvent::DataSetChanged); }

    Event BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    Event BeforeInsert, AfterInsert, OnNewRecord;
    Event BeforeEdit, AfterEdit, BeforePost, AfterPost, BeforeCancel, AfterCancel;
    Event BeforeDelete, AfterDelete, BeforeScroll, AfterScroll, BeforeRefresh, AfterRefresh;
    Event OnCalcFields;

    // For data sources, grids and the table model: rows shown (the record
    // being inserted included) and the current row, 0-based.
    int RowCount() const { return int(view().size()); }
    int CurrentRow() const { return m_cur; }

    // While it lives, fields read the given row (0-based) instead of the
    // current one, calculated fields included: a grid paints and colours
    // rows this way without moving the cursor.
    class ActiveRecordScope
    {
    public:
        ActiveRecordScope(ClientDataSet &dataSet, int row);
        ~ActiveRecordScope();
        ActiveRecordScope(const ActiveRecordScope &) = delete;
        ActiveRecordScope &operator=(const ActiveRecordScope &) = delete;

    private:
        ClientDataSet &m_dataSet;
        qint64 m_saved;
    };

private:
    friend class Field;
    friend class StringField;
    friend class IntegerField;
    friend class FloatField;
    friend class CurrencyField;
    friend class BooleanField;
    friend class DataSource;

    enum class Status : uint8_t { Unchanged, Inserted, Modified, Deleted, Dead };

    const std::vector<uint32_t> &view() const { return m_filterActive ? m_view : m_all; }
    // The record the fields read; -1 when none. Field reads come through
    // here once per field and record, so the common paths are inline.
    qint64 activeRecord() const { return m_active; }
    // The record fields read: the override while one is set, else the
    // current one. Every change to either ends here.
    void setOverride(qint64 record)
    {
        m_override = record;
        m_active = m_override >= 0 ? m_override : m_curRecord;
    }
    // Next in the common walk, inline: browsing with a row after the current
    // one, no scroll event and no data source to tell (disabled controls
    // count as one: they note the move). Anything else takes MoveBy.
    bool stepQuietly()
    {
        const std::vector<uint32_t> &rows = view();
        const size_t next = size_t(m_cur) + 1;
        if (m_state != DataSetState::Browse || m_cur < 0 || next >= rows.size() || BeforeScroll || AfterScroll
            || m_disableCount > 0 || !m_sources.empty())
            return false;
        m_cur = int(next);
        m_curRecord = rows[next];
        if (m_override < 0)
            m_active = m_curRecord;
        m_calcRecord = -1;
        m_bof = m_eof = false;
        return true;
    }
    QVariant storedValue(const Field &field) const;
    QVariant oldStoredValue(const Field &field) const;
    qint64 storedInteger(const Field &field) const
    {
        const qint64 rec = activeRecord();
        if (rec < 0)
            return 0;
        if (field.m_kind != FieldKind::Data)
            return calcInteger(field);
        return m_store.integer(field.m_slot, uint32_t(rec));
    }
    QString storedText(const Field &field) const
    {
        const qint64 rec = activeRecord();
        if (rec < 0)
            return QString();
        if (field.m_kind != FieldKind::Data)
            return calcText(field);
        return m_store.text(field.m_slot, uint32_t(rec));
    }
    qint64 calcInteger(const Field &field) const;
    QString calcText(const Field &field) const;
    void writeField(Field &field, const QVariant &value);
    void writeCalculated(Field &field, const QVariant &value);
    void writeLookupKey(Field &field, const QVariant &value);
    const QVariant &calcValue(const Field &field) const;
    void calculate() const;

    void checkActive() const
    {
        if (m_state == DataSetState::Inactive)
            raiseInactive();
    }
    [[noreturn]] static void raiseInactive();
    void checkEditing(const Field &field) const;
    class Loader;
    void loadPacket(const remote::DataPacket &packet);
    void loadProvider();
    void createDefaultFields(const QVector<remote::PacketColumn> &columns);
    void destroyDefaultFields();
    void bindFields();
    void attachField(Field &field);
    RecordStore emptyStore() const;
    void resetRows();
    void finishOpen();
    void setCursor(int row);
    void insertRecord(bool append);
    void removeViewRow(int row);
    void insertViewRow(int row, uint32_t record);
    void rebuildView();
    bool passesFilter(uint32_t record);
    void logChange(uint32_t record, Status status);
    void rebuildBase();
    bool matches(uint32_t record, const std::vector<Field *> &fields, const std::vector<QVariant> &stored,
                 LocateOptions options);
    std::vector<QVariant> keyValuesFor(const std::vector<Field *> &fields, const QVariant &values) const;
    int findRow(const std::vector<Field *> &fields, const std::vector<QVariant> &stored, LocateOptions options);
    QVariant userValue(int slot, const QVariant &stored) const;
    void setState(DataSetState state);
    // Tells the data sources, or notes it for EnableControls while the
    // controls are disabled; nothing to do (and inline) when there are none.
    void notify(DataEvent event, Field *field = nullptr, int row = -1)
    {
        if (m_disableCount > 0 || !m_sources.empty())
            notifySources(event, field, row);
    }
    void notifySources(DataEvent event, Field *field, int row);
    void fire(const Event &event)
    {
        if (event)
            event(*this);
    }
    void addDataSource(DataSource *source);
    void removeDataSource(DataSource *source);

    std::vector<std::unique_ptr<Field>> m_fields;
    std::vector<Field *> m_dataFields;
    std::vector<Field *> m_calcFields;
    bool m_defaultFields = false;
    // The default fields of the last opening, taken back by the next one.
    std::vector<std::unique_ptr<Field>> m_retiredFields;

    ProviderLink *m_provider = nullptr;
    QString m_providerName;
    QString m_name;
    std::optional<remote::DataPacket> m_localPacket;

    RecordStore m_store;
    std::vector<uint32_t> m_all; // live records in order
    std::vector<uint32_t> m_view; // those passing the filter, while one is in force
    std::vector<uint32_t> m_base; // the order as last fetched or applied
    std::vector<Status> m_status;
    std::unordered_map<uint32_t, std::vector<QVariant>> m_originals;
    std::vector<uint32_t> m_log;
    std::unordered_map<uint32_t, std::vector<bool>> m_assigned; // fields set in inserted records

    DataSetState m_state = DataSetState::Inactive;
    bool m_readOnly = false;
    int m_cur = -1; // the current row of view(); only setCursor changes it
    qint64 m_curRecord = -1; // the record at that row, -1 for none
    bool m_bof = true;
    bool m_eof = true;
    std::vector<QVariant> m_editBackup;
    bool m_modified = false;
    qint64 m_override = -1;
    qint64 m_active = -1; // activeRecord(), which fields read through a pointer

    mutable std::vector<QVariant> m_calcValues;
    mutable qint64 m_calcRecord = -1;
    mutable bool m_calculating = false;

    QString m_filterText;
    bool m_filtered = false;
    bool m_filterActive = false;
    std::unique_ptr<FilterExpression> m_filterExpression;

    std::vector<DataSource *> m_sources;
    int m_disableCount = 0;
    bool m_pendingState = false;
    bool m_pendingData = false;
};
