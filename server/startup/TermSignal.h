// Turns SIGTERM and SIGINT into a call on the main thread, so the server
// closes cleanly (sessions ended, database closed) when the system stops it.
// The signal handler only writes one byte to a pipe; the event loop reads it.
#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

class TermSignal
{
public:
    // Installs the handlers; `onStop` runs on the thread that made this
    // object, from its event loop.
    explicit TermSignal(std::function<void()> onStop);
    ~TermSignal();
    TermSignal(const TermSignal &) = delete;
    TermSignal &operator=(const TermSignal &) = delete;
    // False when the pipe could not be made (the signals then end the program as usual).
    bool installed() const { return m_notifier != nullptr; }

private:
    void readSignal();

    std::function<void()> m_onStop;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
