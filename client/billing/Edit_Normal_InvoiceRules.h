// The cash invoice editor's decisions without a window: the invoice as the
// editor holds it (header, stored lines, the line being edited), the price a
// picked service gets, which grid columns and buttons a state allows, the
// checks before a save, and the one request each save, line delete and
// close sends to the money service. The money itself is domain/billing's: a
// cash line is priced by billing::PriceCashLine from the service's stored
// row and the patient's class, as the server prices it when it saves;
// totals, first payment and close rule likewise.
//
// TNormalInvoiceState is the state of one editor window; the form copies its
// datasets into it and shows what it answers. Its methods need no server:
// whatever they need from the database (a service's terms, a doctor's duty)
// is passed in.
#pragma once

#include "client/services/CustomerLookups.h"
#include "domain/billing/InvoiceRequests.h"
#include "domain/billing/InvoiceTotals.h"
#include "domain/finance/MoneyRefusal.h"
#include "toolkit/core/TxBiStrings.h"

#include <QSet>
#include <QString>
#include <QVector>
#include <optional>

struct TAppSetupDataRec;

// The lines grid's columns, in order.
enum NormalInvoiceColumn {
    ColProcId = 0,
    ColProcName = 1,
    ColPrice = 2,
    ColQty = 3,
    ColGross = 4,
    ColDiscount = 5,
    ColDiscountPercent = 6,
    ColVat = 7,
    ColNet = 8,
    ColTech = 9,
    NormalInvoiceColumnCount = 10
};

// The settings the editor reads.
struct NormalInvoiceSettings
{
    billing::PricingSettings pricing; // as the server's saves read them (PricingSettingsOf)
    bool numberTyping = false; // ConsultVoucherID_allowed
    bool hijri = false; // UseHijri
};
NormalInvoiceSettings NormalInvoiceSettingsOf(const TAppSetupDataRec &setup);

// The user's rights on the screen key Edit_Normal_Invoice.
struct NormalInvoiceRights
{
    bool open = true, add = true, edit = true, del = true;
};

// The header (Bills_a) as the editor holds it.
struct NormalInvoiceHeader
{
    int billId = 0; // 0 until the first save
    int billDate = 0;
    int billTime = 0;
    int dutyType = -1;
    int doctorId = 0;
    int clinicId = 0;
    qint64 custId = 0;
    int followupDate = 0;
    int iAdjust = 0;
    int userId = 0;
    Currency totalCost, patDisc, amount, vat;
    Currency coDisc; // company invoices: the company's share
    int contractId = 0, contractClassId = 0; // company invoices
    int receiptId = 0;
    bool deleted = false;
};

// One line (Bills_b) as the editor holds it.
struct NormalInvoiceLine
{
    int rowId = 0; // 0 until the line is saved
    int procId = 0;
    int groupId = 0; // the service's group; 0 without a service
    int qty = 1;
    Currency unitPrice, patDisc, vatRatio, vatB;
    Currency coDisc; // company lines: the company's share of the whole line
    Currency curProcCost; // company lines: the cost the price came from
    int techId = 0;
    int procTime = 0;
    int procType = -1; // 2 consultation, 1 other, -1 no service
    billing::LineMoney money() const { return {qty, unitPrice, patDisc, coDisc, vatRatio, vatB}; }
};

// What the window's controls allow in a state.
struct NormalInvoiceButtons
{
    bool save = false, cancel = false;
    bool collect = false, outlay = false, visitCard = false, collectAll = false;
    bool print = false, deleteLine = false;
};
struct NormalInvoicePayment
{
    bool amount = false; // the amount-paid box
    bool number = false; // the invoice-number box
    bool headerDiscount = false; // the header's discount and percentage boxes
    bool headerPanel = false; // doctor, clinic and the follow-up date
    bool footerPanel = false;
};

// How a dataset of the form stands.
enum class EditState { Browse, Edit, Insert };

