// The cash invoice editor ("Normal Patient Invoice", screen key
// Edit_Normal_Invoice): the header of a bill-type-1 invoice with its doctor,
// clinic, duty type and follow-up date, the patient's labels, the lines grid
// (service, name, price, quantity, gross, discount, discount %, VAT, net,
// technician), the footer with the first payment, and the toolbar.
//
// The window is thin over TNormalInvoiceState (Edit_Normal_InvoiceRules.h):
// its datasets show the invoice as the server stores it, the state decides,
// and every save, line delete and close is one call of the money service
// (SaveInvoice, CloseInvoice): nothing is written unless the whole save is,
// and a refused save keeps the user's input for a retry. Vouchers, the visit
// card and the receipts are other screens' procedures, run by name; a button
// whose procedure is not registered stays disabled.
#pragma once

#include "client/billing/Edit_Normal_InvoiceRules.h"
#include "client/billing/Edit_Normal_PeriodicProcsSessions.h"
#include "client/billing/InvoiceEditorFrame.h"
#include "client/services/CustomerLookups.h"
#include "platform/base/Currency.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"

#include <QHash>
#include <QKeyCombination>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class TqalDBGrid;
class TvelEdit;
class TvelForm;
class TvelLabel;
class TvelSpeedButton;
class TveldbEdit;
class TveldbFixedDropList;

class TEditNormalInvoiceForm : public QWidget, public TPeriodicSessionsHost
{
public:
    // `billId` 0 starts a new invoice for the patient with the doctor
    // proposed; a positive number shows that invoice.
    TEditNormalInvoiceForm(int billId, int doctorId, Currency custId, QWidget *parent = nullptr);
    ~TEditNormalInvoiceForm() override;

    // The opening step: the patient, the lists, the invoice (a new header
    // for a new one); false, having said why, when the window must not open.
    bool Open();

    ClientDataSet &Header() { return m_db1; }
    ClientDataSet &Lines() override { return m_db2; }
    const TNormalInvoiceState &State() const override { return m_state; }
    // The reservation a new invoice is made from (ShowEditNormalInvoiceForBooking).
    void SetBooking(const billing::InvoiceBooking &booking) { m_state.booking = booking; }
    const CustInfoRec &CustInfo() const { return m_cust; }
    const InvoiceEditorFrame &Frame() const override { return m_frame; }
    // A service's name in the interface language (empty for none).
    QString ServiceNameOf(int procId) const override;

    // The toolbar's actions.
    void Save();
    void CancelEdit();
    void CollectAll();
    void Collect();
    void Outlay();
    void VisitCard();
    void Print();
    void Refresh() override;
    // Ctrl+Delete: deletes the current line.
    virtual void DeleteLine();
    // Adds a line and asks for its service.
    void AddLine();
    // The pickers and prompts of the grid's Space key.
    void PickService();
    void PickTechnician();
    void AskDiscountPercentage();
    // Space, or a digit typed (`typed`, shown to carry on), in the Disc. % cell.
    void AskDiscountPercent(const QString &typed = QString());
    // A key pressed in the grid's column (Space opens what the column opens).
    virtual void GridKey(int column, int &key);
    // "Changes will be saved. Are you sure?": true when the action may go on.
    bool ConfirmPendingChanges(bool closing);
    // Every activation of the window (back from a voucher, another screen):
    // the lists, the patient and, unless being edited, the invoice are read
    // again, so what was paid meanwhile shows. The company editors do the same.
    void Activate();
    // The header discount boxes left by the user.
    void DiscountPercentLeft();
    void DiscountAmountLeft();

    TvelForm *Fx = nullptr;
    TvelSpeedButton *btnSave = nullptr;
    TvelSpeedButton *btnCancel = nullptr;
    TvelSpeedButton *btnCollect = nullptr;
    TvelSpeedButton *btnOutlay = nullptr;
    TvelSpeedButton *btnVisitCard = nullptr;
    TvelSpeedButton *btnCollectAll = nullptr;
    TvelSpeedButton *btnRefresh = nullptr;
    TvelSpeedButton *btnExit = nullptr;
    TvelSpeedButton *btnPrint = nullptr;
    TvelSpeedButton *btnDelete = nullptr;
    // The keys that add and delete lines, beside the Delete button.
    TvelLabel *lbLineKeys = nullptr;

