// The layer over SQLite's file layer that counts the temporary files of
// clients' statements.
#include "TempSpace.h"

#include <QHash>
#include <QMutex>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <sqlite3.h>

namespace sql {

namespace {

// Puts a counting layer over SQLite's default file layer so that temporary files are charged while
// they live. A Scope sets this thread's budget; when SQLite opens a temporary file on that thread,
// layerOpen wraps it in a CountedFile that remembers the budget and its user. Writes past the
// counted end go through resize, which charges the statement, the user and the process total, or
// refuses with SQLITE_FULL; truncating and closing give the bytes back. Files opened without a
// budget, or of another kind, go straight to the system's layer. install() must run before the
// connections that are to be counted are opened.
thread_local TempSpace::Budget *t_budget = nullptr;
// The bounds are atomics, so setLimits can change them while statements run; 0 means no bound.
std::atomic<qint64> g_perStatement{TempSpace::DefaultPerStatementBytes};
std::atomic<qint64> g_totalLimit{TempSpace::DefaultTotalBytes};
std::atomic<qint64> g_total{0};
std::atomic<qint64> g_perUser{TempSpace::DefaultPerUserBytes};
// Guards the hash below, which is touched from the threads of different connections. The other
// counters are atomics and need no lock.
QMutex g_usersMutex;
QHash<qint64, qint64> g_byUser; // under g_usersMutex

// Filled by install(); each forwarding function below relies on it being set, which holds because
// they are reached only through the registered layer.
sqlite3_vfs *g_base = nullptr; // the system's layer
sqlite3_vfs g_layer;

// A temporary file opened under a budget: its methods first, then the
// system layer's own file after it.
struct CountedFile
{
    // Must stay the first member: SQLite hands back a sqlite3_file pointer and counted() casts it
    // to the whole struct.
    sqlite3_file base;
    sqlite3_file *real;
    // Not owned. The file keeps this pointer after the Scope that was active at its opening has
    // ended, so the budget must outlive the file.
    TempSpace::Budget *budget;
    qint64 user; // the user it counts against (0: none)
    // The furthest end of a write so far, less what truncation took off. It is not read from the
    // disk, so it can differ from what xFileSize answers.
    sqlite3_int64 size; // the bytes counted for it
};

// The kinds of files that are counted. Main databases, their journals and the WAL carry other
// flags and so are never wrapped.
constexpr int TempKinds =
    SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_TRANSIENT_DB | SQLITE_OPEN_SUBJOURNAL;

CountedFile *counted(sqlite3_file *f)
{
    return reinterpret_cast<CountedFile *>(f);
}

// Counts `delta` more bytes (or fewer) for the user; false (nothing
// counted) when that takes him past his share.
bool countForUser(qint64 user, qint64 delta)
{
    // User 0 stands for no user: nothing is recorded and nothing refused.
    if (user == 0)
        return true;
    QMutexLocker lock(&g_usersMutex);
    qint64 &used = g_byUser[user];
    const qint64 limit = g_perUser.load();
    // Only growth can be refused; a negative delta always passes, even when the limit was lowered
    // below what is in use. With 190 MB in use and a limit of 200 MB, 10 more are accepted and 11
    // refused.
    if (delta > 0 && limit > 0 && used + delta > limit) {
        // The lookup above created an entry of 0 for a new user; it is taken out again so that a
        // refusal leaves no trace.
        if (used == 0)
            g_byUser.remove(user);
        return false;
    }
    used += delta;
    // The entry goes when the last bytes do, so the hash holds only users with living temporary
    // bytes. `used` refers into the hash and must not be touched after this.
    if (used <= 0)
        g_byUser.remove(user);
    return true;
}

// Counts the file as `size` bytes long; false (nothing counted) when a bound forbids.
bool resize(CountedFile *f, sqlite3_int64 size)
{
    const qint64 delta = size - f->size;
    if (delta > 0) {
        const qint64 perStatement = g_perStatement.load();
        const qint64 totalLimit = g_totalLimit.load();
        // The connection's own bound comes first because nothing is charged yet and there is
        // nothing to undo. `exceeded` alone, without one of the other two flags, marks this bound
        // as the one that refused.
        if (perStatement > 0 && f->budget->used.load() + delta > perStatement) {
            f->budget->exceeded = true;
            return false;
        }
        if (!countForUser(f->user, delta)) {
            f->budget->exceeded = true;
            f->budget->userExceeded = true;
            return false;
        }
        // The addition and the test use one atomic step, so two threads growing at once cannot
        // both take the last free bytes. When the sum is too large, the total and then the user's
        // share are given back.
        if (totalLimit > 0 && g_total.fetch_add(delta) + delta > totalLimit) {
            g_total -= delta;
            countForUser(f->user, -delta);
            f->budget->exceeded = true;
            f->budget->totalExceeded = true;
            return false;
        }
        if (totalLimit <= 0)
            g_total += delta;
    } else {
        // delta is zero or negative here, so adding it lowers the counters, and countForUser's
        // answer needs no check.
        g_total += delta;
        countForUser(f->user, delta);
    }
    f->budget->used += delta;
    f->size = size;
    return true;
}

int xClose(sqlite3_file *file)
{
    CountedFile *f = counted(file);
    const int rc = f->real->pMethods ? f->real->pMethods->xClose(f->real) : SQLITE_OK;
    // Gives back what the file still has counted, whatever the real close answered; SQLite does
    // not use the file again after this call.
    resize(f, 0);
    return rc;
}

int xRead(sqlite3_file *f, void *buffer, int amount, sqlite3_int64 offset)
{
    return counted(f)->real->pMethods->xRead(counted(f)->real, buffer, amount, offset);
}

int xWrite(sqlite3_file *file, const void *buffer, int amount, sqlite3_int64 offset)
{
    CountedFile *f = counted(file);
    const sqlite3_int64 end = offset + amount;
    // Charged before the bytes are written, so a refused write never reaches the disk. Rewriting
    // inside the counted size costs nothing: with 8192 bytes counted, 4096 at offset 0 end at 4096
    // and pass straight through, while 4096 at offset 8192 charge 4096 more.
    if (end > f->size && !resize(f, end))
        return SQLITE_FULL;
    return f->real->pMethods->xWrite(f->real, buffer, amount, offset);
}

int xTruncate(sqlite3_file *file, sqlite3_int64 size)
{
    CountedFile *f = counted(file);
    const int rc = f->real->pMethods->xTruncate(f->real, size);
    // The bytes are given back only once the real file has shrunk. A truncate to a larger size is
    // not counted; later writes there are.
    if (rc == SQLITE_OK && size < f->size)
        resize(f, size);
    return rc;
}

int xSync(sqlite3_file *f, int flags)
{
    return counted(f)->real->pMethods->xSync(counted(f)->real, flags);
}

int xFileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    return counted(f)->real->pMethods->xFileSize(counted(f)->real, size);
}

int xLock(sqlite3_file *f, int level)
{
    return counted(f)->real->pMethods->xLock(counted(f)->real, level);
}

int xUnlock(sqlite3_file *f, int level)
{
    return counted(f)->real->pMethods->xUnlock(counted(f)->real, level);
}

int xCheckReservedLock(sqlite3_file *f, int *out)
{
    return counted(f)->real->pMethods->xCheckReservedLock(counted(f)->real, out);
}

int xFileControl(sqlite3_file *f, int op, void *arg)
{
    // The file's size may grow past its writes (a chunk size, a size hint):
    // those bytes are not written, and not counted.
    return counted(f)->real->pMethods->xFileControl(counted(f)->real, op, arg);
}

int xSectorSize(sqlite3_file *f)
{
    return counted(f)->real->pMethods->xSectorSize(counted(f)->real);
}

int xDeviceCharacteristics(sqlite3_file *f)
{
    return counted(f)->real->pMethods->xDeviceCharacteristics(counted(f)->real);
}

int xFetch(sqlite3_file *f, sqlite3_int64 offset, int amount, void **p)
{
    const sqlite3_io_methods *m = counted(f)->real->pMethods;
    // The fetch methods exist from version 3 of the method table on. A null page with SQLITE_OK
    // tells SQLite to read through xRead instead.
    if (m->iVersion < 3 || !m->xFetch) {
        *p = nullptr;
        return SQLITE_OK;
    }
    return m->xFetch(counted(f)->real, offset, amount, p);
}

int xUnfetch(sqlite3_file *f, sqlite3_int64 offset, void *p)
{
    const sqlite3_io_methods *m = counted(f)->real->pMethods;
    if (m->iVersion < 3 || !m->xUnfetch)
        return SQLITE_OK;
    return m->xUnfetch(counted(f)->real, offset, p);
}

// Temporary files share no memory with other processes: no xShm methods.
const sqlite3_io_methods countedMethods = {
    3,
    xClose,
    xRead,
    xWrite,
    xTruncate,
    xSync,
    xFileSize,
    xLock,
    xUnlock,
    xCheckReservedLock,
    xFileControl,
    xSectorSize,
    xDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    xFetch,
    xUnfetch,
};

int layerOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    TempSpace::Budget *budget = t_budget;
    // The budget is looked up once, here. A file opened outside a Scope stays uncounted for its
    // whole life, even if it is written to inside one.
    if (!budget || !(flags & TempKinds))
        return g_base->xOpen(g_base, name, file, flags, outFlags);
    CountedFile *f = counted(file);
    std::memset(f, 0, sizeof(CountedFile));
    // SQLite allocates szOsFile bytes for each file, which install() sets to the size of both
    // parts, so the system's file fits right behind the counted one.
    f->real = reinterpret_cast<sqlite3_file *>(reinterpret_cast<char *>(file) + sizeof(CountedFile));
    f->budget = budget;
    // Fixed at opening: if the connection later runs for another user, this file's bytes still go
    // back to the user who was charged.
    f->user = budget->user.load();
    const int rc = g_base->xOpen(g_base, name, f->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        // SQLite calls xClose only on a file whose methods are set.
        if (f->real->pMethods)
            f->real->pMethods->xClose(f->real);
        f->base.pMethods = nullptr;
        return rc;
    }
    f->base.pMethods = &countedMethods;
    return SQLITE_OK;
}

