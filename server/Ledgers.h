// The patient and cash ledgers: monthly rows with the balance brought forward,
// the month's movements and the balance carried forward. A posting updates the
// month of the transaction (creating it from the latest earlier month) and
// carries the change into every later month; vouchers are deleted with the
// reversal of their effects; the rebuild posts every invoice and voucher again.
// Every public operation is one transaction on the connection: it completes or
// leaves the database as it was. Refusals answer false with an empty error();
// database failures answer false with the engine's message in error().
#pragma once

#include "platform/base/Currency.h"

#include <QString>
#include <functional>

namespace sql {
class SqlConnection;
}

class Ledgers
{
public:
    // Receives the rebuild's progress texts ("Reset:<count>", "Update:1").
    using Progress = std::function<void(const QString &)>;

    explicit Ledgers(sql::SqlConnection &connection) : m_conn(connection) {}

    bool UpdateCustLedger(qint64 custId, int transDate, Currency debits, Currency credits);
    // With useOldValues the amounts go to the old patient and month; the
    // totals of both the old and the new patient are refreshed.
    bool UpdateCustLedgerF(qint64 custId, int transDate, Currency debits, Currency credits, bool useOldValues,
                           int oldTransDate, qint64 oldCustId);
    // Refused (false, no error) when the month's cash would end below zero.
    bool UpdateCashLedger(int transDate, Currency debits, Currency credits);
    bool UpdateCashLedgerF(int transDate, Currency debits, Currency credits, bool useOldValues, int oldTransDate);
    // Rebuilds the ledgers of one patient (customCust > 0) or of all patients
    // and the cash ledger (customCust <= 0). The cash ledger takes only the
    // vouchers paid in cash, as the daily postings do, and every one of them:
    // each was accepted when it was saved, so the cash floor is not applied
    // again to history read in another order.
    bool RecalcCustLedger(qint64 customCust, const Progress &progress = {});

    // One month's balance (both given), the patient's totals (both 0), or 0.
    Currency CustBalance(qint64 custId, int year, int month);
    Currency CustBalancef(qint64 custId, int date);
    // Cash at the end of the latest ledger month.
    Currency CashAmount();
    // Cash at the end of `date` from cash vouchers that are not deleted.
    Currency CashAmountDate(int date);
    // Reverses the voucher's postings and marks it deleted; a voucher that is
    // missing or already deleted is refused (voucherMissing()) and nothing changes.
    bool DeleteVoucher(int transType, int transId);
    bool voucherMissing() const { return m_voucherMissing; }
    // Past reservations still reserved become missed.
    bool CheckReservations(int todayIntDate);
    bool CompanyExpired(int companyId, int todayIntDate);
    Currency GetCustTotalCostLedger(qint64 custId, int fromDate, int toDate, int state);
    Currency GetComapanyTotalCostLedger(int companyId, int year);

    QString error() const { return m_error; }

    // Postings inside a transaction the caller holds (a WriteTransaction):
    // nothing is begun or committed here, and a database failure throws
    // WriteTransaction::Failure. The patient posting also refreshes the
    // patient's totals; a refused cash posting answers false and writes nothing.
    void PostCustInTransaction(qint64 custId, int transDate, Currency debits, Currency credits);
    bool PostCashInTransaction(int transDate, Currency debits, Currency credits);

    // (debit, credit) of D - C with at most one side non-zero.
    static std::pair<Currency, Currency> NetBalance(Currency debits, Currency credits);
    // Year and month a transaction's Integer date posts to; a date that is
    // not a Gregorian day falls in December 1899.
    static std::pair<int, int> LedgerMonth(int intDate);

private:
    enum class Outcome { Posted, Refused };

    template <typename F>
    bool inTransaction(F &&body);
    template <typename F>
    Currency query(F &&body);

    // `floor`: a cash month that would end below zero refuses the posting.
    Outcome postMonth(bool cash, qint64 custId, int intDate, Currency debits, Currency credits, bool floor = true);
    void refreshTotals(qint64 custId);
    void rebuild(qint64 customCust, const Progress &progress);
    Outcome deleteVoucher(int transType, int transId);

    sql::SqlConnection &m_conn;
    QString m_error;
    bool m_voucherMissing = false;
};
