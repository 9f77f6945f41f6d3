// The contracted-patient picker: a contract box (contracts in force today),
// a class box (the chosen contract's classes), the patient picker's name,
// family, phone and file number boxes, and the patients linked to that class
// whose contract is in force today. Each load first makes contracts that
// ended or were stopped before today inactive. Without a class the search
// and the list are disabled and empty. Select (Enter) or a double-click
// answers the row's patient, contract, class and card, Close (Esc) nothing;
// "..." (F7) picks the contract by name; New (F4) and Add (F6) create or
// link a patient of the class and answer him; Delete (Ctrl+Del) unlinks the
// patient from the contract through the server, refused while an invoice of
// his names it (message 8).
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

class ClientDataSet;
class DataSource;
class TqalDBGrid;
class TqalLookupCombo;
class TvelEdit;
class TvelForm;
class TvelSpeedButton;

struct ContractedPatient
{
    qint64 custId = 0;
    int contractId = 0;
    int classId = 0;
    QString card;
};

class TCompanyCustSelectForm : public QDialog
{
public:
    enum Message { MsgInvoiced = 8, MsgUnlink = 9 };

    explicit TCompanyCustSelectForm(QWidget *parent = nullptr);
    ~TCompanyCustSelectForm() override;

    // Fills the contract box and loads the empty list.
    void Load();
    void ContractChanged();
    void ClassChanged();
    void Find();
    void Clear();
    void PickContract();
    void NewPatient();
    void AddPatient();
    void DeletePatient();
    void Select();

    ClientDataSet &db() const { return *m_db; }
    ContractedPatient Result() const { return m_result; }
    int Contract() const { return m_contractId; }
    int ClassId() const { return m_classId; }

    // Replaceable for tests: today of the working calendar.
    std::function<int()> Today;

    TvelForm *Fx = nullptr;
    TqalLookupCombo *cbContract = nullptr;
    TqalLookupCombo *cbClass = nullptr;
    TvelEdit *xName = nullptr;
    TvelEdit *xFamily = nullptr;
    TvelEdit *xPhone = nullptr;
    TvelEdit *xFileNo = nullptr;
    TvelSpeedButton *btnPick = nullptr;
    TvelSpeedButton *btnFind = nullptr;
    TvelSpeedButton *btnClear = nullptr;
    TvelSpeedButton *btnNew = nullptr;
    TvelSpeedButton *btnAdd = nullptr;
    TvelSpeedButton *btnDelete = nullptr;
    TvelSpeedButton *btnSelect = nullptr;
    TvelSpeedButton *btnClose = nullptr;
    TqalDBGrid *G = nullptr;

private:
    void load();
    void classState();
    void clearBoxes();
    void returnPatient(qint64 custId);
    void answerRow();

    std::unique_ptr<ClientDataSet> m_db;
    std::unique_ptr<DataSource> m_source;
    int m_contractId = 0;
    int m_classId = 0;
    ContractedPatient m_result;
};

// Shows the picker modally; the chosen row, all 0 and empty when none.
ContractedPatient SelectContractedPatient();
