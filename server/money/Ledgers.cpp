// Postings, carry forward, rebuild, voucher deletion and the balance questions
// of the patient and cash ledgers. Every statement binds its values.
#include "server/money/Ledgers.h"

#include "domain/billing/InvoiceDebit.h"
#include "domain/finance/LedgerMonth.h"
#include "domain/dates/DaySql.h"
#include "domain/dates/RealDays.h"
#include "platform/base/CheckedMoney.h"
#include "platform/sql/SqlConnection.h"
#include "platform/sql/SqlRowSink.h"
#include "server/money/MoneyBinding.h"
#include "server/core/WriteTransaction.h"
#include "platform/base/RealDates.h"
#include "server/core/ServerCalendar.h"
#include "toolkit/core/CalendarDays.h"
#include "toolkit/core/VelDates.h"
#include "toolkit/core/VelLanguage.h"

#include <algorithm>
#include <array>
#include <tuple>

namespace {

// Year and month under which LedgerMonth files a posting whose date is not a real one, so that
// such amounts share one ledger month instead of being dropped.
constexpr int NoDateYear = 1899;
constexpr int NoDateMonth = 12;

using moneybinding::bound;
using moneybinding::money;

// a + b; a ledger figure past what Currency holds fails the transaction.
Currency checkedSum(Currency a, Currency b)
{
    const std::optional<Currency> sum = CheckedAdd(a, b);
    if (!sum)
        WriteTransaction::fail(QStringLiteral("A ledger total would pass the largest amount that can be saved."));
    return *sum;
}

// Adds one money column of a result in Currency on this side of the connection; a result with no
// rows gives zero.
Currency sumColumn(const sql::SqlResult &r, int column = 0)
{
    Currency total;
    for (const auto &row : r.rows)
        total += money(row.value(column));
    return total;
}

// The statements of a posting to one of the two ledgers, made once: the
// patient's ledger has its patient's marker first in selects and inserts,
// after the four new values in updates; the cash box has none.
struct LedgerTexts
{
    // The column order is a contract with readMonths, which takes cells by position: year, month,
    // then start, movement and end, each as debits before credits.
    QString months; // every month of the ledger
    QString remove; // the month
    QString update; // the month's movements and end
    QString insert; // a month
    QString carry; // a later month's start and end
    // The months from two months of the two calendars on (RecentMonths):
    // Gregorian from year ?, month ?; Hijri from year ?, month ?.
    QString recent;
};

LedgerTexts ledgerTexts(bool cash)
{
    const QString table = cash ? QStringLiteral("Cash_ledger") : QStringLiteral("Cust_ledger");
    // The cash box still needs a condition that is true for every row, because the month clause
    // and the RecentMonths clause are appended with And.
    const QString owner = cash ? QStringLiteral("(1=1)") : QStringLiteral("(Cust_id = ?)");
    const QString month = QStringLiteral(" And (Year_id = ?) And (Month_id = ?)");
    LedgerTexts t;
    t.months = "Select Year_id, Month_id, Start_debits, Start_credits, Trans_debits, Trans_credits, End_debits, "
               "End_credits From "
               + table + " Where " + owner;
    t.remove = "Delete From " + table + " Where " + owner + month;
    t.update = "Update " + table + " Set Trans_debits = ?, Trans_credits = ?, End_debits = ?, End_credits = ? Where "
               + owner + month;
    t.insert = "Insert Into " + table + " (" + (cash ? QString() : QStringLiteral("Cust_id, "))
               + "Year_id, Month_id, Start_debits, Start_credits, Trans_debits, Trans_credits, End_debits, "
                 "End_credits) Values ("
               + (cash ? QString() : QStringLiteral("?, ")) + "?, ?, ?, ?, ?, ?, ?, ?)";
    t.carry = "Update " + table + " Set Start_debits = ?, Start_credits = ?, End_debits = ?, End_credits = ? Where "
              + owner + month;
    // The two calendars are told apart by the year alone: a year below 1500 is taken as Hijri.
    // Without that upper bound the Hijri branch would let in every Gregorian year as well. The six
    // markers are year, year, month for Gregorian and then the same for Hijri.
    t.recent = t.months
               + " And ((Year_id > ?) Or (Year_id = ? And Month_id >= ?) Or (Year_id > ? And Year_id < 1500) Or "
                 "(Year_id = ? And Month_id >= ?))";
    return t;
}

const LedgerTexts &textsOf(bool cash)
{
    // Function-local statics are built on the first call, and C++ guarantees that this happens
    // once even when several threads arrive together. The returned reference stays valid until the
    // program ends.
    static const LedgerTexts cashTexts = ledgerTexts(true);
    static const LedgerTexts custTexts = ledgerTexts(false);
    return cash ? cashTexts : custTexts;
}

} // namespace

// Puts a balance on one side only: 500 debits against 200 credits gives {300, 0}, 200 against 500
// gives {0, 300}, and equal sides give two zeros. Ledger starts and ends are kept in this form, so
// at most one of the pair is above zero.
std::pair<Currency, Currency> Ledgers::NetBalance(Currency debits, Currency credits)
{
    if (debits > credits)
        return {debits - credits, Currency()};
    if (credits > debits)
        return {Currency(), credits - debits};
    return {Currency(), Currency()};
}

// Gives the ledger month in the date's own calendar, without conversion, so one ledger can hold
// Gregorian and Hijri months side by side. MonthOrder is what makes them comparable.
std::pair<int, int> Ledgers::LedgerMonth(int intDate)
{
    if (!dates::IsRealIntDate(intDate))
        return {NoDateYear, NoDateMonth};
    return {Vel::IntDateYear(intDate), Vel::IntDateMonth(intDate)};
}

