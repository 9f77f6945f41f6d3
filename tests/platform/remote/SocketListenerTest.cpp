// The server's listening socket: the addresses it takes connections on, the
// descriptor it hands over, the port it reports, and a port in use, an
// address that is not one and a closed listener.
#include "platform/remote/SocketListener.h"
#include "support/TestSupport.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using remote::SocketListener;

namespace {

constexpr int Backlog = 16;

sockaddr_storage socketAddress(const char *address, quint16 port, socklen_t *size)
{
    sockaddr_storage a{};
    auto &v4 = reinterpret_cast<sockaddr_in &>(a);
    auto &v6 = reinterpret_cast<sockaddr_in6 &>(a);
    if (::inet_pton(AF_INET, address, &v4.sin_addr) == 1) {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(port);
        *size = sizeof v4;
    } else {
        ::inet_pton(AF_INET6, address, &v6.sin6_addr);
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(port);
        *size = sizeof v6;
    }
    return a;
}

// Picks the member by family and turns network byte order back into the host's, so the ports
// compared below are plain numbers.
quint16 portOf(const sockaddr_storage &a)
{
    return ntohs(a.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6 &>(a).sin6_port
                                         : reinterpret_cast<const sockaddr_in &>(a).sin_port);
}

// A connection to address:port; its local port in *localPort, or -1 when refused.
int connectTo(const char *address, quint16 port, quint16 *localPort)
{
    socklen_t size = 0;
    const sockaddr_storage target = socketAddress(address, port, &size);
    const int s = ::socket(target.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0 || ::connect(s, reinterpret_cast<const sockaddr *>(&target), size) != 0) {
        // socket() may have failed, leaving nothing to close. On either failure *localPort keeps
        // the caller's value.
        if (s >= 0)
            ::close(s);
        return -1;
    }
    // The system picks the local port during connect, so it can be asked for only now. It is the
    // number getpeername gives on the listener's side, which lets a test pair the two ends.
    sockaddr_storage local{};
    socklen_t localSize = sizeof local;
    ::getsockname(s, reinterpret_cast<sockaddr *>(&local), &localSize);
    *localPort = portOf(local);
    return s;
}

bool haveIpv6Loopback()
{
    const int s = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    socklen_t size = 0;
    const sockaddr_storage a = socketAddress("::1", 0, &size);
    // Creating an IPv6 socket can succeed on a machine where ::1 is not set up; the bind shows
    // that the address is there.
    const bool ok = s >= 0 && ::bind(s, reinterpret_cast<const sockaddr *>(&a), size) == 0;
    if (s >= 0)
        ::close(s);
    return ok;
}

// A listener that keeps the peer port of every connection it hands over.
struct Recording
{
    std::vector<quint16> peerPorts;
    // Declared after peerPorts so that it is destroyed first and the callback has no dead vector
    // to write to. The callback holds this, so a Recording must stay where it was made.
    std::unique_ptr<SocketListener> listener = std::make_unique<SocketListener>(
        [this](qintptr d) {
            sockaddr_storage peer{};
            socklen_t size = sizeof peer;
            ::getpeername(int(d), reinterpret_cast<sockaddr *>(&peer), &size);
            // The port is read before the close, after which the descriptor, owned by the
            // callback, names nothing.
            peerPorts.push_back(portOf(peer));
            ::close(int(d));
        },
        nullptr);
};

struct Reach
{
    const char *listenOn; // "": every address
    const char *connectTo;
    bool taken;
};

class ListenAddresses : public ::testing::TestWithParam<Reach>
{};

} // namespace

INSTANTIATE_TEST_SUITE_P(SocketListener, ListenAddresses,
                         ::testing::Values(Reach{"127.0.0.1", "127.0.0.1", true}, Reach{"127.0.0.1", "::1", false},
                                           Reach{"::1", "::1", true}, Reach{"::1", "127.0.0.1", false},
                                           Reach{"", "127.0.0.1", true}, Reach{"", "::1", true}));

TEST_P(ListenAddresses, TakesConnectionsOnItsAddressOnlyAndHandsOverTheirDescriptors)
{
    const Reach c = GetParam();
    if ((QByteArray(c.listenOn).contains(':') || QByteArray(c.connectTo).contains(':')) && !haveIpv6Loopback())
        GTEST_SKIP() << "no IPv6 loopback here";
    Recording r;
    QString error;
    // Port 0 lets the system choose a free one, so port() must afterwards report the chosen number
    // and not the 0 asked for.
    ASSERT_TRUE(r.listener->listen(QString::fromLatin1(c.listenOn), 0, Backlog, &error)) << error.toStdString();
    ASSERT_NE(r.listener->port(), 0);
    std::vector<quint16> clientPorts;
    for (int i = 0; i < 3; ++i) {
        quint16 local = 0;
        const int s = connectTo(c.connectTo, r.listener->port(), &local);
        EXPECT_EQ(s >= 0, c.taken) << c.connectTo;
        if (s < 0)
            continue;
        clientPorts.push_back(local);
        ::close(s);
    }
    if (!c.taken)
        return;
    // The kernel completes a connection while it waits in the backlog, so a client can be
    // connected, and even closed, before its descriptor is handed over. The comparison that
    // follows also checks the order of arrival.
    ASSERT_TRUE(testsupport::waitFor([&] { return r.peerPorts.size() == clientPorts.size(); }));
    EXPECT_EQ(r.peerPorts, clientPorts);
}

TEST(SocketListener, APortInUseAnAddressThatIsNotOneAndAClosedListenerAreRefused)
{
    Recording first;
    QString error;
    ASSERT_TRUE(first.listener->listen(QStringLiteral("127.0.0.1"), 0, Backlog, &error)) << error.toStdString();
    const quint16 port = first.listener->port();

    for (const QString &address : {QStringLiteral("127.0.0.1"), QString()}) {
        Recording second;
        error.clear();
        EXPECT_FALSE(second.listener->listen(address, port, Backlog, &error)) << address.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("in use"))) << error.toStdString();
        EXPECT_EQ(second.listener->port(), 0);
    }
    // A host name is not looked up, 300 is more than a byte holds, and g is no hexadecimal digit.
    // Each error must quote the text given.
    for (const QString &address : {QStringLiteral("localhost"), QStringLiteral("127.0.0.300"), QStringLiteral("::g")}) {
        Recording other;
        error.clear();
        EXPECT_FALSE(other.listener->listen(address, 0, Backlog, &error)) << address.toStdString();
        EXPECT_TRUE(error.contains(address)) << error.toStdString();
    }
    // A listener listens once.
    EXPECT_FALSE(first.listener->listen(QStringLiteral("127.0.0.1"), 0, Backlog, &error));

    // Destroying the listener must close its socket, so that a connection to the port kept above
    // is refused.
    first.listener.reset();
    quint16 local = 0;
    EXPECT_EQ(connectTo("127.0.0.1", port, &local), -1);
}
