// The drop-down list that shows names and hands back a hidden value: item i
// stands for line i of the value list. Data reads the value of the first item
// whose text equals the shown text (without regard to case) and writes by
// selecting the item of a value; keys move between the form's controls while
// the list is closed. The Vel and Qal lookup combos build on it.
//
// Typing goes into the text even while the list is open (the first key
// replaces the name shown): the list marks the item the typed text names,
// and Enter, Tab or leaving the combo takes the item the typed text names
// (the one it equals, else begins, else holds), as if chosen from the list,
// whatever row the mouse passes over; a row chosen with the arrow keys
// after typing is taken instead.
#pragma once

#include <QComboBox>
#include <QStringList>

class LookupComboBase : public QComboBox
{
    Q_OBJECT
public:
    explicit LookupComboBase(QWidget *parent = nullptr);

    const QStringList &Values() const { return m_values; }
    void setValues(const QStringList &values) { m_values = values; }
    // Empty when there are no values or no item shows.
    QString Data() const;
    // Selects the item of the value; none (and an empty text) when no value matches.
    void setData(const QString &value);
    bool DataIsBlank() const { return Data().trimmed().isEmpty(); }
    bool TextInItems() const;
    // Removes the items, the text and the values.
    void Clear();
    bool LimitToList() const { return m_limitToList; }
    void setLimitToList(bool limit) { m_limitToList = limit; }
    // Back to the text shown when the combo got the focus; closes the list.
    virtual void RestoreText();
    // The item a typed text names: the one it equals, else the first one it
    // begins, else the first one holding it (all without regard to case);
    // -1 for none or an empty text.
    int indexNamedBy(const QString &text) const;
    void showPopup() override;

signals:
    void Change();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    int indexOfText(const QString &text) const;

private:
    bool listOpen() const;
    // The typed text taken as the item it names: selected and reported as
    // chosen (activated); nothing when it names none.
    void takeTypedText();
    // Closes the open list and takes the typed text as above.
    void closeTakingTypedText();
    // The open list marks the item the text names.
    void markNamedItem();
    bool m_typed = false; // the text was typed since the last choice

    QStringList m_values;
    QString m_entryText;
    bool m_limitToList = false;
    bool m_refusing = false;
};
