// The follow-up of periodic procedures ("Follow Up Periodic Procs", screen
// key FollowUp_PeriodicProcs): every open line of a periodic invoice, cash
// and company, with the sessions of the selected line. From it a session is
// completed and the course of a cash line ended (each one call of the money
// service, TMoneyService.CompleteSession and EndCourse), the cash periodic
// editor and the collecting voucher of the line's invoice are opened by
// command name. Filters: a picked patient, a picked invoice date, an invoice
// number, the start of a patient's name (a quoted literal, never pasted into
// the query). A new window per call.
#pragma once

#include "client/billing/FollowUp_PeriodicProcsRules.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"

#include <QHash>
#include <QWidget>

class QLabel;
class TqalDBGrid;
class TvelCheckBox;
class TvelEdit;
class TvelEditButton;
class TvelForm;
class TvelLabel;
class TvelSpeedButton;

class TFollowUpPeriodicProcs : public QWidget
{
public:
    // `doctorFlag` above 0 lists only the invoices of the logged-in user's doctor.
    explicit TFollowUpPeriodicProcs(int doctorFlag, QWidget *parent = nullptr);
    ~TFollowUpPeriodicProcs() override;

    // Clears the filters and loads; false, having said why, when the list cannot be read.
    bool Open();
    // Loads the lines with the filters and the sessions of the first line.
    void Find();
    void Clear();
    void PickPatient();
    void PickDate();
    // Completes the current session of the current line.
    void CompleteSession();
    // Ends the course of the current cash line, after the question.
    void CancelRemainProcs();
    void OpenBill();
    void Collect();

    ClientDataSet &Lines() { return m_db2; }
    ClientDataSet &Sessions() { return m_db3; }
    FollowUpFilter Filter() const;
    const QString &LastSql() const { return m_lastSql; }
    void SetPickedPatient(qint64 custId, const QString &name);
    void SetPickedDate(int date);

    TvelForm *Fx = nullptr;
    TvelEditButton *Cust_name = nullptr;
    TvelEdit *BillID = nullptr;
    TvelEditButton *FollowUpDate = nullptr;
    TvelSpeedButton *btnFind = nullptr, *btnEmpty = nullptr, *btnExit = nullptr;
    TqalDBGrid *G = nullptr;
    TvelSpeedButton *btnCancelRemainProcs = nullptr, *btnOpenBill = nullptr, *btnCollect = nullptr;
    TvelLabel *ServiceName = nullptr;
    TvelCheckBox *cbShowCompleted = nullptr;
    TqalDBGrid *G2 = nullptr;
    TvelSpeedButton *btnCompleteProc = nullptr;

private:
    void buildFilters(class QBoxLayout *layout);
    void buildLines(class QBoxLayout *layout);
    void buildSessions(class QBoxLayout *layout);
    void addCalculatedFields();
    void loadProcNames();
    void loadSessions();
    void lineScrolled();
    void updateButtons();
    bool hasLine() const;
    int lineInt(const char *field) const;

    int m_doctorFlag;
    qint64 m_custId = 0;
    int m_billDate = 0;
    QString m_lastSql;
    bool m_loading = false;
    QHash<int, QPair<QString, QString>> m_procNames;
    ClientDataSet m_db2; // the lines
    ClientDataSet m_db3; // the sessions of the current line
    DataSource m_ds2;
    DataSource m_ds3;
};

// The front desk's open procedure: the Open right, then a new window for all doctors.
void ShowFollowUpPeriodicProcs();
// The doctors' waiting list's: the same, for the logged-in user's doctor when `doctor` is above 0.
void ShowFollowUpPeriodicProcsForDoctor(int doctor);
