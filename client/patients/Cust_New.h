// The new-patient form: a modal dialog that always starts on a new, empty
// patient of the first file type; the patient pickers open it from their New
// buttons and take the saved patient's number back. Save (F12) checks and
// saves and closes; Close (Enter) saves a pending patient first and closes;
// Cancel (Esc) drops him and closes. The rights of screen key Cust_New guard
// adding and editing.
//
// The form shows the numbers the patient would get if saved now; the server
// gives the real ones inside the save (a number another workstation took in
// the meantime is not given twice). A file number typed over the shown one is
// kept when no patient of any file type has it.
#pragma once

#include "platform/base/Currency.h"

#include <QDialog>
#include <memory>

class ClientDataSet;
class PatientFile;
class TvelForm;
class TveldbFixedDropList;
class TveldbText;

class TCustNew : public QDialog
{
public:
    explicit TCustNew(QWidget *parent = nullptr);
    ~TCustNew() override;

    // Fills the lists and starts the new patient's row; false when it could
    // not (the reason was shown).
    bool Open();

    PatientFile &file() const { return *m_file; }
    ClientDataSet &db() const;
    // The patient saved in the form, 0 when none was.
    Currency SavedCustId() const;

    void Save();
    void CancelPatient();
    void ClosePatient();

    TvelForm *Fx = nullptr;
    TveldbFixedDropList *xFile_type = nullptr;
    TveldbText *lbCust_id = nullptr;

private:
    void buildToolbar(class QBoxLayout *layout);
    void newRecord(ClientDataSet &ds);
    void lockUsedPatient();

    std::unique_ptr<PatientFile> m_file;
};

// The file type box, the file number box and the patient number of the
// new-patient forms, placed in the grid from `row` on; answers the next row.
int AddNewPatientNumberBoxes(QWidget *form, PatientFile &file, class QGridLayout *grid, int row,
                             TveldbFixedDropList *&fileType, TveldbText *&custId);
// A new row of the new-patient forms: the first file type, and the numbers a
// save would give now (the file number as the provisional one).
void StartNewPatientNumbers(PatientFile &file, ClientDataSet &ds);

// Shows the new-patient form modally; the number of the patient saved in it,
// 0 when the user left without saving (or the form could not open).
Currency ShowCustNew();