// This and the functions below pass g_base on in place of the layer they were called with, since
// the system's functions read their own data from the object they are given.
int layerDelete(sqlite3_vfs *, const char *name, int syncDir)
{
    return g_base->xDelete(g_base, name, syncDir);
}
int layerAccess(sqlite3_vfs *, const char *name, int flags, int *out)
{
    return g_base->xAccess(g_base, name, flags, out);
}
int layerFullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    return g_base->xFullPathname(g_base, name, size, out);
}
void *layerDlOpen(sqlite3_vfs *, const char *name)
{
    return g_base->xDlOpen(g_base, name);
}
void layerDlError(sqlite3_vfs *, int size, char *out)
{
    g_base->xDlError(g_base, size, out);
}
void (*layerDlSym(sqlite3_vfs *, void *handle, const char *symbol))(void)
{
    return g_base->xDlSym(g_base, handle, symbol);
}
void layerDlClose(sqlite3_vfs *, void *handle)
{
    g_base->xDlClose(g_base, handle);
}
int layerRandomness(sqlite3_vfs *, int size, char *out)
{
    return g_base->xRandomness(g_base, size, out);
}
int layerSleep(sqlite3_vfs *, int micro)
{
    return g_base->xSleep(g_base, micro);
}
int layerCurrentTime(sqlite3_vfs *, double *out)
{
    return g_base->xCurrentTime(g_base, out);
}
// The system's layer may leave this method out; 0 then stands for no error code.
int layerGetLastError(sqlite3_vfs *, int size, char *out)
{
    return g_base->xGetLastError ? g_base->xGetLastError(g_base, size, out) : 0;
}
int layerCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *out)
{
    return g_base->xCurrentTimeInt64(g_base, out);
}
int layerSetSystemCall(sqlite3_vfs *, const char *name, sqlite3_syscall_ptr p)
{
    return g_base->xSetSystemCall(g_base, name, p);
}
sqlite3_syscall_ptr layerGetSystemCall(sqlite3_vfs *, const char *name)
{
    return g_base->xGetSystemCall(g_base, name);
}
const char *layerNextSystemCall(sqlite3_vfs *, const char *name)
{
    return g_base->xNextSystemCall(g_base, name);
}

} // namespace