// One number that sorts months of both calendars on a single time line. RecentMonths relies on its
// scale: half of it is a day number, and twice a day number is again an order. Comparing year and
// month directly would put every Hijri month before the Gregorian ones.
qint64 Ledgers::MonthOrder(int year, int month)
{
    return days::MonthOrder(year, month);
}

// Runs a body as one write transaction. The body has two ways out besides success: it returns
// Refused, which is passed on as false, or it leaves through WriteTransaction::fail with a
// message. The old message is cleared first so that m_error speaks of this call only.
template <typename F>
bool Ledgers::inTransaction(F &&body)
{
    m_error.clear();
    return RunWriteTransaction(
        m_conn, [&](WriteTransaction &) { return body() == Outcome::Posted; }, &m_error);
}

// Wrapper for the balance questions, which open no write transaction. A failure comes back as zero
// with its text in m_error, so a caller who must tell a zero balance from a failed query has to
// look at m_error too.
template <typename F>
Currency Ledgers::query(F &&body)
{
    m_error.clear();
    try {
        return body();
    } catch (const WriteTransaction::Failure &f) {
        m_error = f.message;
        return {};
    }
}

namespace {

// Executes one statement and hands an error to the given handler. The handler is expected to leave
// by exception, as WriteTransaction::fail does; if it returned, the caller would go on with a
// result that is not ok.
struct Runner
{
    sql::SqlConnection &conn;
    template <typename Fail>
    sql::SqlResult operator()(const QString &tsql, const QVariantList &params, Fail fail) const
    {
        sql::SqlResult r = conn.execute(tsql, params);
        if (!r.ok)
            fail(r.error);
        return r;
    }
};

} // namespace

// Usable only where m_conn is in scope. The arguments after the statement become its bound values
// in the order written, so they must follow the order of the question marks.
#define RUN(tsql, ...)                                                                                                 \
    Runner{m_conn}(tsql, QVariantList{__VA_ARGS__}, [](const QString &e) { WriteTransaction::fail(e); })

// Turns a month's order into the earliest Gregorian and Hijri months that a short read of the cash
// ledger has to cover. When the day cannot be expressed in one of the calendars there is no
// answer, and postMonth reads the whole ledger.
std::optional<Ledgers::Recent> Ledgers::RecentMonths(qint64 order)
{
    // Every month of either calendar that starts before `from` is before the
    // month of the day `from` in its calendar.
    const long long from = order / 2 - RecentDays;
    const int gregorian = days::DateOf(from, false, 0);
    const int hijri = days::DateOf(from, true, 0);
    if (gregorian == 0 || hijri == 0)
        return std::nullopt;
    // Dates are split as year, month, day digits: 20240315 / 10000 is 2024, and 20240315 / 100 %
    // 100 is 3. The last value is the order from which the read is complete; the months holding
    // that day may begin a little earlier.
    return Recent{gregorian / 10000, gregorian / 100 % 100, hijri / 10000, hijri / 100 % 100, 2 * qint64(from)};
}

