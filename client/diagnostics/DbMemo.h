// The data-aware memo of the report and result screens: a plain-text box
// bound to one text field of a data source. It shows the field's text; the
// first keystroke that changes the text puts the dataset into edit state (a
// refusal of the dataset's checks leaves the text as it is and the key
// unused); leaving the memo, or posting the record, writes the text into the
// field. With a maximum length it accepts no more characters than the
// field's column holds, so a long text never makes the save fail: typing
// stops at the limit and pasted text is cut there.
#pragma once

#include "platform/dataset/DataLink.h"

#include <QPlainTextEdit>

class DataSource;

class TDbMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TDbMemo(QWidget *parent = nullptr);

    void setDataSource(DataSource *source) { m_link.SetDataSource(source); }
    void setDataField(const QString &name) { m_link.SetFieldName(name); }
    QString DataField() const { return m_link.FieldName(); }
    // 0: no limit.
    void setMaxLength(int length) { m_maxLength = length; }
    int maxLength() const { return m_maxLength; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showField();
    void writeField();
    // Puts the dataset into edit state; false (with a beep) when refused.
    bool startEdit();
    // Cuts the text back to the maximum length, keeping the cursor.
    void keepWithinLimit();

    FieldDataLink m_link;
    int m_maxLength = 0;
    bool m_showing = false;
};
