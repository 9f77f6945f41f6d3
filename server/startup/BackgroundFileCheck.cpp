// The full check of the database file behind a server that already answers.
#include "server/startup/BackgroundFileCheck.h"

#include "server/startup/ServerStartup.h"
#include "common/ProgramLog.h"

BackgroundFileCheck::BackgroundFileCheck(const QString &file, std::shared_ptr<sql::WriteGate> gate)
    : m_gate(std::move(gate))
{
    m_gate->hold();
    m_thread = std::thread([this, file] { run(file); });
}

BackgroundFileCheck::~BackgroundFileCheck()
{
    stop();
}

void BackgroundFileCheck::stop()
{
    m_stop->store(true);
    if (m_thread.joinable())
        m_thread.join();
}

void BackgroundFileCheck::run(const QString &file)
{
    QString error;
    const ServerStartup::FullCheckResult verdict = ServerStartup::FullCheck(file, m_stop, &error);
    if (verdict == ServerStartup::FullCheckResult::Stopped) {
        // Nothing may wait on a verdict that will not come; the next start checks again.
        m_gate->refuse(QStringLiteral("The server is stopping."));
        return;
    }
    if (verdict == ServerStartup::FullCheckResult::Sound) {
        m_passed.store(true);
        m_gate->open();
        return;
    }
    AppendLog(QStringLiteral("CheckDatabaseFile:") + error);
    m_gate->refuse(error);
}
