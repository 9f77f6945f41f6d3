// The data-aware edit: shows its field's display text, and its edit text
// while it has the focus. The first keystroke that changes the text puts the
// dataset into edit state (a dataset or field that refuses leaves the text
// as it is); Esc brings the field's value back; leaving the edit, or posting
// the record, writes the text into the field through the field's own text
// rule. On entering, the edit aligns its text by its direction without
// touching the field, which other controls show too. An edit of a float,
// currency or BCD field switches the keyboard to English while it has the
// focus, and back to the application's language when it loses it. Entered
// by Tab its whole text is selected; a number field showing zero takes the
// first typed character in place of the zero. An edit of a date or a clock
// time is a date box (TvelEdit): entered by a click too, its text is selected.
#pragma once

#include "DataBound.h"
#include "TvelEdit.h"
#include "platform/dataset/DataLink.h"

class DataSource;

class TveldbEdit : public TvelEdit, public DataBound
{
    Q_OBJECT
public:
    explicit TveldbEdit(QWidget *parent = nullptr);

    DataSource *dataSource() const { return m_link.GetDataSource(); }
    DataSource *boundDataSource() const override { return dataSource(); }
    void setDataSource(DataSource *source) { m_link.SetDataSource(source); }
    QString DataField() const { return m_link.FieldName(); }
    void setDataField(const QString &name) { m_link.SetFieldName(name); }
    ::Field *Field() const { return m_link.Field(); }
    FieldDataLink &dataLink() { return m_link; }
    bool IsDateBox() const override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showField();
    bool numericField() const;
    // A number field showing its zero as it stands: the first typed
    // character replaces the zero instead of joining it.
    bool showsUntouchedZero() const;
    bool changesText(QKeyEvent *event) const;
    // Puts the dataset into edit state; false (with a beep) when refused.
    bool startEdit();
    void writeField();

    FieldDataLink m_link;
    bool m_writing = false;
};
