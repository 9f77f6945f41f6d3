// The patient and cash ledgers: monthly rows with the balance brought forward,
// the month's movements and the balance carried forward. A posting updates the
// month of the transaction (creating it from the latest earlier month) and
// carries the change into every later month; vouchers are deleted with the
// reversal of their effects; the rebuild sums every invoice and voucher again,
// one pass over each table, and writes each ledger whole.
// Every public operation is one transaction on the connection: it completes or
// leaves the database as it was. Refusals answer false with an empty error();
// database failures answer false with the engine's message in error().
#pragma once

#include "platform/base/Currency.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace sql {
class SqlConnection;
struct SqlResult;
} // namespace sql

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
    // Saves that come while it runs wait at most RebuildWaitMs for it and are
    // then refused with RebuildRunning().
    bool RecalcCustLedger(qint64 customCust, const Progress &progress = {});
    static QString RebuildRunning();
    static constexpr int RebuildWaitMs = 3000;

    // One month's balance (both given), the patient's totals (both 0), or 0.
    Currency CustBalance(qint64 custId, int year, int month);
    Currency CustBalancef(qint64 custId, int date);
    // Cash at the end of the latest ledger month.
    Currency CashAmount();
    // Cash at the end of the real day `date` names (a Hijri date read with
    // `adjust`) from cash vouchers that are not deleted, each voucher's date
    // read with its own iAdjust: Gregorian vouchers from before a switch to
    // Hijri count by the days they are.
    Currency CashAmountDate(int date, int adjust = 0);
    // Reverses the voucher's postings and marks it deleted; a voucher that is
    // missing or already deleted is refused (voucherMissing()) and nothing changes.
    bool DeleteVoucher(int transType, int transId);
    bool voucherMissing() const { return m_voucherMissing; }
    // Reservations still reserved whose day (read with each row's iAdjust)
    // is before the real day `gregorianToday` become missed.
    bool CheckReservations(int gregorianToday);
    bool CompanyExpired(int companyId, int todayIntDate);
    // The patient's invoices that are not voided: of the day `fromDate`
    // (state 1), or after `fromDate` up to `toDate` (state 2; `fromDate` 0
    // takes every earlier day, `toDate` 0 none); 0 for any other state. The dates are read with `adjust`
    // and each invoice's with its own iAdjust, so the days of both calendars
    // count; a date that is no day of its calendar is refused.
    Currency GetCustTotalCostLedger(qint64 custId, int fromDate, int toDate, int state, int adjust = 0);
    // The invoices of the company's patients in `year` of its calendar (a
    // Hijri year read with `adjust`), by real days, not voided.
    Currency GetComapanyTotalCostLedger(int companyId, int year, int adjust = 0);

    QString error() const { return m_error; }

    // Postings inside a transaction the caller holds (a WriteTransaction):
    // nothing is begun or committed here, and a database failure throws
    // WriteTransaction::Failure. The patient posting also refreshes the
    // patient's totals; a refused cash posting answers false and writes nothing.
    void PostCustInTransaction(qint64 custId, int transDate, Currency debits, Currency credits);
    bool PostCashInTransaction(int transDate, Currency debits, Currency credits);

    // (debit, credit) of D - C with at most one side non-zero.
    static std::pair<Currency, Currency> NetBalance(Currency debits, Currency credits);
    // Year and month a transaction's Integer date posts to: the month of its
    // own calendar (a Hijri date to its Hijri month, Year_id 1448, Month_id 7
    // for Rajab 1448); a date that names no real day falls in December 1899.
    static std::pair<int, int> LedgerMonth(int intDate);
    // The order of ledger months of both calendars: by their first days (a
    // Hijri month's first day without adjustment), a Gregorian month before
    // a Hijri month that starts the same day. "Earlier" and "later" months,
    // and a ledger's latest month, go by it.
    static qint64 MonthOrder(int year, int month);

    // A posting to the cash ledger reads the months from RecentDays before
    // the first day of its own on (a row a month for years would otherwise be
    // read whole for every posting): from the Gregorian and the Hijri month
    // holding that day. Every month of either calendar before those two has
    // an order below `order` (MonthOrder). None when that day is outside
    // either calendar's years.
    static constexpr int RecentDays = 62;
    struct Recent
    {
        int gregorianYear = 0, gregorianMonth = 0;
        int hijriYear = 0, hijriMonth = 0;
        qint64 order = 0;
    };
    static std::optional<Recent> RecentMonths(qint64 order);

private:
    enum class Outcome { Posted, Refused };
    struct MonthRow
    {
        int year = 0, month = 0;
        qint64 order = 0;
        Currency startD, startC, transD, transC, endD, endC;
    };
    // The months `tsql` selects (year, month, then the six amounts), read
    // straight from the statement; fails (WriteTransaction::Failure) with it.
    QVector<MonthRow> readMonths(const QString &tsql, const QVariantList &params);
    // End balance (debits - credits) of the latest month of the rows of
    // `table` that match `owner`; 0 when there are none.
    Currency latestBalance(const QString &table, const QString &owner, const QVariantList &params,
                           Currency *debits = nullptr, Currency *credits = nullptr);

    template <typename F>
    bool inTransaction(F &&body);
    template <typename F>
    Currency query(F &&body);

    // `floor`: a cash month that would end below zero refuses the posting.
    // *latestEnd (when given): the ledger's latest month's end balances after
    // the posting, when the rows it read show them (else reset).
    Outcome postMonth(bool cash, qint64 custId, int intDate, Currency debits, Currency credits, bool floor = true,
                      std::optional<std::pair<Currency, Currency>> *latestEnd = nullptr);
    // From the latest month's end when known, else read.
    void refreshTotals(qint64 custId, const std::optional<std::pair<Currency, Currency>> &latestEnd = std::nullopt);
    void rebuild(qint64 customCust, const Progress &progress);
    // A rebuild's sums of one ledger: (owner, year * 100 + month) -> movements.
    struct Posting
    {
        Currency debits, credits;
    };
    using Postings = std::map<std::pair<qint64, int>, Posting>;
    static void addPosting(Postings &postings, qint64 owner, int intDate, Currency debits, Currency credits);
    // Writes the rows of `postings` into the emptied ledger, with the patients'
    // totals from their latest months.
    void writeLedger(bool cash, const Postings &postings);
    void forEachRow(const QString &tsql, const QVariantList &params, const std::function<void(const QVariant *)> &each);
    Outcome deleteVoucher(int transType, int transId);

    sql::SqlConnection &m_conn;
    QString m_error;
    bool m_voucherMissing = false;
};
