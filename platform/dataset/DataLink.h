// Data links: how a control or a grid hears from its data source. DataLink
// turns the source's notices into calls a subclass overrides; FieldDataLink
// serves a control bound to one field by name, with handlers instead.
#pragma once

#include "ClientDataSet.h"

#include <functional>

class DataSource;

class DataLink
{
public:
    DataLink() = default;
    virtual ~DataLink();
    DataLink(const DataLink &) = delete;
    DataLink &operator=(const DataLink &) = delete;

    DataSource *GetDataSource() const { return m_source; }
    void SetDataSource(DataSource *source);
    ClientDataSet *DataSet() const;
    // The source is enabled and its dataset open.
    bool Active() const;
    bool Editing() const;
    // Starts an edit when the source allows it; answers whether the dataset
    // is now editing. A before-event's exception passes through.
    bool Edit();

protected:
    friend class DataSource;
    // Every notice arrives here first; the default spreads it to the calls below.
    virtual void dataEvent(DataEvent event, Field *field, int row);
    virtual void activeChanged() {}
    virtual void dataSetChanged() { recordChanged(nullptr); }
    virtual void dataSetScrolled(int row) { dataSetChanged(); }
    virtual void recordChanged(Field *field) {}
    virtual void editingChanged() {}
    virtual void updateData() {}
    // A field asks for the focus (Field::FocusControl): a link whose control
    // shows that field and can take the focus gives it and answers true.
    virtual bool focusControl(Field *) { return false; }

private:
    DataSource *m_source = nullptr;
};

class FieldDataLink : public DataLink
{
public:
    QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &name);
    // The bound field, null when the dataset is closed or has no such field.
    ::Field *Field() const { return m_field; }
    // Set by the control when the user changed its text; cleared when the
    // record changes or the control has written its value.
    bool Modified() const { return m_modified; }
    void SetModified() { m_modified = true; }
    // Shows the field's value again, dropping what the user typed.
    void Reset();
    // Writes a pending change now (before leaving the control).
    void UpdateRecord();
    bool CanModify() const;

    std::function<void()> OnDataChange;
    std::function<void()> OnUpdateData;
    std::function<void()> OnEditingChange;
    std::function<void()> OnActiveChange;
    // Asked when the bound field wants the focus; true when the control took it.
    std::function<bool()> OnFocusControl;

protected:
    void activeChanged() override;
    void dataSetChanged() override;
    void recordChanged(::Field *field) override;
    void editingChanged() override;
    void updateData() override;
    bool focusControl(::Field *field) override;

private:
    void bind();

    QString m_fieldName;
    ::Field *m_field = nullptr;
    bool m_modified = false;
};
