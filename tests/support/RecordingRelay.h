// A loopback relay between a client and the server that keeps a copy of
// every byte that went each way inside their TLS (it shows the client a
// certificate, the test servers' unless told another, and opens TLS of its
// own to the server), so a test can show what never reached the workstation,
// or what reached the server. It runs on a thread of its own, because the
// client's calls block, and serves its connections in turn with short waits.
#pragma once

#include "platform/remote/TlsIdentity.h"

#include <QByteArray>
#include <atomic>
#include <future>
#include <mutex>
#include <thread>

class RecordingRelay
{
public:
    explicit RecordingRelay(int serverPort);
    // A relay showing the client `shown` in place of the server's certificate.
    RecordingRelay(int serverPort, const remote::TlsIdentity &shown);
    ~RecordingRelay();
    RecordingRelay(const RecordingRelay &) = delete;
    RecordingRelay &operator=(const RecordingRelay &) = delete;

    // The loopback port the client should connect to.
    int port() const { return m_port; }
    // Everything the server has sent so far, over every relayed connection.
    QByteArray received() const;
    // Everything the client has sent so far towards the server.
    QByteArray sent() const;

private:
    void run(std::promise<int> *listening);

    int m_serverPort;
    remote::TlsIdentity m_shown;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    QByteArray m_received;
    QByteArray m_sent;
    std::thread m_thread;
};
