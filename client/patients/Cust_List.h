// The patient files browser: the file types on one side, the patients of
// the selected type on the other (narrowed by the filter's condition while
// one is set), and the buttons of the patient file under the rights of
// Cust_New (a missing right makes a button do nothing): New (F4), the hidden
// Add, Edit (Ctrl+E) open the patient editor; Delete (Ctrl+Del) asks, then
// deletes through the server, which refuses while any table names the
// patient (message 2); Move (F8) takes a place from the move dialog and
// moves him through the server; Filter (F7) narrows the list and may go to
// a file type; Find (F3) goes to the patient found; Print (F10) previews the
// list of every patient (template "Cust_432"); Refresh (Ctrl+F5) reloads and
// drops the filter; Close (Esc). Activating the window reloads the lists and
// returns to the patient a closing editor handed back, or keeps the current
// one. The browser exists once.
#pragma once

#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"

#include <QWidget>

class TqalDBGrid;
class TvelForm;
class TvelSpeedButton;
class TveldbSpeedButton;

class TCustList : public QWidget
{
public:
    enum Message { MsgNoFileTypes = 1, MsgInUse = 2, MsgDeleteQuestion = 3 };

    explicit TCustList(QWidget *parent = nullptr);
    ~TCustList() override;

    // Refuses without file types (message 1) or when the lists cannot be
    // read; then the window must not show.
    bool Open();
    // What an activation does; the form manager calls it.
    void Activated();

    void Refresh();
    void NewPatient();
    void AddPatient();
    void EditPatient();
    void DeletePatient();
    void MovePatient();
    void Filter();
    void Find();
    void Print();

    // Moves to the file type and, in its patients, to the patient.
    void GoTo(int fileType, qint64 custId);
    ClientDataSet &types() { return m_types; }
    ClientDataSet &patients() { return m_patients; }
    QString Condition() const { return m_condition; }

    TvelForm *Fx = nullptr;
    TqalDBGrid *GTypes = nullptr;
    TqalDBGrid *G = nullptr;
    TveldbSpeedButton *btnAdd = nullptr;
    TveldbSpeedButton *btnDelete = nullptr;
    TveldbSpeedButton *btnEdit = nullptr;
    TvelSpeedButton *btnNew = nullptr;
    TvelSpeedButton *btnFilter = nullptr;
    TveldbSpeedButton *btnPrint = nullptr;
    TveldbSpeedButton *btnMove = nullptr;
    TvelSpeedButton *btnFind = nullptr;
    TvelSpeedButton *btnClose = nullptr;
    TvelSpeedButton *btnRefresh = nullptr;

private:
    void buildToolbar(class QBoxLayout *layout);
    void loadTypes();
    void loadPatients();
    int currentType() const;
    qint64 currentPatient() const;

    ClientDataSet m_types;
    DataSource m_typesSource;
    ClientDataSet m_patients;
    DataSource m_patientsSource;
    QString m_condition;
    bool m_loading = false;
};

// Brings the open browser to the front or opens it.
void ShowCustList();
// A closing patient editor's patient ("file type|file number|Cust_id"): when
// the browser is open it reloads, goes to his file type and to him, and
// comes to the front; otherwise nothing.
void CustListReturnToPatient(const QString &argument);