// Adds movements to one month of a ledger and shifts every later month by the same amounts. It
// must run inside a transaction, since a failure midway leaves some months changed. A reversal is
// the same call with negative amounts. Refused is returned before the first write. When latestEnd
// is given, it receives the end of the ledger's latest month, or is emptied if that cannot be told
// from the rows read.
Ledgers::Outcome Ledgers::postMonth(bool cash, qint64 custId, int intDate, Currency debits, Currency credits,
                                    bool floor, std::optional<std::pair<Currency, Currency>> *latestEnd)
{
    const auto [year, month] = LedgerMonth(intDate);
    const qint64 order = MonthOrder(year, month);
    const LedgerTexts &texts = textsOf(cash);
    // The patient marker stands first in selects and inserts, after the four
    // new values in updates.
    const auto run = [&](const QString &tsql, QVariantList params, int ownerAt = 0) {
        // The cash box has no owner column, so its values go out as given. For a patient the id is
        // inserted at ownerAt, which must be 4 for the update and carry texts because their four
        // Set values come first.
        if (!cash)
            params.insert(ownerAt, custId);
        sql::SqlResult r = m_conn.execute(tsql, params);
        if (!r.ok)
            WriteTransaction::fail(r.error);
        return r;
    };

    // Months of both calendars stand in the order of their first days, so
    // the rows are ordered here. The cash ledger, a row a month for years,
    // is read from a little before the month on (RecentMonths); read whole
    // only when no month read is the month or stands before it within that
    // reach (a month before it outside the reach may then be its latest
    // earlier one). A patient's ledger, a few rows, is read whole.
    const QVariantList owner = cash ? QVariantList() : QVariantList{custId};
    QVector<MonthRow> months;
    qint64 readFrom = 0; // every month of the ledger whose order is at least this was read
    if (const std::optional<Recent> recent = cash ? RecentMonths(order) : std::nullopt) {
        months = readMonths(texts.recent, {recent->gregorianYear, recent->gregorianYear, recent->gregorianMonth,
                                           recent->hijriYear, recent->hijriYear, recent->hijriMonth});
        readFrom = recent->order;
    } else {
        months = readMonths(texts.months, owner);
    }
    // Both pointers refer to elements of months, so they are stale as soon as months is assigned
    // again; find must then be repeated.
    const MonthRow *current = nullptr;
    const MonthRow *before = nullptr;
    const auto find = [&] {
        current = before = nullptr;
        for (const MonthRow &m : months) {
            // The month itself is matched by year and month, not by order, so a month of the other
            // calendar is never mistaken for it. Among the rest, the one with the greatest order
            // below this month becomes its predecessor.
            if (m.year == year && m.month == month)
                current = &m;
            else if (m.order < order && (!before || m.order > before->order))
                before = &m;
        }
    };
    find();
    // An example of the second read: the cash box last moved long before the reach, so the short
    // read finds neither the month nor a predecessor. Without reading everything the new month
    // would start at zero and lose the balance brought forward. Setting readFrom to 0 records that
    // nothing was left out.
    if (readFrom > 0 && !current && (!before || before->order < readFrom)) {
        months = readMonths(texts.months, owner);
        readFrom = 0;
        find();
    }
    // A new month starts with what its predecessor ended with: an end of 300 debits gives a start
    // of 300 and 0, an end of 50 credits gives brought = -50 and a start of 0 and 50. With no
    // predecessor both are zero.
    const Currency brought = before ? before->endD - before->endC : Currency();
    Currency startD = brought >= Currency() ? brought : Currency();
    Currency startC = brought >= Currency() ? Currency() : -brought;
    Currency transD, transC;
    // An existing row keeps its own start, because postings to earlier months have already carried
    // their amounts into it; only its movements grow.
    if (current) {
        startD = current->startD;
        startC = current->startC;
        transD = current->transD;
        transC = current->transC;
    }
    // Movements are kept gross and only the end is netted. With a start of 300 debits, a posting
    // of 100 debits and 30 credits leaves movements of 100 and 30 and an end of 400 - 30 = 370
    // debits.
    transD = checkedSum(transD, debits);
    transC = checkedSum(transC, credits);
    const auto [endD, endC] = NetBalance(checkedSum(startD, transD), checkedSum(startC, transC));
    // Only the cash box can be refused, and only when the caller asks for the floor: this month
    // may end at zero but not with more credits than debits. The test stands before the writes so
    // that a refusal leaves the ledger as it was.
    if (cash && floor && endD < endC)
        return Outcome::Refused;

    // A month where nothing moved holds no row (finance::LedgerMonthHeld),
    // as the rebuild writes none.
    const bool held = finance::LedgerMonthHeld(transD, transC);
    // Reversing the only movement of a month brings it here: 100 posted and then -100 gives
    // movements of zero, and the row goes. A month without a row needs nothing written, but the
    // later months below are still carried.
    if (!held) {
        if (current)
            run(texts.remove, {year, month});
    } else if (current) {
        run(texts.update, {bound(transD), bound(transC), bound(endD), bound(endC), year, month}, 4);
    } else {
        run(texts.insert,
            {year, month, bound(startD), bound(startC), bound(transD), bound(transC), bound(endD), bound(endC)});
    }

    // The ledger's latest month after the posting (the first of equals, as
    // the rows come, as latestBalance takes it).
    const MonthRow *latest = nullptr;
    // The rows in memory keep their values from before the posting, so the new end of the latest
    // later month has to be remembered separately.
    std::pair<Currency, Currency> latestCarried;
    for (const MonthRow &m : months) {
        // Earlier months are unchanged by the posting and only compete for being the latest. The
        // month itself is left out of that contest, because its row in memory is outdated or has
        // just been removed; its new end is in endD and endC.
        if (m.order <= order || (m.year == year && m.month == month)) {
            if (&m != current && (!latest || m.order > latest->order))
                latest = &m;
            continue;
        }
        // Start and end of a later month both move by the posted amounts and are netted again,
        // while its movements stay. A start of 300 debits with 400 credits posted earlier becomes
        // 100 credits.
        const auto [sD, sC] = NetBalance(checkedSum(m.startD, debits), checkedSum(m.startC, credits));
        const auto [eD, eC] = NetBalance(checkedSum(m.endD, debits), checkedSum(m.endC, credits));
        run(texts.carry, {bound(sD), bound(sC), bound(eD), bound(eC), m.year, m.month}, 4);
        if (!latest || m.order > latest->order) {
            latest = &m;
            latestCarried = {eD, eC};
        }
    }
    // The cases go from latest to earliest: a carried later month, then this month if it holds a
    // row, then an earlier month within the complete part of the read. Zero is reported only when
    // the whole ledger was read and no other month remains. In the remaining cases the value is
    // emptied, and refreshTotals asks the database instead.
    if (latestEnd) {
        // Known when the latest month is this one or one read within reach;
        // a ledger of months of no order (0) only, by latestBalance.
        if (latest && latest->order > order)
            *latestEnd = latestCarried;
        else if (held && order > 0)
            *latestEnd = std::pair{endD, endC};
        else if (latest && latest->order > 0 && latest->order >= readFrom)
            *latestEnd = std::pair{latest->endD, latest->endC};
        else if (!latest && readFrom == 0)
            *latestEnd = std::pair{Currency(), Currency()};
        else
            latestEnd->reset();
    }
    return Outcome::Posted;
}

