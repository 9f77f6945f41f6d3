// The cash invoice editor's decisions.
#include "client/billing/Edit_Normal_InvoiceRules.h"

#include "common/ClientDates.h"
#include "common/InvoiceSettings.h"
#include "common/SetupData.h"
#include "domain/billing/InvoiceRounding.h"
#include "domain/billing/LinePricing.h"
#include "platform/base/MoneyDisplay.h"
#include "toolkit/core/VelDates.h"

#include <QDate>

using finance::MoneyRefusal;

// Holds the decisions behind editing a cash invoice: which edits are allowed, how a line is
// priced, what the screen enables, and what goes into the save, delete and close requests. The
// state keeps two headers, the one being edited and storedHeader, and a request sends the edited
// values beside a stamp built from the stored ones. Methods that price or alter a line or header
// mostly take it by value and return a changed copy, so nothing in the state moves until the
// caller puts the copy back. Choosing a service or a discount leads to Priced, CheckLine then
// settles quantity, discount and VAT, and LineRequest packs the result. Header edits run through
// CheckHeader, which ends in CheckPayment, before HeaderRequest.
NormalInvoiceSettings NormalInvoiceSettingsOf(const TAppSetupDataRec &setup)
{
    NormalInvoiceSettings s;
    s.pricing = PricingSettingsOf(setup);
    s.numberTyping = setup.ConsultVoucherID_allowed;
    s.hijri = setup.UseHijri;
    return s;
}

// Entries are looked up by ID, so their order does not matter. The @1 and @2 marks are filled in
// by DiscountReplacedText and must stay in both languages.
TxBiStrings NormalInvoiceMessages()
{
    return TxBiStrings{
        {MsgNoCost, QStringLiteral("لا توجد تكلفة."), QStringLiteral("No cost exist.")},
        {MsgDiscountPercentage, QStringLiteral("نسبة الخصم"), QStringLiteral("Discount percentage")},
        {MsgDiscountPercent, QStringLiteral("الخصم %"), QStringLiteral("Discount %")},
        {MsgChangesSaved, QStringLiteral("سيتم حفظ التعديلات."), QStringLiteral("Changes will be saved.")},
        {MsgWholeNumber, QStringLiteral("رقم الفاتورة يجب أن يكون عدداً صحيحاً أكبر من صفر."),
         QStringLiteral("The invoice number must be a whole number above 0.")},
        {MsgQtyTooHigh, QStringLiteral("لا تزيد كمية البند عن 255."),
         QStringLiteral("The quantity of a line is at most 255.")},
        {MsgDeletedStatus, QStringLiteral("تم حذف هذا السجل."), QStringLiteral("This record has been deleted.")},
        {MsgCaption, QStringLiteral("فاتورة مريض عادى"), QStringLiteral("Normal Patient Invoice")},
        {MsgBookingLeft,
         QStringLiteral("تم حفظ الفاتورة. الحجز الذي فتحت منه غيّره مستخدم آخر (نقله أو عدّله أو حذفه أو حوّله إلى "
                        "فاتورة)، فترك كما هو."),
         QStringLiteral("The invoice is saved. The reservation it was opened from was moved, changed, deleted or "
                        "invoiced by another user meanwhile, so it was left as it is.")},
        {MsgDiscountReplaced,
         QStringLiteral("تغيير بند يستبدل خصم الفاتورة بخصومات البنود: سيصبح الخصم @2 بدلاً من @1. أدخل خصم "
                        "الفاتورة بعد آخر بند. هل تريد الحفظ؟"),
         QStringLiteral("A change of a line replaces the invoice's discount by the lines' own discounts: the discount "
                        "will be @2 instead of @1. Type the invoice's discount after the last line. Save?")},
    };
}

