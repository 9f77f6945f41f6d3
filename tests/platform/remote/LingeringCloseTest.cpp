// The end of a connection after a last answer while its peer still sends,
// over real loopback TCP: the answer and the end reach the peer, whose
// sends meet no reset, and the descriptor closes when the peer ends too or
// its time is up.
#include "platform/remote/LingeringClose.h"
#include "platform/remote/Outbox.h"
#include "tests/support/LoopbackPair.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <fcntl.h>
#include <sys/socket.h>

namespace {

// The server's side of a loopback connection, and what its peer does.
struct Pair : testsupport::LoopbackPair
{
    bool peerSends(int bytes) const
    {
        const QByteArray block(bytes, 'x');
        return ::send(peer, block.constData(), size_t(block.size()), MSG_NOSIGNAL) == block.size();
    }
    // What the peer reads until the end, or "reset".
    QByteArray peerReadsToTheEnd() const
    {
        QByteArray got;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::recv(peer, buffer, sizeof buffer, 0);
            if (n == 0)
                return got;
            if (n < 0)
                return "reset";
            got.append(buffer, n);
        }
    }
};

bool isOpen(int fd)
{
    return ::fcntl(fd, F_GETFD) != -1;
}

TEST(LingeringClose, APeerStillSendingGetsTheLastAnswerAndTheEndThenItsEndClosesTheConnection)
{
    Pair pair;
    ASSERT_GE(pair.server, 0);
    QObject parent;
    remote::LingeringClose lingering(&parent);
    remote::Outbox out(pair.server);
    ASSERT_TRUE(pair.peerSends(32 * 1024)) << "bytes the server will not read";
    ASSERT_EQ(out.send(QByteArrayLiteral("refused")), remote::Outbox::Result::Sent);
    const int descriptor = out.shutSending();
    ASSERT_EQ(descriptor, pair.server);
    lingering.add(descriptor, 0);
    EXPECT_EQ(out.send(QByteArrayLiteral("more")), remote::Outbox::Result::Closed);

    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(pair.peerSends(64 * 1024)) << "no reset meets the peer's sends: round " << i;
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(pair.peerReadsToTheEnd(), QByteArrayLiteral("refused"));
    EXPECT_EQ(lingering.count(), 1);
    ::shutdown(pair.peer, SHUT_WR);
    EXPECT_TRUE(testsupport::waitFor([&] { return lingering.count() == 0; }));
    EXPECT_FALSE(isOpen(descriptor));
}

TEST(LingeringClose, APeerThatNeverEndsIsClosedWhenItsTimeIsUp)
{
    Pair pair;
    ASSERT_GE(pair.server, 0);
    QObject parent;
    remote::LingeringClose lingering(&parent);
    ::shutdown(pair.server, SHUT_WR);
    lingering.add(pair.server, 1000);
    lingering.sweep(1000 + remote::LingeringClose::LingerMs - 1);
    EXPECT_EQ(lingering.count(), 1);
    EXPECT_TRUE(isOpen(pair.server));
    lingering.sweep(1000 + remote::LingeringClose::LingerMs);
    EXPECT_EQ(lingering.count(), 0);
    EXPECT_FALSE(isOpen(pair.server));
}

} // namespace