// Loads ledger months in the order the database gives them, unsorted; callers compare
// MonthRow::order. The statement must select eight columns in the order add expects, whichever
// ledger it reads.
QVector<Ledgers::MonthRow> Ledgers::readMonths(const QString &tsql, const QVariantList &params)
{
    // A posting reads every month of the ledger: no row of values is made.
    class Months : public sql::SqlRowSink
    {
    public:
        void start(const QVector<sql::SqlColumn> &) override { months.reserve(16); }
        void row(const sql::SqlRow &r) override
        {
            // Takes the amount directly as Currency where the cell allows it and otherwise
            // converts the cell's value, so both kinds of cell end in the same type.
            const auto amount = [&r](int i) {
                Currency c;
                return r.currency(i, &c) ? c : money(r.value(i));
            };
            add(r.value(0), r.value(1), {amount(2), amount(3), amount(4), amount(5), amount(6), amount(7)});
        }
        void add(const QVariant &year, const QVariant &month, const std::array<Currency, 6> &amounts)
        {
            MonthRow m;
            m.year = year.toInt();
            m.month = month.toInt();
            m.order = MonthOrder(m.year, m.month);
            m.startD = amounts[0];
            m.startC = amounts[1];
            m.transD = amounts[2];
            m.transC = amounts[3];
            m.endD = amounts[4];
            m.endC = amounts[5];
            months.push_back(m);
        }
        QVector<MonthRow> months;
    } sink;
    const sql::SqlResult r = m_conn.execute(tsql, params, sink);
    if (!r.ok)
        WriteTransaction::fail(r.error);
    // Rows of untyped columns come back in the result instead.
    for (const auto &row : r.rows)
        sink.add(row.value(0), row.value(1),
                 {money(row.value(2)), money(row.value(3)), money(row.value(4)), money(row.value(5)),
                  money(row.value(6)), money(row.value(7))});
    return sink.months;
}

// Balance at the end of the ledger's latest month, debits less credits, so a positive result means
// more debits. It reads all months because the latest one cannot be picked by year and month
// across two calendars. A ledger without rows gives zero; the two out parameters may be null.
Currency Ledgers::latestBalance(const QString &table, const QString &owner, const QVariantList &params,
                                Currency *debits, Currency *credits)
{
    const MonthRow *latest = nullptr;
    // The four zeros fill the places of start and movements, so that the ends land in columns 6
    // and 7 where readMonths looks for them.
    const QVector<MonthRow> months = readMonths(
        "Select Year_id, Month_id, 0, 0, 0, 0, End_debits, End_credits From " + table + " Where " + owner, params);
    for (const MonthRow &m : months)
        if (!latest || m.order > latest->order)
            latest = &m;
    const Currency d = latest ? latest->endD : Currency();
    const Currency c = latest ? latest->endC : Currency();
    if (debits)
        *debits = d;
    if (credits)
        *credits = c;
    return d - c;
}

// Keeps the copy of the balance in Customers equal to the end of the patient's latest ledger
// month; CustBalance reads that copy. Call it after each posting to the patient, in the same
// transaction, or the two drift apart. Without a known end it reads the ledger again.
void Ledgers::refreshTotals(qint64 custId, const std::optional<std::pair<Currency, Currency>> &latestEnd)
{
    Currency d, c;
    if (latestEnd)
        std::tie(d, c) = *latestEnd;
    else
        latestBalance(QStringLiteral("Cust_ledger"), QStringLiteral("(Cust_id = ?)"), {custId}, &d, &c);
    RUN(QStringLiteral("Update Customers Set Debits = ?, Credits = ? Where Cust_id = ?"), bound(d), bound(c), custId);
}

bool Ledgers::UpdateCustLedger(qint64 custId, int transDate, Currency debits, Currency credits)
{
    return inTransaction([&] {
        std::optional<std::pair<Currency, Currency>> latest;
        if (postMonth(false, custId, transDate, debits, credits, true, &latest) == Outcome::Refused)
            return Outcome::Refused;
        refreshTotals(custId, latest);
        return Outcome::Posted;
    });
}

// With useOldValues the amounts go to the old patient on the old date, otherwise to the new ones.
// Either way the totals of both patients concerned end up matching their ledgers.
bool Ledgers::UpdateCustLedgerF(qint64 custId, int transDate, Currency debits, Currency credits, bool useOldValues,
                                int oldTransDate, qint64 oldCustId)
{
    return inTransaction([&] {
        const qint64 postedTo = useOldValues ? oldCustId : custId;
        std::optional<std::pair<Currency, Currency>> latest;
        if (postMonth(false, postedTo, useOldValues ? oldTransDate : transDate, debits, credits, true, &latest)
            == Outcome::Refused)
            return Outcome::Refused;
        // The end returned by postMonth belongs to the patient posted to. If that is another one
        // than custId, custId's totals must be read from its own ledger, or it would receive the
        // other patient's balance.
        refreshTotals(custId, postedTo == custId ? latest : std::nullopt);
        if (postedTo != custId)
            refreshTotals(postedTo, latest);
        return Outcome::Posted;
    });
}

// For callers that already hold a write transaction: it opens none, and an error leaves as an
// exception that must reach that transaction. The outcome needs no test, since a patient's ledger
// is never refused.
void Ledgers::PostCustInTransaction(qint64 custId, int transDate, Currency debits, Currency credits)
{
    std::optional<std::pair<Currency, Currency>> latest;
    postMonth(false, custId, transDate, debits, credits, true, &latest);
    refreshTotals(custId, latest);
}

// Cash counterpart for a caller's own transaction. False means the cash box refused the posting
// and nothing was written to its ledger; what the caller wrote before is for the caller to undo.
bool Ledgers::PostCashInTransaction(int transDate, Currency debits, Currency credits)
{
    return postMonth(true, 0, transDate, debits, credits) == Outcome::Posted;
}

bool Ledgers::UpdateCashLedger(int transDate, Currency debits, Currency credits)
{
    return inTransaction([&] { return postMonth(true, 0, transDate, debits, credits); });
}

// There is one cash box, so the old values can differ only in the date.
bool Ledgers::UpdateCashLedgerF(int transDate, Currency debits, Currency credits, bool useOldValues, int oldTransDate)
{
    return UpdateCashLedger(useOldValues ? oldTransDate : transDate, debits, credits);
}

