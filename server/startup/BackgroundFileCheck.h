// SQLite's full check of a database file run on a thread of its own, so the
// server answers while it reads a large file. The file's write gate is held
// until the check ends: writes wait for the verdict, and a damaged file
// refuses them for good (with the reason and what to do). Stopping the
// server stops a check still running.
#pragma once

#include "platform/sql/WriteGate.h"

#include <QString>
#include <atomic>
#include <memory>
#include <thread>

class BackgroundFileCheck
{
public:
    BackgroundFileCheck(const QString &file, std::shared_ptr<sql::WriteGate> gate);
    ~BackgroundFileCheck();
    BackgroundFileCheck(const BackgroundFileCheck &) = delete;
    BackgroundFileCheck &operator=(const BackgroundFileCheck &) = delete;

    // Stops the check (writes waiting on it are refused) and waits for its thread.
    void stop();
    // True once the check found the file sound.
    bool passed() const { return m_passed.load(); }

private:
    void run(const QString &file);

    std::shared_ptr<sql::WriteGate> m_gate;
    std::shared_ptr<std::atomic<bool>> m_stop = std::make_shared<std::atomic<bool>>(false);
    std::atomic<bool> m_passed{false};
    std::thread m_thread;
};
