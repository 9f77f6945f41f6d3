// What the X-ray form (X_Rays) and the ultrasound form (UltraSound) share:
// one report of a patient in a window of its own, with its number, the
// referring doctor and the radiologist chosen from every doctor, its date,
// time, the patient's name and, for a voided report, "This record is
// deleted."; a toolbar of Delete (Ctrl+Del, a void), Cancel (Ctrl+F12), Save
// (F12), Close, Print (F10) and Refresh (Ctrl+F5), and a Close (Esc) in the
// heading. Each form adds its texts and keeps its own order of the checks
// on an edit (RadiologyRules).
//
// A save goes to the server's diagnostics service, which numbers a new
// report inside its insert; a refusal (a missing doctor, message 16 or 17,
// or one of the server's) shows why and leaves the report being edited with
// everything typed. A voided report refuses every change. Cancelling a new
// report that was never saved closes the window.
#pragma once

#include "client/diagnostics/FormHelpers.h"
#include "client/diagnostics/RadiologyRules.h"
#include "platform/base/Currency.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "toolkit/core/TxBiStrings.h"

#include <QWidget>
#include <functional>

class QGridLayout;
class QVBoxLayout;
class TDbMemo;
class TvelForm;
class TvelLabel;
class TveldbEdit;
class TveldbFixedDropList;
class TveldbSpeedButton;
class TvelSpeedButton;

class TRadiologyForm : public QWidget
{
public:
    ~TRadiologyForm() override;

    // Fills the doctor lists, reads the report and, for report 0, starts a
    // new one for the patient; false when the window must not open (a
    // failure was shown as "<form>: <reason>", or a refusal).
    bool Open();

    diagnostics::DiagnosticKind Kind() const { return m_kind; }
    ClientDataSet &db() { return m_db; }
    DataSource &source() { return m_ds; }
    // The report's number, 0 while it is new.
    int ReportNumber() const;
    static const TxBiStrings &Strings();

    // The toolbar's own actions.
    void Delete();
    void Refresh();
    void Print();

    TvelForm *Fx = nullptr;
    TveldbEdit *xTrans_Id = nullptr;
    TveldbFixedDropList *cbRefDoctor = nullptr;
    TveldbFixedDropList *cbRadDoctor = nullptr;
    TveldbEdit *xTrans_date = nullptr;
    TveldbEdit *xTimeStr = nullptr;
    TveldbEdit *xCustName = nullptr;
    TvelLabel *lbDeletedStatus = nullptr;
    TveldbSpeedButton *btnDelete = nullptr;
    TveldbSpeedButton *btnCancel = nullptr;
    TveldbSpeedButton *btnSave = nullptr;
    TvelSpeedButton *btnClose = nullptr;
    TveldbSpeedButton *btnPrint = nullptr;
    TveldbSpeedButton *btnRefresh = nullptr;
    TvelSpeedButton *btnHeadClose = nullptr;

protected:
    // The form of `kind` for report `number` (0: a new one) of `patient`.
    TRadiologyForm(diagnostics::DiagnosticKind kind, int number, Currency patient, const QString &objectName,
                   const QString &caption_e, const QString &caption_a, QWidget *parent);

    // A memo bound to a text column of the report.
    TDbMemo *boundMemo(const QString &name, const QString &field, int maxLength);
    // Where the form's own texts go, below the header.
    QVBoxLayout *content() const { return m_content; }
    // The report's texts as the server saves them.
    virtual void fillTexts(diagnostics::RadiologyReport &report) = 0;
    // The second Open check of the ultrasound form; true when the window may open.
    virtual bool mayOpen() const { return true; }
    virtual void print(int number) = 0;
    // The column of the time, Trans_Time or Trans_time.
    virtual QString timeField() const = 0;

private:
    void buildToolbar(QVBoxLayout *layout);
    void buildHeader(QGridLayout *grid);
    void hookEvents();
    void openReport(int number);
    void newRecord();
    void beforeEdit();
    void beforePost();
    void calcFields();
    void showDeletedStatus();

    diagnostics::DiagnosticKind m_kind;
    int m_number;
    Currency m_patient;
    ClientDataSet m_db;
    DataSource m_ds;
    QVBoxLayout *m_content = nullptr;
    PatientNameCache m_names;
};

// The open procedures' steps: without the Open right of the form's key
// "You do not have permission to do this task" and nothing opens; a patient
// of 0 is asked for (a cancelled pick opens nothing); then `make` builds a
// new window for the patient, which shows when it opened.
void ShowRadiologyForm(diagnostics::DiagnosticKind kind, Currency patient,
                       const std::function<TRadiologyForm *(Currency patient)> &make);