// Scopes nest: each puts back the budget it found, so they must end on the thread they began on,
// in reverse order. A nullptr budget switches counting off for an inner stretch.
TempSpace::Scope::Scope(Budget *budget) : m_was(t_budget)
{
    t_budget = budget;
}

TempSpace::Scope::~Scope()
{
    t_budget = m_was;
}

void TempSpace::install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_initialize();
        // The default must be taken before the layer is registered as default. Taken afterwards,
        // it would be the layer itself and each call would forward to itself without end.
        g_base = sqlite3_vfs_find(nullptr);
        // The layer forwards the system-call methods, which came with version 3. Without them
        // nothing is registered: SQLite keeps its own default and temporary files are not counted.
        if (!g_base || g_base->iVersion < 3)
            return;
        // Copying first keeps the version and the longest path name of the system's layer; the
        // fields that must differ are set after it.
        g_layer = *g_base;
        g_layer.szOsFile = int(sizeof(CountedFile)) + g_base->szOsFile;
        g_layer.zName = "halvoran-counted";
        g_layer.pAppData = nullptr;
        g_layer.pNext = nullptr;
        g_layer.xOpen = layerOpen;
        g_layer.xDelete = layerDelete;
        g_layer.xAccess = layerAccess;
        g_layer.xFullPathname = layerFullPathname;
        g_layer.xDlOpen = layerDlOpen;
        g_layer.xDlError = layerDlError;
        g_layer.xDlSym = layerDlSym;
        g_layer.xDlClose = layerDlClose;
        g_layer.xRandomness = layerRandomness;
        g_layer.xSleep = layerSleep;
        g_layer.xCurrentTime = layerCurrentTime;
        g_layer.xGetLastError = layerGetLastError;
        g_layer.xCurrentTimeInt64 = layerCurrentTimeInt64;
        g_layer.xSetSystemCall = layerSetSystemCall;
        g_layer.xGetSystemCall = layerGetSystemCall;
        g_layer.xNextSystemCall = layerNextSystemCall;
        sqlite3_vfs_register(&g_layer, 1);
    });
}

