// The bytes of large messages the server holds at once, over every
// connection of both transports: a message above LargeMessageBytes takes its
// length from the budget as soon as its length is known (a frame's first
// four bytes, an HTTP head's Content-Length), before its body is read, and
// gives it back when the last copy of it goes (its call has run, or its
// connection closed). A connection whose next message finds no room is not
// read from until another message gives its bytes back; its peer waits, its
// other calls and every other connection go on, and small messages (logins,
// small calls) never wait for it. So a few connections sending the largest
// messages at once hold no more memory than the budget allows. One user's
// messages hold at most his share of it (a message of a user holding none
// always passes that share), so that his connections together never keep
// another user's large message waiting. A message that comes slower than its
// least pace, or not whole within its time, is refused and gives its share
// back (ConnectionLoop), so no peer holds room for long by trickling.
#pragma once

#include <QMutex>
#include <QtGlobal>
#include <QHash>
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
        Share(std::shared_ptr<MessageBudget> budget, qint64 bytes, qint64 user)
            : m_budget(std::move(budget)), m_bytes(bytes), m_user(user)
        {}
        ~Share() { m_budget->give(m_bytes, m_user); }
        Share(const Share &) = delete;
        Share &operator=(const Share &) = delete;
        qint64 bytes() const { return m_bytes; }

    private:
        std::shared_ptr<MessageBudget> m_budget;
        qint64 m_bytes;
        qint64 m_user;
    };

    // At most `maxBytes` held at once, and `maxUserBytes` by the messages of
    // one user; 0: no bound (the bytes are still counted).
    explicit MessageBudget(qint64 maxBytes, qint64 maxUserBytes = 0) : m_max(maxBytes), m_maxUser(maxUserBytes) {}
    MessageBudget(const MessageBudget &) = delete;
    MessageBudget &operator=(const MessageBudget &) = delete;

    // The share of a message of `bytes` of `user` (0: none); none when it
    // is not large, or when it would take the bytes held past the bound, or
    // the user's past his (nothing is taken then). A message alone always has
    // room, whatever its size, and so has a user's first.
    std::shared_ptr<Share> take(qint64 bytes, qint64 user = 0);
    // Whether a message of `bytes` is counted.
    static bool isLarge(qint64 bytes) { return bytes > LargeMessageBytes; }
    qint64 held() const;
    qint64 heldBy(qint64 user) const;
    // Runs `wake` (on the thread giving bytes back) whenever bytes go back.
    void onRoom(std::function<void()> wake);

private:
    void give(qint64 bytes, qint64 user);

    const qint64 m_max;
    const qint64 m_maxUser;
    mutable QMutex m_mutex;
    qint64 m_held = 0;
    QHash<qint64, qint64> m_byUser;
    std::vector<std::function<void()>> m_wakers;
};

} // namespace remote
