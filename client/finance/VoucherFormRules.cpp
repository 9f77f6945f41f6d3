// The voucher screens' window-free decisions.
#include "client/finance/VoucherFormRules.h"

using finance::MoneyRefusal;

namespace {

// Turns a voucher kind into what its form needs: a row of screen settings, SQL texts, message
// numbers, limits and the box to focus. A save check starts in CheckVoucherForm: VoucherFormLimits
// works out the limits, finance::CheckVoucher picks a refusal, and VoucherCheckOf turns that into
// a number and a box. VoucherMessages builds its table through the same VoucherMessageNumber, so a
// number above 0 in a check has its text in the kind's table. Nothing is kept between calls but
// the constant screen table.
VoucherScreen screen(int kind, const char *key, const char *billProvider, const char *captionE, const char *captionA,
                     const char *titleE, const char *titleA)
{
    VoucherScreen s;
    s.kind = kind;
    s.screenKey = QString::fromLatin1(key);
    s.billProvider = QString::fromLatin1(billProvider);
    // Captions and titles hold Arabic, which needs the UTF-8 conversion; the keys above are plain
    // ASCII.
    s.captionE = QString::fromUtf8(captionE);
    s.captionA = QString::fromUtf8(captionA);
    s.titleE = QString::fromUtf8(titleE);
    s.titleA = QString::fromUtf8(titleA);
    s.patient = finance::IsPatientVoucher(kind);
    return s;
}

// The kind itself is the index, so the rows must stay in the order collecting 0, outlay 1,
// adjustment 2, deposit 3, draw 4. The array is static, so references into it stay valid after the
// call.
const VoucherScreen *screens()
{
    // screen() sets only the common fields; a row that departs from the struct's default flags
    // does so in a lambda run on the spot.
    static const VoucherScreen all[] = {
        screen(finance::Collecting, "Voucher_Collect", "Voucher_CollectBill", "  Collecting voucher", "  سند قبض",
               "Collecting receipt", "سند قبض"),
        [] {
            VoucherScreen s = screen(finance::Outlay, "Voucher_Outlay", "Voucher_CollectBill", "  Bank outlay voucher",
                                     "  سند صرف بنكي", "Client outlay voucher", " سند صرف لعميل");
            s.reloadOnActivate = false;
            return s;
        }(),
        [] {
            VoucherScreen s =
                screen(finance::Adjustment, "Voucher_Adjust", "Voucher_AdjustBills", "  Adjustment voucher",
                       "  سند تسوية", "Client Balance adjustment", "سند تسوية لعميل");
            s.rightsOnDataset = true;
            s.reloadOnActivate = false;
            return s;
        }(),
        [] {
            VoucherScreen s = screen(finance::Deposit, "Voucher_Deposit", "", "  Cash deposit", "  إيداع بالصندوق",
                                     "Deposit transaction in box", "إيداع نقدي بالصندوق");
            s.rightsOnDataset = true;
            s.silentOpenRefusal = true;
            s.reloadOnActivate = false;
            return s;
        }(),
        [] {
            VoucherScreen s = screen(finance::Draw, "Voucher_Draw", "", "  Cash draw", "  سحب من الصندوق",
                                     "Cash draw transaction from box", "سحب نقدي بالصندوق");
            s.rightsOnDataset = true;
            s.silentOpenRefusal = true;
            s.reloadOnActivate = false;
            return s;
        }(),
    };
    return all;
}

// Keeps the index into screens() inside the array: an unknown kind becomes Collecting instead of
// reading past the last row.
int checkedKind(int kind)
{
    return finance::IsVoucherKind(kind) ? kind : finance::Collecting;
}

QString refusalText(MoneyRefusal refusal, bool arabic)
{
    return finance::MoneyRefusalText(refusal, arabic);
}

} // namespace

const VoucherScreen &VoucherScreenOf(int kind)
{
    return screens()[checkedKind(kind)];
}

QString VoucherSql(int kind, int transId)
{
    // Kind 4 and number 12 give (Trans_type=4) And (Trans_id = 12); an unknown kind is looked up
    // as Trans_type 0.
    return QStringLiteral("Select * From Vouchers\r\nWhere (Trans_type=%1) And (Trans_id = %2)")
        .arg(checkedKind(kind))
        .arg(transId);
}

