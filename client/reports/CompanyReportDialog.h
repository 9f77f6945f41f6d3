// What the dialogs of the company, insurance and claims reports add to the
// bill report dialog: the company (contract) list, the class list that
// follows it, the insurance company list that the company list follows, a
// pair of layout radios, the check that refuses the inputs by message number
// (each message focusing its own control), and Ok or Cancel ignored while a
// list is dropped down.
#pragma once

#include "client/reports/BillReportDialog.h"

#include <QList>
#include <functional>
#include <initializer_list>
#include <map>

class TCompanyReportDialog : public TBillReportDialog
{
    Q_OBJECT
public:
    using TBillReportDialog::TBillReportDialog;

protected:
    // Every contract, "code: name".
    TqalLookupCombo *addCompanyList();
    // The classes of the company chosen in `companies`, refilled whenever it
    // changes (the classes of contract 0 while none is chosen).
    TqalLookupCombo *addClassList(TqalLookupCombo *companies);
    TqalLookupCombo *addInsuranceList();
    // `companies` refilled with the contracts of the insurance company chosen
    // whenever `insurance` changes, emptied while none is chosen.
    void companiesFollowInsurance(TqalLookupCombo *insurance, TqalLookupCombo *companies);
    // A check box in the caption's place of `control`, unchecked, the control
    // disabled until it is checked.
    TvelCheckBox *addBoxFor(QWidget *control, const QString &name, const QString &captionE, const QString &captionA);
    // Two radios on one row, the first checked.
    std::pair<TvelRadioButton *, TvelRadioButton *> addRadioPair(const QString &firstName, const QString &firstE,
                                                                 const QString &firstA, const QString &secondName,
                                                                 const QString &secondE, const QString &secondA);
    // A check: `refusal` answers the number of the message the inputs are
    // refused with (0: accepted); the message is shown with the focus on its
    // control in `focus` (none when the number is not there).
    void checkRefusal(std::function<int()> refusal, std::map<int, QWidget *> focus);
    // Ok ends silently (after the checks added before) while one of `lists`
    // is dropped down.
    void ignoreOkWhileDropped(QList<TqalLookupCombo *> lists);
    // Cancel does nothing while one of `lists` is dropped down.
    void ignoreCancelWhileDropped(QList<TqalLookupCombo *> lists) { m_cancelLists = std::move(lists); }
    bool cancelIgnored() const override;
    // The state of the date inputs the checks read.
    bool dateBoxEmpty() const;
    bool bothDatesEmpty() const;
    bool anyDateEmpty() const;

private:
    QList<TqalLookupCombo *> m_cancelLists;
};

// The messages these dialogs share, by number, with their Arabic twins:
// 1 "Invalid company.", 2 "Invalid company class name.", 3 "Please enter date
// or date range.", 4 "Invalid Insurance Company."
TxBilingualItem CompanyReportMessage(int id);
TxBiStrings CompanyReportMessages(std::initializer_list<int> ids);

// The source tree's template of that name compiled into the client, which
// the statements that preview without their template file show; empty when
// there is none.
QByteArray CompanyBuiltInLayout(const QString &templateName);

// True when one of the lists is dropped down.
bool AnyListDropped(const QList<TqalLookupCombo *> &lists);