// The editor's own message wins over the refusal code, and 0 means there is none. An ID that is
// missing from the table gives an empty text, not the refusal's text.
QString NormalInvoiceCheckText(const NormalInvoiceCheck &check, bool arabic)
{
    if (check.message != 0) {
        const TxBiStrings table = NormalInvoiceMessages();
        for (int i = 0; i < table.Count(); ++i) {
            const TxBilingualItem item = table.GetBilingualItem(i);
            if (item.ID == check.message)
                return arabic ? item.StrArabic : item.StrEnglish;
        }
        return QString();
    }
    return finance::MoneyRefusalText(check.refusal, arabic);
}

// Gives the number only for a whole number from 1 to 999999999, with outer spaces and leading
// zeros allowed: " 0012 " gives 12, while "0", "-5" and "1.5" give nothing.
std::optional<int> ParseInvoiceNumber(const QString &text)
{
    const QString t = text.trimmed();
    // Nine digits at most keeps the value inside an int, whose limit is 2147483647, so toInt
    // cannot overflow.
    if (t.isEmpty() || t.size() > 9)
        return std::nullopt;
    // Only the ASCII digits pass. QChar::isDigit would also let other scripts' digits through,
    // which toInt does not read.
    for (QChar c : t)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    const int n = t.toInt();
    if (n < 1)
        return std::nullopt;
    return n;
}

// Days are added in the Gregorian calendar, where QDate can count them, and a Hijri date is
// converted there and back so the result keeps the calendar it came in. For example, 28 January
// plus 7 days gives 4 February. A date that cannot be read gives 0, which WithDoctor takes as "no
// date".
int FollowupDateOf(int billDate, int returnDays)
{
    const bool hijri = Vel::IsHijriIntDate(billDate);
    const int gregorian = hijri ? SwapIntDateCalendar(billDate) : billDate;
    const QDate day = Vel::IntDateToQDate(gregorian);
    if (!day.isValid())
        return 0;
    const int moved = Vel::QDateToIntDate(day.addDays(returnDays));
    return hijri ? SwapIntDateCalendar(moved) : moved;
}

QString ClinicTechniciansSql(int clinicId)
{
    return QStringLiteral("select * from technical_b  where Clinic_id=") + QString::number(clinicId);
}

QString InvoiceHeaderSql(int billType, int billId)
{
    return QStringLiteral("Select * From Bills_a Where (Bill_type=%1) And (Bill_id=%2)").arg(billType).arg(billId);
}

// The order by Row_id gives the lines the same sequence on each load, which matters because
// currentLine and the delete index are positions in the list.
QString InvoiceLinesSql(int billType, int billId)
{
    return QStringLiteral("Select * From Bills_b Where (Bill_type=%1) And (Bill_id=%2) Order By Row_id")
        .arg(billType)
        .arg(billId);
}

QString InvoiceServicesSql()
{
    return QStringLiteral("Select Proc_id, name_a, Name_e, Group_id From Proc_b");
}

QString InvoiceDutyTypesSql()
{
    return QStringLiteral("Select Item_id, Name_a, Name_e From DutyTypes");
}

// Only the condition is returned, without the Where keyword, so the caller has to place it in a
// statement or filter. Invoices are matched by type and number together.
QString InvoiceVouchersCriteria(int billType, int billId)
{
    return QStringLiteral("(Bill_type=%1) And (Bill_id=%2)").arg(billType).arg(billId);
}

QString InvoiceDoctorCriteria(int doctorId)
{
    return QStringLiteral("Doctor_id=%1").arg(doctorId);
}

namespace {

NormalInvoiceCheck refusal(MoneyRefusal code)
{
    return NormalInvoiceCheck::Refused(code);
}

NormalInvoiceCheck own(int message)
{
    return NormalInvoiceCheck::Own(message);
}

NormalInvoiceCheck silently()
{
    return NormalInvoiceCheck::Silent();
}

} // namespace