namespace {

// Hands each row of a statement to `each` as its cells, as SQLite steps to
// it: a rebuild reads every invoice and voucher once and keeps none of them.
class RowsTo : public sql::SqlRowSink
{
public:
    explicit RowsTo(std::function<void(const QVariant *)> each) : m_each(std::move(each)) {}
    void start(const QVector<sql::SqlColumn> &columns) override { m_cells.resize(columns.size()); }
    // The cells are overwritten by the next row, so the pointer handed out is valid only during
    // the call; whoever needs a value longer must copy it.
    void row(const sql::SqlRow &row) override
    {
        for (int i = 0; i < m_cells.size(); ++i)
            m_cells[i] = row.value(i);
        m_each(m_cells.constData());
    }

private:
    std::function<void(const QVariant *)> m_each;
    QVector<QVariant> m_cells;
};

} // namespace

// Gives the callback each row's cells in select order, whether the connection streams the rows or
// returns them in the result. An error fails the transaction, possibly after some rows were
// already handed over.
void Ledgers::forEachRow(const QString &tsql, const QVariantList &params,
                         const std::function<void(const QVariant *)> &each)
{
    RowsTo sink(each);
    const sql::SqlResult r = m_conn.execute(tsql, params, sink);
    if (!r.ok)
        WriteTransaction::fail(r.error);
    for (const auto &row : r.rows) // a result not handed over row by row
        each(row.constData());
}

// Collects movements per owner and ledger month before anything is written. Year and month share
// one key, 2024 and 3 becoming 202403, which writeLedger takes apart again with / 100 and % 100. A
// new key starts from zero amounts.
void Ledgers::addPosting(Postings &postings, qint64 owner, int intDate, Currency debits, Currency credits)
{
    const auto [year, month] = LedgerMonth(intDate);
    Posting &p = postings[{owner, year * 100 + month}];
    p.debits = checkedSum(p.debits, debits);
    p.credits = checkedSum(p.credits, credits);
}

// Writes a whole ledger from its summed movements. It only inserts, so the old rows must be gone,
// and it visits only owners that have a month to write, so the totals of all others must have been
// set to zero before. rebuild does both first.
void Ledgers::writeLedger(bool cash, const Postings &postings)
{
    struct Month
    {
        qint64 owner;
        qint64 order;
        int year, month;
        Posting sums;
    };
    std::vector<Month> months;
    months.reserve(postings.size());
    for (auto it = postings.cbegin(); it != postings.cend(); ++it) {
        if (!finance::LedgerMonthHeld(it->second.debits, it->second.credits))
            continue; // nothing moved: no row, as the postings leave none
        const int year = it->first.second / 100, month = it->first.second % 100;
        months.push_back({it->first.first, MonthOrder(year, month), year, month, it->second});
    }
    // Owners must stand together and their months in time order, because the loop below carries
    // each end into the next row. The key's year and month would not give that order where the
    // calendars are mixed.
    std::sort(months.begin(), months.end(),
              [](const Month &a, const Month &b) { return std::tie(a.owner, a.order) < std::tie(b.owner, b.order); });

    const QString table = cash ? QStringLiteral("Cash_ledger") : QStringLiteral("Cust_ledger");
    const QString columns = cash ? QString() : QStringLiteral("Cust_id, ");
    // Number of bound values in a row: year, month and six amounts, plus the patient's id. It must
    // match the columns listed in the insert, as flush divides by it to count the rows.
    const int width = cash ? 8 : 9;
    constexpr int RowsPerInsert = 100;
    QVariantList params;
    // Inserts the collected rows with one statement and empties the list. With 250 months it runs
    // with 100, 100 and 50 rows; the last call after the loop writes the remainder, and an empty
    // list is skipped because an insert needs at least one row.
    const auto flush = [&] {
        if (params.isEmpty())
            return;
        QStringList rows(params.size() / width, "(?" + QStringLiteral(", ?").repeated(width - 1) + ')');
        const sql::SqlResult r = m_conn.execute("Insert Into " + table + " (" + columns
                                                    + "Year_id, Month_id, Start_debits, Start_credits, Trans_debits, "
                                                      "Trans_credits, End_debits, End_credits) Values "
                                                    + rows.join(QStringLiteral(", ")),
                                                params);
        if (!r.ok)
            WriteTransaction::fail(r.error);
        params.clear();
    };
    // Each month starts with the balance the owner's month before it ended
    // with and ends with it plus the month's movements, as the postings one
    // at a time would have left it.
    Currency broughtD, broughtC;
    for (std::size_t i = 0; i < months.size(); ++i) {
        const Month &m = months[i];
        // The balance must not pass from one patient to the next, so each owner's first month
        // starts from zero.
        if (i == 0 || months[i - 1].owner != m.owner)
            broughtD = broughtC = Currency();
        const auto [startD, startC] = NetBalance(broughtD, broughtC);
        const auto [endD, endC] = NetBalance(checkedSum(startD, m.sums.debits), checkedSum(startC, m.sums.credits));
        if (!cash)
            params << m.owner;
        params << m.year << m.month << bound(startD) << bound(startC) << bound(m.sums.debits) << bound(m.sums.credits)
               << bound(endD) << bound(endC);
        if (params.size() >= RowsPerInsert * width)
            flush();
        broughtD = endD;
        broughtC = endC;
        // The last month of a patient is the latest one, so its end becomes the total in
        // Customers, as refreshTotals would set it. The cash box has no such copy.
        const bool lastOfOwner = i + 1 == months.size() || months[i + 1].owner != m.owner;
        if (!cash && lastOfOwner)
            RUN(QStringLiteral("Update Customers Set Debits = ?, Credits = ? Where Cust_id = ?"), bound(endD),
                bound(endC), m.owner);
    }
    flush();
}

