// A read-only date box with its "..." button, as the user log and the
// date-range prompt use them: it holds an Integer date (0 = not set), shows
// it "dd/mm/yyyy" as every screen shows a date, the button picks
// a Gregorian date, and Backspace (in boxes that allow it) empties the box.
#pragma once

#include <QObject>
#include <QString>

class QBoxLayout;
class QWidget;
class TvelEdit;
class TvelLabel;
class TvelBitBtn;

// The text of an Integer date, "dd/mm/yyyy" in both languages; "" for 0.
QString DateBoxText(int intDate, bool arabic);

class DateBox : public QObject
{
public:
    DateBox(QWidget *parent, const QString &boxName, const QString &buttonName, bool backspaceClears);

    TvelEdit *edit() const { return m_edit; }
    TvelBitBtn *button() const { return m_button; }
    int date() const { return m_date; }
    void setDate(int intDate);
    // Opens the Gregorian picker on the date (today when unset); a picked date replaces it.
    void pick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TvelEdit *m_edit;
    TvelBitBtn *m_button;
    int m_date = 0;
    bool m_backspaceClears;
};
