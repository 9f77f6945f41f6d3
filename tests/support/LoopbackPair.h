// A listening loopback socket, and a connected pair of loopback TCP sockets
// for tests of a server's side of a connection: `server` non-blocking, as
// the networking threads keep theirs; `peer` blocking. The server's
// descriptor goes to whatever the test hands it to (an outbox closes it);
// the pair closes the others.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

// A socket listening on a free loopback port, whose address `*address` then
// holds; -1 when none could be made.
inline int ListenOnLoopback(int backlog, sockaddr_in *address)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    *address = sockaddr_in{};
    address->sin_family = AF_INET;
    address->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof *address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr *>(address), size) != 0
        || ::listen(listener, backlog) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr *>(address), &size) != 0) {
        if (listener >= 0)
            ::close(listener);
        return -1;
    }
    return listener;
}

struct LoopbackPair
{
    int listener = -1, server = -1, peer = -1;
    // `peerReceiveBytes`: a fixed receive buffer for the peer (0: the
    // system's, which grows), so that a full one stays full.
    explicit LoopbackPair(int peerReceiveBytes = 0)
    {
        sockaddr_in a{};
        listener = ListenOnLoopback(1, &a);
        if (listener < 0)
            return;
        peer = ::socket(AF_INET, SOCK_STREAM, 0);
        if (peerReceiveBytes > 0)
            ::setsockopt(peer, SOL_SOCKET, SO_RCVBUF, &peerReceiveBytes, sizeof peerReceiveBytes);
        if (::connect(peer, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0)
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
    LoopbackPair(const LoopbackPair &) = delete;
    LoopbackPair &operator=(const LoopbackPair &) = delete;
};

} // namespace testsupport
