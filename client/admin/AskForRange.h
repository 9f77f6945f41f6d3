// The date-range prompt: a small modal dialog asking for the first and last
// day of a range, both starting at today's Gregorian date. A range whose first
// day comes after its last is refused with a message and the dialog stays open.
#pragma once

#include <QDate>
#include <QDialog>

class DateBox;
class TvelBitBtn;
class TvelForm;

class TAskForRangeF : public QDialog
{
public:
    explicit TAskForRangeF(QWidget *parent = nullptr, QDate today = QDate::currentDate());

    TvelForm *Fx = nullptr;
    DateBox *From = nullptr;
    DateBox *To = nullptr;
    TvelBitBtn *btnOk = nullptr;
    TvelBitBtn *btnCancel = nullptr;

private:
    void okClick();
};

// True on Ok, with the range in from and to (Integer dates); false otherwise.
bool AskForDateRange(int &from, int &to);
