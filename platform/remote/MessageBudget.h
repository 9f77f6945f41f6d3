// The bytes of large messages the server holds at once, over every
// connection of both transports: a message above LargeMessageBytes takes its
// length from the budget as soon as its length is known (a frame's first
// four bytes, an HTTP head's Content-Length), before its body is read, and
// gives it back when the last copy of it goes (its call has run, or its
// connection closed). A connection whose next message finds no room is not
// read from until another message gives its bytes back; its peer waits, its
// other calls and every other connection go on, and small messages (logins,
// small calls) never wait for it. So a few connections sending the largest
// messages at once hold no more memory than the budget allows. A message
// that comes slower than its least pace is refused and gives its share
// back (ConnectionLoop), so no peer holds room for long by trickling.
#pragma once

#include <QMutex>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <vector>

namespace remote {

class MessageBudget : public std::enable_shared_from_this<MessageBudget>
{
public:
    // Messages up to this size are not counted (the largest one before a
    // login may have, and far more than a small call needs).
    static constexpr qint64 LargeMessageBytes = 64 * 1024;

    // A message's bytes taken from the budget; they go back when the last
    // copy of the share goes.
    class Share
    {
    public:
        Share(std::shared_ptr<MessageBudget> budget, qint64 bytes) : m_budget(std::move(budget)), m_bytes(bytes) {}
        ~Share() { m_budget->give(m_bytes); }
        Share(const Share &) = delete;
        Share &operator=(const Share &) = delete;

    private:
        std::shared_ptr<MessageBudget> m_budget;
        qint64 m_bytes;
    };

    // At most `maxBytes` held at once; 0: no bound (the bytes are still counted).
    explicit MessageBudget(qint64 maxBytes) : m_max(maxBytes) {}
    MessageBudget(const MessageBudget &) = delete;
    MessageBudget &operator=(const MessageBudget &) = delete;

    // The share of a message of `bytes`; none when it is not large, or when
    // it would take the bytes held past the bound (nothing is taken then).
    // A message alone always has room, whatever its size.
    std::shared_ptr<Share> take(qint64 bytes);
    // Whether a message of `bytes` is counted.
    static bool isLarge(qint64 bytes) { return bytes > LargeMessageBytes; }
    qint64 held() const;
    // Runs `wake` (on the thread giving bytes back) whenever bytes go back.
    void onRoom(std::function<void()> wake);

private:
    void give(qint64 bytes);

    const qint64 m_max;
    mutable QMutex m_mutex;
    qint64 m_held = 0;
    std::vector<std::function<void()>> m_wakers;
};

} // namespace remote