// Date, time and user are handed in instead of being read here. Fields that are not set below,
// such as the clinic and the amounts, keep the defaults of the struct.
NormalInvoiceHeader TNormalInvoiceState::NewHeader(qint64 custId, int doctorId, int today, int now, int userId,
                                                   int iAdjust)
{
    NormalInvoiceHeader h;
    h.billDate = today;
    h.billTime = now;
    h.custId = custId;
    h.doctorId = doctorId;
    h.userId = userId;
    h.iAdjust = iAdjust;
    return h;
}

NormalInvoiceLine TNormalInvoiceState::NewLine(int now)
{
    NormalInvoiceLine l;
    l.procTime = now;
    return l;
}

// Tells whether a line may be inserted or edited. A deleted invoice is turned down without a
// message, a missing right with one.
NormalInvoiceCheck TNormalInvoiceState::MayChangeLine(bool inserting) const
{
    if (header.deleted)
        return silently();
    if (!mayWriteLines())
        return refusal(MoneyRefusal::NoPermission);
    // The limit counts only for an insert, so the lines of a full invoice can still be edited. The
    // test is >= because the new line is not in the list yet.
    if (inserting && lines.size() >= billing::MaxLinesPerInvoice)
        return refusal(MoneyRefusal::TooManyLines);
    return {};
}

// Deleting needs its own right, not the one that MayChangeLine asks for. Having no current line is
// passed over silently, but a deleted invoice is reported here.
NormalInvoiceCheck TNormalInvoiceState::MayDeleteLine() const
{
    if (currentLine < 0 || currentLine >= lines.size())
        return silently();
    if (header.deleted)
        return refusal(MoneyRefusal::RecordDeleted);
    if (!m_rights.del)
        return refusal(MoneyRefusal::NoPermission);
    return {};
}

// Choosing a service restarts the line: quantity 1, no patient discount, then the list price and a
// full pricing. A service id of 0 or less empties the service and its money and sets procType to
// -1; other fields, such as the technician and the time, stay as they were.
NormalInvoiceLine TNormalInvoiceState::WithService(NormalInvoiceLine l, int procId, int groupId,
                                                   const ProcInfoRec &terms) const
{
    l.procId = procId;
    l.qty = 1;
    l.patDisc = Currency();
    if (procId <= 0) {
        l.procId = 0;
        l.groupId = 0;
        l.unitPrice = Currency();
        l.vatRatio = Currency();
        l.vatB = Currency();
        l.procType = -1;
        return l;
    }
    l.groupId = groupId;
    // The list price has to be in the line before Priced runs, because Priced passes l.unitPrice
    // on as the chosen price.
    l.unitPrice = billing::CashListPrice(terms.Service, useOfferCost, m_settings.pricing.roundingNormal);
    l.procType = groupId == billing::ConsultationGroup ? 2 : 1;
    return Priced(l, terms);
}

// Gathers the patient's facts and the line's choices, lets PriceCashLine work out the money and
// copies all five figures back. Quantity, price and discount are therefore the pricing's answer
// and may differ from what was typed. A line without a service comes back untouched.
NormalInvoiceLine TNormalInvoiceState::Priced(NormalInvoiceLine l, const ProcInfoRec &terms) const
{
    if (l.procId <= 0)
        return l;
    const billing::CashPatientFacts patient{patientHasClass, terms.Pat_disc, patientCitizen};
    const billing::LineChoice choice{l.qty, l.unitPrice, useOfferCost, l.patDisc};
    const billing::LineMoney m =
        billing::PriceCashLine(terms.Service, patient, choice, m_settings.pricing, m_periodic, keptVatOf(l));
    l.qty = m.qty;
    l.unitPrice = m.unitPrice;
    l.patDisc = m.patDisc;
    l.vatRatio = m.vatRatio;
    l.vatB = m.vatB;
    return l;
}