// The refusal of a check: the money code, or a message of the editor's own.
struct NormalInvoiceCheck
{
    finance::MoneyRefusal refusal = finance::MoneyRefusal::None;
    int message = 0; // one of the editor's own messages instead of a refusal
    bool silent = false; // refused without a word
    bool ok() const { return refusal == finance::MoneyRefusal::None && message == 0 && !silent; }
    static NormalInvoiceCheck Refused(finance::MoneyRefusal code) { return {code, 0, false}; }
    static NormalInvoiceCheck Own(int message) { return {finance::MoneyRefusal::None, message, false}; }
    static NormalInvoiceCheck Silent() { return {finance::MoneyRefusal::None, 0, true}; }
};

// The editor's own messages: numbers of its table.
enum NormalInvoiceMessage {
    MsgNoCost = 1, // "No cost exist."
    MsgDiscountPercentage = 2, // "Discount percentage"
    MsgDiscountPercent = 3, // "Discount %"
    MsgChangesSaved = 4, // "Changes will be saved." (asked with "Are you sure?")
    MsgWholeNumber = 6, // the invoice number is not a whole number
    MsgQtyTooHigh = 7, // a quantity above 255
    MsgDeletedStatus = 8, // "This record has been deleted."
    MsgCaption = 9, // "Normal Patient Invoice"
    MsgBookingLeft = 10, // the reservation changed meanwhile: the invoice saved without it
    MsgDiscountReplaced = 11, // a line change replaces the header's discount (asked before the save)
};
// The editor's message table in both languages.
TxBiStrings NormalInvoiceMessages();
// The text of a check's refusal in the interface language.
QString NormalInvoiceCheckText(const NormalInvoiceCheck &check, bool arabic);

// The invoice number typed in its box: a whole number from 1 ("12.5", a
// sign, letters or an empty box give nothing).
std::optional<int> ParseInvoiceNumber(const QString &text);

// The follow-up date: `billDate` plus the doctor's return days in the
// calendar of the date (a Hijri date is moved through its Gregorian day); 0
// when the date is no real day.
int FollowupDateOf(int billDate, int returnDays);

// The editor's queries: the technicians of a clinic, the invoice's header
// row and its lines in order, the services with their groups, the duty
// types; the criteria of the invoice's vouchers and of one doctor's row.
QString ClinicTechniciansSql(int clinicId);
QString InvoiceHeaderSql(int billType, int billId);
QString InvoiceLinesSql(int billType, int billId);
QString InvoiceServicesSql();
QString InvoiceDutyTypesSql();
QString InvoiceVouchersCriteria(int billType, int billId);
QString InvoiceDoctorCriteria(int doctorId);

// The editor's state and decisions. The company invoice editor's state
// (TCompanyInvoiceState) is this one for bill type 2 with the decisions that
// differ overridden.
class TNormalInvoiceState
{
public:
    // `periodic`: the cash periodic editor's invoice (IsPeriodic), whose lines
    // need the Edit right and are typed only while being inserted, whose
    // discount is the lines' own, without Collect All, printing only its receipt.
    TNormalInvoiceState(const NormalInvoiceSettings &settings, const NormalInvoiceRights &rights, bool periodic = false)
        : m_settings(settings), m_rights(rights), m_periodic(periodic)
    {}
    virtual ~TNormalInvoiceState() = default;

    int billType() const { return m_billType; }

    const NormalInvoiceSettings &settings() const { return m_settings; }
    const NormalInvoiceRights &rights() const { return m_rights; }
    bool periodic() const { return m_periodic; }
    // The right that inserting or editing a line needs: Add, or Edit on a periodic invoice.
    bool mayWriteLines() const { return m_periodic ? m_rights.edit : m_rights.add; }

    // The patient: a class gives each service its discount and locks the
    // discount cell; a citizen may be free of tax.
    bool patientHasClass = false;
    bool patientCitizen = false;
    // Set by the service picker ("Use Offer Price"), passed to the price look-up.
    bool useOfferCost = false;

    // The invoice as last read, and what the user changes on it.
    NormalInvoiceHeader header;
    NormalInvoiceHeader storedHeader; // as read (the save's stamp)
    bool headerStored = false; // the invoice exists on the server
    EditState headerState = EditState::Browse;
    bool openedSaved = false; // the window opened on a saved invoice
    bool discountTyped = false; // the header's discount was typed by hand
    QVector<NormalInvoiceLine> lines; // as stored, in Row_id order
    int voucherCount = 0;
    // The reservation this invoice is made from, sent with every save until
    // the save that gives the invoice a service marks it invoiced.
    std::optional<billing::InvoiceBooking> booking;

