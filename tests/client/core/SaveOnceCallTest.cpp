// The client's save made once (proxy::invokeSaveOnce) over HTTP, against a
// stand-in peer on loopback that answers each request as the test says: a
// request whose answer never comes is sent again under the same id, and when
// that answer is lost too the user is told in the interface language that the
// server cannot be reached (not the transport's own text); a server's refusal
// is raised as it came; pressing Save again after two lost answers goes under
// the same id, wherever the save carries it, and as it went then when the
// save is known by a key of its own.
#include "client/core/ProxyCall.h"
#include "client/core/SaveUnanswered.h"
#include "platform/remote/RemoteConnection.h"
#include "toolkit/core/VelLanguage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// What the peer does with a request.
enum class Reply { Drop, Refuse, Answer };

// A plain HTTP peer on a free loopback port, one connection at a time:
// each request takes the next reply of the queue (Answer when it is empty)
// and is kept for the test to read.
class HttpPeer
{
public:
    HttpPeer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&a), size) == 0 && ::listen(m_listener, 4) == 0
            && ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&a), &size) == 0)
            m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~HttpPeer()
    {
        m_stopping = true;
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        m_thread.join();
    }

    int port() const { return m_port; }
    void plan(const std::vector<Reply> &replies)
    {
        std::lock_guard lock(m_mutex);
        m_replies.insert(m_replies.end(), replies.begin(), replies.end());
    }
    std::vector<QJsonObject> requests()
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    void serve()
    {
        while (!m_stopping) {
            const int peer = ::accept(m_listener, nullptr, nullptr);
            if (peer < 0)
                return;
            while (serveOne(peer)) {
            }
            ::close(peer);
        }
    }
    // False when the connection ends (the client's or the peer's doing).
    bool serveOne(int peer)
    {
        QByteArray in;
        qsizetype headEnd = -1;
        qsizetype length = 0;
        for (;;) {
            if (headEnd < 0 && (headEnd = in.indexOf("\r\n\r\n")) >= 0) {
                const qsizetype at = in.toLower().indexOf("content-length:");
                length = at < 0 ? 0 : in.mid(at + 15, in.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
            }
            if (headEnd >= 0 && in.size() >= headEnd + 4 + length)
                break;
            char buffer[4096];
            const ssize_t n = ::recv(peer, buffer, sizeof buffer, 0);
            if (n <= 0)
                return false;
            in.append(buffer, n);
        }
        const QJsonObject request = QJsonDocument::fromJson(in.mid(headEnd + 4, length)).object();
        Reply reply = Reply::Answer;
        {
            std::lock_guard lock(m_mutex);
            m_requests.push_back(request);
            if (!m_replies.empty()) {
                reply = m_replies.front();
                m_replies.pop_front();
            }
        }
        if (reply == Reply::Drop)
            return false; // the request came; its answer never leaves
        QJsonObject answer{{"id", request.value("id")}, {"ok", reply == Reply::Answer}};
        if (reply == Reply::Refuse)
            answer.insert("error", "The record is locked");
        else
            answer.insert("result", QJsonObject{{"int", 17}});
        const QByteArray body = QJsonDocument(answer).toJson(QJsonDocument::Compact);
        const QByteArray out = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                               + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        return ::send(peer, out.constData(), size_t(out.size()), MSG_NOSIGNAL) == out.size();
    }

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::mutex m_mutex;
    std::deque<Reply> m_replies;
    std::vector<QJsonObject> m_requests;
    std::thread m_thread;
};

// Where each way of carrying the id puts it, read back from a request.
struct Carrying
{
    const char *name;
    proxy::RequestIdIn where;
    QVariantList params;
};

QString idOf(const QJsonObject &request, proxy::RequestIdIn where)
{
    const QJsonArray params = request.value("params").toArray();
    if (where == proxy::RequestIdIn::LastParameter)
        return params.last().toObject().value("text").toString();
    const QString first = params.first().toObject().value("text").toString();
    return QJsonDocument::fromJson(first.toUtf8()).object().value("requestId").toString();
}

class SaveOnceOverHttp : public ::testing::TestWithParam<Carrying>
{
protected:
    void SetUp() override
    {
        ASSERT_GT(peer.port(), 0);
        remote::ConnectionSettings s;
        s.kind = remote::ConnectionKind::Web;
        s.host = QStringLiteral("127.0.0.1");
        s.httpPort = peer.port();
        s.tcpPort = 0;
        s.timeoutMs = 5000;
        s.trust.plain = true;
        connection = std::make_unique<remote::RemoteConnection>(s);
        QString error;
        ASSERT_TRUE(connection->open(&error)) << error.toStdString();
        ASSERT_EQ(connection->transport(), remote::Transport::Http);
    }
    void TearDown() override { Vel::SetAppRightToLeft(false); }

