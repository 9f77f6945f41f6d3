// The contract lists: the modal contract picker (SelectContract) of the
// companies screen's copy, and the list of contracts near their end
// (ShowExpiringContracts) that the main window opens from its notice. Both
// list active contracts that meet a condition built by the program, with
// the contract's number, name in the interface language, start and stop.
//
// The picker filters the loaded rows to the names that begin with what is
// typed in its search field and answers the chosen contract with the state
// of "Copy Patient Files". The list opens a new window at each call; Show
// (Enter) or a double-click opens the companies screen at the contract, and
// "Hide Warning" (pop-up menu, Edit right of List_Company) leaves the
// contract out of the warning.
#pragma once

#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"

#include <QDialog>
#include <functional>

class QAction;
class QMenu;
class TqalDBGrid;
class TvelBitBtn;
class TvelCheckBox;
class TvelEdit;
class TvelForm;
class TvelLabel;

class TSelectContractForm : public QDialog
{
public:
    enum class Kind { Picker, Expiring };

    explicit TSelectContractForm(Kind kind, QWidget *parent = nullptr);
    ~TSelectContractForm() override;

    // Reads the active contracts that meet the condition. The picker says
    // "No Records " when none does and still opens; a failure to read shows
    // its reason and the window still opens, empty.
    void OpenList(const QString &condition);
    // Lists the loaded rows whose name begins with the search field's text.
    void ApplySearch();
    // The current contract; 0 when the list shows none.
    int SelectedContract() const;
    int SelectedCompany() const;
    // The list's Show: the companies screen at the current contract.
    void ShowContract();
    // The list's "Hide Warning".
    void HideWarning();

    ClientDataSet &db() { return m_db; }

    // Opens the companies screen at a company and contract (none: Show does
    // nothing); ShowExpiringContracts is given it, tests put their own in place.
    std::function<void(int company, int contract)> ShowCompanyAt;

    TvelForm *Fx = nullptr;
    TvelLabel *lbSearch = nullptr;
    TvelEdit *xSearch = nullptr;
    TqalDBGrid *G = nullptr;
    TvelCheckBox *cbCopyPatients = nullptr;
    TvelBitBtn *btnOk = nullptr;
    TvelBitBtn *btnCancel = nullptr;
    TvelBitBtn *btnShow = nullptr;
    TvelBitBtn *btnClose = nullptr;
    QMenu *PopupMenu = nullptr;
    QAction *mHideWarning = nullptr;

private:
    Kind m_kind;
    ClientDataSet m_db;
    DataSource m_source;
};

// The picker: on Ok the chosen contract and the state of "Copy Patient
// Files"; on Cancel 0 and false.
bool SelectContract(int &contract, bool &copyPatients, const QString &condition);
// A new list of the active contracts meeting the condition ("Expired
// Contracts"), whose Show calls `showCompanyAt` (the companies screen's
// ShowListCompanyAt, given by the commands of the area).
void ShowExpiringContracts(const QString &condition,
                           const std::function<void(int company, int contract)> &showCompanyAt);
