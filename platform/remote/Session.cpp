#include "Session.h"

#include "ProviderRegistry.h"
#include "ServerClass.h"

#include <QRandomGenerator>
#include <QThreadPool>

namespace remote {

namespace {

QString newToken()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex());
}

} // namespace

Session::Session(const ServerClassRegistry &classes, DatabaseFactory database)
    : m_id(newToken()), m_classes(classes), m_databaseFactory(std::move(database)),
      m_providers(std::make_unique<ProviderRegistry>(*this))
{
}

Session::~Session()
{
    // Providers and instances may use the database: they go first.
    m_providers.reset();
    m_instances.clear();
    m_database.reset();
}

bool Session::isLoggedIn() const
{
    QMutexLocker lock(&m_userMutex);
    return m_loggedIn;
}

SessionUser Session::user() const
{
    QMutexLocker lock(&m_userMutex);
    return m_user;
}

void Session::bindUser(const SessionUser &user)
{
    QMutexLocker lock(&m_userMutex);
    m_user = user;
    m_loggedIn = true;
}

void Session::unbindUser()
{
    QMutexLocker lock(&m_userMutex);
    m_user = SessionUser();
    m_loggedIn = false;
}

ServerClass &Session::instance(const ServerClassInfo &info)
{
    auto &slot = m_instances[&info];
    if (!slot)
        slot = info.create(*this);
    return *slot;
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
        m_classes.setUpDatabase(*this, *m_database);
    }
    return m_database.get();
}

ProviderRegistry &Session::providers()
{
    return *m_providers;
}

void Session::post(QThreadPool &pool, std::function<void()> task)
{
    {
        QMutexLocker lock(&m_queueMutex);
        m_queue.push_back(std::move(task));
        if (m_running)
            return;
        m_running = true;
    }
    auto self = shared_from_this();
    pool.start([self] { self->drain(); });
}

void Session::drain()
{
    for (;;) {
        std::function<void()> task;
        {
            QMutexLocker lock(&m_queueMutex);
            if (m_queue.empty()) {
                m_running = false;
                return;
            }
            task = std::move(m_queue.front());
            m_queue.pop_front();
        }
        if (!m_closed.load() && !m_closeRequested.load())
            task();
    }
}

void Session::close()
{
    m_closed.store(true);
    std::deque<std::function<void()>> dropped;
    QMutexLocker lock(&m_queueMutex);
    dropped.swap(m_queue);
    lock.unlock(); // the dropped tasks may hold the last references to this session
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