QString VoucherBillSql(int kind, int billType, int billId)
{
    // The outlay flips the sign so that an overpayment reads as positive: with a total of 100, no
    // discounts and 130 paid, Dues is 30 here and -30 for the other kinds.
    const QString dues = kind == finance::Outlay
                             ? QStringLiteral("- (Total_cost - Co_disc - Pat_disc   - Amount) As Dues")
                             : QStringLiteral("(Bills_a.Total_cost - Bills_a.Co_disc - Bills_a.Pat_disc - "
                                              "Bills_a.Amount) As Dues");
    // The Dues text goes in first and must hold no % marker of its own, or the later arg calls
    // would fill that instead of the bill type and id.
    return QStringLiteral("Select Bills_a.Bill_type, Bills_a.Bill_id, Bills_a.Duty_type, Bills_a.Doctor_id, "
                          "Bills_a.Clinic_id, Bills_a.Cust_id, %1 From Bills_a "
                          "Where (Bills_a.Bill_type = %2) And (Bills_a.Bill_id = %3)")
        .arg(dues)
        .arg(billType)
        .arg(billId);
}

// Numbers belong to one kind's table and can't be carried to another: MsgDeleted is 5 on the
// patient vouchers but 3 on deposit and draw.
int VoucherMessageNumber(int kind, VoucherMessage message)
{
    switch (checkedKind(kind)) {
    case finance::Collecting:
    case finance::Outlay:
        switch (message) {
        case MsgNameColumn:
            return 1;
        case MsgIncorrectAmount:
            return 2;
        case MsgChequeInfo:
            return 3;
        case MsgCardInfo:
            return 4;
        case MsgDeleted:
            return 5;
        case MsgTooHigh:
            return 6;
        default:
            return 0;
        }
    // Number 2 is the one-side message here, and there is no entry for an incorrect or too high
    // amount.
    case finance::Adjustment:
        switch (message) {
        case MsgNameColumn:
            return 1;
        case MsgDebitsOrCredits:
            return 2;
        case MsgChequeInfo:
            return 3;
        case MsgCardInfo:
            return 4;
        case MsgDeleted:
            return 5;
        default:
            return 0;
        }
    // Number 1 stays free, so 2 and 3 mean the same as on the draw.
    case finance::Deposit:
        switch (message) {
        case MsgIncorrectAmount:
            return 2;
        case MsgDeleted:
            return 3;
        default:
            return 0;
        }
    default: // draw
        switch (message) {
        case MsgNotEnoughCash:
            return 1;
        case MsgIncorrectAmount:
            return 2;
        case MsgDeleted:
            return 3;
        default:
            return 0;
        }
    }
}

int NegativeAmountMessage(int kind)
{
    // The adjustment has no number for MsgIncorrectAmount, so asking for that one would give 0.
    return VoucherMessageNumber(kind, kind == finance::Adjustment ? MsgDebitsOrCredits : MsgIncorrectAmount);
}

TxBiStrings VoucherMessages(int kind)
{
    TxBiStrings strings;
    // Drops a message the kind has no number for, so the one list below serves every kind; a draw
    // ends up with 1, 2 and 3 only.
    const auto add = [&](VoucherMessage message, const QString &arabic, const QString &english) {
        const int number = VoucherMessageNumber(kind, message);
        if (number > 0)
            strings.Add(number, arabic, english);
    };
    const auto addRefusal = [&](VoucherMessage message, MoneyRefusal refusal) {
        add(message, refusalText(refusal, true), refusalText(refusal, false));
    };
    add(MsgNameColumn, QStringLiteral("Name_a"), QStringLiteral("Name_e"));
    addRefusal(MsgIncorrectAmount, MoneyRefusal::IncorrectAmount);
    addRefusal(MsgChequeInfo, MoneyRefusal::ChequeInfo);
    add(MsgCardInfo, QStringLiteral("من فضلك أدخل بيانات بطاقة الائتمان بشكل صحيح."),
        QStringLiteral("Please enter credit card information correctly."));
    addRefusal(MsgDeleted, MoneyRefusal::RecordDeleted);
    addRefusal(MsgTooHigh, MoneyRefusal::AmountTooHigh);
    addRefusal(MsgNotEnoughCash, MoneyRefusal::NotEnoughCash);
    addRefusal(MsgDebitsOrCredits, MoneyRefusal::DebitsOrCredits);
    return strings;
}