// Finds the VAT of the stored row with the same rowId, so that pricing receives the stored figure
// and not the one in the copy being edited. A new line has rowId 0 and gets zero, as does a row
// that is not in the list.
Currency TNormalInvoiceState::keptVatOf(const NormalInvoiceLine &l) const
{
    if (l.rowId != 0)
        for (const NormalInvoiceLine &stored : lines)
            if (stored.rowId == l.rowId)
                return stored.vatB;
    return Currency();
}

// Recomputes only the VAT. A quantity below 1 counts as 1 for the sum, but l.qty itself is not
// changed.
NormalInvoiceLine TNormalInvoiceState::WithVat(NormalInvoiceLine l) const
{
    billing::LineMoney m = l.money();
    if (m.qty < 1)
        m.qty = 1;
    l.vatB = billing::LineVat(m, m_settings.pricing.vatBase);
    return l;
}

// Without a unit price there is nothing to take a percentage of, so the result is empty and the
// caller must test for it. Otherwise the percentage becomes an amount in patDisc, and Priced then
// brings the other figures into line with it.
std::optional<NormalInvoiceLine> TNormalInvoiceState::WithDiscountPercentage(NormalInvoiceLine l, int percent,
                                                                             const ProcInfoRec &terms) const
{
    if (l.unitPrice.isZero())
        return std::nullopt;
    l.patDisc = billing::LineDiscountOfPercent(l.unitPrice, l.qty < 1 ? 1 : l.qty, Currency(percent), true);
    return Priced(l, terms);
}

// Differs from WithDiscountPercentage in the last flag given to LineDiscountOfPercent and in
// accepting a line whose price is zero.
NormalInvoiceLine TNormalInvoiceState::WithDiscountPercent(NormalInvoiceLine l, int percent,
                                                           const ProcInfoRec &terms) const
{
    l.patDisc = billing::LineDiscountOfPercent(l.unitPrice, l.qty < 1 ? 1 : l.qty, Currency(percent), false);
    return Priced(l, terms);
}

int TNormalInvoiceState::DiscountPercentageOf(const NormalInvoiceLine &l)
{
    return int(billing::LineDiscountPercent(l.money()).rounded(0).units());
}

// The checks for the whole grid come first, then those of the column. Price, quantity and discount
// also need a service on the line. Columns that fall to the default are never typed into; some of
// them are opened with the space key instead, see SpaceOpens.
bool TNormalInvoiceState::ColumnEditable(int column, const NormalInvoiceLine &l) const
{
    if (!GridEnabled() || !mayWriteLines())
        return false;
    // A periodic line is typed only while it is being inserted.
    if (m_periodic && lineState != EditState::Insert)
        return false;
    switch (column) {
    case ColProcId:
        return true;
    case ColPrice:
        return l.procId > 0
               && billing::PriceIsTyped(billing::CashBill, m_periodic, l.groupId,
                                        m_settings.pricing.typedOnConsultations);
    case ColQty:
        return l.procId > 0
               && billing::QuantityIsTyped(billing::CashBill, l.groupId, m_settings.pricing.typedOnConsultations);
    // A patient with a class gets no typed discount. patientHasClass is also one of the facts that
    // Priced hands to the pricing.
    case ColDiscount:
        return l.procId > 0 && !patientHasClass;
    default:
        return false;
    }
}

bool TNormalInvoiceState::SpaceOpens(int column)
{
    return column == ColProcId || column == ColProcName || column == ColDiscount || column == ColDiscountPercent
           || column == ColTech;
}

bool TNormalInvoiceState::KeyAccepted(int column, QChar c)
{
    if (column != ColProcId)
        return true;
    // Character 8 is backspace; without it a wrong digit in the service column could not be
    // erased.
    return (c >= u'0' && c <= u'9') || c == QChar(8);
}

