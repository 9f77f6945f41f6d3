// The full check of the database file behind a server that already answers.
#include "server/startup/BackgroundFileCheck.h"

#include "server/startup/ServerStartup.h"
#include "common/ProgramLog.h"

BackgroundFileCheck::BackgroundFileCheck(const QString &file, std::shared_ptr<sql::WriteGate> gate)
    : m_run(std::make_shared<Run>())
{
    m_run->file = file;
    m_run->gate = std::move(gate);
    m_run->gate->hold();
    const std::weak_ptr<Run> run = m_run;
    m_run->gate->onWait([run] {
        if (const std::shared_ptr<Run> waiting = run.lock())
            waiting->begin();
    });
}

BackgroundFileCheck::~BackgroundFileCheck()
{
    stop();
}

void BackgroundFileCheck::begin()
{
    m_run->begin();
}

bool BackgroundFileCheck::begun() const
{
    const std::lock_guard lock(m_run->mutex);
    return m_run->begun;
}

bool BackgroundFileCheck::passed() const
{
    return m_run->passed.load();
}

void BackgroundFileCheck::stop()
{
    Run &run = *m_run;
    bool begun = false;
    {
        const std::lock_guard lock(run.mutex);
        if (run.stopped)
            return;
        run.stopped = true;
        begun = run.begun;
    }
    run.gate->onWait(nullptr);
    run.stopFlag->store(true);
    if (run.thread.joinable())
        run.thread.join();
    // Nothing may wait on a verdict that will not come; the next start checks again.
    if (!begun)
        run.gate->refuse(QStringLiteral("The server is stopping."));
}

void BackgroundFileCheck::Run::begin()
{
    const std::lock_guard lock(mutex);
    if (begun || stopped)
        return;
    begun = true;
    thread = std::thread([this] { check(); });
}

void BackgroundFileCheck::Run::check()
{
    QString error;
    const ServerStartup::FullCheckResult verdict = ServerStartup::FullCheck(file, stopFlag, &error);
    if (verdict == ServerStartup::FullCheckResult::Stopped) {
        // Nothing may wait on a verdict that will not come; the next start checks again.
        gate->refuse(QStringLiteral("The server is stopping."));
        return;
    }
    if (verdict == ServerStartup::FullCheckResult::Sound) {
        passed.store(true);
        gate->open();
        return;
    }
    AppendLog(QStringLiteral("CheckDatabaseFile:") + error);
    gate->refuse(error);
}
