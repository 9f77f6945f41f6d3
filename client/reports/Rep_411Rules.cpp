// Report 411's SQL texts and statement.
#include "client/reports/Rep_411Rules.h"

#include "client/reports/BillReportQueries.h"

using namespace BillReportQueries;

namespace Rep411 {

// Supplies the data of the patient statement: two queries, each sorted by the real day of its
// dates, and Statement, which merges their rows in a single pass with a running balance. The merge
// does not sort, so it depends on the Order By of both queries.
QString BillsSql(Currency patient)
{
    return QStringLiteral("Select ") + BillTypeNames()
           + QStringLiteral(", Bills_a.Bill_id, Bills_a.Bill_date, "
                            "Bills_a.Total_Cost - Bills_a.Co_disc - Bills_a.Pat_disc As NetCost, ")
           + ReportDayOrder(QStringLiteral("Bills_a.Bill_date")) + QStringLiteral(" As Real_Day From Bills_a")
           + BillTypesJoin(QStringLiteral("Bills_a")) + QStringLiteral(" Where (Bills_a.Cust_id = ")
           + patient.toPlainString() + QStringLiteral(") And (Bills_a.Deleted = 0) Order By ")
           + ReportDayOrder(QStringLiteral("Bills_a.Bill_date"))
           + QStringLiteral(", Bills_a.Bill_time, Bills_a.Bill_type, Bills_a.Bill_id");
}

// Real_Day and the first sort key come from the same ReportDayOrder call; if they differed, the
// merge would compare days in an order the rows do not have.
QString VouchersSql(Currency patient)
{
    return QStringLiteral("Select VoucherTypes.Name_a As VoucherTypeA, VoucherTypes.Name_e As VoucherTypeE, "
                          "Vouchers.Trans_date, Vouchers.Trans_id, Vouchers.Remarks, Vouchers.Bill_id, ")
           + BillTypeNames() + QStringLiteral(", Vouchers.Debits, Vouchers.Credits, ")
           + ReportDayOrder(QStringLiteral("Vouchers.Trans_date"))
           + QStringLiteral(" As Real_Day From Vouchers "
                            "Left Join VoucherTypes On Vouchers.Trans_type = VoucherTypes.Item_id")
           + BillTypesJoin(QStringLiteral("Vouchers")) + QStringLiteral(" Where (Vouchers.Cust_id = ")
           + patient.toPlainString() + QStringLiteral(") And (Vouchers.Deleted = 0) Order By ")
           + ReportDayOrder(QStringLiteral("Vouchers.Trans_date"))
           + QStringLiteral(", Vouchers.Trans_time, Vouchers.Trans_type, Vouchers.Trans_id");
}

std::vector<StatementRow> Statement(const std::vector<Document> &bills, const std::vector<Document> &vouchers)
{
    std::vector<StatementRow> rows;
    rows.reserve(bills.size() + vouchers.size());
    Currency balance;
    // The balance carries over from row to row: a bill of 100, a voucher crediting 40 and a bill
    // of 30 give 100, 60 and 90.
    const auto append = [&](const Document &d) {
        balance = balance + d.debits - d.credits;
        rows.push_back({d, balance});
    };
    auto bill = bills.begin();
    auto voucher = vouchers.begin();
    while (bill != bills.end() || voucher != vouchers.end()) {
        // The end of the vouchers is tested first so that voucher->day is not read past the end;
        // the loop condition then guarantees a bill is left. The <= puts a bill before a voucher
        // of the same day.
        if (voucher == vouchers.end() || (bill != bills.end() && bill->day <= voucher->day))
            append(*bill++);
        else
            append(*voucher++);
    }
    return rows;
}

} // namespace Rep411
