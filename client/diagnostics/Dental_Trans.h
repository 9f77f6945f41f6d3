// The dental laboratory transactions (screen key Dental_Trans): one piece
// of work sent to a laboratory at a time, naming the tooth, patient,
// laboratory, doctor and technician, with its date, time, remarks and cost,
// and the tooth's picture beside it.
//
// The toolbar: Perior (PgUp) and Next (PgDn) while browsing, Add (F4),
// Delete (Ctrl+Del, after a question), Save (F12), Cancel (Ctrl+F12) and
// Close (Esc; with a change not saved it asks first). A save goes to the
// server's dental laboratory service, which numbers a new transaction
// inside its insert; a refusal (a missing tooth, patient, laboratory,
// doctor or technician, messages 1-5, or one of the server's) shows why and
// keeps the record being edited with everything typed. The decisions
// without a window are TeethTransactionRules.
#pragma once

#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "toolkit/core/TxBiStrings.h"

#include <QWidget>

class QLabel;
class TDbMemo;
class TvelForm;
class TvelSpeedButton;
class TveldbEdit;
class TveldbFixedDropList;
class TveldbSpeedButton;

class TTeethTransactions : public QWidget
{
public:
    explicit TTeethTransactions(QWidget *parent = nullptr);
    ~TTeethTransactions() override;

    // Fills the drop lists and reads every transaction; false when the
    // window must not open (a failure was shown as "<form>: <reason>").
    bool Open();

    ClientDataSet &db() { return m_db; }
    static const TxBiStrings &Strings();
    // The patient picker's and the calendar's work once a choice is made:
    // the record goes into editing (a new one on an empty set) and takes it.
    void SetPatient(qint64 custId);
    void SetDate(int date);
    // Whether the tooth's picture is shown.
    bool HasPicture() const;

    TvelForm *Fx = nullptr;
    TveldbEdit *xTrans_Id = nullptr;
    TveldbFixedDropList *cbLab = nullptr;
    TveldbFixedDropList *cbDoctor = nullptr;
    TveldbFixedDropList *cbTechn = nullptr;
    TveldbFixedDropList *cbTooth = nullptr;
    TveldbEdit *xTrans_date = nullptr;
    TvelSpeedButton *btnDate = nullptr;
    TveldbEdit *xTrans_Time = nullptr;
    TDbMemo *xRemarks = nullptr;
    TveldbEdit *xCost = nullptr;
    TveldbEdit *xCustName = nullptr;
    TvelSpeedButton *btnPatient = nullptr;
    QLabel *imgTooth = nullptr;
    TveldbSpeedButton *btnPrior = nullptr;
    TveldbSpeedButton *btnNext = nullptr;
    TveldbSpeedButton *btnAdd = nullptr;
    TveldbSpeedButton *btnDelete = nullptr;
    TveldbSpeedButton *btnSave = nullptr;
    TveldbSpeedButton *btnCancel = nullptr;
    TvelSpeedButton *btnClose = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void build();
    void hookEvents();
    void startEditing();
    void newRecord();
    void beforePost();
    void beforeDelete();
    void calcFields();
    void showPicture();
    QString patientName(qint64 custId);

    ClientDataSet m_db;
    DataSource m_ds;
    qint64 m_nameOf = -1; // the patient whose names are cached
    QString m_nameA, m_nameE;
};

// "LoadTeethTransactions": without the Open right of Dental_Trans "You do
// not have permission to do this task" and nothing opens; an open window is
// brought forward, else a new one opens.
void ShowTeethTransactions();
