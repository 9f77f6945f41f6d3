// What the patient editor (Cust_Edit) and the new-patient form (Cust_New)
// share: the patient's one row of Customers with its data source, the bound
// boxes of the patient's details, the Male box that always shows the opposite
// of Female, the birth-date button, the age kept up with the birth date, the
// screen key's rights on the row, and the save.
//
// A save posts the row: the form's checks run (PatientRules), then the row
// goes to the server's patient service, which gives a new patient both of his
// numbers inside the one transaction that writes him. A refusal, of the checks
// or of the server, shows why and leaves the row being edited with everything
// typed, so nothing is lost and the user may correct it and save again. The
// duplicate-name question is asked once per window: a name the user accepted
// is not asked about again.
#pragma once

#include "client/patients/PatientRules.h"
#include "client/patients/PatientSaving.h"
#include "domain/patients/PatientRecord.h"
#include "platform/base/Currency.h"
#include "toolkit/core/TxBiStrings.h"

#include <QDate>
#include <QKeyCombination>
#include <QString>
#include <functional>
#include <memory>

class ClientDataSet;
class DataSource;
class Field;
class QGridLayout;
class QHBoxLayout;
class QWidget;
class TqalDBCheckBox;
class TvelCheckBox;
class TvelForm;
class TveldbEdit;
class TveldbEditButton;
class TveldbFixedDropList;
class TveldbSpeedButton;
class TvelSpeedButton;

class PatientFile
{
public:
    // The messages both forms show (the editor's table and the new form's).
    enum Message {
        MsgCloseUnsaved = 8, // the editor's Close with changes not saved
    };
    static const TxBiStrings &Strings();

    // `form` owns the boxes; `fx` is its form manager (for the messages).
    PatientFile(QWidget *form, TvelForm *fx, PatientForm kind, const QString &providerName, const QString &screenKey);
    ~PatientFile();
    PatientFile(const PatientFile &) = delete;
    PatientFile &operator=(const PatientFile &) = delete;

    ClientDataSet &db() const { return *m_db; }
    DataSource &source() const { return *m_source; }
    Field &field(const char *name) const;

    // Adds the detail boxes, with their captions, to the grid from `row` on
    // and answers the next free row.
    int AddDetails(QGridLayout *grid, int row);
    // The bound file number box (the caller places it).
    TveldbEdit *MakeFileNumberBox();
    // The toolbar of both forms: Save (F12) and Cancel (Esc), enabled while
    // the row is being edited, Close on `closeKey`, always enabled, and a
    // hidden Print (F10), enabled while a patient is shown without editing.
    // The form connects their clicks.
    QHBoxLayout *MakeToolbar(QKeyCombination closeKey);

    // Fills the nationality and class lists.
    void FillLists();
    // Reads the patient's row (PatientRules::PatientRowSql);
    // false when it could not be read (the reason was shown).
    bool OpenPatient(qint64 custId);

    // The patient saved in this window, 0 while none was.
    qint64 SavedCustId() const { return m_savedCustId; }
    bool SavedOnce() const { return m_savedCustId > 0; }
    // The editor opened on a new patient: the duplicate-name question is
    // asked until it saved.
    void setOpenedNew(bool on) { m_openedNew = on; }
    // The new form's proposed file number; the box still holding it at the
    // save lets the server take the next free one.
    void setProvisionalFileId(int fileId) { m_provisionalFileId = fileId; }
    // The box a refusal about the file type focuses.
    void setFileTypeBox(QWidget *box) { m_fileTypeBox = box; }

    // Replaceable for tests: the calendar of the birth-date button (an
    // Integer date in the calendar asked for, 0 when cancelled) and today.
    std::function<int(bool hijri)> PickDate;
    std::function<QDate()> Today;
    // The form's own values of a new row.
    std::function<void(ClientDataSet &)> OnNewRecord;
    // Runs after the row was saved on the server and posted.
    std::function<void()> AfterSave;
    // A form of its own kind: runs first when the row is posted (before the
    // checks), and sends the row in place of the patient service's save.
    std::function<void()> BeforeChecks;
    std::function<PatientSaveAnswer(const patients::PatientRecord &, patients::FileNumbering)> SaveOnServer;

    // The Close of the new-patient forms: posts a pending edit (a refusal
    // aborts and keeps the form), then closes the dialog with Ok when a
    // patient was saved in it, else with Cancel.
    void CloseNewPatientForm(class QDialog &form);
    // The birth-date button: on a picked day the row goes into editing and
    // takes it.
    void PickBirthDate();
    // The Male box was clicked: Female turns over.
    void MaleClicked();
    // True while the row holds changes not posted.
    bool HasUnsavedChanges() const;
    // Today's Integer date of the working calendar.
    int TodayIntDate() const;

    TveldbSpeedButton *btnSave = nullptr;
    TveldbSpeedButton *btnCancel = nullptr;
    TvelSpeedButton *btnClose = nullptr;
    TveldbSpeedButton *btnPrint = nullptr;
    TveldbEdit *xFile_id = nullptr;
    TveldbEdit *xCust_name = nullptr;
    TveldbEdit *xCust_name_e = nullptr;
    TveldbEdit *xPhone = nullptr;
    TveldbEditButton *xBirth_date = nullptr;
    TveldbEdit *xCust_Age = nullptr;
    TqalDBCheckBox *xFemale = nullptr;
    TvelCheckBox *xMale = nullptr;
    TveldbFixedDropList *xNational_id = nullptr;
    TveldbEdit *xAddress = nullptr;
    TveldbFixedDropList *xClass_id = nullptr;
    TqalDBCheckBox *xIs_active = nullptr;
    TveldbEdit *xCard_id = nullptr;
    TveldbEdit *xRemarks = nullptr;

private:
    class ServerChecks;

    TveldbEdit *boundEdit(const char *name, const char *fieldName);
    void newRecord();
    void beforePost();
    void dataChanged(Field *changed);
    void showMale();
    PatientEntry entryOfRow() const;
    patients::PatientRecord recordOfRow() const;
    QWidget *focusOf(PatientFocus focus) const;

    QWidget *m_form;
    TvelForm *m_fx;
    PatientForm m_kind;
    QString m_provider;
    QString m_screenKey;
    std::unique_ptr<ClientDataSet> m_db;
    std::unique_ptr<DataSource> m_source;
    QWidget *m_fileTypeBox = nullptr;
    qint64 m_savedCustId = 0;
    bool m_openedNew = false;
    int m_provisionalFileId = 0;
    QString m_confirmedName; // the name whose duplicate the user accepted
};