// On success this also changes the line it is given: quantity and discount are taken back from the
// billing check and the VAT is recomputed. On a refusal the line is left as it was.
NormalInvoiceCheck TNormalInvoiceState::CheckLine(NormalInvoiceLine &l) const
{
    // Tested ahead of the billing check so that the user gets the editor's own text about the
    // highest quantity.
    if (l.qty > billing::MaxLineQty)
        return own(MsgQtyTooHigh);
    billing::LineMoney m = l.money();
    const MoneyRefusal r = billing::CheckLine(billing::CashBill, l.procId, m);
    if (r != MoneyRefusal::None)
        return refusal(r);
    l.qty = m.qty;
    l.patDisc = m.patDisc;
    // VAT comes last because it is worked out from the quantity and discount that were just copied
    // back.
    l = WithVat(l);
    return {};
}

// Choosing a doctor may also set the clinic and the follow-up date. Clearing the doctor resets the
// duty type to -1 and the follow-up date to 0, but keeps the clinic.
NormalInvoiceHeader TNormalInvoiceState::WithDoctor(NormalInvoiceHeader h, int doctorId, int dutyType, int dutyClinic,
                                                    std::optional<int> returnDays) const
{
    h.doctorId = doctorId;
    if (doctorId < 1) {
        h.dutyType = -1;
        h.followupDate = 0;
        return h;
    }
    h.dutyType = dutyType;
    // Duty type 0 with a clinic of its own overrides the header's clinic. WithClinic applies the
    // same rule, so the two must be changed together.
    if (dutyType == 0 && dutyClinic > 0)
        h.clinicId = dutyClinic;
    if (returnDays) {
        const int date = FollowupDateOf(h.billDate, *returnDays);
        // 0 means that the date could not be worked out; the earlier follow-up date is then kept.
        if (date != 0)
            h.followupDate = date;
    }
    return h;
}

// The duty clinic of a doctor with duty type 0 wins over the choice: with dutyClinic 3, choosing
// clinic 5 still gives 3. With no doctor or no duty clinic the choice stands.
NormalInvoiceHeader TNormalInvoiceState::WithClinic(NormalInvoiceHeader h, int clinicId, int dutyClinic)
{
    h.clinicId = clinicId;
    if (h.doctorId > 0 && h.dutyType == 0 && dutyClinic > 0)
        h.clinicId = dutyClinic;
    return h;
}

Currency TNormalInvoiceState::LinesDiscount() const
{
    Currency sum;
    for (const NormalInvoiceLine &l : lines)
        sum += l.patDisc;
    return sum;
}

Currency TNormalInvoiceState::DiscountOfPercent(Currency percent) const
{
    return billing::HeaderDiscountOfPercent(header.totalCost, percent);
}

// Tells whether a line change would overwrite a discount typed on the header, and with what. For
// example, with 50 on the header, no discount on the stored lines and 10 on the changed line, the
// answer is 50 shown and 10 after. It is empty for other bill types, for cash periodic invoices
// and when the header has no discount.
std::optional<TNormalInvoiceState::ReplacedDiscount>
TNormalInvoiceState::discountReplaced(Currency linesDiscountAfter) const
{
    if (m_billType != billing::CashBill || cashPeriodic() || header.patDisc.isZero())
        return std::nullopt;
    // While a stored line carries a discount the invoice's discount is the
    // lines' own and follows them; only one typed on the header goes.
    if (!LinesDiscount().isZero())
        return std::nullopt;
    // Rounded before the comparison, so a difference that rounding removes raises no question.
    const Currency after = RoundNormalAmount(linesDiscountAfter, m_settings.pricing.roundingNormal);
    if (after == header.patDisc)
        return std::nullopt;
    return ReplacedDiscount{header.patDisc, after};
}

// Works out the lines' discount as it will be after the save. For a stored line the old discount
// at currentLine is taken off first, otherwise the line would count twice; currentLine must
// therefore point at the row that l was copied from.
std::optional<TNormalInvoiceState::ReplacedDiscount>
TNormalInvoiceState::DiscountReplacedBySaving(const NormalInvoiceLine &l) const
{
    Currency after = LinesDiscount() + l.patDisc;
    if (l.rowId > 0 && currentLine >= 0 && currentLine < lines.size())
        after -= lines[currentLine].patDisc;
    return discountReplaced(after);
}

