// SQLite's full check of a database file run on a thread of its own, so the
// server answers while it reads a large file. The file's write gate is held
// from the moment the check is made until it ends: writes wait for the
// verdict, and a damaged file refuses them for good (with the reason and
// what to do). The check itself begins once the server listens (begin()),
// so that it takes nothing from the start before the first answer, or
// earlier, as soon as a write has to wait for it (the schema upgrade's).
// Stopping the server stops a check still running; a check stopped before
// it began refuses the writes that would wait for it.
#pragma once

#include "platform/sql/WriteGate.h"

#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

class BackgroundFileCheck
{
public:
    BackgroundFileCheck(const QString &file, std::shared_ptr<sql::WriteGate> gate);
    ~BackgroundFileCheck();
    BackgroundFileCheck(const BackgroundFileCheck &) = delete;
    BackgroundFileCheck &operator=(const BackgroundFileCheck &) = delete;

    // Begins the check on its thread, unless it has begun or was stopped.
    void begin();
    // Whether the check has begun.
    bool begun() const;
    // Stops the check (writes waiting on it are refused) and waits for its thread.
    void stop();
    // True once the check found the file sound.
    bool passed() const;

private:
    // What the check's thread and the gate's notice share with the check;
    // the notice may outlive the check, and finds it stopped then.
    struct Run
    {
        QString file;
        std::shared_ptr<sql::WriteGate> gate;
        std::shared_ptr<std::atomic<bool>> stopFlag = std::make_shared<std::atomic<bool>>(false);
        std::atomic<bool> passed{false};
        std::mutex mutex;
        bool begun = false;
        bool stopped = false;
        std::thread thread;

        void begin();
        void check();
    };

    std::shared_ptr<Run> m_run;
};
