// One client session of the remote-method server: a TCP connection, or an HTTP
// token with its requests. It keeps the user it is bound to (anonymous until
// the application's login binds one), its own instance of every server class
// it has used, its named providers and its own database connection. Its calls
// run one after another on the server's thread pool, in the order they came;
// different sessions run in parallel.
#pragma once

#include "CallAdmission.h"

#include <QMutex>
#include <QString>
#include <QVariantMap>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>

class QThreadPool;

namespace sql {
class SqlConnection;
struct StatementSource;
} // namespace sql

namespace remote {

class ServerClassInfo;
class ProviderRegistry;
class ServerClass;
class ServerClassRegistry;

struct SessionUser
{
    qint64 id = 0;
    QString name;
    QVariantMap attributes; // rights, administrative flags: whatever the login binds
    // Whose calls may take the places kept for administrators (CallAdmission).
    bool administrator = false;
};

// Marks, while it lives, the pool whose task the calling thread runs (a
// session's tasks are marked so), for PoolPlaceLent.
class PoolTaskScope
{
public:
    explicit PoolTaskScope(QThreadPool *pool);
    ~PoolTaskScope();
    PoolTaskScope(const PoolTaskScope &) = delete;
    PoolTaskScope &operator=(const PoolTaskScope &) = delete;

private:
    QThreadPool *m_was;
};

// While it lives, a task that waits for the work of other sessions (a save
// waiting for the transaction it shares with theirs) does not count among
// its pool's running threads: the pool may start a call queued behind it on
// another thread, which it could not while all its threads waited. Nothing
// on a thread that runs no pool's task (PoolTaskScope).
class PoolPlaceLent
{
public:
    PoolPlaceLent();
    ~PoolPlaceLent();
    PoolPlaceLent(const PoolPlaceLent &) = delete;
    PoolPlaceLent &operator=(const PoolPlaceLent &) = delete;

private:
    QThreadPool *m_pool;
};

class Session : public std::enable_shared_from_this<Session>
{
public:
    // Opens a database connection for a session; nullptr and *error on failure.
    using DatabaseFactory = std::function<std::shared_ptr<sql::SqlConnection>(QString *error)>;
    // Runs `f` after `ms` milliseconds, on a thread of the server's own.
    using Scheduler = std::function<void(int ms, std::function<void()> f)>;

    Session(const ServerClassRegistry &classes, DatabaseFactory database, Scheduler scheduler = {});
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // A random 128-bit identifier in hexadecimal (the HTTP session token).
    const QString &id() const { return m_id; }
    const ServerClassRegistry &classes() const { return m_classes; }

    bool isLoggedIn() const;
    SessionUser user() const;
    // The bound user's id; 0 while none is bound.
    qint64 userId() const;
    // Binds the session to a user; from then on every method may run.
    // Both give up the providers' rows waiting for fetch (read with the
    // rights of the user before). Session thread only.
    void bindUser(const SessionUser &user);
    // Makes the session anonymous again.
    void unbindUser();
    // The address the session's requests come from: its TCP connection's, or
    // the connection of an HTTP session's latest request. Set by the transport
    // before the request runs.
    QString peerAddress() const;
    void setPeerAddress(const QString &address);
    // Changes with every bind and unbind: rules that depend on the bound
    // user's rights key their prepared statements by it.
    int userBindings() const { return m_userBindings.load(std::memory_order_relaxed); }

    // Whether the statements now run are the server's own (a method's) or
    // SQL a client sent (a provider request, a method that runs the client's
    // text). The dispatcher sets it around each request; the session's
    // connection is told through it (sql::StatementSource). Session thread only.
    bool runsOwnStatements() const;
    class StatementsScope
    {
    public:
        StatementsScope(Session &s, bool own);
        ~StatementsScope();
        StatementsScope(const StatementsScope &) = delete;
        StatementsScope &operator=(const StatementsScope &) = delete;

    private:
        Session &m_session;
        bool m_was;
    };

    // The session's instance of a class, created on first use. Session thread only.
    ServerClass &instance(const ServerClassInfo &info);
    // The session's database connection, opened on first use (and then set
    // up by the classes' registry); nullptr and *error when it cannot be
    // opened, or when a setup step ended the session. Session thread only.
    sql::SqlConnection *database(QString *error);
    // The database connection when it is open, else nullptr (never opens it).
    sql::SqlConnection *openDatabase() const { return m_database.get(); }
    ProviderRegistry &providers();
    // The caps on calls that run a client's SQL the session's server keeps
    // (nullptr: none, a session outside a server).
    const std::shared_ptr<CallAdmission> &admission() const { return m_admission; }
    void setAdmission(std::shared_ptr<CallAdmission> admission) { m_admission = std::move(admission); }
    // The place the running call was given before it ran (nullptr: none
    // was asked for it). Session thread only.
    const CallAdmission::Ticket *callTicket() const { return m_callTicket; }
    void setCallTicket(const CallAdmission::Ticket *ticket) { m_callTicket = ticket; }