// Recomputes ledgers, totals and paid amounts from the invoices and vouchers that are not deleted,
// for one patient or, with an id of zero or less, for everyone. Old figures are cleared, movements
// summed in memory, and the ledgers written last. It must run in one transaction, since in between
// the balances are gone.
void Ledgers::rebuild(qint64 customCust, const Progress &progress)
{
    const bool all = customCust <= 0;
    const QVariantList one = all ? QVariantList() : QVariantList{customCust};
    const QString where = all ? QStringLiteral(" Where (1=1)") : QStringLiteral(" Where (Cust_id = ?)");
    const auto run = [&](const QString &tsql, const QVariantList &params) {
        sql::SqlResult r = m_conn.execute(tsql, params);
        if (!r.ok)
            WriteTransaction::fail(r.error);
        return r;
    };
    const auto step = [&](const QString &text) {
        if (progress)
            progress(text);
    };
    run("Delete From Cust_ledger" + where, one);
    run("Update Customers Set Credits = 0, Debits = 0" + where, one);
    // For one patient the paid amounts must start from zero, because the statement further down
    // adds to Amount instead of replacing it.
    if (!all) // the whole rebuild sets every invoice's paid amount in one statement below
        run("Update Bills_a Set Amount = 0" + where, one);
    // The cash box mixes the payments of everybody, so a single patient's vouchers cannot rebuild
    // it; it is cleared and written only in the whole rebuild.
    if (all)
        run(QStringLiteral("Delete From Cash_ledger"), {});
    // In SQL a sum over nothing but nulls is null, and so is a difference with a null in it. Zeros
    // make sure that an invoice's paid amount comes out as a number.
    run(QStringLiteral("Update Vouchers Set Debits = 0 Where Debits Is Null"), {});
    run(QStringLiteral("Update Vouchers Set Credits = 0 Where Credits Is Null"), {});

    // One pass over each table: the movements of every ledger month are
    // summed first, then each ledger is written once in the order of its
    // months.
    Postings patients, cash;
    const QString bills = " From Bills_a" + where + " And (Deleted = 0)";
    // Progress is told as a count first, as in Reset:120, and then Update:1 for each row, so the
    // receiver can add up the steps. The same pair is repeated for the vouchers.
    step(QStringLiteral("Reset:%1").arg(run("Select Count(*)" + bills, one).rows.value(0).value(0).toLongLong()));
    forEachRow("Select Cust_id, Bill_date, Total_Cost, Co_disc, Pat_disc" + bills, one, [&](const QVariant *row) {
        addPosting(patients, money(row[0]).units(), row[1].toInt(),
                   InvoicePatientDebit(money(row[2]), money(row[3]), money(row[4])), Currency());
        step(QStringLiteral("Update:1"));
    });

    const QString vouchers = " From Vouchers" + where + " And (Deleted = 0)";
    step(QStringLiteral("Reset:%1").arg(run("Select Count(*)" + vouchers, one).rows.value(0).value(0).toLongLong()));
    forEachRow("Select Cust_id, Trans_date, Debits, Credits, Trans_type, Pay_method" + vouchers, one,
               [&](const QVariant *row) {
                   // What the voucher's save posted (finance::EffectOf of its
                   // kind): a patient's voucher its Debits and Credits to the
                   // patient, a cash one the same the other way round to the
                   // cash box.
                   const int date = row[1].toInt();
                   const Currency d = money(row[2]);
                   const Currency c = money(row[3]);
                   const int type = row[4].toInt();
                   // Types 0 to 2 move the patient's ledger; types 0, 1, 3 and 4 move the cash box
                   // if the payment method is 0. A voucher of type 0 with 200 credits thus gives
                   // the patient 200 credits and the cash box 200 debits.
                   if (type >= 0 && type <= 2)
                       addPosting(patients, money(row[0]).units(), date, d, c);
                   const bool inCash = row[5].toInt() == 0;
                   if (all && inCash && (type == 0 || type == 1 || type == 3 || type == 4))
                       addPosting(cash, 0, date, c, d);
                   step(QStringLiteral("Update:1"));
               });

    // What is paid of each invoice: its vouchers' credits less their debits
    // (each invoice once, written only where that changes it).
    const QString paidBy = QStringLiteral("From Vouchers v Where (v.Bill_type = Bills_a.Bill_type) And "
                                          "(v.Bill_id = Bills_a.Bill_id) And (v.Deleted = 0)")
                           + (all ? QString() : QStringLiteral(" And (v.Cust_id = ?)"));
    const QString paid = "IsNull((Select Sum(v.Credits) - Sum(v.Debits) " + paidBy + "), 0)";
    // The null test is needed because a comparison with null is not true in SQL, and such rows
    // would be passed over. In the branch for one patient the subquery appears twice, each with
    // its own marker, hence the id bound twice.
    if (all)
        run("Update Bills_a Set Amount = " + paid + " Where (Amount Is Null) Or (Amount <> " + paid + ")", {});
    else
        run("Update Bills_a Set Amount = Amount + (Select Sum(v.Credits) - Sum(v.Debits) " + paidBy
                + ") Where Exists (Select 1 " + paidBy + ")",
            one + one);

    writeLedger(false, patients);
    if (all)
        writeLedger(true, cash);
}

