// The shared writer's serial path: one thread saves cash invoices (two lines
// priced by the server's tax base and rounding, a first payment, a request
// id each, as a client sends them) through MoneySaves on the file's writer
// (SaveBatches), in-process, so that each save is a transaction of its own
// on the writer and nothing but the save's own work is timed. What one save
// costs here is what every save of sixteen clients costs inside the writer's
// turn, which is one at a time: it sets what one server sustains.
//
// Baselines, in the same run: the same saves on a connection of the
// thread's own through MoneySaves without the writer, in turns; and raw
// SQLite's replay of what the saves ran: one more round on the own
// connection has each statement's SQLite text recorded with its values
// written in, and a plain SQLite connection with the server's settings (the
// write-ahead log, normal syncs, the writer's cache, the engine's
// functions) runs each save's statements again on a copy of the database
// taken before that round, one transaction and one commit a save, each
// statement's literals bound as values to its shape, which is prepared once
// and reset after each run, nothing kept of its rows.
// Prints the microseconds of a save (best of the rounds) and the thread's
// processor time for all three; no target (the figure is for profiles: run
// it under `valgrind --tool=callgrind --toggle-collect='SaveBatches::run(*'
// --toggle-collect='*replaySaves*'` to count the writer's instructions and
// the replay's alone, whatever the machine's load: the goal is the writer at
// most 1.3 times the replay). Every invoice and voucher number must be taken
// once and every ledger equal a rebuild afterwards, and every replayed
// statement must succeed (exit 1 otherwise). The first argument sets the
// saves of a round (default 400), the second the rounds (default 3).
#include "bench/BenchServer.h"
#include "bench/InProcessSaves.h"
#include "platform/sql/SqlConnection.h"
#include "server/money/MoneySaves.h"
#include "platform/sql/SqlFunctions.h"
#include "server/money/SaveBatches.h"

#include <QCoreApplication>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <map>
#include <variant>
#include <time.h>
#include <vector>

namespace {

constexpr int Patients = 40;

struct Best
{
    double us = 1e18;
    double cpuUs = 1e18;
};

// Saves `count` invoices (round `round`'s) on `conn`, through `batches` when
// given; adds the best time of a save to `best`. False when a save fails.
bool saveRound(sql::SqlConnection &conn, SaveBatches *batches, int round, int count, Best &best)
{
    const remote::SessionUser user = bench::InProcessAdmin();
    MoneySaves saves(conn, user);
    saves.setBatches(batches);
    const std::optional<bench::SaveTimes> t =
        bench::SaveTimed(saves, user.id, bench::InvoicesOf(round, count, Patients));
    if (!t)
        return false;
    best.us = std::min(best.us, t->us);
    best.cpuUs = std::min(best.cpuUs, t->cpuUs);
    return true;
}

// A statement of a save: its text with its literals taken out as bound
// values, so that a program of plain SQLite prepares each shape once and
// binds it again, as the layer does with its own statements.
struct Statement
{
    QByteArray shape;
    std::vector<std::variant<std::monostate, qint64, double, QByteArray>> values;
};

bool isNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

// `sql` (SQLite's text with the values written in) as a shape and its
// values: every string and number outside names becomes a "?".
Statement shapeOf(const char *sql)
{
    Statement out;
    const qsizetype n = qsizetype(std::strlen(sql));
    for (qsizetype i = 0; i < n;) {
        const char c = sql[i];
        const bool afterName = i > 0 && isNameChar(sql[i - 1]);
        if (c == '"' || c == '[' || c == '`' || ((c == 'x' || c == 'X') && !afterName && sql[i + 1] == '\'')) {
            // A quoted name, or a blob: copied as it is.
            const char close = c == '[' ? ']' : c == '"' || c == '`' ? c : '\'';
            qsizetype j = i + (c == 'x' || c == 'X' ? 2 : 1);
            while (j < n && sql[j] != close)
                ++j;
            out.shape.append(sql + i, j + 1 - i);
            i = j + 1;
        } else if (c == '\'') {
            QByteArray text;
            qsizetype j = i + 1;
            for (; j < n; ++j) {
                if (sql[j] == '\'') {
                    if (sql[j + 1] != '\'')
                        break;
                    ++j;
                }
                text += sql[j];
            }
            out.values.emplace_back(text);
            out.shape += '?';
            i = j + 1;
        } else if (std::isdigit(static_cast<unsigned char>(c)) && !afterName) {
            qsizetype j = i;
            bool real = false;
            while (j < n
                   && (std::isdigit(static_cast<unsigned char>(sql[j])) || sql[j] == '.' || sql[j] == 'e'
                       || sql[j] == 'E'
                       || ((sql[j] == '+' || sql[j] == '-') && (sql[j - 1] == 'e' || sql[j - 1] == 'E')))) {
                real = real || !std::isdigit(static_cast<unsigned char>(sql[j]));
                ++j;
            }
            const QByteArray number(sql + i, j - i);
            if (real)
                out.values.emplace_back(number.toDouble());
            else
                out.values.emplace_back(number.toLongLong());
            out.shape += '?';
            i = j;
        } else {
            out.shape += c;
            ++i;
        }
    }
    return out;
}

// The statements of each save the connection ran, from its BEGIN to its
// COMMIT: the savepoints of the nested transactions and the layer's own
// pragmas left out, as a program of plain SQLite would not run them.
struct Recorded
{
    std::vector<std::vector<Statement>> saves;

