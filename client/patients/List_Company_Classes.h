// The classes of one contract (modal): per class its names, "Patient must
// pay" and the box "Class Information" ("Visit coverage", "Yearly coverage",
// "Bear value for visit" with "Bear value for visit is Max. bear?"); per
// service group of the class its terms ("Discount(%)", the bear type with
// "Bear (%)", "Bear limits", "Bear Amount", "Coverage", "Copy to all
// Groups"); per service of the group whether it is "Excepted" (Space) and
// then its own terms. The terms follow domain/patients/ClassTerms: a
// cleared box stores -1, percentages lie above 0 and at most 100.
//
// Rights of screen key List_Company_Classes: Add and Edit for classes and
// rows, Delete for every Delete (message 13 for the class). A class is saved
// by the server with its group and service rows; a class an invoice names is
// not deleted, another is deleted after a question that counts its
// patients. "Copy to all Groups" saves a pending group edit first and copies
// what is saved. With the read-only mark (the contract has ended) no class is
// added (message 14).
#pragma once

#include "domain/patients/ClassTerms.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"

#include <QDialog>
#include <functional>

class QWidget;
class TqalDBGrid;
class TvelCheckBox;
class TvelForm;
class TvelGroupBox;
class TvelLabel;
class TvelRadioButton;
class TveldbCheckBox;
class TveldbEdit;
class TveldbSpeedButton;

class TListCompanyClasses : public QDialog
{
public:
    TListCompanyClasses(int contractId, bool readOnly, QWidget *parent = nullptr);
    ~TListCompanyClasses() override;

    // Reads the contract's name, the classes, the groups and the rows of the first class.
    bool OpenScreen();

    ClientDataSet &Classes() { return m_classes; }
    ClientDataSet &GroupRows() { return m_groupRows; }
    ClientDataSet &ServiceRows() { return m_serviceRows; }

    // The operations behind the buttons.
    void CopyToAllGroups();
    void ShowPatients();
    void FlipExcepted();
    // A bear-type radio or a box of the group or service terms, as a click sets it.
    void ChooseBear(int bearType);
    void ToggleGroupBox(TvelCheckBox *box, bool on);
    void ToggleServiceBox(TvelCheckBox *box, bool on);
    void ToggleClassBox(TvelCheckBox *box, bool on);

    // The class patients' window; tests put their own in place.
    std::function<void(int contract, int classId)> ShowClassPatients;

    TvelForm *Fx = nullptr;
    TvelLabel *lbContract = nullptr;
    TveldbSpeedButton *btnSave = nullptr;
    TveldbSpeedButton *btnCancel = nullptr;
    TveldbSpeedButton *btnFirst = nullptr;
    TveldbSpeedButton *btnPrior = nullptr;
    TveldbSpeedButton *btnNext = nullptr;
    TveldbSpeedButton *btnLast = nullptr;
    TveldbSpeedButton *btnAdd = nullptr;
    TveldbSpeedButton *btnDelete = nullptr;
    TveldbSpeedButton *btnPatients = nullptr;
    TveldbSpeedButton *btnClose = nullptr;
    TveldbEdit *xClass_id = nullptr;
    TveldbEdit *xName_a = nullptr;
    TveldbEdit *xName_e = nullptr;
    TveldbCheckBox *xMust_pay = nullptr;
    TvelCheckBox *cbVisit = nullptr;
    TvelCheckBox *cbYear = nullptr;
    TvelCheckBox *cbMaxBear = nullptr;
    TveldbEdit *xDay_Coverage = nullptr;
    TveldbEdit *xYear_Coverage = nullptr;
    TveldbEdit *xMax_Day_Bear = nullptr;
    TveldbCheckBox *xIsMaxDayBear = nullptr;

    TqalDBGrid *GGroups = nullptr;
    TvelGroupBox *gbGroup = nullptr;
    TvelCheckBox *cbDiscount = nullptr;
    TveldbEdit *xDiscount = nullptr;
    TvelRadioButton *rbBear[4] = {};
    TveldbEdit *xBear_Percent = nullptr;
    TvelCheckBox *cbLimits = nullptr;
    TveldbEdit *xGroupMaxBear = nullptr;
    TveldbEdit *xBear_Amount = nullptr;
    TvelCheckBox *cbCoverage = nullptr;
    TveldbEdit *xCoverage = nullptr;
    TveldbSpeedButton *btnGroupSave = nullptr;
    TveldbSpeedButton *btnCopyToAll = nullptr;
    TveldbSpeedButton *btnGroupDelete = nullptr;

    TqalDBGrid *GServices = nullptr;
    TvelGroupBox *gbService = nullptr;
    TvelCheckBox *cbSDiscount = nullptr;
    TvelCheckBox *cbSPercent = nullptr;
    TvelCheckBox *cbSAmount = nullptr;
    TvelCheckBox *cbSCoverage = nullptr;
    TveldbEdit *xSDiscount = nullptr;
    TveldbEdit *xSPercent = nullptr;
    TveldbEdit *xSAmount = nullptr;
    TveldbEdit *xSCoverage = nullptr;
    TveldbSpeedButton *btnServiceSave = nullptr;
    TveldbSpeedButton *btnServiceDelete = nullptr;

private:
    QWidget *setupClassPart();
    QWidget *setupGroupPart();
    QWidget *setupServicePart();
    void hookEvents();
    void requireRight(const QString &action) const;
    int currentClass() const;
    void loadGroupRows();
    void loadServiceRows();
    void showClass();
    void showGroup();
    void showService();
    patients::GroupTermsState groupState() const;
    void applyGroupState(const patients::GroupTermsState &state);
    void beforeClassPost();
    void beforeClassDelete();
    void beforeGroupPost();
    void beforeServicePost();
    void startEdit(ClientDataSet &set);

    int m_contractId;
    bool m_readOnly;
    bool m_displaying = false;
    ClientDataSet m_classes, m_groups, m_groupRows, m_serviceRows, m_services;
    DataSource m_classesSource, m_groupRowsSource, m_serviceRowsSource;
};

// Shows the classes of the contract, modally.
void ShowListCompanyClasses(int contractId, bool readOnly);