std::optional<TNormalInvoiceState::ReplacedDiscount> TNormalInvoiceState::DiscountReplacedByDeleting(int index) const
{
    // value() gives a default-constructed line for an index outside the list, where operator[]
    // would be out of bounds.
    return discountReplaced(LinesDiscount() - lines.value(index).patDisc);
}

// @1 is the discount shown now and @2 the one after the change, so with 50 and 10 the text says 10
// instead of 50.
QString TNormalInvoiceState::DiscountReplacedText(const ReplacedDiscount &d, bool arabic)
{
    NormalInvoiceCheck check = NormalInvoiceCheck::Own(MsgDiscountReplaced);
    return NormalInvoiceCheckText(check, arabic)
        .replace(QStringLiteral("@1"), MoneyDisplay::text(d.shown))
        .replace(QStringLiteral("@2"), MoneyDisplay::text(d.after));
}

// The reverse of DiscountOfPercent: a discount of 25 on a total of 200 gives 25 * 100 / 200 =
// 12.5. A total of zero or less gives 0 and avoids the division.
Currency TNormalInvoiceState::PercentOfDiscount() const
{
    if (header.totalCost <= Currency())
        return Currency();
    return (header.patDisc * 100).dividedBy(header.totalCost).value_or(Currency());
}

// The first failing check decides the message: doctor, clinic, discount, then payment.
NormalInvoiceCheck TNormalInvoiceState::CheckHeader() const
{
    if (header.doctorId < 1)
        return refusal(MoneyRefusal::InvalidDoctorId);
    if (header.clinicId < 1)
        return refusal(MoneyRefusal::InvalidClinicId);
    // The range is tested only for a discount the user typed. Both ends are allowed, so a discount
    // equal to the total cost passes.
    if (discountTyped && (header.patDisc < Currency() || header.patDisc > header.totalCost))
        return refusal(MoneyRefusal::InvalidDiscount);
    return CheckPayment();
}

NormalInvoiceCheck TNormalInvoiceState::CheckPayment() const
{
    // This must come first: FirstPayment turns a negative amount into zero, and the test below
    // would then let it pass.
    if (header.amount < Currency())
        return refusal(MoneyRefusal::IncorrectAmount);
    const Currency pay = FirstPayment();
    if (pay > Currency() && !billing::FirstPaymentFits(pay, billing::InvoiceDue(NetCost(), storedHeader.amount)))
        return refusal(MoneyRefusal::AmountTooHigh);
    return {};
}

// The payment is the growth of the amount over the stored one: stored 0 and typed 150 gives 150.
// It is zero while browsing, when the amount is unchanged or not positive, and once a receipt
// exists. Lowering the amount from 100 to 60 gives -40, so callers have to test for a value above
// zero.
Currency TNormalInvoiceState::FirstPayment() const
{
    if (headerState == EditState::Browse || header.amount == storedHeader.amount || header.amount <= Currency()
        || storedHeader.receiptId != 0)
        return Currency();
    return header.amount - storedHeader.amount;
}

// Commands are offered only if they are registered, and those that act on a stored invoice also
// wait until the header is out of edit.
NormalInvoiceButtons TNormalInvoiceState::Buttons(const QSet<QString> &registered) const
{
    NormalInvoiceButtons b;
    const bool editing = headerState != EditState::Browse || lineState != EditState::Browse;
    b.save = b.cancel = editing;
    const bool browsed = headerState == EditState::Browse && headerStored;
    b.collect = browsed && registered.contains(QStringLiteral("ShowVoucherCollect"));
    b.outlay = browsed && registered.contains(QStringLiteral("ShowVoucherOutlay"));
    b.visitCard = browsed && registered.contains(QStringLiteral("PrintRep418b"));
    b.collectAll = browsed && !header.deleted && !cashPeriodic();
    b.print = (headerStored || headerState != EditState::Browse)
              && (registered.contains(m_printCommand) || registered.contains(QStringLiteral("PrintRep503Voucher")));
    // A cash periodic invoice prints only its receipt.
    if (cashPeriodic())
        b.print =
            headerStored && storedHeader.receiptId > 0 && registered.contains(QStringLiteral("PrintRep503Voucher"));
    // The delete right is not looked at here; MayDeleteLine refuses with a message when it is
    // missing.
    b.deleteLine = lineState == EditState::Browse && !lines.isEmpty() && GridEnabled();
    return b;
}