    // A periodic editor's sessions of the current line, beside the lines.
    TPeriodicSessionsPanel *SessionsPanel = nullptr;

    QWidget *HeaderPanel = nullptr;
    QWidget *FooterPanel = nullptr;
    TveldbEdit *xBill_id = nullptr;
    TveldbFixedDropList *xDoctor = nullptr;
    TveldbFixedDropList *xClinic = nullptr;
    TvelEdit *xBillDateTime = nullptr;
    TvelEdit *xDuty = nullptr;
    TvelEdit *xFollowup = nullptr;
    TvelEdit *xCustName = nullptr;
    TvelEdit *xFileType = nullptr;
    TvelEdit *xClass = nullptr;
    TvelEdit *xCardId = nullptr;
    TvelEdit *xBalance = nullptr;
    QLabel *xDeletedStatus = nullptr;
    TqalDBGrid *G = nullptr;
    TveldbEdit *xTotal_Cost = nullptr;
    TveldbEdit *xNetCost = nullptr;
    TveldbEdit *xDue = nullptr;
    TveldbEdit *xPat_disc = nullptr;
    QLabel *lbVatNote = nullptr; // the price the VAT is taken on, beside the discount
    TvelEdit *xDiscPercent = nullptr;
    QLabel *lbDiscPercent = nullptr;
    TveldbEdit *xVAT_B = nullptr;
    TveldbEdit *xAmount = nullptr;
    TveldbEdit *xReceipt_id = nullptr;

    // Enter in the amount paid or the discount boxes: the header is saved.
    bool EnterKey(class QKeyEvent *event);

protected:
    // The editor of another kind of invoice over its own state; the derived
    // constructor calls build() once it can answer the hooks below.
    TEditNormalInvoiceForm(const InvoiceEditorFrame &frame, std::unique_ptr<TNormalInvoiceState> state, int billId,
                           int doctorId, Currency custId, QWidget *parent);
    void build();
    // The cash editors' state for a frame: the centre's settings and the
    // user's rights on its screen key.
    static std::unique_ptr<TNormalInvoiceState> CashState(const InvoiceEditorFrame &frame);

    // --- what another kind of invoice changes or adds ---
    // Rows added to the header's grid after the patient's (from `row`).
    virtual void addHeaderRows(class QGridLayout *, int) {}
    virtual void buildFooter(class QBoxLayout *layout);
    virtual void addCalculatedFields();
    // The new header row's fields beyond the common ones.
    virtual void initNewHeader(ClientDataSet &) {}
    // The calculated fields of a line.
    virtual void calcLine(ClientDataSet &set);
    // Reads the patient (the opening step: false, having said why, when the
    // window must not open; `again` a fresh read of the same patient).
    virtual bool readPatientInfo(bool again);
    virtual void showPatient();
    virtual void serviceChanged();
    virtual void quantityChanged();
    // A typed price: a class discount follows it as it follows the quantity.
    virtual void priceChanged() { quantityChanged(); }
    virtual void lineMoneyChanged();
    // The unpaid invoice's print and its arguments.
    virtual void printInvoice(int voucherCount);
    // The contract the receipts print with (0 for none).
    virtual int printContract() const { return 0; }
    // The receipt of the collecting voucher a save wrote, printed once with
    // the invoice's voucher count and printContract().
    virtual void printSavedReceipt(int receipt);

    // A caption and a box of the footer.
    TvelLabel *captionLabel(QWidget *parent, const char *name, const char *english, const char *arabic) const;
    TveldbEdit *footerEdit(const char *name, const char *field, bool readOnly);
    // The read-only edits of a panel share its width.
    static void widenEdits(QWidget *panel);
    // A box that only shows a text.
    static TvelEdit *shownOnlyEdit(QWidget *parent, const char *name);
    // The user's rights on the screen key.
    static NormalInvoiceRights RightsOf(const QString &screenKey);
    QString billTypeText() const { return QString::number(m_frame.billType); }

    // The row of the lines grid, for a kind's panel beside it.
    class QHBoxLayout *GridRow = nullptr;
    // The toolbar's row, for a kind's buttons (before Exit).
    class QHBoxLayout *ToolBar = nullptr;
    InvoiceEditorFrame m_frame;