    // Queues a task behind the session's earlier ones; the pool runs them one
    // at a time. A task that will not run (the session closed, or a call
    // before it ended the session) is handed to `dropped` instead, on
    // whichever thread drops it.
    // A task runs on its own pool: when the task before it ran on another,
    // the session's turn moves to that pool's threads first.
    void post(QThreadPool &pool, std::function<void()> task, std::function<void()> dropped = {});
    // From the session's running task: `task` runs next, before the tasks
    // queued behind the running one, on `pool` (dropped as post's are).
    void continueOn(QThreadPool &pool, std::function<void()> task, std::function<void()> dropped = {});
    // From the session's running task: once it returns, the session's turn
    // waits, holding no thread, until the function answered is called (once,
    // from any thread) with the task to run next on `pool`, before those
    // queued (dropped as post's are). Called before the running task
    // returns, it runs next on the same thread.
    using Wake = std::function<void(std::function<void()> task, std::function<void()> dropped)>;
    Wake pauseTurn(QThreadPool &pool);
    // Queues `task` behind the session's calls after `ms` milliseconds, when
    // the session has run a task of the server's pool and still lives then;
    // otherwise (a session outside a server) it never runs.
    void runLater(int ms, std::function<void(Session &)> task);
    // Nothing is queued or running (a hint: another thread may post next).
    bool isIdle();
    // Runs `task` at once on the calling thread when the session is open and
    // has nothing queued or running; false, and nothing ran, otherwise. Tasks
    // posted meanwhile wait behind it and then run on `pool`.
    bool runHere(QThreadPool &pool, const std::function<void()> &task);
    // Asked by a method: its answer, and every later call of the session,
    // waits `ms` milliseconds, without holding a thread.
    void delayAnswer(int ms);
    // Called by the transport's task with the sending of its answer: runs it
    // now, or once the delay a method asked for has passed; the session's
    // next task waits until then.
    void deliver(std::function<void()> send);
    // Asked by a method: a session made for this call alone is not worth
    // keeping when no user is bound after it (a refused login).
    void discardIfNew() { m_discardIfNew.store(true); }
    bool discardRequested() const { return m_discardIfNew.load(); }
    // Ends the session: queued tasks are dropped; the instances go when the
    // last task holding the session ends.
    void close();
    bool isClosed() const;
    // The request now running cannot be answered any more (its HTTP
    // connection closed): its statements are stopped; the next request runs.
    void abandonRequest();
    // Asked by a method: once the answer of the call now running has been
    // sent, the transport ends the session and its connection (TCP) or token
    // (HTTP). Calls queued behind it do not run.
    void closeAfterAnswer();
    bool closeRequested() const;

private:
    struct Task
    {
        std::function<void()> run;
        std::function<void()> dropped;
        QThreadPool *pool = nullptr;
        bool continues = false; // the rest of the task before it (continueOn)
    };
    // Runs the queued tasks of `on` in order; hands the turn to another
    // pool when the next task is of that one.
    void drain(QThreadPool *on);
    // After a task: whether it asked for a pause, which now holds the turn.
    bool parkIfAsked();
    void resume();

    QString m_id;
    const ServerClassRegistry &m_classes;
    DatabaseFactory m_databaseFactory;
    std::shared_ptr<sql::SqlConnection> m_database;
    std::unordered_map<const ServerClassInfo *, std::unique_ptr<ServerClass>> m_instances;
    std::unique_ptr<ProviderRegistry> m_providers;
    std::shared_ptr<CallAdmission> m_admission;
    const CallAdmission::Ticket *m_callTicket = nullptr;

    mutable QMutex m_userMutex;
    SessionUser m_user;
    bool m_loggedIn = false;
    QString m_peerAddress;
    std::atomic<int> m_userBindings{0};
    std::shared_ptr<sql::StatementSource> m_statements;

    Scheduler m_scheduler;
    QThreadPool *m_pool = nullptr;
    QMutex m_queueMutex;
    std::deque<Task> m_queue;
    bool m_running = false;
    // A pause the running task asked for (pauseTurn): not yet returned to
    // drain; and waiting for its wake.
    enum class Pause { None, Asked, Parked };
    Pause m_pause = Pause::None;
    // Session thread: a delay a method asked for, and an answer waiting for it.
    int m_answerDelayMs = 0;
    int m_pendingDelayMs = 0;
    std::function<void()> m_delayedSend;
    std::atomic<bool> m_discardIfNew{false};
    std::atomic<bool> m_closed{false};
    std::atomic<bool> m_closeRequested{false};
};

} // namespace remote
