// The patient browser's find dialog: patient name (names beginning with it),
// phone number (that phone, unless "*" is typed) and file number. Ok (Enter)
// lists what the boxes find; a patient picked there closes the dialog with
// Ok, so does one saved through New (F4). Cancel (Esc) closes it.
#pragma once

#include "platform/base/Currency.h"

#include <QDialog>

class TvelBitBtn;
class TvelEdit;
class TvelForm;

class TCustFind : public QDialog
{
public:
    explicit TCustFind(QWidget *parent = nullptr);

    // The condition the last Ok built from the boxes.
    QString Condition() const { return m_condition; }
    // The patient picked in the result list or saved through New; 0 when none.
    Currency CustId() const { return m_custId; }

    void Ok();
    void NewPatient();

    TvelForm *Fx = nullptr;
    TvelEdit *xName = nullptr;
    TvelEdit *xPhone = nullptr;
    TvelEdit *xFileNo = nullptr;
    TvelBitBtn *btnOk = nullptr;
    TvelBitBtn *btnCancel = nullptr;
    TvelBitBtn *btnNew = nullptr;

private:
    QString m_condition;
    Currency m_custId;
};
