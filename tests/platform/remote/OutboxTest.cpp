// The outbox's watch of a peer that stops reading, over a real loopback TCP
// connection whose peer reads nothing; and a large answer's buffer, kept to
// serve the next one only once it has left.
#include "platform/remote/Outbox.h"
#include "platform/base/ProcessHeap.h"
#include "tests/support/LoopbackPair.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <thread>
#include <vector>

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

TEST(Outbox, ALargeAnswerWaitingToLeaveIsNotWrittenOverAndServesTheNextOnceSent)
{
    testsupport::LoopbackPair pair(16 * 1024);
    ASSERT_GE(pair.server, 0);
    const int sendBuffer = 64 * 1024; // fixed: the system keeps little of the answer
    ::setsockopt(pair.server, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    remote::Outbox out(pair.server);
    constexpr qsizetype Bytes = 2 * 1024 * 1024;
    QByteArray answer(Bytes, 'a');
    const char *storage = answer.constData();
    ASSERT_EQ(out.send(answer), remote::Outbox::Result::StartedWaiting);
    answer = QByteArray();

    // Every buffer kept free now is taken (and held): none is the waiting answer's.
    std::vector<QByteArray> taken;
    for (QByteArray b; !(b = ProcessHeap::TakeKeptBuffer(ProcessHeap::MappedFromBytes)).isNull();) {
        EXPECT_NE(b.constData(), storage);
        b.fill('b', b.capacity());
        taken.push_back(b);
    }

    QByteArray received(Bytes, '\0');
    qsizetype at = 0;
    while (at < Bytes) {
        ASSERT_TRUE(out.flush());
        const ssize_t n = ::recv(pair.peer, received.data() + at, size_t(Bytes - at), 0);
        ASSERT_GT(n, 0);
        at += n;
    }
    EXPECT_EQ(received.count('a'), Bytes) << "the answer arrived as it was written";
    EXPECT_EQ(out.queuedBytes(), 0);
    EXPECT_EQ(ProcessHeap::TakeKeptBuffer(ProcessHeap::MappedFromBytes).constData(), storage)
        << "once sent, its buffer serves the next answer";
}

} // namespace
