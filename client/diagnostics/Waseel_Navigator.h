// The e-claims navigator (screen key Waseel_Navigator, command
// "SendWaseelRequest"): finds the company invoices of an insurance company
// by patient file number, name and days, one grid row per service line,
// lets the user check invoices, prints the rows (report 460_Claim) and
// sends the checked invoices to the staging tables of the outside e-claims
// service, one claim per invoice, each claim one call of the server's
// TEClaimService.
//
// Checking a line checks every line of its invoice (a claim is the whole
// invoice, so its lines add up to it): a key other than Tab in the check
// column, or a double click on it. Select All and Deselect All set every
// row. The search runs again when the window becomes active while an
// insurance company is chosen (the check marks are then cleared). The
// decisions without a window are WaseelNavigatorRules.
#pragma once

#include "client/diagnostics/Waseel_NavigatorRules.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "toolkit/core/TxBiStrings.h"

#include <QWidget>
#include <functional>

class QLabel;
class TqalDBGrid;
class TqalLookupCombo;
class TvelEdit;
class TvelEditButton;
class TvelForm;
class TvelSpeedButton;

class TWaseelNavigator : public QWidget
{
public:
    explicit TWaseelNavigator(QWidget *parent = nullptr);
    ~TWaseelNavigator() override;

    // Fills the insurance companies and clears the search.
    void Open();

    // Runs the search into the grid; a missing insurance company or a bad
    // file number or date shows why and searches nothing.
    void SearchClaimBills();
    // Sends the checked invoices; answers what the run did (shown too).
    WaseelNavigatorRules::RunSummary SendSelectedClaims();
    // Prints the grid's rows.
    void PrintClaims();
    // Sets the check of every row.
    void CheckAll(bool checked);
    // Toggles the check of the current row's invoice.
    void ToggleCurrent();
    // The calendar's work once a date is picked for the from (or to) box.
    void SetDate(bool from, int date);

    ClientDataSet &grid() { return m_grid; }
    static const TxBiStrings &Strings();

    TvelForm *Fx = nullptr;
    TqalLookupCombo *cbInsurance = nullptr;
    TvelEdit *xFileNo = nullptr;
    TvelEdit *xName = nullptr;
    TvelEditButton *xDateFrom = nullptr;
    TvelEditButton *xDateTo = nullptr;
    TvelSpeedButton *btnSearch = nullptr;
    TvelSpeedButton *btnReset = nullptr;
    TvelSpeedButton *btnSelectAll = nullptr;
    TvelSpeedButton *btnDeselectAll = nullptr;
    TvelSpeedButton *btnPrint = nullptr;
    TvelSpeedButton *btnSend = nullptr;
    TvelSpeedButton *btnClose = nullptr;
    QLabel *lbCount = nullptr;
    TqalDBGrid *G = nullptr;

protected:
    void changeEvent(QEvent *event) override;

private:
    void build();
    void buildSearchBox(class QVBoxLayout *layout);
    void buildGrid(class QVBoxLayout *layout);
    WaseelNavigatorRules::Search typedSearch() const;
    // Saves a pending edit of the grid's check column.
    void savePending();
    void setChecks(const std::function<bool(const ClientDataSet &)> &which, bool checked);
    // The invoices of the checked rows, each once, in the order of the rows.
    QList<int> checkedInvoices();

    ClientDataSet m_grid;
    DataSource m_ds;
    bool m_searching = false;
    bool m_searchOk = false; // the last search ran
};

// "SendWaseelRequest": opens a new navigator window (several may be open).
void ShowWaseelNavigator();
