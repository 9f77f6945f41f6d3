// The outbox's watch of a peer that stops reading, over a real loopback TCP
// connection whose peer reads nothing.
#include "platform/remote/Outbox.h"
#include "tests/support/LoopbackPair.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <thread>

namespace {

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
    testsupport::LoopbackPair pair(16 * 1024);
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
