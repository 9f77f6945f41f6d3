// The patient editor: one patient of a file type, or a new patient of that
// type, in a window of the main window's work area (a new window at every
// call). Save checks and saves the patient and closes the window; Cancel
// drops the changes (and closes a window opened for a new patient that saved
// nothing); Close, also Esc, asks before it drops changes not saved. The
// rights of screen key Cust_Edit guard opening, adding and editing; no unit
// registers that key, so only a user whose rights list it can be refused.
//
// A new patient's numbers are given by the server when he is saved: the next
// Cust_id ever given, and, unless a file number was typed, the largest file
// number of his file type plus one. A typed file number must not belong to a
// patient of any file type.
#pragma once

#include "platform/base/Currency.h"

#include <QWidget>
#include <memory>

class ClientDataSet;
class PatientFile;
class TvelForm;
class TvelLabel;
class TveldbEdit;

class TCustEdit : public QWidget
{
public:
    // For the patient custId of the file type, or a new patient of the file
    // type when newPatient is set.
    TCustEdit(int fileType, qint64 custId, bool newPatient, QWidget *parent = nullptr);
    ~TCustEdit() override;

    // Fills the lists, reads the patient and, for a new one, starts his row;
    // false when it could not (the reason was shown).
    bool Open();

    PatientFile &file() const { return *m_file; }
    ClientDataSet &db() const;
    int FileType() const { return m_fileType; }

    // The toolbar's actions (its buttons are the patient file's).
    void Save();
    void CancelChanges();
    void Print();

    TvelForm *Fx = nullptr;
    TvelLabel *lbFileTypeName = nullptr;
    TveldbEdit *xCust_id = nullptr;
    TveldbEdit *xReg_date = nullptr;

private:
    void buildToolbar(class QBoxLayout *layout);
    void buildHeader(class QGridLayout *grid);
    void closeQuery(bool &canClose);
    void handBackToBrowser();

    int m_fileType;
    qint64 m_custId;
    bool m_newPatient;
    std::unique_ptr<PatientFile> m_file;
};

// Opens a new editor: on the patient custId (his file type and number read
// from Customers; fileType is then not used), or on a new patient of the file
// type when custId is 0 or the patient's file number is 0. Refused with
// "You do not have permission to do this task" without the open right of
// Cust_Edit. Returns at once; the editor is not modal.
void ShowCustEdit(int fileType, int fileId, Currency custId);
