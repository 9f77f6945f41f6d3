// The filter dialog of the patient files browser: file type, file numbers
// ("1-5, 7"), registration dates (one date or two, the calendar button
// appending a second), patient name, nationality, company and class (the
// company's classes). Ok (Enter) refuses file numbers without a file type
// (message 1) and a number list or dates that do not read, and otherwise
// builds the condition (PatientConditions::CustFilterCondition); Ok and
// Cancel do nothing while a list is open.
#pragma once

#include <QDialog>
#include <functional>

class TqalLookupCombo;
class TvelBitBtn;
class TvelEdit;
class TvelEditButton;
class TvelForm;

class TCustFilter : public QDialog
{
public:
    enum Message { MsgNoFileType = 1 };

    explicit TCustFilter(QWidget *parent = nullptr);

    void Load();
    void CompanyChanged();
    void PickDate();
    void Ok();
    int FileType() const;
    QString Condition() const { return m_condition; }

    // Replaceable for tests: the calendar (an Integer date, 0 when cancelled).
    std::function<int()> PickDateFn;

    TvelForm *Fx = nullptr;
    TqalLookupCombo *cbFileType = nullptr;
    TvelEdit *xFileNumbers = nullptr;
    TvelEditButton *xRegDate = nullptr;
    TvelEdit *xName = nullptr;
    TqalLookupCombo *cbNational = nullptr;
    TqalLookupCombo *cbCompany = nullptr;
    TqalLookupCombo *cbClass = nullptr;
    TvelBitBtn *btnOk = nullptr;
    TvelBitBtn *btnCancel = nullptr;

private:
    bool listOpen() const;
    QString m_condition;
};

// On Ok (true): the chosen file type (0 when none) and the condition; on
// Cancel (false) the condition is empty and the file type unchanged.
bool AskForCustFilter(int &fileType, QString &condition);
