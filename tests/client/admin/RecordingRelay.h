// A loopback relay between a client and the server that keeps a copy of
// every byte the server sent towards the client inside their TLS (it shows
// the client the test servers' certificate and opens TLS of its own to the
// server), so a test can show what never reached the workstation. It runs on a thread of its own, because the
// client's calls block, and serves its connections in turn with short waits.
#pragma once

#include <QByteArray>
#include <atomic>
#include <future>
#include <mutex>
#include <thread>

class RecordingRelay
{
public:
    explicit RecordingRelay(int serverPort);
    ~RecordingRelay();
    RecordingRelay(const RecordingRelay &) = delete;
    RecordingRelay &operator=(const RecordingRelay &) = delete;

    // The loopback port the client should connect to.
    int port() const { return m_port; }
    // Everything the server has sent so far, over every relayed connection.
    QByteArray received() const;

private:
    void run(std::promise<int> *listening);

    int m_serverPort;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    QByteArray m_received;
    std::thread m_thread;
};