    void operator()(const char *sql)
    {
        const auto starts = [sql](const char *word) { return qstrnicmp(sql, word, qstrlen(word)) == 0; };
        if (starts("BEGIN")) {
            saves.emplace_back();
            return;
        }
        if (saves.empty() || starts("COMMIT") || starts("SAVEPOINT") || starts("RELEASE") || starts("PRAGMA"))
            return;
        saves.back().push_back(shapeOf(sql));
    }
};

bool rawExec(sqlite3 *db, const char *sql)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    std::fprintf(stderr, "replay: %s: %s\n", sql, message ? message : "?");
    sqlite3_free(message);
    return false;
}

// A copy of `file` as it stands now (its log included), made by SQLite's
// backup into `copy`, opened with the server's settings and functions.
sqlite3 *replayCopy(const QString &file, const QString &copy)
{
    sqlite3 *from = nullptr, *to = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &from, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_open_v2(copy.toUtf8().constData(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_backup *b = sqlite3_backup_init(to, "main", from, "main");
    const bool copied = b && sqlite3_backup_step(b, -1) == SQLITE_DONE;
    sqlite3_backup_finish(b);
    sqlite3_close_v2(from);
    sql::registerFunctions(to);
    if (!copied
        || !rawExec(to, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA temp_store=MEMORY; "
                        "PRAGMA cache_size=-32768;")) {
        sqlite3_close_v2(to);
        return nullptr;
    }
    return to;
}

// Runs each save's statements on `db` in a transaction of its own, each
// shape prepared once and bound again; the best time of a save is added to
// `best`. False when a statement fails. Never inlined: callgrind counts it
// by its name.
[[gnu::noinline]] bool replaySaves(sqlite3 *db, const Recorded &recorded, Best &best)
{
    std::map<QByteArray, sqlite3_stmt *> prepared;
    const auto fail = [&](const Statement &statement) {
        std::fprintf(stderr, "replay: %s: %s\n", statement.shape.constData(), sqlite3_errmsg(db));
        for (auto &[shape, stmt] : prepared)
            sqlite3_finalize(stmt);
        return false;
    };
    const double cpuStart = bench::ThreadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    for (const std::vector<Statement> &save : recorded.saves) {
        if (!rawExec(db, "BEGIN IMMEDIATE"))
            return false;
        for (const Statement &statement : save) {
            sqlite3_stmt *&stmt = prepared[statement.shape];
            if (!stmt
                && sqlite3_prepare_v3(db, statement.shape.constData(), int(statement.shape.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt, nullptr)
                       != SQLITE_OK)
                return fail(statement);
            for (size_t i = 0; i < statement.values.size(); ++i) {
                const int at = int(i) + 1;
                const auto &v = statement.values[i];
                if (const qint64 *integer = std::get_if<qint64>(&v))
                    sqlite3_bind_int64(stmt, at, *integer);
                else if (const double *real = std::get_if<double>(&v))
                    sqlite3_bind_double(stmt, at, *real);
                else if (const QByteArray *text = std::get_if<QByteArray>(&v))
                    sqlite3_bind_text(stmt, at, text->constData(), int(text->size()), SQLITE_STATIC);
                else
                    sqlite3_bind_null(stmt, at);
            }
            int rc;
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            }
            sqlite3_reset(stmt);
            if (rc != SQLITE_DONE)
                return fail(statement);
        }
        if (!rawExec(db, "COMMIT"))
            return false;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (auto &[shape, stmt] : prepared)
        sqlite3_finalize(stmt);
    const double saves = double(std::max<size_t>(1, recorded.saves.size()));
    best.us = std::min(best.us, seconds * 1e6 / saves);
    best.cpuUs = std::min(best.cpuUs, (bench::ThreadCpuSeconds() - cpuStart) * 1e6 / saves);
    return true;
}

// One more round on `own`, recorded, and its statements replayed on a copy
// of the database taken before it; false when either fails.
bool recordAndReplay(sql::SqlConnection &own, const QString &ownFile, const QString &copy, int round, int count,
                     Best &replayed)
{
    sqlite3 *db = replayCopy(ownFile, copy);
    if (!db) {
        std::fprintf(stderr, "replay: cannot copy the database\n");
        return false;
    }
    Recorded recorded;
    own.setStatementTrace([&recorded](const char *sql) { recorded(sql); });
    Best unused;
    const bool saved = saveRound(own, nullptr, round, count, unused);
    own.setStatementTrace({});
    const bool ok = saved && int(recorded.saves.size()) == count && replaySaves(db, recorded, replayed);
    if (saved && int(recorded.saves.size()) != count)
        std::fprintf(stderr, "replay: %zu transactions recorded for %d saves\n", recorded.saves.size(), count);
    sqlite3_close_v2(db);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 400;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    bench::BenchServer served(QStringLiteral("Writer"));
    if (!served.created())
        return 1;
    const QString ownFile = bench::CopyWithInvoiceRows(served, QStringLiteral("Own.db"), Patients);
    if (ownFile.isEmpty())
        return 1;
    auto session = served.open();
    QString error;
    auto own = sql::SqlConnection::open(ownFile, &error);
    if (!session || !own) {
        std::fprintf(stderr, "open: %s\n", qPrintable(error));
        return 1;
    }
    std::shared_ptr<SaveBatches> batches = SaveBatches::forConnection(*session, &error);
    if (!batches) {
        std::fprintf(stderr, "writer: %s\n", qPrintable(error));
        return 1;
    }
    Best writer, alone;
    for (int round = 0; round < rounds; ++round) {
        if (!saveRound(*session, batches.get(), round, count, writer) || !saveRound(*own, nullptr, round, count, alone))
            return 1;
    }
    Best replayed;
    if (!recordAndReplay(*own, ownFile, QDir(served.home()).filePath(QStringLiteral("Replay.db")), rounds, count,
                         replayed))
        return 1;
    std::printf("%d saves a round, best of %d rounds in turns\n", count, rounds);
    std::printf("on the shared writer    %8.1f us a save (processor %.1f us)\n", writer.us, writer.cpuUs);
    std::printf("on its own connection   %8.1f us a save (processor %.1f us)\n", alone.us, alone.cpuUs);
    std::printf("raw SQLite's replay     %8.1f us a save (processor %.1f us), one round\n", replayed.us,
                replayed.cpuUs);
    std::printf("writer / own connection %.2f; writer / replay %.2f; one server's ceiling about %.0f saves/s\n",
                writer.us / alone.us, writer.us / replayed.us, 1e6 / writer.us);
    batches.reset();
    session.reset();
    const int bad = bench::CheckInvoicesAndLedgers(*served.open(), "writer", count * rounds)
                    + bench::CheckInvoicesAndLedgers(*own, "own connection", count * (rounds + 1));
    return bad == 0 ? 0 : 1;
}