    // The line being edited (an index into `lines`) or inserted (-1).
    EditState lineState = EditState::Browse;
    int currentLine = -1;
    NormalInvoiceLine line; // the current line with the user's changes

    // A new invoice for the patient with the proposed doctor.
    static NormalInvoiceHeader NewHeader(qint64 custId, int doctorId, int today, int now, int userId, int iAdjust);
    // A new line started at `now`.
    static NormalInvoiceLine NewLine(int now);

    // --- decisions on lines ---
    // Whether a line may be added or changed: the Add right, an invoice not
    // voided (silently refused), and room for one more line.
    virtual NormalInvoiceCheck MayChangeLine(bool inserting) const;
    virtual NormalInvoiceCheck MayDeleteLine() const;
    // The line after the service `procId` was put in: a service of 0 clears
    // it; otherwise one unit at the price the server takes when none is
    // typed (billing::CashListPrice of `terms`), no typed discount, the line
    // kind, and the rest as Priced gives it.
    NormalInvoiceLine WithService(NormalInvoiceLine l, int procId, int groupId, const ProcInfoRec &terms) const;
    // The line after its quantity, price or discount changed, as the server
    // will store it: billing::PriceCashLine over the service's stored row
    // (`terms`, read for the line's service), the patient, what the user
    // typed and the settings. A quantity below 1 becomes 1, a class
    // patient's discount follows price and quantity, a typed discount below
    // 0 becomes none; the VAT percentage and VAT of a unit by the tax base
    // (with none set, a saved line keeps its stored VAT). A line without a
    // service is returned as it is.
    NormalInvoiceLine Priced(NormalInvoiceLine l, const ProcInfoRec &terms) const;
    // The line's VAT of a unit by the tax base from its own VAT percentage
    // (the company editors', whose lines the server prices on their contract).
    NormalInvoiceLine WithVat(NormalInvoiceLine l) const;
    // The discount asked as a percentage of the price (Space in the
    // discount column): rounded to a whole amount, then Priced. "No cost
    // exist." for a line without price.
    std::optional<NormalInvoiceLine> WithDiscountPercentage(NormalInvoiceLine l, int percent,
                                                            const ProcInfoRec &terms) const;
    // The discount asked as a whole number percent (Space in the percentage
    // column), then Priced.
    NormalInvoiceLine WithDiscountPercent(NormalInvoiceLine l, int percent, const ProcInfoRec &terms) const;
    // The starting value of the "Discount percentage" prompt.
    static int DiscountPercentageOf(const NormalInvoiceLine &l);
    // Gross, VAT of the line, net and discount percentage shown in the grid.
    static Currency Gross(const NormalInvoiceLine &l) { return billing::LineGross(l.money()); }
    static Currency LineVatTotal(const NormalInvoiceLine &l) { return billing::LineVatTotal(l.money()); }
    static Currency Net(const NormalInvoiceLine &l) { return billing::CashLineNet(l.money()); }
    static Currency DiscountPercent(const NormalInvoiceLine &l) { return billing::LineDiscountPercent(l.money()); }

    // Whether the grid column may be typed into on `l`.
    virtual bool ColumnEditable(int column, const NormalInvoiceLine &l) const;
    // Whether Space in the column opens its picker or prompt.
    static bool SpaceOpens(int column);
    // Whether the key may be typed in the column (column 0 takes digits and
    // Backspace only).
    static bool KeyAccepted(int column, QChar c);

    // The checks of a line before it is saved (the line adjusted: quantity 0
    // becomes 1, a negative discount 0).
    virtual NormalInvoiceCheck CheckLine(NormalInvoiceLine &l) const;

