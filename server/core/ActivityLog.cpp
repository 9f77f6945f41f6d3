// The users' activity: log lines and secLog rows written in batches.
#include "server/core/ActivityLog.h"

#include "common/ProgramLog.h"
#include "platform/base/ProgramHome.h"
#include "platform/sql/SqlConnection.h"
#include "server/core/ServerCalendar.h"
#include "server/core/WriteTransaction.h"
#include "toolkit/core/LogFile.h"
#include "toolkit/core/VelDates.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <deque>

namespace ActivityLog {

namespace {

// The width of secLog.OP_Remarks.
constexpr int RemarkWidth = 100;

struct Row
{
    int date = 0;
    int time = 0;
    qint64 userId = 0;
    QString remark;
};

std::mutex pendingMutex;
std::deque<Row> pending; // rows for secLog
QStringList pendingLines; // lines for the log file

// One minute's row of the user: a new one, or the remark joined to the one there.
const QString upsert =
    QStringLiteral("Insert Into secLog (Log_date, Log_time, User_id, OP_Remarks) Values (?, ?, ?, substr(?, 1, %1)) "
                   "On Conflict (Log_date, Log_time, User_id) Do Update Set OP_Remarks = "
                   "substr(Coalesce(OP_Remarks || '; ', '') || excluded.OP_Remarks, 1, %1)")
        .arg(RemarkWidth);

template <typename List>
void bound(List &list)
{
    while (qsizetype(list.size()) > MostPending)
        list.pop_front();
}

// Whether the name's event repeats its last one in the same minute (the
// rows of one save, a flood of refused logins): then it is noted once.
bool repeated(const QString &userName, const Row &row)
{
    static std::mutex lastMutex;
    static QHash<QString, Row> last;
    const std::lock_guard lock(lastMutex);
    Row &before = last[userName];
    const bool same = before.date == row.date && before.time == row.time && before.remark == row.remark;
    before = row;
    if (last.size() > MostPending)
        last.clear();
    return same;
}

} // namespace

void Note(qint64 userId, const QString &userName, const QString &remark)
{
    const QDateTime now = servercalendar::Now();
    Row row{Vel::QDateToIntDate(now.date()), Vel::MakeIntTime(now.time().hour(), now.time().minute()), userId,
            remark.left(RemarkWidth)};
    if (repeated(userName, row))
        return;
    const QString line = QStringLiteral("[%1] [%2] Activity: %3")
                             .arg(now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                  userName.isEmpty() ? QStringLiteral("-") : userName, remark);
    const std::lock_guard lock(pendingMutex);
    pendingLines << line;
    bound(pendingLines);
    if (userId <= 0)
        return;
    pending.push_back(std::move(row));
    bound(pending);
}

int Pending()
{
    const std::lock_guard lock(pendingMutex);
    return int(pending.size());
}

namespace {

// Puts rows that were not written back in front of the ones noted since.
void keep(const std::deque<Row> &rows)
{
    const std::lock_guard lock(pendingMutex);
    pending.insert(pending.begin(), rows.begin(), rows.end());
    bound(pending);
}

std::deque<Row> takeRows()
{
    std::deque<Row> rows;
    const std::lock_guard lock(pendingMutex);
    rows.swap(pending);
    return rows;
}

// One append for the lines of a turn.
bool appendLines(const QStringList &lines, QString *error)
{
    if (lines.isEmpty())
        return true;
    return LogFile::appendBytes(ProgramHome::logFile(),
                                (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8(), error);
}

// A transaction of its own, or a savepoint of the one the writer holds.
bool writeRows(sql::SqlConnection &db, const std::deque<Row> &rows, QString *error)
{
    return RunWriteTransaction(
        db,
        [&rows](WriteTransaction &tx) {
            for (const Row &r : rows) {
                const sql::SqlResult one = tx.connection().executeNative(upsert, {r.date, r.time, r.userId, r.remark});
                if (!one.ok)
                    WriteTransaction::fail(one.error);
            }
            return true;
        },
        error);
}

} // namespace

bool WriteLines(QString *error)
{
    QStringList lines;
    {
        const std::lock_guard lock(pendingMutex);
        lines.swap(pendingLines);
    }
    return appendLines(lines, error);
}

bool WritePending(sql::SqlConnection &db, QString *error)
{
    const std::deque<Row> rows = takeRows();
    if (rows.empty())
        return true;
    const bool written = writeRows(db, rows, error);
    if (!written)
        keep(rows);
    return written;
}

Flusher::Flusher(Writer writer, int intervalMs) : m_writer(std::move(writer)), m_intervalMs(intervalMs)
{
    m_thread = std::thread([this] { run(); });
}

Flusher::~Flusher()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void Flusher::run()
{
    // The last turn begins after the stop is seen, so that it writes what
    // was noted while an earlier turn was writing.
    std::unique_lock lock(m_mutex);
    for (;;) {
        const bool last = m_wake.wait_for(lock, std::chrono::milliseconds(m_intervalMs), [this] { return m_stop; });
        lock.unlock();
        write();
        if (last)
            return;
        lock.lock();
    }
}

void Flusher::write()
{
    // The rows are taken before the lines, which are written before them:
    // each row written has its line in the log already (an event noted in
    // between has its line written now and its row at the next turn).
    const std::deque<Row> rows = takeRows();
    QString error;
    if (!WriteLines(&error))
        AppendLog(QStringLiteral("ActivityLog:") + error);
    if (rows.empty())
        return;
    bool written = false;
    const QString why = m_writer([&](sql::SqlConnection &db) { written = writeRows(db, rows, &error); });
    if (why.isEmpty() && written) {
        m_failing = false;
        return;
    }
    keep(rows);
    // Said once until a write succeeds again, not at every turn.
    if (!m_failing)
        AppendLog(QStringLiteral("ActivityLog:") + (why.isEmpty() ? error : why));
    m_failing = true;
}

} // namespace ActivityLog
