// The patients of one class of a contract ("Class patients"): the active
// patients attached to the contract and class, with their file and the
// registration date, birth date, nationality and contract card below. New
// (F4) and Add (F6) run the company patients' NewCompanyCust and
// AddCompanyCust by name with "contract|class" and are hidden until those
// are registered; the list is then read again. Delete (Ctrl+Del) takes the
// patient off the contract after a question, refused while an invoice of his
// names the contract (message 8); it needs the Delete right of
// List_Company_Classes.
#pragma once

#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"

#include <QDialog>

class TqalDBGrid;
class TvelBitBtn;
class TvelForm;

class TContractClassCustForm : public QDialog
{
public:
    TContractClassCustForm(int contractId, int classId, QWidget *parent = nullptr);
    ~TContractClassCustForm() override;

    // Reads the class's active patients again, staying on the current one.
    void Reload();
    void NewPatient();
    void AddPatients();
    void DeletePatient();

    ClientDataSet &db() { return m_db; }

    TvelForm *Fx = nullptr;
    TqalDBGrid *G = nullptr;
    TvelBitBtn *btnNew = nullptr;
    TvelBitBtn *btnAdd = nullptr;
    TvelBitBtn *btnDelete = nullptr;
    TvelBitBtn *btnRefresh = nullptr;
    TvelBitBtn *btnClose = nullptr;

private:
    void runCompanyCommand(const QString &name);
    QWidget *detailStrip();

    int m_contractId, m_classId;
    ClientDataSet m_db;
    DataSource m_source;
};

// Shows the class's patients, modally.
void ShowContractClassCust(int contractId, int classId);