QString Ledgers::RebuildRunning()
{
    return Vel::LangText(
        QStringLiteral("تجري الآن إعادة احتساب أرصدة المرضى، أعد المحاولة بعد انتهائها."),
        QStringLiteral("The patients' ledgers are being recalculated: try again when it has finished."));
}

// Runs the rebuild and then brings the doctor and clinic of vouchers into line with their
// invoices, in two separate transactions, so trouble in the second does not undo the balances. The
// second covers all vouchers, even when one patient was asked for. The result tells only how the
// rebuild went.
bool Ledgers::RecalcCustLedger(qint64 customCust, const Progress &progress)
{
    // Saves that come meanwhile wait a little for the rebuild and are then
    // told it is running, rather than waiting out the whole time-out.
    const bool ok = inTransaction([&] {
        m_conn.noteForWaitingWriters(RebuildRunning(), RebuildWaitMs);
        rebuild(customCust, progress);
        return Outcome::Posted;
    });
    // The next transaction clears m_error, so the rebuild's message is kept aside and put back
    // afterwards. If the rebuild had none, a message from the second transaction stays.
    const QString error = m_error;
    inTransaction([&] {
        m_conn.noteForWaitingWriters(RebuildRunning(), RebuildWaitMs);
        // Only the vouchers whose invoice names another doctor or clinic are written.
        RUN(QStringLiteral(
            "Update Vouchers Set Doctor_id = (Select b.Doctor_id From Bills_a b Where b.Bill_type = "
            "Vouchers.Bill_type And b.Bill_id = Vouchers.Bill_id), Clinic_id = (Select b.Clinic_id From Bills_a b "
            "Where b.Bill_type = Vouchers.Bill_type And b.Bill_id = Vouchers.Bill_id) Where Exists (Select 1 From "
            "Bills_a b Where b.Bill_type = Vouchers.Bill_type And b.Bill_id = Vouchers.Bill_id And "
            "(IsNull(b.Doctor_id, -99999) <> IsNull(Vouchers.Doctor_id, -99999) Or "
            "IsNull(b.Clinic_id, -99999) <> IsNull(Vouchers.Clinic_id, -99999)))"));
        return Outcome::Posted;
    });
    if (!error.isEmpty())
        m_error = error;
    return ok;
}

// Takes back what a voucher posted and marks it deleted; the row itself stays. It can refuse after
// the patient's side has been written, so it must run in a transaction that is not committed on
// Refused.
Ledgers::Outcome Ledgers::deleteVoucher(int transType, int transId)
{
    const sql::SqlResult found =
        RUN(QStringLiteral("Select Debits, Credits, Cust_id, Trans_date, Bill_type, Bill_id, Pay_method, Deleted "
                           "From Vouchers Where (Trans_type = ?) And (Trans_id = ?)"),
            transType, transId);
    // A voucher already deleted is treated like one that does not exist, otherwise a second call
    // would reverse its amounts twice. m_voucherMissing lets the caller tell this refusal from
    // that of the cash box.
    m_voucherMissing = found.rows.isEmpty() || found.rows[0].value(7).toBool();
    if (m_voucherMissing)
        return Outcome::Refused;
    const auto &v = found.rows[0];
    const Currency d = money(v.value(0));
    const Currency c = money(v.value(1));
    const qint64 cust = money(v.value(2)).units();
    const int date = v.value(3).toInt();
    if (cust >= 1) {
        // Deposits and draws never reach a patient's ledger, so only the
        // patient voucher types are reversed there.
        if (transType >= 0 && transType <= 2) {
            std::optional<std::pair<Currency, Currency>> latest;
            postMonth(false, cust, date, -d, -c, true, &latest);
            refreshTotals(cust, latest);
        }
        // The paid amount is credits less debits, so removal works the other way: a voucher with
        // 200 credits and no debits lowers Amount by 200.
        RUN(QStringLiteral("Update Bills_a Set Amount = Amount + ? - ? Where (Bill_type = ?) And (Bill_id = ?)"),
            bound(d), bound(c), v.value(4), v.value(5));
    }
    // The cash box had the voucher's sides exchanged, so the reversal exchanges them too and
    // negates both. It is refused when the voucher's month would end below zero, for instance when
    // the money received has since been paid out in that month.
    if (transType != 2 && v.value(6).toInt() == 0 && postMonth(true, 0, date, -c, -d) == Outcome::Refused)
        return Outcome::Refused;
    RUN(QStringLiteral("Update Vouchers Set Deleted = 1 Where (Trans_type = ?) And (Trans_id = ?)"), transType,
        transId);
    return Outcome::Posted;
}

bool Ledgers::DeleteVoucher(int transType, int transId)
{
    return inTransaction([&] { return deleteVoucher(transType, transId); });
}

// Year and month both zero ask for the current totals kept in Customers; both given ask for the
// end of that ledger month. Only one of them given yields zero without a query, and so does a
// month that has no row.
Currency Ledgers::CustBalance(qint64 custId, int year, int month)
{
    if ((year == 0) != (month == 0))
        return {};
    return query([&] {
        const sql::SqlResult r =
            year == 0 ? RUN(QStringLiteral("Select Debits, Credits From Customers Where Cust_id = ?"), custId)
                      : RUN(QStringLiteral("Select End_debits, End_credits From Cust_ledger Where (Cust_id = ?) "
                                           "And (Year_id = ?) And (Month_id = ?)"),
                            custId, year, month);
        return r.rows.isEmpty() ? Currency() : money(r.rows[0].value(0)) - money(r.rows[0].value(1));
    });
}