    // The save (the case's parameters unless others are given, known again
    // by `sameSave` when given); the text it raised, and whether as a lost answer.
    QString save(bool *unanswered, const QVariantList &params = {}, const QByteArray &sameSave = {})
    {
        *unanswered = false;
        try {
            proxy::invokeSaveOnce(*connection, QStringLiteral("TLab.Save"),
                                  params.isEmpty() ? GetParam().params : params, GetParam().where, sameSave);
            return QString();
        } catch (const SaveUnanswered &e) {
            *unanswered = true;
            return e.message();
        } catch (const RemoteCallError &e) {
            return e.message();
        }
    }

    HttpPeer peer;
    std::unique_ptr<remote::RemoteConnection> connection;
};

TEST_P(SaveOnceOverHttp, TwoLostAnswersTellTheUserAndSavingAgainGoesUnderTheSameId)
{
    const auto where = GetParam().where;
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Vel::SetAppRightToLeft(arabic);
        const size_t before = peer.requests().size();
        peer.plan({Reply::Drop, Reply::Drop});
        bool unanswered = false;
        EXPECT_EQ(save(&unanswered).toStdString(), UnansweredSaveText(arabic).toStdString());
        EXPECT_TRUE(unanswered);
        // Saving again: under the id of the lost one, answered this time.
        EXPECT_EQ(save(&unanswered).toStdString(), "");
        const std::vector<QJsonObject> sent = peer.requests();
        ASSERT_EQ(sent.size(), before + 3);
        const QString id = idOf(sent[before], where);
        EXPECT_EQ(id.size(), 36) << id.toStdString();
        EXPECT_EQ(idOf(sent[before + 1], where), id);
        EXPECT_EQ(idOf(sent[before + 2], where), id);
    }
}

TEST_P(SaveOnceOverHttp, ARefusalIsRaisedAsItCameAndOneLostAnswerIsSentAgain)
{
    const auto where = GetParam().where;
    const struct
    {
        const char *what;
        std::vector<Reply> replies;
        const char *raised; // empty: answered
        size_t requests;
    } cases[] = {
        {"refused twice", {Reply::Refuse, Reply::Refuse}, "The record is locked", 2},
        {"lost, then refused", {Reply::Drop, Reply::Refuse}, "The record is locked", 2},
        {"lost, then answered", {Reply::Drop, Reply::Answer}, "", 2},
        {"answered", {Reply::Answer}, "", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = peer.requests().size();
        peer.plan(c.replies);
        bool unanswered = true;
        EXPECT_EQ(save(&unanswered).toStdString(), c.raised);
        EXPECT_FALSE(unanswered);
        const std::vector<QJsonObject> sent = peer.requests();
        ASSERT_EQ(sent.size(), before + c.requests);
        EXPECT_EQ(idOf(sent.back(), where), idOf(sent[before], where));
    }
    // A refused save pressed again goes under its id (it was not made); the
    // save after an answered one under a new id.
    const std::vector<QJsonObject> sent = peer.requests();
    EXPECT_EQ(idOf(sent[2], where), idOf(sent[0], where));
    EXPECT_NE(idOf(sent[6], where), idOf(sent[4], where));
}

// A save known by its key (the money saves: the request without the clock's
// fields) is the same save pressed again though its parameters differ: it
// goes as it went then, under the same id, since the server answers an id
// only for the request it was first sent with.
TEST_P(SaveOnceOverHttp, TheSameSaveByItsKeyGoesAgainAsItWentThen)
{
    const auto where = GetParam().where;
    QVariantList later = GetParam().params;
    later.last() = QStringLiteral("{\"name\":\"Iron\",\"transTime\":1201}");
    const size_t before = peer.requests().size();
    peer.plan({Reply::Drop, Reply::Drop});
    bool unanswered = false;
    EXPECT_EQ(save(&unanswered, {}, "Iron").toStdString(), UnansweredSaveText(false).toStdString());
    EXPECT_TRUE(unanswered);
    EXPECT_EQ(save(&unanswered, later, "Iron").toStdString(), "");
    EXPECT_EQ(save(&unanswered, later, "Copper").toStdString(), "");
    const std::vector<QJsonObject> sent = peer.requests();
    ASSERT_EQ(sent.size(), before + 4);
    EXPECT_EQ(idOf(sent[before + 2], where), idOf(sent[before], where));
    EXPECT_EQ(sent[before + 2].value("params"), sent[before].value("params")) << "as it went then";
    EXPECT_NE(idOf(sent[before + 3], where), idOf(sent[before], where)) << "another save, another id";
    EXPECT_NE(sent[before + 3].value("params"), sent[before].value("params"));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SaveOnceOverHttp,
    ::testing::Values(
        Carrying{"InTheRequest", proxy::RequestIdIn::FirstParameter, {QStringLiteral("{\"name\":\"Iron\"}")}},
        Carrying{"LastParameter", proxy::RequestIdIn::LastParameter, {0, QStringLiteral("Iron")}}),
    [](const ::testing::TestParamInfo<Carrying> &info) { return std::string(info.param.name); });

} // namespace
