#include "Session.h"

#include "ProviderRegistry.h"
#include "ServerClass.h"
#include "ThreadPriority.h"
#include "platform/base/ProcessHeap.h"
#include "platform/sql/SqlConnection.h"

#include <QRandomGenerator>
#include <QScopeGuard>
#include <QThread>
#include <QThreadPool>

namespace remote {

namespace {

QString newToken()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex());
}

thread_local QThreadPool *t_taskPool = nullptr;

} // namespace

PoolTaskScope::PoolTaskScope(QThreadPool *pool) : m_was(t_taskPool)
{
    t_taskPool = pool;
}

PoolTaskScope::~PoolTaskScope()
{
    t_taskPool = m_was;
}

PoolPlaceLent::PoolPlaceLent() : m_pool(t_taskPool)
{
    // Raises the pool's count of threads by one until the place is taken back.
    if (m_pool)
        m_pool->releaseThread();
}

PoolPlaceLent::~PoolPlaceLent()
{
    if (m_pool)
        m_pool->reserveThread();
}

Session::Session(const ServerClassRegistry &classes, DatabaseFactory database, Scheduler scheduler)
    : m_id(newToken()), m_classes(classes), m_databaseFactory(std::move(database)),
      m_providers(std::make_unique<ProviderRegistry>(*this)), m_statements(std::make_shared<sql::StatementSource>()),
      m_scheduler(std::move(scheduler))
{}

Session::~Session()
{
    // Providers and instances may use the database: they go first.
    m_providers.reset();
    m_instances.clear();
    // A session's connection holds its own page cache, schema and prepared
    // statements: once freed, the pages they held go back to the system
    // (a group of clients leaving gives back what it took).
    const bool hadDatabase = m_database != nullptr;
    m_database.reset();
    if (hadDatabase)
        ProcessHeap::GiveBackFree();
}

bool Session::runsOwnStatements() const
{
    return !m_statements->client.load(std::memory_order_relaxed);
}

Session::StatementsScope::StatementsScope(Session &s, bool own) : m_session(s), m_was(s.runsOwnStatements())
{
    s.m_statements->client.store(!own, std::memory_order_relaxed);
}

Session::StatementsScope::~StatementsScope()
{
    m_session.m_statements->client.store(!m_was, std::memory_order_relaxed);
}

bool Session::isLoggedIn() const
{
    QMutexLocker lock(&m_userMutex);
    return m_loggedIn;
}

qint64 Session::userId() const
{
    QMutexLocker lock(&m_userMutex);
    return m_loggedIn ? m_user.id : 0;
}

SessionUser Session::user() const
{
    QMutexLocker lock(&m_userMutex);
    return m_user;
}

void Session::bindUser(const SessionUser &user)
{
    m_providers->dropAllWaiting();
    m_statements->user = user.id;
    QMutexLocker lock(&m_userMutex);
    m_user = user;
    m_loggedIn = true;
    m_userBindings.fetch_add(1, std::memory_order_relaxed);
}

void Session::unbindUser()
{
    m_providers->dropAllWaiting();
    m_statements->user = 0;
    QMutexLocker lock(&m_userMutex);
    m_user = SessionUser();
    m_loggedIn = false;
    m_userBindings.fetch_add(1, std::memory_order_relaxed);
}

ServerClass &Session::instance(const ServerClassInfo &info)
{
    auto &slot = m_instances[&info];
    if (!slot)
        slot = info.create(*this);
    return *slot;
}

QString Session::peerAddress() const
{
    QMutexLocker lock(&m_userMutex);
    return m_peerAddress;
}

void Session::setPeerAddress(const QString &address)
{
    QMutexLocker lock(&m_userMutex);
    m_peerAddress = address;
}

sql::SqlConnection *Session::database(QString *error)
{
    if (!m_database) {
        if (!m_databaseFactory) {
            if (error)
                *error = QStringLiteral("The server has no database");
            return nullptr;
        }
        QString why;
        m_database = m_databaseFactory(&why);
        if (!m_database) {
            if (error)
                *error = why.isEmpty() ? QStringLiteral("The database cannot be opened") : why;
            return nullptr;
        }
        m_database->setStatementSource(m_statements);
        m_classes.setUpDatabase(*this, *m_database);
        // A setup that could not put its rules on the connection ended the
        // session: no statement of the call now running goes without them.
        if (m_closed.load()) {
            m_database.reset();
            if (error)
                *error = QStringLiteral("The session ended: its database connection could not be prepared");
            return nullptr;
        }
    }
    return m_database.get();
}

ProviderRegistry &Session::providers()
{
    return *m_providers;
}

void Session::post(QThreadPool &pool, std::function<void()> task, std::function<void()> dropped)
{
    bool queued = false;
    bool start = false;
    {
        QMutexLocker lock(&m_queueMutex);
        if (!m_closed.load()) {
            m_pool = &pool;
            m_queue.push_back({std::move(task), std::move(dropped), &pool, false});
            queued = true;
            start = !m_running;
            m_running = true;
        }
    }
    if (!queued) { // closed: close() already dropped what was queued
        if (dropped)
            dropped();
        return;
    }
    if (!start)
        return;
    auto self = shared_from_this();
    pool.start([self, on = &pool] { self->drain(on); });
}

void Session::continueOn(QThreadPool &pool, std::function<void()> task, std::function<void()> dropped)
{
    {
        QMutexLocker lock(&m_queueMutex);
        if (!m_closed.load()) {
            m_queue.push_front({std::move(task), std::move(dropped), &pool, true});
            return;
        }
    }
    if (dropped)
        dropped();
}

