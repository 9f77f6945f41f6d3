// The JSON form of the voucher request and answer.
#include "domain/finance/VoucherRequests.h"

#include "domain/finance/MoneyJson.h"
#include "domain/finance/RequestValues.h"

namespace finance {

// Lists the JSON keys of the voucher request and answer, one fields overload per struct, and
// checks the request's values. Each overload hands key and member pairs to an io object, and
// nested structs are reached through io.nested. The keys are the wire format, so renaming one
// changes what both sides must agree on.
template <typename IO>
void fields(IO &io, VoucherRecord &v)
{
    io("transType", v.transType);
    io("transId", v.transId);
    io("transDate", v.transDate);
    io("transTime", v.transTime);
    io("billType", v.billType);
    io("billId", v.billId);
    io("debits", v.debits);
    io("credits", v.credits);
    io("payMethod", v.payMethod);
    io("checkId", v.checkId);
    io("checkDate", v.checkDate);
    io("checkBank", v.checkBank);
    io("cardType", v.cardType);
    io("remarks", v.remarks);
    io("iAdjust", v.iAdjust);
}

template <typename IO>
void fields(IO &io, VoucherFieldsStamp &s)
{
    io("remarks", s.remarks);
    io("checkId", s.checkId);
    io("checkDate", s.checkDate);
    io("checkBank", s.checkBank);
    io("cardType", s.cardType);
}

template <typename IO>
void fields(IO &io, VoucherStamp &s)
{
    io("transDate", s.transDate);
    io("custId", s.custId);
    io("debits", s.debits);
    io("credits", s.credits);
    io("payMethod", s.payMethod);
    io("deleted", s.deleted);
    io.nested("fields", s.fields);
}

template <typename IO>
void fields(IO &io, VoucherSaveRequest &r)
{
    io.nested("voucher", r.voucher);
    io.nested("original", r.original);
    io("cap", r.cap);
}

template <typename IO>
void fields(IO &io, VoucherSaveAnswer &a)
{
    io("refusal", a.refusal);
    io("message", a.message);
    io("transId", a.transId);
    io("custId", a.custId);
}

// Only the first fault is kept, so the order of checks decides the answer: billId -1 with debits
// beyond the bound reports BadRequest for voucher.billId.
MoneyRefusal CheckRequestValues(const VoucherSaveRequest &request, QString *why)
{
    RequestValues check;
    const VoucherRecord &v = request.voucher;
    // Zero asks for the next number, so only another value counts as typed; -5 is refused as
    // negative.
    if (v.transId != 0)
        check.typedNumber(QStringLiteral("voucher.transId"), v.transId);
    check.notNegative(QStringLiteral("voucher.billId"), v.billId);
    check.price(QStringLiteral("voucher.debits"), v.debits);
    check.price(QStringLiteral("voucher.credits"), v.credits);
    // price, not amount, because the default cap of -1 means no limit and amount would refuse it
    // as negative.
    check.price(QStringLiteral("cap"), request.cap);
    return check.result(why);
}

HALVORAN_JSON_FORM(VoucherSaveRequest)
HALVORAN_JSON_FORM(VoucherSaveAnswer)

} // namespace finance