// A date that is not real is looked up under the no-date month, whose year and month are not zero,
// so it never turns into a question for the current totals.
Currency Ledgers::CustBalancef(qint64 custId, int date)
{
    const auto [year, month] = LedgerMonth(date);
    return CustBalance(custId, year, month);
}

Currency Ledgers::CashAmount()
{
    return query([&] { return latestBalance(QStringLiteral("Cash_ledger"), QStringLiteral("(1=1)"), {}); });
}

// Computes the cash balance up to a day from the vouchers themselves, because the ledger only
// knows whole months. Credits of types 0 and 3 came in and debits of types 1 and 4 went out, the
// same types the rebuild posts to the cash box.
Currency Ledgers::CashAmountDate(int date, int adjust)
{
    return query([&] {
        const long long day = days::RealDay(date, adjust);
        if (day == 0)
            WriteTransaction::fail(QStringLiteral("%1 is no day of its calendar").arg(date));
        const servercalendar::Condition upTo =
            servercalendar::RealDayCondition(QStringLiteral("Trans_date"), day, true);
        const QString base = "From Vouchers Where " + upTo.where + " And (Pay_method = 0) And (Deleted = 0)";
        const auto sum = [&](const QString &tsql) {
            sql::SqlResult r = m_conn.execute(tsql, upTo.params);
            if (!r.ok)
                WriteTransaction::fail(r.error);
            return sumColumn(r);
        };
        return sum("Select Credits " + base + " And (Trans_type In (0, 3))")
               - sum("Select Debits " + base + " And (Trans_type In (1, 4))");
    });
}

// Moves reservations selected by the day condition from status 1 to status 3. Other statuses are
// left alone, so running it again on the same day does not touch the rows already moved.
bool Ledgers::CheckReservations(int gregorianToday)
{
    return inTransaction([&] {
        const servercalendar::Condition past =
            servercalendar::RealDayCondition(QStringLiteral("Trans_date"), days::RealDay(gregorianToday, 0), false);
        const sql::SqlResult r = m_conn.execute(
            "Update Reservations Set Status_id = 3 Where " + past.where + " And (Status_id = 1)", past.params);
        if (!r.ok)
            WriteTransaction::fail(r.error);
        return Outcome::Posted;
    });
}

// Answers true only when an end date is known and lies before today. A missing column, a failed
// query, no such company and an end date of zero all count as not expired, and m_error stays
// empty.
bool Ledgers::CompanyExpired(int companyId, int todayIntDate)
{
    m_error.clear();
    if (!m_conn.fieldExists(QStringLiteral("Company"), QStringLiteral("Date_end")))
        return false;
    const sql::SqlResult r =
        m_conn.execute(QStringLiteral("Select Date_end From Company Where Company_id = ?"), {companyId});
    if (!r.ok || r.rows.isEmpty())
        return false;
    const int end = r.rows[0].value(0).toInt();
    // The last day itself still counts: an end of 20240331 is not expired on 20240331 but is on
    // 20240401. Comparing the plain numbers requires both dates to be of the same calendar.
    return end != 0 && end < todayIntDate;
}

// Sums a patient's invoices that are not deleted. State 1 takes the single day fromDate; state 2
// takes the days after fromDate up to and including toDate, so 20240310 to 20240312 counts the
// 11th and 12th. Any other state gives zero.
Currency Ledgers::GetCustTotalCostLedger(qint64 custId, int fromDate, int toDate, int state, int adjust)
{
    return query([&] {
        // No day is up to no date.
        if ((state != 1 && state != 2) || (state == 2 && toDate == 0))
            return Currency();
        // A date of 0 means that none was given and passes through as day 0; any other date that
        // cannot be turned into a day fails the query instead of silently widening the range.
        const auto dayOf = [&](int date) {
            const long long day = days::RealDay(date, adjust);
            if (day == 0 && date != 0)
                WriteTransaction::fail(QStringLiteral("%1 is no day of its calendar").arg(date));
            return day;
        };
        const long long from = dayOf(fromDate);
        if (from == 0 && state == 1)
            return Currency();
        // State 2 counts from the day after `fromDate`.
        const days::Days range =
            state == 1 ? days::Days{from, from} : days::Days{from == 0 ? 0 : from + 1, dayOf(toDate)};
        return sumColumn(RUN(QStringLiteral("Select Total_Cost From Bills_a Where ")
                                 + days::DaysSql({QStringLiteral("Bill_date"), QStringLiteral("iAdjust")}, range)
                                 + QStringLiteral(" And (Deleted = 0) And (Cust_id = ?)"),
                             custId));
    });
}

// Sums a year's invoices of all patients of a company. The company is recorded with the patient,
// hence the join; it is the patient's present company that counts, whatever it was when the
// invoice was made.
Currency Ledgers::GetComapanyTotalCostLedger(int companyId, int year, int adjust)
{
    return query([&] {
        // Appends month 01 and day 01 to the year to get a date inside it: 2024 becomes 20240101
        // and 1445 becomes 14450101. YearOf derives the range of days from that.
        const days::Days range = days::YearOf(year * 10000 + 101, adjust);
        if (range.first == 0)
            WriteTransaction::fail(QStringLiteral("%1 is no year of either calendar").arg(year));
        return sumColumn(
            RUN(QStringLiteral("Select Bills_a.Total_Cost From Bills_a Inner Join Customers On "
                               "Bills_a.Cust_id = Customers.Cust_id Where ")
                    + days::DaysSql({QStringLiteral("Bills_a.Bill_date"), QStringLiteral("Bills_a.iAdjust")}, range)
                    + QStringLiteral(" And (Bills_a.Deleted = 0) And (Customers.Company_id = ?)"),
                companyId));
    });
}
