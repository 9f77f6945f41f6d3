// The outbox's watch of a peer that stops reading, over a real loopback TCP
// connection whose peer reads nothing.
#include "platform/remote/Outbox.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace {

// A connected pair of loopback TCP sockets, the first non-blocking.
struct LoopbackPair
{
    int listener = -1, server = -1, peer = -1;
    LoopbackPair()
    {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(listener, reinterpret_cast<sockaddr *>(&a), len) != 0 || ::listen(listener, 1) != 0
            || ::getsockname(listener, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            return;
        peer = ::socket(AF_INET, SOCK_STREAM, 0);
        // A fixed receive buffer: the system does not grow it, so a full one stays full.
        const int small = 16 * 1024;
        ::setsockopt(peer, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        if (::connect(peer, reinterpret_cast<sockaddr *>(&a), len) != 0)
            return;
        server = ::accept(listener, nullptr, nullptr);
        ::fcntl(server, F_SETFL, ::fcntl(server, F_GETFL) | O_NONBLOCK);
    }
    ~LoopbackPair()
    {
        for (int fd : {listener, peer})
            if (fd >= 0)
                ::close(fd);
    }
};

// Writes past the outbox, as a TLS stream writes its handshake, until the
// peer's buffers are full and the bytes stay unacknowledged.
void fillPeerPastTheOutbox(int fd)
{
    const QByteArray block(64 * 1024, 'x');
    while (::send(fd, block.constData(), size_t(block.size()), MSG_NOSIGNAL) > 0) {
    }
}

TEST(Outbox, BytesWrittenPastItCountAsIdleFromWhenTheyAreFirstSeen)
{
    LoopbackPair pair;
    ASSERT_GE(pair.server, 0);
    remote::Outbox out(pair.server); // owns and closes the descriptor
    EXPECT_EQ(out.idleMs(), 0) << "nothing waits";
    fillPeerPastTheOutbox(pair.server);
    EXPECT_LT(out.idleMs(), 1000) << "the peer has stopped reading only now";
    // The system may still move a few bytes on; then nothing moves.
    qint64 idle = 0;
    for (int i = 0; i < 200 && idle < 50; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        idle = out.idleMs();
    }
    EXPECT_GE(idle, 50) << "and keeps not reading";
}

} // namespace
