// The company claims (screen key Company_Claim, caption "Company Claims"):
// one claim at a time of a contract's company invoices of a past period,
// with the contract's company and period beside it and under the form the
// number of invoices stamped with the claim.
//
// The toolbar: First, Prior, Next and Last while browsing; New (F4), Save
// (F12), Cancel (Ctrl+F12), Delete (Ctrl+Del, after the question naming
// the period), Print (F10, the claim's statement 505), Refresh (Ctrl+F5,
// reads the claims again and stays on the claim shown) and Close (Esc; over
// a change not saved it asks first). The contract list is enabled only
// while a new claim is entered: a saved claim keeps its contract. Each date
// box has a button opening the calendar on today, Gregorian or Hijri by the
// settings. A save first checks the period here (ClaimPeriodCheck against
// the contract and its other claims as stored now) and shows the refusal
// at once; then the server's claim service checks it again, numbers a new
// claim and stamps the period's invoices in one transaction, and its
// refusal is shown with the claim kept in edit. A delete releases the
// claim's invoices on the server in the same transaction.
#pragma once

#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "toolkit/core/TxBiStrings.h"

#include <QHash>
#include <QWidget>

class QLabel;
class TvelForm;
class TvelSpeedButton;
class TveldbEdit;
class TveldbFixedDropList;
class TveldbSpeedButton;

class TCompanyClaimForm : public QWidget
{
public:
    explicit TCompanyClaimForm(QWidget *parent = nullptr);
    ~TCompanyClaimForm() override;

    // Reads the contracts and every claim; false when the window must not
    // open (a failure was shown as "<form>: <reason>").
    bool Open();

    ClientDataSet &db() { return m_db; }
    static const TxBiStrings &Strings();
    // The calendar's work once a day is picked: the claim goes into edit
    // (a new one on an empty list) and the field takes it.
    void SetDate(const QString &fieldName, int date);
    // Reads the claims again and stays on the current claim when it is still there.
    void Reload();

    TvelForm *Fx = nullptr;
    TveldbEdit *xClaim_id = nullptr;
    TveldbFixedDropList *cbContract = nullptr;
    TveldbEdit *xCompanyName = nullptr;
    TveldbEdit *xDate_Start = nullptr;
    TveldbEdit *xDate_Stop = nullptr;
    TveldbEdit *xClaim_Date = nullptr;
    TveldbEdit *xDate_From = nullptr;
    TveldbEdit *xDate_To = nullptr;
    TvelSpeedButton *btnClaimDate = nullptr;
    TvelSpeedButton *btnDateFrom = nullptr;
    TvelSpeedButton *btnDateTo = nullptr;
    QLabel *lbCount = nullptr;
    TveldbSpeedButton *btnFirst = nullptr;
    TveldbSpeedButton *btnPrior = nullptr;
    TveldbSpeedButton *btnNext = nullptr;
    TveldbSpeedButton *btnLast = nullptr;
    TveldbSpeedButton *btnNew = nullptr;
    TveldbSpeedButton *btnSave = nullptr;
    TveldbSpeedButton *btnCancel = nullptr;
    TveldbSpeedButton *btnDelete = nullptr;
    TveldbSpeedButton *btnPrint = nullptr;
    TveldbSpeedButton *btnRefresh = nullptr;
    TvelSpeedButton *btnClose = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    struct Contract
    {
        int start = 0;
        int stop = 0;
        int adjust = 0; // the adjustment its dates are read with
        QString companyA, companyE;
    };

    // A claim's dates as the table holds them, with the adjustment they were
    // written under.
    struct StoredDates
    {
        int claimDate = 0, dateFrom = 0, dateTo = 0;
    };

    void build();
    void hookEvents();
    void loadContracts();
    // Opens the claims, each stored date shown in the working calendar as the
    // day it names with its own row's adjustment.
    bool openClaims();
    void beforePost();
    void beforeDelete();
    void calcFields();
    void showCount();
    void print();
    int intField(const char *name) const;
    QWidget *box(int which) const;

    ClientDataSet m_db;
    DataSource m_ds;
    QHash<int, Contract> m_contracts;
    QHash<int, StoredDates> m_stored; // by Claim_id, as read
};

// "CompanyClaimForm": without the Open right of Company_Claim "You do not
// have permission to do this task" and nothing opens; an open window is
// brought forward, else a new one opens.
void ShowCompanyClaim();
