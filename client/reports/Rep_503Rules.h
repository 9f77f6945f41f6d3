// The SQL texts of the collecting receipt, without a window: the receipt row
// of a normal invoice (its first collecting voucher), of a company invoice
// (one row per collecting voucher, with the patient's contract and company),
// of one collecting voucher without or with a contract, the invoice's lines,
// the pay methods' names, and the criteria of the invoice's lines. Deleted
// vouchers are never part of a receipt.
#pragma once

#include <QString>

namespace Rep503 {

QString NormalInvoiceSql(int billId);
QString CompanyInvoiceSql(int billId);
QString VoucherSql(int voucherId);
QString ContractVoucherSql(int voucherId);
// The service lines of invoice `billType`/`billId`, in their order.
QString LinesSql(int billType, int billId);
QString PayMethodsSql();

// The criteria of the invoice's lines in Bills_b.
QString LinesCriteria(int billType, int billId);

} // namespace Rep503