    // --- the header ---
    // The header after the doctor changed: duty type, the duty clinic
    // within duty, the follow-up date by the doctor's return days (none
    // known: unchanged).
    NormalInvoiceHeader WithDoctor(NormalInvoiceHeader h, int doctorId, int dutyType, int dutyClinic,
                                   std::optional<int> returnDays) const;
    // The header after the clinic changed: within duty the doctor's duty clinic stays.
    static NormalInvoiceHeader WithClinic(NormalInvoiceHeader h, int clinicId, int dutyClinic);
    // The totals the footer shows.
    Currency NetCost() const { return InvoicePatientDebit(header.totalCost, header.coDisc, header.patDisc); }
    Currency Due() const { return billing::InvoiceDue(NetCost(), header.amount); }
    // The lines' discounts.
    Currency LinesDiscount() const;
    // A line change replaces a discount typed on the header by the lines'
    // own discounts. When saving `l` (or deleting the stored line `index`)
    // would change the discount the footer shows that way: the discount now
    // shown and the one the invoice will carry; nullopt otherwise (the
    // footer's discount is the lines' own, or stays as it is).
    struct ReplacedDiscount
    {
        Currency shown, after;
    };
    std::optional<ReplacedDiscount> DiscountReplacedBySaving(const NormalInvoiceLine &l) const;
    std::optional<ReplacedDiscount> DiscountReplacedByDeleting(int index) const;
    // The question asked before such a save, with both amounts as money shows.
    static QString DiscountReplacedText(const ReplacedDiscount &d, bool arabic);
    // The header discount typed as a percentage, and its percentage shown.
    Currency DiscountOfPercent(Currency percent) const;
    Currency PercentOfDiscount() const;

    // The header's checks before a save, and the first payment it carries
    // (0 for none): "Invalid doctor id.", "Invalid clinic id.", an amount
    // above what is due ("The amount paid is greater than required amount.").
    virtual NormalInvoiceCheck CheckHeader() const;
    Currency FirstPayment() const;

    // --- what the window allows ---
    NormalInvoiceButtons Buttons(const QSet<QString> &registeredCommands) const;
    virtual NormalInvoicePayment Payment() const;
    bool GridEnabled() const;

    // --- the saves ---
    // The header save (the user's typed number, if any, in `typedNumber`).
    billing::InvoiceSaveRequest HeaderRequest(int typedNumber, int payDate, int payTime) const;
    // The save of the current line: the header as it stands (a new invoice
    // is created with it) and the line inserted or changed.
    billing::InvoiceSaveRequest LineRequest(const NormalInvoiceLine &l) const;
    // The delete of the stored line `index`.
    billing::InvoiceSaveRequest DeleteRequest(int index) const;
    // Whether closing the window asks the server to close the invoice (a
    // stored invoice without lines that is not voided).
    virtual bool CloseNeeded() const;
    billing::InvoiceCloseRequest CloseRequest(int today, int now, int iAdjust) const;

    // The stamps of what was read.
    billing::InvoiceStamp HeaderStamp() const;
    static billing::LineStamp LineStampOf(const NormalInvoiceLine &stored);

protected:
    // A state of another bill type, whose unpaid invoice prints by `printCommand`.
    TNormalInvoiceState(int billType, const QString &printCommand, const NormalInvoiceSettings &settings,
                        const NormalInvoiceRights &rights, bool periodic)
        : m_settings(settings), m_rights(rights), m_periodic(periodic), m_billType(billType),
          m_printCommand(printCommand)
    {}
    billing::InvoiceHeader requestHeader() const;
    // The VAT of a unit the server keeps on `l` when no tax base is set: the
    // stored line's (by its Row_id), none for a new line.
    Currency keptVatOf(const NormalInvoiceLine &l) const;
    // The cash periodic editor's invoice: no Collect All, no header
    // discount, only its receipt printed.
    bool cashPeriodic() const { return m_periodic && m_billType == billing::CashBill; }
    // The footer's discount against the lines' discounts after a change.
    std::optional<ReplacedDiscount> discountReplaced(Currency linesDiscountAfter) const;
    // The checks of the amount paid shared by every kind: not negative, and
    // a first payment no larger than what is due.
    NormalInvoiceCheck CheckPayment() const;

    NormalInvoiceSettings m_settings;
    NormalInvoiceRights m_rights;
    bool m_periodic = false;
    int m_billType = billing::CashBill;
    QString m_printCommand = QStringLiteral("PrintRep503Normal");
};
