// Report 411, the patient statement, without a window: the SQL texts of its
// two datasets (the patient's bills and vouchers that are not voided) and
// the statement the template lists, the two merged in the order of the real
// days their dates name (each read with its own row's adjustment, so bills
// and vouchers of both calendars stand in the order of their days) with the
// running balance.
#pragma once

#include "platform/base/Currency.h"

#include <QString>
#include <vector>

namespace Rep411 {

// "db1": the patient's bills with Deleted = 0 and their type's names:
// BillTypeA, BillTypeE, Bill_id, Bill_date, NetCost (Total_Cost - Co_disc -
// Pat_disc) and Real_Day (the real day Bill_date names), by that day.
QString BillsSql(Currency patient);
// "db2": the patient's vouchers with Deleted = 0 and the names of their type
// and of their bill's type: VoucherTypeA, VoucherTypeE, Trans_date,
// Trans_id, Remarks, Bill_id, BillTypeA, BillTypeE, Debits, Credits and
// Real_Day (the real day Trans_date names), by that day.
QString VouchersSql(Currency patient);

// One document of the statement: a bill (its net is a debit) or a voucher
// (its own debits and credits).
struct Document
{
    int date = 0;
    long long day = 0; // the real day `date` names, read with its row's adjustment
    QString typeA; // the bill's type, or the voucher's
    QString typeE;
    int number = 0; // Bill_id of a bill, Trans_id of a voucher
    QString billTypeA;
    QString billTypeE;
    int billId = 0;
    QString remarks;
    Currency debits;
    Currency credits;
};

struct StatementRow
{
    Document document;
    Currency balance; // debits minus credits up to and including this row
};

// The bills and the vouchers (each in the order of their real days) as one
// list in that order, a day's bills before its vouchers, with the running
// balance.
std::vector<StatementRow> Statement(const std::vector<Document> &bills, const std::vector<Document> &vouchers);

} // namespace Rep411