Session::Wake Session::pauseTurn(QThreadPool &pool)
{
    {
        QMutexLocker lock(&m_queueMutex);
        m_pause = Pause::Asked;
    }
    return [self = shared_from_this(), on = &pool](std::function<void()> task, std::function<void()> dropped) {
        bool start = false;
        {
            QMutexLocker lock(&self->m_queueMutex);
            self->m_queue.push_front({std::move(task), std::move(dropped), on, true});
            start = self->m_pause == Pause::Parked;
            self->m_pause = Pause::None;
        }
        if (start)
            on->start([self, on] { self->drain(on); });
    };
}

bool Session::parkIfAsked()
{
    QMutexLocker lock(&m_queueMutex);
    if (m_pause != Pause::Asked)
        return false;
    m_pause = Pause::Parked;
    return true;
}

bool Session::isIdle()
{
    QMutexLocker lock(&m_queueMutex);
    return !m_running && m_queue.empty();
}

bool Session::runHere(QThreadPool &pool, const std::function<void()> &task)
{
    {
        QMutexLocker lock(&m_queueMutex);
        if (m_running || !m_queue.empty() || m_closed.load() || m_closeRequested.load())
            return false;
        m_running = true;
        m_pool = &pool;
    }
    m_statements->abandoned.store(false);
    task();
    if (parkIfAsked())
        return true;
    if (m_delayedSend) { // as drain() does: resume() sends it and goes on with the queue
        m_scheduler(m_pendingDelayMs, [self = shared_from_this()] { self->resume(); });
        return true;
    }
    {
        QMutexLocker lock(&m_queueMutex);
        if (m_queue.empty()) {
            m_running = false;
            return true;
        }
    }
    pool.start([self = shared_from_this(), on = &pool] { self->drain(on); });
    return true;
}

void Session::drain(QThreadPool *on)
{
    // A pool's thread that expires idle frees its own caches as it ends:
    // those pages go back too.
    const auto idle = qScopeGuard([] { ProcessHeap::GiveBackAtIdleThreadEnd(); });
    for (;;) {
        Task task;
        {
            QMutexLocker lock(&m_queueMutex);
            if (m_queue.empty()) {
                m_running = false;
                return;
            }
            if (m_queue.front().pool && m_queue.front().pool != on) {
                // The next task's pool takes the turn (its threads may run at another priority).
                QThreadPool *next = m_queue.front().pool;
                lock.unlock();
                auto start = [self = shared_from_this(), next] { next->start([self, next] { self->drain(next); }); };
                // A thread a lowered one starts would be as low: the server's own thread starts it.
                if (isThisThreadLowered() && m_scheduler)
                    m_scheduler(0, start);
                else
                    start();
                return;
            }
            task = std::move(m_queue.front());
            m_queue.pop_front();
        }
        if (!task.continues) // a request given up while its first part ran stays given up
            m_statements->abandoned.store(false);
        const PoolTaskScope scope(on);
        if (!m_closed.load() && !m_closeRequested.load())
            task.run();
        else if (task.dropped)
            task.dropped();
        if (parkIfAsked())
            return; // the wake goes on with the queue
        if (m_delayedSend) {
            // The answer waits; resume() sends it and goes on with the queue.
            const int ms = m_pendingDelayMs;
            auto self = shared_from_this();
            m_scheduler(ms, [self] { self->resume(); });
            return;
        }
    }
}

void Session::runLater(int ms, std::function<void(Session &)> task)
{
    QThreadPool *pool = nullptr;
    {
        QMutexLocker lock(&m_queueMutex);
        pool = m_pool;
    }
    if (!m_scheduler || !pool)
        return;
    std::weak_ptr<Session> weak = weak_from_this();
    m_scheduler(ms, [weak, pool, task = std::move(task)] {
        if (const std::shared_ptr<Session> self = weak.lock()) {
            Session *session = self.get();
            self->post(*pool, [session, task] { task(*session); });
        }
    });
}

void Session::delayAnswer(int ms)
{
    m_answerDelayMs = qMax(m_answerDelayMs, ms);
}

void Session::deliver(std::function<void()> send)
{
    const int ms = m_answerDelayMs;
    m_answerDelayMs = 0;
    if (ms <= 0 || !m_scheduler) {
        if (ms > 0) // no scheduler (a session outside a server): wait here
            QThread::msleep(ulong(ms));
        send();
        return;
    }
    m_pendingDelayMs = ms;
    m_delayedSend = std::move(send);
}

void Session::resume()
{
    std::function<void()> send = std::move(m_delayedSend);
    m_delayedSend = nullptr;
    if (send)
        send();
    QThreadPool *pool = m_pool;
    auto self = shared_from_this();
    if (pool)
        pool->start([self, pool] { self->drain(pool); });
}

void Session::close()
{
    m_closed.store(true);
    m_statements->ended.store(true); // its running statement stops, its transaction rolls back

    std::deque<Task> dropped;
    QMutexLocker lock(&m_queueMutex);
    dropped.swap(m_queue);
    lock.unlock(); // the dropped tasks may hold the last references to this session
    for (Task &t : dropped) {
        if (t.dropped)
            t.dropped();
    }
}

void Session::abandonRequest()
{
    m_statements->abandoned.store(true);
}

bool Session::isClosed() const
{
    return m_closed.load();
}

void Session::closeAfterAnswer()
{
    m_closeRequested.store(true);
}

bool Session::closeRequested() const
{
    return m_closeRequested.load();
}

} // namespace remote
