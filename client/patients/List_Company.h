// The companies screen: the contracted companies (number, names, active) and,
// for the current company, its contracts (insurance company, policy, dates,
// responsible person, remarks, special costs), with the contract operations
// "Classes", "Stop contract", "Extend Contract", "Copy Contract" and
// "Special Cost", and a find of a company by name (F3).
//
// Rights are those of screen key List_Company: Add and Edit for companies and
// contracts alike, Delete for the deletes; "Stop contract" needs Edit,
// "Extend Contract" Add (silently nothing without it), "Copy Contract" Edit
// (message 24 without it). Every save goes to the server's TContractData in
// one transaction: a company with its contracts renamed after it; a contract
// after its dates are checked against the company's other contracts, and,
// while a company added on this screen waits for its first contract, with a
// special cost row per service; copies, extensions, stops and the deletes
// with everything that belongs to a contract. A company or contract that an
// invoice or a claim names cannot be deleted. A refusal shows its message
// (or "Error: " and the server's reason) and changes nothing. The contracts
// are read again after a server operation, keeping the current contract.
#pragma once

#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"

#include <QString>
#include <QWidget>
#include <functional>

class RemoteCallError;
class TqalDBGrid;
class TvelForm;
class TvelGroupBox;
class TvelLabel;
class TvelSpeedButton;
class TveldbCheckBox;
class TveldbEdit;
class TveldbEditButton;
class TveldbFixedDropList;
class TveldbSpeedButton;

class TListCompany : public QWidget
{
public:
    explicit TListCompany(QWidget *parent = nullptr);
    ~TListCompany() override;

    // Fills the insurance companies, reads the companies and the first
    // company's contracts. False when the companies cannot be read.
    bool OpenScreen();
    // Moves to the company, then to its contract; false when either is missing.
    bool MoveTo(int companyId, int contractId);

    ClientDataSet &Companies() { return m_companies; }
    ClientDataSet &Contracts() { return m_contracts; }
    // Whether a company added on this screen still waits for its first contract.
    bool NewCompanyPending() const { return m_newCompanyPending; }
    int CurrentCompany() const;
    int CurrentContract() const;

    // The operations behind the buttons.
    void Find();
    void StopContract();
    void ExtendContract();
    void CopyContract();
    void OpenClasses();
    void OpenSpecialCost();
    // Reads the current company's contracts again and returns to `contractId`.
    void LoadContracts(int contractId = 0);

    // Today in the working calendar; the prompts and pickers. Tests put their own in place.
    std::function<int()> Today;
    std::function<bool(QString &text)> AskFindText;
    std::function<int()> PickDate;
    // The contract picker of the copy: the chosen contract (0 for none) and
    // whether its patients come along.
    std::function<bool(const QString &condition, int &contract, bool &withPatients)> PickContract;
    // The classes and the special costs of a contract (tests put their own
    // in place; a button whose procedure is cleared is hidden).
    std::function<void(int contract, bool readOnly)> ShowClasses;
    std::function<void(int contract)> ShowSpecialCost;

    TvelForm *Fx = nullptr;
    TqalDBGrid *GCompanies = nullptr;
    TveldbEdit *xCompany_id = nullptr;
    TveldbEdit *xName_a = nullptr;
    TveldbEdit *xName_e = nullptr;
    TveldbCheckBox *xIs_active = nullptr;
    TveldbSpeedButton *btnSave = nullptr;
    TveldbSpeedButton *btnCancel = nullptr;
    TveldbSpeedButton *btnAdd = nullptr;
    TveldbSpeedButton *btnDelete = nullptr;
    TveldbSpeedButton *btnClose = nullptr;
    TveldbSpeedButton *btnFind = nullptr;
    TveldbSpeedButton *btnRefresh = nullptr;

    TvelGroupBox *gbContracts = nullptr;
    TveldbSpeedButton *btnContractSave = nullptr;
    TveldbSpeedButton *btnContractCancel = nullptr;
    TveldbSpeedButton *btnFirst = nullptr;
    TveldbSpeedButton *btnPrior = nullptr;
    TveldbSpeedButton *btnNext = nullptr;
    TveldbSpeedButton *btnLast = nullptr;
    TveldbSpeedButton *btnContractAdd = nullptr;
    TveldbSpeedButton *btnContractDelete = nullptr;
    TveldbFixedDropList *xIC_id = nullptr;
    TveldbEdit *xPolicy_id = nullptr;
    TveldbEditButton *xDate_Start = nullptr;
    TveldbEditButton *xDate_End = nullptr;
    TveldbEditButton *xDate_Contract = nullptr;
    TveldbEdit *xDate_Stop = nullptr;
    TveldbEdit *xNotes = nullptr;
    TveldbEdit *xResponsible_Name_e = nullptr;
    TveldbEdit *xResponsible_Name_a = nullptr;
    TveldbEdit *xContract_id = nullptr;
    TvelLabel *lbActive = nullptr;
    TveldbCheckBox *xHasSpecialCost = nullptr;
    TvelSpeedButton *btnSpecialCost = nullptr;
    TveldbSpeedButton *btnClasses = nullptr;
    TveldbSpeedButton *btnStopContract = nullptr;
    TvelSpeedButton *btnExtendContract = nullptr;
    TvelSpeedButton *btnCopyContract = nullptr;

private:
    QWidget *setupCompanyPart();
    QWidget *setupContractPart();
    TvelSpeedButton *plainButton(QWidget *parent, const QString &name, const QString &english, const QString &arabic);
    TveldbEditButton *dateEdit(QWidget *parent, const QString &field);
    void hookCompanyEvents();
    void hookContractEvents();

    void requireRight(const QString &action) const;
    void beforeCompanyPost();
    void beforeCompanyDelete();
    void beforeContractPost();
    void beforeContractDelete();
    // Shows a server refusal: its message when the screen has it, else
    // "Error: " and the reason; focus goes to `focus`.
    void showRefusal(const RemoteCallError &e, QWidget *focus = nullptr);
    // Whether an invoice or a claim names the company's contracts (or the
    // contract), as last decided; the Delete buttons follow.
    void decideCompanyUsed();
    void decideContractUsed();
    void updateDeleteButtons();
    // The "Active" label and the "Special Cost" button of the current contract.
    void showContractState();
    void pickDate(const QString &field);
    void postPendingContract();
    int contractStop() const;
    // The adjustment the current contract's dates are read with (its iAdjust).
    int contractAdjust() const;
    // Today (Today(), the working calendar's) as a real day.
    long long todayRealDay() const;
    bool contractsEmpty() const;

    ClientDataSet m_companies, m_contracts;
    DataSource m_companiesSource, m_contractsSource;
    bool m_newCompanyPending = false;
    bool m_companyUsed = false;
    bool m_contractUsed = false;
    bool m_loading = false;
};

// Opens the companies screen once (no right is checked).
void ShowListCompany();
// A new companies window moved to the company and its contract, when both
// numbers are above 0; otherwise nothing.
void ShowListCompanyAt(int companyId, int contractId);
