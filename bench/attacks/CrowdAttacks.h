// The attacks of strangers with no account and of a few accounts together
// against the real program (bench_attacks), and the victims they add to the
// benchmark's own: the administrator's logins over HTTP, and a clerk's
// count, look-up and provider open once a second. Each attack runs for the
// time given and reports what the attacker was answered, text by text.
#pragma once

#include "platform/remote/RemoteConnection.h"

#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace crowdattacks {

// Tells one answer the attacker got.
using Answer = std::function<void(const QString &)>;

struct Program
{
    remote::ConnectionSettings tcp; // TLS over the TCP port, from 127.0.0.1
    int httpPort = 0;
};

// 1,000 keep-alive TLS connections to the HTTP port from ten addresses
// (127.0.0.2 to 127.0.0.11, 100 each), each asking the version every 15 s,
// with `token` (a logged-in session's) when given, with none otherwise; a
// connection refused or closed by the server is opened again a second later.
void ConnectionFlood(const Program &program, const QByteArray &token, int ms, const Answer &answer);
// Logs "attacker" in over HTTP (TLS) from 127.0.0.2: his session's token, empty on failure.
QByteArray AttackerToken(const Program &program);

// Four accounts ("hog1" to "hog4"), five sessions each, every session
// sending an endless statement again as soon as it is answered.
void FourAccountsEndless(const Program &program, int ms, const Answer &answer);
// One user ("attacker") with four counts of about two seconds running again
// and again on four sessions, and on a fifth a quick look-up twice a second:
// the fifth's answers are told (each look-up's wait among them).
void FiveCallsOfOneUser(const Program &program, int ms, const Answer &answer);
// 40 threads logging in correctly as "attacker" from 127.0.0.2, where he
// logged in before, each on a new TLS connection, again and again; *logins
// counts those taken.
void OneNamesLoginFlood(const Program &program, int ms, const Answer &answer, std::atomic<int> *logins);

// A victim's calls once a second on threads of their own, timed, until
// stopped: the administrator's logins over HTTP on a new TLS connection each
// time, or the clerk's ("Clerk", no administrative right) count, look-up
// and provider open on a connection of his own.
class Victim
{
public:
    enum class Kind { HttpLogins, ClerksCalls };
    Victim(const Program &program, Kind kind);
    ~Victim();
    // Stops; prints the figures; whether every call was served within `targetMs`.
    bool report(qint64 targetMs);

private:
    void run();
    void failed(const QString &why);

    const Program m_program;
    const Kind m_kind;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_calls{0};
    std::atomic<qint64> m_longestMs{0};
    std::mutex m_mutex;
    std::vector<QString> m_failures;
    std::thread m_thread;
};

} // namespace crowdattacks
