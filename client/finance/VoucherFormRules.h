// What the five voucher screens decide without a window: each kind's screen
// key, providers, SQL texts and numbered messages, which boxes a pay method
// opens, the checks a voucher passes before it goes to the server (in the
// screens' order, with the message number of the form and the box to
// focus), and the save request the form sends. The money rules themselves
// are domain/finance's (CheckVoucher, EffectOf); the server runs them again
// when it saves.
#pragma once

#include "domain/finance/MoneyRefusal.h"
#include "domain/finance/VoucherRequests.h"
#include "domain/finance/VoucherRules.h"
#include "platform/base/Currency.h"
#include "toolkit/core/TxBiStrings.h"

#include <QString>

// One voucher kind's screen.
struct VoucherScreen
{
    int kind = finance::Collecting;
    QString screenKey; // "Voucher_Collect"; also the voucher's provider name
    QString billProvider; // the invoice summary's provider; empty for deposits and draws
    QString captionE, captionA; // window title
    QString titleE, titleA; // the screen registry's titles
    bool patient = true; // belongs to a patient and an invoice
    bool reloadOnActivate = true; // reads its voucher again when activated while browsing
    // Adjustment, deposit and draw: a missing Add, Edit or Delete right of its
    // key on the dataset is refused with "You do not have permission to do
    // this task"; the others refuse with the right's own words.
    bool rightsOnDataset = false;
    bool silentOpenRefusal = false; // deposit and draw: no message without the Open right
};

// The screen of a kind (0 to 4); kinds outside that range give the
// collecting voucher's.
const VoucherScreen &VoucherScreenOf(int kind);

// Text 1: the voucher of the kind with that number (0 gives no row).
QString VoucherSql(int kind, int transId);
// Text 2: the invoice summary. Dues is what is still due on it, for the
// outlay what was paid beyond its net.
QString VoucherBillSql(int kind, int billType, int billId);

// Numbered messages of a kind's form, in both languages.
enum VoucherMessage {
    MsgNameColumn, // "Name_a" / "Name_e": the name column of the interface language
    MsgIncorrectAmount,
    MsgChequeInfo,
    MsgCardInfo,
    MsgDeleted,
    MsgTooHigh,
    MsgNotEnoughCash,
    MsgDebitsOrCredits,
};
// The number of that message in the kind's table; 0 when the kind has none.
int VoucherMessageNumber(int kind, VoucherMessage message);
// The message of a negative amount typed into an amount box: "Incorrect
// amount of money.", on the adjustment its one-side message.
int NegativeAmountMessage(int kind);
// The kind's whole table.
TxBiStrings VoucherMessages(int kind);

// Boxes of the form a check can send the focus to.
enum class VoucherBox { None, Amount, Debits, Credits, ChequeId, ChequeDate, ChequeBank, Date, Number };

// What the form holds when the user saves.
struct VoucherFormInput
{
    finance::VoucherFields fields;
    int date = 0; // Trans_date
    bool saved = false; // the row existed before this edit
    Currency storedDebits; // its stored amounts (saved rows)
    Currency storedCredits;
    int storedDate = 0;
    // Collecting: Dues of the invoice as read now (this voucher's stored
    // amount still counted in it); outlay: the overpaid amount likewise.
    Currency billDues;
    Currency cap = Currency(-1); // collecting; below 0 for none
    // Draw: the cash of the voucher's date as read now, this voucher's
    // stored amount still counted as drawn.
    Currency cashOfDate;
};

struct VoucherCheck
{
    finance::MoneyRefusal refusal = finance::MoneyRefusal::None;
    int message = 0; // the number in the kind's table
    VoucherBox box = VoucherBox::None;
    bool ok() const { return refusal == finance::MoneyRefusal::None; }
};

// The limits the form's check uses: the invoice's due or overpaid amount
// without this voucher's own stored amount (an edit may keep or lower it),
// the cap, the cash a draw may take (finance::DrawCashLimit).
finance::VoucherLimits VoucherFormLimits(const VoucherFormInput &input);
// The first check the voucher fails, with the form's message and box.
VoucherCheck CheckVoucherForm(const VoucherFormInput &input);
// The message number and box of a refusal for the kind (a refusal the form's
// table does not hold gets 0: the caller shows the refusal's own text).
VoucherCheck VoucherCheckOf(int kind, finance::MoneyRefusal refusal);

// Which boxes a pay method opens: the number for cheque and card, the
// maturity date and bank for cheque, the card list for card.
struct PayMethodBoxes
{
    bool number = false;
    bool chequeDate = false;
    bool bank = false;
    bool cardType = false;
};
PayMethodBoxes PayMethodBoxesOf(int kind, int payMethod);

// The text of the bill info box: the bill type's name, " (", the number, ")";
// empty for bill type 0.
QString BillInfoText(int billType, const QString &billTypeName, int billId);