// The kind is used as it comes, without checkedKind: an unknown one gets the cap and no other
// limit.
finance::VoucherLimits VoucherFormLimits(const VoucherFormInput &input)
{
    finance::VoucherLimits limits;
    limits.cap = input.cap;
    const int kind = input.fields.kind;
    switch (kind) {
    case finance::Collecting:
    case finance::Outlay: {
        // The outlay's summary reads what was paid beyond the net.
        const Currency due = kind == finance::Collecting ? input.billDues : -input.billDues;
        // The dues still count this voucher's stored amount, so a saved one passes its own effect
        // along: with 40 due and 20 stored, the invoice without it has 60 due. A new voucher has
        // no effect yet and passes zero.
        const Currency own =
            input.saved
                ? finance::EffectOf(kind, input.storedDebits, input.storedCredits, input.fields.payMethod).billAmount
                : Currency();
        finance::SetInvoiceLimits(limits, due, own);
        break;
    }
    case finance::Draw:
        // The stored date and amount go along because the cash read already has the old draw taken
        // off: 50 left after a stored draw of 30 means 80 without it.
        limits.cashOfDate = finance::DrawCashLimit(input.cashOfDate, input.saved, input.storedDate, input.storedDebits,
                                                   input.date, input.fields.debits);
        break;
    default:
        break;
    }
    return limits;
}

// The number can be 0 while the box is set, as for AmountTooHigh on a draw; the focus still works
// then.
VoucherCheck VoucherCheckOf(int kind, MoneyRefusal refusal)
{
    VoucherCheck check;
    check.refusal = refusal;
    switch (refusal) {
    case MoneyRefusal::IncorrectAmount:
        check.message = VoucherMessageNumber(kind, MsgIncorrectAmount);
        check.box = VoucherBox::Amount;
        break;
    case MoneyRefusal::ChequeInfo:
        check.message = VoucherMessageNumber(kind, MsgChequeInfo);
        check.box = VoucherBox::ChequeId;
        break;
    case MoneyRefusal::AmountTooHigh:
        check.message = VoucherMessageNumber(kind, MsgTooHigh);
        check.box = VoucherBox::Amount;
        break;
    case MoneyRefusal::NotEnoughCash:
        check.message = VoucherMessageNumber(kind, MsgNotEnoughCash);
        check.box = VoucherBox::Amount;
        break;
    case MoneyRefusal::DebitsOrCredits:
        check.message = VoucherMessageNumber(kind, MsgDebitsOrCredits);
        check.box = VoucherBox::Debits;
        break;
    // No box is set, as no entry on the form could put this right.
    case MoneyRefusal::RecordDeleted:
        check.message = VoucherMessageNumber(kind, MsgDeleted);
        break;
    // This refusal and the next have no number in any kind's table, so message stays 0.
    case MoneyRefusal::IncorrectDate:
        check.box = VoucherBox::Date;
        break;
    case MoneyRefusal::VoucherIdExists:
        check.box = VoucherBox::Number;
        break;
    // None ends here and leaves ok() true; a refusal not listed above keeps ok() false, with no
    // number or box.
    default:
        break;
    }
    return check;
}

VoucherCheck CheckVoucherForm(const VoucherFormInput &input)
{
    return VoucherCheckOf(input.fields.kind, finance::CheckVoucher(input.fields, VoucherFormLimits(input)));
}

// Outlay opens nothing for a credit card, and kinds other than these two open nothing at all.
PayMethodBoxes PayMethodBoxesOf(int kind, int payMethod)
{
    PayMethodBoxes boxes;
    if (kind == finance::Collecting) {
        boxes.number = payMethod == finance::Cheque || payMethod == finance::CreditCard;
        boxes.chequeDate = boxes.bank = payMethod == finance::Cheque;
        boxes.cardType = payMethod == finance::CreditCard;
    } else if (kind == finance::Outlay) {
        boxes.number = boxes.chequeDate = boxes.bank = payMethod == finance::Cheque;
    }
    return boxes;
}

QString BillInfoText(int billType, const QString &billTypeName, int billId)
{
    if (billType == 0)
        return QString();
    // Joined with + rather than arg(), so a % in the type's name stays as it is; "Visit" and 7
    // give "Visit (7)".
    return billTypeName + QStringLiteral(" (") + QString::number(billId) + QLatin1Char(')');
}