// Says which payment and header fields are open. A deleted invoice gets the defaults of the
// struct. The edit right is asked only for an invoice that was opened already saved.
NormalInvoicePayment TNormalInvoiceState::Payment() const
{
    NormalInvoicePayment p;
    if (header.deleted)
        return p;
    p.headerPanel = !openedSaved || m_rights.edit;
    p.footerPanel = true;
    // Once vouchers exist for the stored invoice, its amount, number and header discount are all
    // closed.
    const bool hasVouchers = headerStored && voucherCount > 0;
    p.amount = !hasVouchers;
    p.number = m_settings.numberTyping && !hasVouchers;
    // The header discount opens only while the lines' discounts add up to zero, which fits
    // discountReplaced, where the invoice's discount otherwise follows the lines.
    p.headerDiscount = !hasVouchers && LinesDiscount().isZero() && !cashPeriodic();
    return p;
}

bool TNormalInvoiceState::GridEnabled() const
{
    return !header.deleted && (!openedSaved || m_rights.edit);
}

billing::InvoiceHeader TNormalInvoiceState::requestHeader() const
{
    billing::InvoiceHeader h;
    h.billType = m_billType;
    // The number comes from storedHeader, so editing header.billId cannot point the request at
    // another invoice. 0 stands for a new one.
    h.billId = headerStored ? storedHeader.billId : 0;
    h.contractId = header.contractId;
    h.contractClassId = header.contractClassId;
    // A number typed on a new invoice is the one it takes.
    if (!headerStored && m_settings.numberTyping && header.billId > 0)
        h.newBillId = header.billId;
    h.billDate = header.billDate;
    h.billTime = header.billTime;
    h.dutyType = header.dutyType;
    h.doctorId = header.doctorId;
    h.clinicId = header.clinicId;
    h.custId = header.custId;
    h.followupDate = header.followupDate;
    h.iAdjust = header.iAdjust;
    h.isPeriodic = m_periodic;
    return h;
}

// Built from storedHeader alone. The requests send it as the original, so edited values must not
// get into it.
billing::InvoiceStamp TNormalInvoiceState::HeaderStamp() const
{
    billing::InvoiceStamp s;
    s.custId = storedHeader.custId;
    s.doctorId = storedHeader.doctorId;
    s.clinicId = storedHeader.clinicId;
    s.totalCost = storedHeader.totalCost;
    s.coDisc = storedHeader.coDisc;
    s.patDisc = storedHeader.patDisc;
    s.amount = storedHeader.amount;
    s.receiptId = storedHeader.receiptId;
    s.deleted = storedHeader.deleted;
    return s;
}

// Expects the line as it is in the list, not the edited copy, because the result is sent as the
// change's original.
billing::LineStamp TNormalInvoiceState::LineStampOf(const NormalInvoiceLine &stored)
{
    billing::LineStamp s;
    s.procId = stored.procId;
    s.qty = stored.qty;
    s.unitPrice = stored.unitPrice;
    s.coDisc = stored.coDisc;
    s.patDisc = stored.patDisc;
    s.vatB = stored.vatB;
    return s;
}

