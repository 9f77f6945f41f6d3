// Stamps of the money saves from the screens' datasets.
#include "client/services/MoneyStamps.h"

#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Field.h"

namespace {

// The field's value as the row was read; invalid when there is no such field.
QVariant old(const ClientDataSet &ds, const char *name)
{
    // Tests the pointer before reading, so an absent column comes back as an invalid QVariant,
    // which the readers below turn into 0, false or empty text instead of failing.
    const Field *f = ds.FindField(QString::fromLatin1(name));
    return f ? f->OldValue() : QVariant();
}

// Brings a column to Currency whatever type the dataset delivers it in. Cust_id is read through
// here as well, and its callers then take units() to get the id back as an integer.
Currency money(const ClientDataSet &ds, const char *name)
{
    const QVariant v = old(ds, name);
    // Checked before the type tests because a null QVariant can still carry a type; both cases
    // give zero.
    if (!v.isValid() || v.isNull())
        return {};
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>();
    if (v.metaType().id() == QMetaType::Double)
        return Currency::fromDouble(v.toDouble());
    // Text that does not parse as an amount counts as zero.
    if (v.metaType().id() == QMetaType::QString)
        return Currency::parse(v.toString()).value_or(Currency());
    // What remains, such as an integer column, is taken as raw units and not as whole currency, so
    // an integer Cust_id passes through fromUnits and units() with its number unchanged.
    return Currency::fromUnits(v.toLongLong());
}

// QVariant::toInt gives 0 for an invalid, null or unconvertible value, so a stamp cannot tell
// those from a stored 0.
int integer(const ClientDataSet &ds, const char *name)
{
    return old(ds, name).toInt();
}

// Whether the dataset holds every one of the fields: a stamp of fields is
// sent only when the screen read them all.
bool holds(const ClientDataSet &ds, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        if (!ds.FindField(QString::fromLatin1(n)))
            return false;
    return true;
}

} // namespace

billing::InvoiceStamp InvoiceStampOf(const ClientDataSet &header)
{
    billing::InvoiceStamp s;
    s.custId = money(header, "Cust_id").units();
    s.doctorId = integer(header, "Doctor_id");
    s.clinicId = integer(header, "Clinic_id");
    s.totalCost = money(header, "Total_Cost");
    s.coDisc = money(header, "Co_disc");
    s.patDisc = money(header, "Pat_disc");
    s.amount = money(header, "Amount");
    s.receiptId = integer(header, "Receipt_id");
    s.deleted = old(header, "Deleted").toBool();
    // All or nothing: if one of the four columns is absent, s.fields is not assigned, so a column
    // that was not read is never sent as a 0 or an empty text.
    if (holds(header, {"Duty_type", "Approval_id", "Followup_date", "Claim_Type"}))
        s.fields = billing::InvoiceFieldsStamp{integer(header, "Duty_type"), old(header, "Approval_id").toString(),
                                               integer(header, "Followup_date"), integer(header, "Claim_Type")};
    return s;
}

billing::LineStamp LineStampOf(const ClientDataSet &lines)
{
    billing::LineStamp s;
    s.procId = integer(lines, "Proc_id");
    s.qty = integer(lines, "Qty");
    s.unitPrice = money(lines, "Unit_price");
    s.coDisc = money(lines, "Co_disc");
    s.patDisc = money(lines, "Pat_disc");
    s.vatB = money(lines, "VAT_B");
    return s;
}

finance::VoucherStamp VoucherStampOf(const ClientDataSet &voucher)
{
    finance::VoucherStamp s;
    s.transDate = integer(voucher, "Trans_date");
    s.custId = money(voucher, "Cust_id").units();
    s.debits = money(voucher, "Debits");
    s.credits = money(voucher, "Credits");
    s.payMethod = integer(voucher, "Pay_method");
    s.deleted = old(voucher, "Deleted").toBool();
    // Same rule as for the invoice: the five columns are stamped together or s.fields stays
    // unassigned.
    if (holds(voucher, {"Remarks", "Check_id", "Check_date", "Check_bank", "Card_type"}))
        s.fields = finance::VoucherFieldsStamp{old(voucher, "Remarks").toString(), old(voucher, "Check_id").toString(),
                                               integer(voucher, "Check_date"), old(voucher, "Check_bank").toString(),
                                               integer(voucher, "Card_type")};
    return s;
}
