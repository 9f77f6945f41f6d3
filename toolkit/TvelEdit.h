// The toolkit's single-line edit: a data-entry kind that refuses characters
// that cannot belong to a whole or decimal number, typed accessors, fixed
// standard widths (101 + 104 x (n - 1) pixels for sizes 1 to 6) and a height
// of 21, colours for the enabled and disabled states, and Enter and the arrow
// keys moving the focus between the form's controls. A number edit whose
// text is not a number when the focus leaves it shows "Incorrect number."
// once and takes the focus back. A date box is entered with its whole text
// selected, by a click as by Tab, so that a date typed replaces the one shown.
#pragma once

#include <QColor>
#include <QLineEdit>

enum class TxDataEntry { DeAnything, DeInteger, DeFloat };

class TvelEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TvelEdit(QWidget *parent = nullptr);

    TxDataEntry DataEntry() const { return m_dataEntry; }
    void setDataEntry(TxDataEntry entry) { m_dataEntry = entry; }
    int FixedSize() const { return m_fixedSize; }
    void setFixedSizeIndex(int size);
    bool Readonly() const { return isReadOnly(); }
    void setReadonly(bool readOnly) { setReadOnly(readOnly); }
    void setColorEnabled(const QColor &color);
    void setColorDisabled(const QColor &color);

    bool IsEmpty() const { return text().trimmed().isEmpty(); }
    // 0 when empty or not a whole number of 32 bits.
    qint32 AsInteger() const;
    void setAsInteger(qint32 value);
    // 0 when empty or not a number.
    double AsFloat() const;
    void setAsFloat(double value);

    // The date of the text (day, month and year, "dd-mm-yyyy" when written);
    // 0 when empty or no valid date; writing 0 empties the edit.
    double AsDate() const;
    void setAsDate(double value);

    // A box of a date: entered by a click or by Tab, its whole text is
    // selected, so typing replaces it instead of joining it.
    virtual bool IsDateBox() const { return m_dateBox; }
    void setDateBox(bool dateBox) { m_dateBox = dateBox; }

    // True when the text passes the exit check of its data-entry kind.
    bool passesExitCheck() const;
    // Whether a typed character may go into the text as it stands.
    static bool acceptsChar(TxDataEntry entry, const QString &text, QChar c);
    static int fixedWidth(int size);

signals:
    // The exit event, after the exit check.
    void Exit();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyColour();
    void refuseExit();

    TxDataEntry m_dataEntry = TxDataEntry::DeAnything;
    int m_fixedSize = 1;
    QColor m_colorEnabled, m_colorDisabled;
    bool m_refusing = false;
    bool m_dateBox = false;
    bool m_selectAfterClick = false; // entered by a click: select when it is released
};
