// What the dialogs of the bill, voucher and income reports add to the
// numbered report dialog: calculated fields of the report's dataset (a time
// text, a date text with dashes, a bill's cost that is 0 when it is voided),
// the user list ("User_id: User_name"), a contract class list refilled when
// the contract changes, the "Show deleted records" box, and the two layout
// radios ("Company" / "Normal") of reports 443 and 445 with the layout each
// chooses.
#pragma once

#include "client/reports/BillReportQueries.h"
#include "client/reports/ReportDialog.h"

#include <functional>
#include <vector>

class TvelRadioButton;

// The setup of a user's income dialog (443, 445): its number, Arabic caption,
// size and the messages 1 "Please enter date or date range." and 4 "Invalid
// User Name".
ReportDialogSetup UserIncomeSetup(const QString &number, const QString &captionA);

class TBillReportDialog : public TReportDialog
{
    Q_OBJECT
public:
    using TReportDialog::TReportDialog;

    // The layout radios of reports 443 and 445 (addLayoutRadios).
    TvelRadioButton *rbCompanyLayout = nullptr;
    TvelRadioButton *rbNormalLayout = nullptr;

protected:
    // Calculated fields of `db`, added before it first opens: the time text
    // of an integer time field (BillTimeStr, TransTimeStr), the date text of
    // an integer date field as dd/mm/yyyy (BillDate, billdate), and
    // Cost: 0 for a voided bill, its NetCost otherwise.
    void addTimeText(const QString &name, const QString &timeField);
    void addDateText(const QString &name, const QString &dateField);
    void addCost();

    // A list of users, each "User_id: User_name".
    TqalLookupCombo *addUserList(const QString &sql);
    // Refills `classes` from `classesSql` of the chosen contract's code
    // whenever the contract list changes.
    void refillClassesOnChange(TqalLookupCombo *contracts, TqalLookupCombo *classes,
                               QString (*classesSql)(const QString &contractCode));
    // "Show deleted records": sets `variable` (true or false) on each Ok.
    TvelCheckBox *addShowDeleted(const QString &variable);
    void setVariables(Report &report, const ReportPeriod &period) override;
    // "Company" (checked at start) and "Normal" on one row.
    void addLayoutRadios();
    bool companyLayout() const;
    // Reads and prints through `layout`; its built-in layout (the source
    // tree's template compiled into the client) stands in for a missing
    // template file.
    void useLayout(const ReportLayout &layout);
    // A blank text in the user list: message `messageId`, no focus.
    void checkUserNamed(TqalLookupCombo *users, int messageId);
    // The inputs of a user's income (443, 445): the date-range box, the user
    // list of `usersSql` and the layout radios, with their checks (messages
    // 1 and 4 of UserIncomeSetup).
    TqalLookupCombo *addUserIncomeInputs(const QString &usersSql);

private:
    void calculate(ClientDataSet &set);
    TvelCheckBox *m_showDeleted = nullptr;
    QString m_showDeletedVariable;
    std::vector<std::function<void(ClientDataSet &)>> m_calcs;
};
