// The voucher window every voucher kind shares: it opens a voucher by number
// or starts a new one for an invoice, shows the patient's header, checks the
// voucher in the screens' order, saves it through the money service's one
// call (SaveVoucher: the old effect out, the row, the new effect in, all or
// nothing) and shows it again as stored, prints it, refreshes it and reads it
// again when activated. The kinds differ in their boxes and rules
// (VoucherScreenOf); TVoucherCollect, TVoucherOutlay, TVoucherAdjust,
// TVoucherDeposit and TVoucherDraw are this window for their kind.
//
// Rights: starting a new voucher needs Add, changing a saved one Edit of the
// kind's screen key (the server checks them again). A deleted voucher opens
// read only: its status box says so and any change is refused with that
// message.
#pragma once

#include "client/finance/VoucherFormRules.h"
#include "client/services/CustomerLookups.h"
#include "platform/base/Currency.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"

#include <QHash>
#include <QWidget>

class QGridLayout;
class TvelEdit;
class TvelForm;
class TvelLabel;
class TvelSpeedButton;
class TveldbEdit;
class TveldbEditButton;
class TveldbFixedDropList;
class TveldbSpeedButton;

class TVoucherForm : public QWidget
{
public:
    // A saved voucher of the kind by number, or (number 0) a new one for the
    // invoice; `cap` limits a new collecting voucher's amount (below 0: none).
    TVoucherForm(int kind, int voucherNumber, int billType, int billId, Currency cap = Currency(-1),
                 QWidget *parent = nullptr);
    ~TVoucherForm() override;

    // Fills the lists, reads the voucher and its invoice, starts a new row
    // and shows the header; false, having said why, when the window must
    // not open.
    bool Open();

    int Kind() const { return m_screen.kind; }
    const VoucherScreen &Screen() const { return m_screen; }
    ClientDataSet &db() { return m_db; }
    ClientDataSet &Bill() { return m_bill; }
    const CustInfoRec &CustInfo() const { return m_cust; }
    // Deposit and draw: the cash of the voucher's date as last read.
    Currency CashOfDate() const { return m_cash; }

    // The toolbar's actions and the activation handler.
    void Save();
    void CancelEdit();
    void Print();
    void Refresh();
    void Activate();
    void PickTransDate();
    void PickCheckDate();

    TvelForm *Fx = nullptr;
    TveldbSpeedButton *btnSave = nullptr;
    TveldbSpeedButton *btnCancel = nullptr;
    TveldbSpeedButton *btnPrint = nullptr;
    TveldbSpeedButton *btnRefresh = nullptr;
    TvelSpeedButton *btnClose = nullptr;

    // Header (patient vouchers).
    TvelEdit *xCustName = nullptr;
    TvelEdit *xCompany = nullptr;
    TvelEdit *xFileType = nullptr;
    TvelEdit *xClass = nullptr;
    TvelEdit *xBalance = nullptr;
    TvelEdit *xBillInfo = nullptr;
    TvelEdit *xDeletedStatus = nullptr;

    TveldbEdit *xTrans_id = nullptr;
    TveldbEditButton *xTrans_date = nullptr;
    TveldbEdit *xTrans_time = nullptr;
    // The amount box (Credits or Debits); the adjustment has both.
    TveldbEdit *xAmount = nullptr;
    TveldbEdit *xDebits = nullptr;
    TveldbEdit *xCredits = nullptr;
    TveldbEdit *xRemarks = nullptr;
    TveldbFixedDropList *xPay_method = nullptr;
    TveldbFixedDropList *xCard_type = nullptr;
    TveldbEdit *xCheck_id = nullptr;
    TveldbEditButton *xCheck_date = nullptr;
    TveldbEdit *xCheck_bank = nullptr;
    // Deposit and draw: "Cash :".
    TvelEdit *xCash = nullptr;

private:
    void buildToolbar(class QBoxLayout *layout);
    void buildHeader(QGridLayout *grid);
    void buildVoucher(QGridLayout *grid);
    TveldbEdit *dataEdit(const char *name, const char *field);
    TveldbEditButton *dateEdit(const char *name, const char *field);
    void addCalculatedFields();
    void hookFields(ClientDataSet &set);

    void OpenVoucher(int transId);
    void OpenBill(int billType, int billId);
    void ShowPatientInfo();
    void readCash();
    void showPayMethodBoxes();
    // The bill info and deleted status boxes, from the row's calculated fields.
    void showStatus();

    void dbNewRecord(ClientDataSet &set);
    void dbCalcFields(ClientDataSet &set);
    // The Add, Edit or Delete right of the form's screen key on its dataset;
    // a refusal shows and aborts.
    void requireDataRight(QStringView action) const;
    void dbBeforeInsert();
    void dbBeforeEdit();
    void dbBeforePost(ClientDataSet &set);
    void dbAfterPost();
    void dbAfterCancel();

    QString amountFieldName() const;
    QWidget *boxOf(VoucherBox box) const;
    QString billTypeName(int billType);
    [[noreturn]] void refuse(const VoucherCheck &check, const QString &serverText = QString());

    VoucherScreen m_screen;
    int m_voucherNumber;
    int m_billType;
    int m_billId;
    Currency m_cap;

    ClientDataSet m_db;
    ClientDataSet m_bill;
    DataSource m_source;
    CustInfoRec m_cust;
    Currency m_cash;
    QHash<int, QString> m_billTypeNames;

    int m_savedId = 0; // the number the last save answered
    bool m_opening = false;
};

// Whether a voucher window of the kind may open: the Open right of its key
// (refused with "You do not have permission to do this task", silently for
// deposits and draws) and, for a new patient voucher, an invoice (else
// ": Source must be specified.").
bool VoucherMayOpen(int kind, int billId, int voucherNumber);
// Opens the window made for a call (each call a new one) inside the main
// window; a window that cannot open is freed. False when it did not open.
bool ShowVoucherWindow(TVoucherForm *form);
