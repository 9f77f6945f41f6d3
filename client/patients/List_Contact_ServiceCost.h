// The special service costs of one contract: beside the read-only list of
// service groups, the contract's cost of each service of the current group,
// the only value edited here (a whole amount from 0 to 32767; message 1
// "Invalid service cost." otherwise). "Apply For All Contracts" gives these
// costs to every contract in force after today (active, stopping after it)
// for the services both have; it needs the Edit right of
// List_Contact_ServiceCost and asks first. The window shows its contract's
// name; asked for another contract while open, it saves a pending edit and
// switches to that contract.
#pragma once

#include "client/core/MasterList.h"

#include <functional>

class TListContractServiceCostForm : public TMasterDetailList
{
public:
    explicit TListContractServiceCostForm(int contractId, QWidget *parent = nullptr);

    static MasterListSpec ListSpec();

    int ContractId() const { return m_contractId; }
    // Saves a pending edit and shows the costs of another contract.
    void ShowContract(int contractId);
    void ApplyForAllContracts();

    // Today in the working calendar; tests put their own in place.
    std::function<int()> Today;

    TveldbSpeedButton *btnApplyAll = nullptr;
    TveldbSpeedButton *btnRefresh = nullptr;

protected:
    void openLookups() override;
    void checkRow() override;

private:
    void showContractName();

    int m_contractId;
    ClientDataSet m_services;
};

// Opens the contract's special costs, or brings the open window to the
// front showing this contract.
void ShowListContractServiceCost(int contractId);