// Saves the header without any lines. The first payment is included, and its date and time are set
// only when it is above zero.
billing::InvoiceSaveRequest TNormalInvoiceState::HeaderRequest(int typedNumber, int payDate, int payTime) const
{
    billing::InvoiceSaveRequest r;
    r.header = requestHeader();
    // A typed number counts only if it differs from the current one: with invoice 120 stored and
    // 135 typed, billId stays 120 and newBillId becomes 135.
    if (typedNumber > 0 && typedNumber != r.header.billId)
        r.header.newBillId = typedNumber;
    if (headerStored)
        r.original = HeaderStamp();
    // Set only when the user typed the discount, so that one merely shown is not sent as typed.
    if (discountTyped)
        r.header.typedDiscount = header.patDisc;
    r.booking = booking;
    r.firstPayment = FirstPayment();
    if (r.firstPayment > Currency()) {
        r.payDate = payDate;
        r.payTime = payTime;
    }
    return r;
}

namespace {

// Whether the offer price applies is a choice of the whole invoice, so it is passed in and not
// read from the line.
billing::InvoiceLine requestLine(const NormalInvoiceLine &l, bool useOfferCost)
{
    billing::InvoiceLine line;
    line.rowId = l.rowId;
    line.procId = l.procId;
    line.qty = l.qty;
    line.unitPrice = l.unitPrice;
    line.curProcCost = l.curProcCost;
    line.coDisc = l.coDisc;
    line.patDisc = l.patDisc;
    line.vatRatio = l.vatRatio;
    line.vatB = l.vatB;
    line.techId = l.techId;
    line.procTime = l.procTime;
    line.useOfferCost = useOfferCost;
    return line;
}

} // namespace

// Saves one line together with the header. A header discount or first payment is not sent here;
// HeaderRequest carries those.
billing::InvoiceSaveRequest TNormalInvoiceState::LineRequest(const NormalInvoiceLine &l) const
{
    billing::InvoiceSaveRequest r;
    r.header = requestHeader();
    if (headerStored)
        r.original = HeaderStamp();
    billing::LineChange change;
    change.line = requestLine(l, useOfferCost);
    // An update needs a rowId and a valid currentLine, because the original stamp is read from
    // that position. Anything else is sent as an insert.
    if (l.rowId > 0 && currentLine >= 0 && currentLine < lines.size()) {
        change.kind = billing::LineChange::Update;
        change.original = LineStampOf(lines[currentLine]);
    } else {
        change.kind = billing::LineChange::Insert;
        // Cleared so that an insert never carries the id of an existing row.
        change.line.rowId = 0;
    }
    r.lines = {change};
    r.booking = booking;
    return r;
}

// Sends the stored line both as the change and as its original. The header stamp is set without
// asking headerStored, so this is for stored invoices, and index should be a valid position, since
// value() otherwise yields an empty line.
billing::InvoiceSaveRequest TNormalInvoiceState::DeleteRequest(int index) const
{
    billing::InvoiceSaveRequest r;
    r.header = requestHeader();
    r.original = HeaderStamp();
    billing::LineChange change;
    change.kind = billing::LineChange::Delete;
    change.line = requestLine(lines.value(index), useOfferCost);
    change.original = LineStampOf(lines.value(index));
    r.lines = {change};
    return r;
}

// True for a stored invoice that has no lines left and is not yet marked deleted, as after its
// last line was removed.
bool TNormalInvoiceState::CloseNeeded() const
{
    return headerStored && lines.isEmpty() && !storedHeader.deleted;
}

// Identifies the invoice by its stored number and stamp, so header edits that were not saved have
// no effect on the closing.
billing::InvoiceCloseRequest TNormalInvoiceState::CloseRequest(int today, int now, int iAdjust) const
{
    billing::InvoiceCloseRequest r;
    r.billType = m_billType;
    r.billId = storedHeader.billId;
    r.original = HeaderStamp();
    r.transDate = today;
    r.transTime = now;
    r.iAdjust = iAdjust;
    return r;
}