    void buildToolbar(class QBoxLayout *layout);
    void buildHeader(class QBoxLayout *layout);
    void buildGrid(class QBoxLayout *layout);
    void hookHeaderFields(ClientDataSet &set);
    void hookLineFields(ClientDataSet &set);

    void fillLists();
    void openLookups();
    void openTechnicians(int clinicId);
    void openInvoice(int billId);
    void openLines();
    void afterScroll();
    // The sessions of the line now current, on a periodic editor.
    void linesScrolled();
    void showHeaderTexts();
    void updateControls();
    void updateLineColumns();

    // The state from the datasets.
    NormalInvoiceHeader readHeader() const;
    NormalInvoiceLine readLine() const;
    void writeLine(const NormalInvoiceLine &line);
    void syncState();

    void doctorChanged();
    void clinicChanged();

    void headerBeforePost();
    void headerAfterPost();
    void lineBeforeChange(bool inserting);
    void lineBeforePost();
    // Asks before a save that replaces the discount typed on the header; No stops it.
    void confirmDiscountReplaced(const std::optional<TNormalInvoiceState::ReplacedDiscount> &replaced);
    void lineAfterPost();
    void headerAfterCancel();

    bool editing() const;
    // The one call of a save: its answer, or the refusal shown and the action stopped.
    billing::InvoiceSaveAnswer save(const billing::InvoiceSaveRequest &request);
    void readPatient();
    // The current line in edit; a new one when there is none.
    void editCurrentLine();
    void postPending();
    void runCommand(const QString &name, const QString &argument);
    [[noreturn]] void refuse(const NormalInvoiceCheck &check, QWidget *focus = nullptr);
    [[noreturn]] void refuseAnswer(finance::MoneyRefusal refusal, const QString &message);
    QWidget *focusFor(finance::MoneyRefusal refusal) const;
    bool closeQuery();
    // The stored row of the service and the patient's class discount of it
    // (none for no service), read once for each service.
    const ProcInfoRec &termsOf(int procId);
    // The current line priced again (TNormalInvoiceState::Priced).
    void repriceLine();

    std::unique_ptr<TNormalInvoiceState> m_statePtr;
    TNormalInvoiceState &m_state;
    int m_billId;
    int m_doctorId;
    Currency m_custId;
    CustInfoRec m_cust;
    ProcInfoRec m_procInfo;

    ClientDataSet m_db1; // the header
    ClientDataSet m_db2; // the lines
    DataSource m_ds1;
    DataSource m_ds2;
    QHash<int, QPair<QString, QString>> m_procNames; // Proc_id: Arabic, English
    QHash<int, int> m_procGroups;
    QHash<int, QPair<QString, QString>> m_techNames;
    QHash<int, QPair<QString, QString>> m_doctorNames, m_clinicNames, m_dutyNames;
    int m_techClinic = -1;

    int m_savedBillId = 0; // the number the last save answered
    int m_savedRowId = 0; // the line the last line save answered
    int m_receiptToPrint = 0;
    int m_printedVoucherCount = 0; // the voucher count the Print button last took
    bool m_inFieldChange = false;
    bool m_opening = false;
    bool m_reopening = false;
    bool m_closing = false;
};

// The open procedure of the front desk, the doctors' waiting list and the
// reservations: the Open right of Edit_Normal_Invoice; a patient from the
// picker when `CustId` is 0 (none chosen: nothing opens); the patient's last
// visit; then a new window on the invoice `BillId` (0: a new invoice with
// `DoctorId` proposed).
void ShowEditNormalInvoice(int BillId, int DoctorId, Currency CustId);
// A new cash invoice for the reservation's doctor and patient, made from the
// reservation: the save that gives it its first service marks the
// reservation invoiced, and nothing marks it before.
void ShowEditNormalInvoiceForBooking(int DoctorId, Currency CustId, const billing::InvoiceBooking &booking);
// The open procedure's steps for an editor of the screen key `screenKey`:
// `make` creates its window for the patient given or picked (`pick`: the
// patient picker; none given, the cash patients' picker).
void ShowNormalInvoiceEditor(const QString &screenKey, int BillId, Currency CustId,
                             const std::function<TEditNormalInvoiceForm *(Currency custId)> &make,
                             const std::function<Currency()> &pick = {});