// Negative values become 0, no bound. New limits apply from the next growth of a file; files
// already larger are neither cut nor stopped from shrinking.
void TempSpace::setLimits(qint64 perStatementBytes, qint64 totalBytes, qint64 perUserBytes)
{
    g_perStatement = std::max<qint64>(0, perStatementBytes);
    g_totalLimit = std::max<qint64>(0, totalBytes);
    g_perUser = std::max<qint64>(0, perUserBytes);
}

qint64 TempSpace::perUserLimit()
{
    return g_perUser.load();
}

qint64 TempSpace::usedBy(qint64 user)
{
    QMutexLocker lock(&g_usersMutex);
    // value() answers 0 for a user with no entry and, unlike the index operator, adds none.
    return g_byUser.value(user);
}

qint64 TempSpace::perStatementLimit()
{
    return g_perStatement.load();
}

qint64 TempSpace::totalLimit()
{
    return g_totalLimit.load();
}

qint64 TempSpace::totalUsed()
{
    return g_total.load();
}

QString TempSpace::RefusalText(Bound bound)
{
    // Whole megabytes, rounded down: 209715200 bytes give 200, and a limit under 1 MB shows as 0.
    // The limit is the one in force now, which may have changed since the refusal.
    const qint64 mb = (bound == Bound::Total  ? g_totalLimit.load()
                       : bound == Bound::User ? g_perUser.load()
                                              : g_perStatement.load())
                      / (1024 * 1024);
    switch (bound) {
    case Bound::Total:
        return QStringLiteral("The statement needs more temporary space than the server has left for clients' "
                              "statements (%1 MB in all) and was stopped: try again later | "
                              "تحتاج العبارة مساحة مؤقتة أكبر مما بقي لدى الخادم لعبارات العملاء (%1 ميجابايت "
                              "في المجموع) فأوقفت: أعد المحاولة لاحقا")
            .arg(mb);
    case Bound::User:
        return QStringLiteral("The statement needs more temporary space than the server has left for the user's "
                              "statements running now (%1 MB for one user) and was stopped: try again when they have "
                              "ended | تحتاج العبارة مساحة مؤقتة أكبر مما بقي لدى الخادم لعبارات المستخدم الجارية "
                              "(%1 ميجابايت للمستخدم الواحد) فأوقفت: أعد المحاولة عند انتهائها")
            .arg(mb);
    case Bound::Statement:
        break;
    }
    return QStringLiteral("The statement needs more temporary space than the server allows a client's statement "
                          "(%1 MB) and was stopped | تحتاج العبارة مساحة مؤقتة أكبر مما يسمح به الخادم لعبارة "
                          "العميل (%1 ميجابايت) فأوقفت")
        .arg(mb);
}

} // namespace sql
