// The refusals of the money saves and their messages.
#include "domain/finance/MoneyRefusal.h"

#include <iterator>

namespace finance {

namespace {

// Turns each refusal code into its wire name and its message in English or Arabic, and a wire name
// back into a code, all from one constant table. The side that answers sends the name; the side
// that receives it gets the code back by the same spelling and then picks the text for its own
// language. Both lookups are linear scans that stop at the first match, and neither fails: a code
// without a row or an unknown name ends in an empty text or in BadRequest. Nothing is changed
// after start, so calls need no order.
struct Entry
{
    MoneyRefusal code;
    const char *name;
    const char *english;
    const char *arabic;
};

// Rows are matched by code and not by position, so their order is free, but a new enum value needs
// a row here. Without one the build still passes, while its text comes out empty and its name goes
// out as "BadRequest", which loses the reason for the receiver. The names are part of the wire
// format: if one side spells a name differently, the other reads it as BadRequest. Empty texts are
// deliberate for None, Failure and BadRequest.
const Entry entries[] = {
    {MoneyRefusal::None, "None", "", ""},
    {MoneyRefusal::Failure, "Failure", "", ""},
    {MoneyRefusal::RecordChanged, "RecordChanged", "Record changed or deleted by another user",
     "تم تغيير السجل أو حذفه من قبل مستخدم آخر"},
    {MoneyRefusal::RecordDeleted, "RecordDeleted", "This record has been deleted.", "تم حذف هذا السجل."},
    {MoneyRefusal::NoPermission, "NoPermission", "You do not have permission to do this task",
     "ليس لديك الصلاحية لعمل هذه الوظيفة"},
    {MoneyRefusal::InvalidDoctorId, "InvalidDoctorId", "Invalid doctor id.", "رقم الطبيب غير صحيح."},
    {MoneyRefusal::InvalidClinicId, "InvalidClinicId", "Invalid clinic id.", "رقم العيادة غير صحيح."},
    {MoneyRefusal::InvalidDoctorName, "InvalidDoctorName", "Invalid doctor name.", "اسم الطبيب غير صحيح."},
    {MoneyRefusal::InvalidClinicName, "InvalidClinicName", "Invalid clinic name.", "اسم العيادة غير صحيح."},
    {MoneyRefusal::BillIdExists, "BillIdExists", "This Bill Id already exist.", "رقم الفاتورة موجود مسبقاً."},
    {MoneyRefusal::DuplicatedInvoiceNo, "DuplicatedInvoiceNo", "Duplicated invoice no.", "رقم الفاتورة مكرر."},
    {MoneyRefusal::InvalidProcId, "InvalidProcId", "Invalid consult or proc id.", "رقم الكشف أو الخدمة غير صحيح."},
    {MoneyRefusal::InvalidProcName, "InvalidProcName", "Invalid procedure or consult name .",
     "اسم الخدمة أو الكشف غير صحيح."},
    {MoneyRefusal::InvalidDiscount, "InvalidDiscount", "Invalid discount value.", "قيمة الخصم غير صحيحة."},
    {MoneyRefusal::IncorrectQty, "IncorrectQty", "Incorrect Qty.", "الكمية غير صحيحة."},
    {MoneyRefusal::IncorrectCost, "IncorrectCost", "Incorrect service cost.", "تكلفة الخدمة غير صحيحة."},
    {MoneyRefusal::TooManyLines, "TooManyLines", "An invoice holds at most 255 lines.",
     "لا تتسع الفاتورة لأكثر من 255 بنداً."},
    {MoneyRefusal::CompletedSessions, "CompletedSessions", "This line has completed sessions and cannot be deleted.",
     "لا يمكن حذف هذا البند لأن له جلسات تمت."},
    {MoneyRefusal::QtyBelowCompleted, "QtyBelowCompleted",
     "The quantity cannot be less than the sessions already completed.",
     "لا يمكن أن تقل الكمية عن عدد الجلسات التي تمت."},
    {MoneyRefusal::AmountTooHigh, "AmountTooHigh", "The amount paid is greater than required amount.",
     "المبلغ المدفوع أكبر من المبلغ المطلوب."},
    {MoneyRefusal::PaymentTaken, "PaymentTaken",
     "This invoice has vouchers already: collect through a collecting voucher.",
     "لهذه الفاتورة سندات بالفعل: يتم التحصيل بسند قبض."},
    {MoneyRefusal::IncorrectAmount, "IncorrectAmount", "Incorrect amount of money.", "المبلغ غير صحيح."},
    {MoneyRefusal::ChequeInfo, "ChequeInfo", "Please enter all cheque information correctly.",
     "من فضلك أدخل جميع بيانات الشيك بشكل صحيح."},
    {MoneyRefusal::DebitsOrCredits, "DebitsOrCredits", "Please enter debits or credits correctly but not both of them.",
     "من فضلك أدخل المدين أو الدائن بشكل صحيح وليس كليهما."},
    {MoneyRefusal::NotEnoughCash, "NotEnoughCash", "Not enough cash to draw.", "لا يوجد نقد كافٍ للسحب."},
    {MoneyRefusal::SourceMissing, "SourceMissing", "Source must be specified.", "يجب تحديد المصدر."},
    {MoneyRefusal::VoucherIdExists, "VoucherIdExists", "This voucher number already exists.", "رقم السند موجود مسبقاً."},
    {MoneyRefusal::IncorrectDate, "IncorrectDate", "Incorrect date.", "التاريخ غير صحيح."},
    {MoneyRefusal::CashBoxRefused, "CashBoxRefused",
     "The cash box cannot take this: its cash for the month would fall below zero.",
     "لا يمكن تسجيل الحركة: سيصبح رصيد الصندوق في الشهر أقل من الصفر."},
    {MoneyRefusal::BadRequest, "BadRequest", "", ""},
    {MoneyRefusal::AlreadyDeleted, "AlreadyDeleted", "This record is already deleted.", "هذا السجل محذوف مسبقاً."},
    {MoneyRefusal::InvoicePaid, "InvoicePaid", "Can't edit or delete the specfiied record because it has been paid.",
     "لا يمكن تعديل أو حذف هذا السجل لأنه تم السداد."},
    {MoneyRefusal::InvoiceClaimed, "InvoiceClaimed", "Can't edit or delete invoice has claim number.",
     "لا يمكن تعديل أو حذف فاتورة لها رقم مطالبة."},
    {MoneyRefusal::CompanyLineFixed, "CompanyLineFixed",
     "A saved line of a company invoice cannot be changed: delete it and enter it again.",
     "لا يمكن تعديل بند محفوظ في فاتورة شركة: احذفه وأدخله من جديد."},
    {MoneyRefusal::EarlierDayLine, "EarlierDayLine", "Lines of an invoice of an earlier day cannot be deleted.",
     "لا يمكن حذف بنود فاتورة يوم سابق."},
    {MoneyRefusal::NoServiceTerms, "NoServiceTerms", "This service has no terms under the patient's contract class.",
     "لا توجد شروط لهذه الخدمة في فئة عقد المريض."},
    {MoneyRefusal::BeyondBound, "BeyondBound", "An amount, a price or a quantity is beyond what can be saved.",
     "مبلغ أو سعر أو كمية تتجاوز ما يمكن حفظه."},
    {MoneyRefusal::NumberBeyondRange, "NumberBeyondRange", "This number is beyond the largest that can be saved.",
     "هذا الرقم يتجاوز أكبر رقم يمكن حفظه."},
    {MoneyRefusal::InvoiceVoided, "InvoiceVoided", "This invoice is voided: nothing can be added to it.",
     "هذه الفاتورة ملغاة: لا يمكن إضافة شيء إليها."},
    {MoneyRefusal::ContractNotInForce, "ContractNotInForce", "The contract is not in force on the invoice's date.",
     "العقد غير سارٍ في تاريخ الفاتورة."},
    {MoneyRefusal::DateClaimed, "DateClaimed",
     "The invoice's date is in a period already claimed for this contract: date it outside the claim, or change "
     "the claim.",
     "تاريخ الفاتورة داخل فترة تمت مطالبة الشركة بها لهذا العقد: اختر تاريخا خارج المطالبة أو عدل المطالبة."},
};

// Returns a pointer into the static table, so it stays valid and nobody frees it. The result is
// null for a code that has no row, which both callers test before they read it.
const Entry *find(MoneyRefusal code)
{
    for (const Entry &e : entries)
        if (e.code == code)
            return &e;
    return nullptr;
}

} // namespace

// An empty result can mean a row with empty texts or no row at all, so a caller that wants to show
// something must have another text for that case. The Arabic literals are decoded as UTF-8, so
// this source has to stay saved in that encoding.
QString MoneyRefusalText(MoneyRefusal refusal, bool arabic)
{
    const Entry *e = find(refusal);
    return e ? QString::fromUtf8(arabic ? e->arabic : e->english) : QString();
}

// The name is plain ASCII, which is why Latin-1 decoding is enough here. A code without a row is
// sent as "BadRequest", the same value the reverse lookup falls back to, so the receiver still
// sees a refusal.
QString MoneyRefusalName(MoneyRefusal refusal)
{
    const Entry *e = find(refusal);
    return e ? QString::fromLatin1(e->name) : QStringLiteral("BadRequest");
}

// The comparison is exact and case-sensitive: "AmountTooHigh" gives its code, while
// "amounttoohigh" or an empty name gives BadRequest.
MoneyRefusal MoneyRefusalFromName(const QString &name)
{
    for (const Entry &e : entries)
        if (name == QLatin1String(e.name))
            return e.code;
    // Falling back to None here would make an unrecognised refusal look like a successful save,
    // since None is what VoucherSaveAnswer::ok() tests for.
    return MoneyRefusal::BadRequest;
}

} // namespace finance
