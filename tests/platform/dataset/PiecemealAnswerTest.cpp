// A client dataset opened over a plain TCP connection from a peer that sends
// its answer in pieces: cut inside the frame's length, inside multi-byte
// characters, inside an escape and all along a text longer than a read, the
// cells come out as the same packet held whole gives them. A second answer
// on the same connection, shorter than the first, is read whole too, and so
// are rows unlike the first ones read.
#include "platform/base/Currency.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/ProviderClientLink.h"
#include "platform/remote/DataPacket.h"
#include "platform/remote/FrameReader.h"
#include "platform/remote/RemoteConnection.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A peer on a loopback port that answers each framed request with the next
// of the given packets, its frame sent in pieces that end at the given
// offsets, a short pause after each so that the client reads them apart.
class PiecemealPeer
{
public:
    struct Answer
    {
        QByteArray packetText;
        std::vector<qsizetype> cuts; // offsets into the frame
    };

    explicit PiecemealPeer(std::vector<Answer> answers) : m_answers(std::move(answers))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), size) != 0
            || ::listen(m_listener, 1) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &size) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~PiecemealPeer()
    {
        ::shutdown(m_listener, SHUT_RDWR); // a peer never connected to stops waiting
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listener);
    }

    int port() const { return m_port; }
    // The requests read; each is counted before it is answered.
    int requests() const { return m_requests; }

private:
    static bool readAll(int fd, char *into, size_t size)
    {
        while (size > 0) {
            const ssize_t got = ::recv(fd, into, size, 0);
            if (got <= 0)
                return false;
            into += got;
            size -= size_t(got);
        }
        return true;
    }
    static bool sendAll(int fd, const char *from, size_t size)
    {
        while (size > 0) {
            const ssize_t sent = ::send(fd, from, size, MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            from += sent;
            size -= size_t(sent);
        }
        return true;
    }

    void serve()
    {
        const int fd = ::accept(m_listener, nullptr, nullptr);
        if (fd < 0)
            return;
        for (const Answer &a : m_answers) {
            char head[4];
            if (!readAll(fd, head, 4))
                break;
            QByteArray request(qFromBigEndian<quint32>(head), Qt::Uninitialized);
            if (!readAll(fd, request.data(), size_t(request.size())))
                break;
            ++m_requests;
            const qint64 id = qint64(QJsonDocument::fromJson(request).object().value("id").toDouble());
            const QByteArray frame = remote::frameMessage("{\"id\":" + QByteArray::number(id)
                                                          + ",\"ok\":true,\"packet\":" + a.packetText + "}");
            qsizetype from = 0;
            for (qsizetype cut : a.cuts) {
                cut = std::min(cut, frame.size());
                if (cut <= from)
                    continue;
                if (!sendAll(fd, frame.constData() + from, size_t(cut - from)))
                    break;
                from = cut;
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
            }
            if (!sendAll(fd, frame.constData() + from, size_t(frame.size() - from)))
                break;
        }
        // The client closes first.
        char rest;
        while (::recv(fd, &rest, 1, 0) > 0) {
        }
        ::close(fd);
    }

    std::vector<Answer> m_answers;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<int> m_requests{0};
    std::thread m_thread;
};

remote::PacketColumn column(const char *name, const char *type, remote::FieldKind kind, int size = 0)
{
    return {QString::fromLatin1(name), QString::fromLatin1(type), kind, size, true, false, false, "T",
            QString::fromLatin1(name)};
}

// A text longer than a read, its multi-byte characters across every cut.
QString longText()
{
    QString text;
    for (int i = 0; text.size() < 90000; ++i)
        text += QStringLiteral("مريض %1 😀 Patient 𝄞 ").arg(i);
    return text;
}

// The cells' table: empty, NULL, Arabic, non-BMP, escapes, a long text, and
// numbers, money, flags and date-times at their limits.
remote::DataPacket cellTable()
{
    using remote::FieldKind;
    remote::DataPacket p;
    p.columns = {column("ID", "INT", FieldKind::Integer),       column("Name", "VARCHAR", FieldKind::Text),
                 column("Big", "BIGINT", FieldKind::Integer),   column("Amount", "MONEY", FieldKind::Currency),
                 column("Paid", "BIT", FieldKind::Boolean),     column("Rate", "FLOAT", FieldKind::Float),
                 column("At", "DATETIME", FieldKind::DateTime), column("Memo", "TEXT", FieldKind::Text)};
    const QVariant null;
    const auto money = [](const char *text) {
        return QVariant::fromValue(*Currency::parse(QString::fromLatin1(text)));
    };
    const QDateTime noon(QDate(2024, 3, 3), QTime(12, 0));
    p.rows = {
        {1, QString(""), qlonglong(0), money("0.0000"), false, 0.0, noon, QString("")},
        {2, null, null, null, null, null, null, null},
        {3, QStringLiteral("سعيد عبد الله"), qlonglong(9007199254740993LL), money("-922337203685477.5808"), true,
         -1.25e-300, QDateTime(QDate(1899, 12, 30), QTime(0, 0)), QStringLiteral("ملاحظة")},
        {4, QStringLiteral("😀𝄞"), qlonglong(-9223372036854775807LL - 1), money("922337203685477.5807"), true, 1e308,
         QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59)), QStringLiteral("x😀")},
        {5, QStringLiteral("quote \" backslash \\ line\nend"), qlonglong(-1), money("-0.0001"), false, 0.1, noon,
         QStringLiteral("tab\there")},
        {6, QStringLiteral("ـ"), qlonglong(2147483647), money("12.3400"), true, -0.5, noon, longText()},
        {-2147483647 - 1, QStringLiteral("€"), null, money("1.0000"), null, null, noon, null},
    };
    for (auto &row : p.rows)
        row[0] = qlonglong(row[0].toInt());
    return p;
}

// Offsets of the frame to cut at: in the length, after it, in the middle of
// every character of more than one byte among the first, at the escapes,
// and every 4093 bytes along.
std::vector<qsizetype> cutsFor(const QByteArray &packetText)
{
    std::vector<qsizetype> cuts = {1, 2, 4, 5};
    // The packet starts past the frame's length and the answer's members.
    const qsizetype at = 4 + qsizetype(strlen("{\"id\":1,\"ok\":true,\"packet\":"));
    int multi = 0;
    for (qsizetype i = 0; i < packetText.size() && multi < 64; ++i) {
        const auto byte = static_cast<unsigned char>(packetText[i]);
        if (byte >= 0xc0 || packetText[i] == '\\') {
            cuts.push_back(at + i + 1);
            cuts.push_back(at + i + 2);
            ++multi;
        }
    }
    for (qsizetype i = 4093; i < packetText.size() + at; i += 4093)
        cuts.push_back(i);
    std::sort(cuts.begin(), cuts.end());
    return cuts;
}

void expectSameCells(ClientDataSet &read, ClientDataSet &held)
{
    ASSERT_EQ(read.RecordCount(), held.RecordCount());
    ASSERT_EQ(read.FieldCount(), held.FieldCount());
    held.First();
    for (read.First(); !read.Eof(); read.Next(), held.Next())
        for (int f = 0; f < read.FieldCount(); ++f) {
            const Field &a = *read.Fields(f);
            const Field &b = *held.Fields(f);
            ASSERT_EQ(a.IsNull(), b.IsNull()) << a.FieldName().toStdString() << " at " << read.RecNo();
            EXPECT_EQ(a.AsVariant(), b.AsVariant()) << a.FieldName().toStdString() << " at " << read.RecNo();
            EXPECT_EQ(a.AsString(), b.AsString()) << a.FieldName().toStdString() << " at " << read.RecNo();
        }
}

} // namespace

TEST(PiecemealAnswer, CellsCutAnywhereComeOutAsTheHeldPacketGivesThem)
{
    const remote::DataPacket table = cellTable();
    const remote::DataPacket shorter{table.columns, {table.rows[2], table.rows[1]}};
    const QByteArray text = remote::packetToJsonText(table);
    const QByteArray shorterText = remote::packetToJsonText(shorter);
    PiecemealPeer peer({{text, cutsFor(text)}, {shorterText, cutsFor(shorterText)}});
    ASSERT_GT(peer.port(), 0);

    remote::ConnectionSettings settings;
    settings.kind = remote::ConnectionKind::Network;
    settings.host = QStringLiteral("127.0.0.1");
    settings.tcpPort = peer.port();
    settings.trust.plain = true;
    remote::RemoteConnection connection(settings);
    QString error;
    ASSERT_TRUE(connection.open(&error)) << error.toStdString();
    ProviderClientLink link(connection);

    for (const remote::DataPacket *packet : {&table, &shorter}) {
        ClientDataSet read;
        read.SetRemoteServer(&link);
        read.SetProviderName(QStringLiteral("Cells"));
        read.Open();
        ClientDataSet held;
        held.SetData(*packet);
        expectSameCells(read, held);
    }
    EXPECT_EQ(peer.requests(), 2); // both on the one connection
    connection.close();
}

// The long text itself, and the row after it, past every cut.
TEST(PiecemealAnswer, ALongTextAcrossManyReadsComesBackWhole)
{
    const remote::DataPacket table = cellTable();
    const QByteArray text = remote::packetToJsonText(table);
    std::vector<qsizetype> everyFewBytes;
    for (qsizetype i = 1; i < text.size(); i += 997)
        everyFewBytes.push_back(i);
    PiecemealPeer peer({{text, everyFewBytes}});
    ASSERT_GT(peer.port(), 0);
    remote::ConnectionSettings settings;
    settings.kind = remote::ConnectionKind::Network;
    settings.host = QStringLiteral("127.0.0.1");
    settings.tcpPort = peer.port();
    settings.trust.plain = true;
    remote::RemoteConnection connection(settings);
    QString error;
    ASSERT_TRUE(connection.open(&error)) << error.toStdString();
    ProviderClientLink link(connection);
    ClientDataSet read;
    read.SetRemoteServer(&link);
    read.SetProviderName(QStringLiteral("Cells"));
    read.Open();
    ASSERT_TRUE(read.Locate(QStringLiteral("ID"), 6));
    EXPECT_EQ(read.FieldByName(QStringLiteral("Memo")).AsString(), longText());
    read.Next();
    EXPECT_EQ(read.FieldByName(QStringLiteral("ID")).AsInteger(), -2147483647 - 1);
    EXPECT_EQ(read.FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("€"));
    connection.close();
}

// The first rows tell how many are to come: rows after them much shorter
// (far fewer bytes a row) or much longer than they were all come in, and
// no more.
TEST(PiecemealAnswer, RowsUnlikeTheFirstOnesAllComeIn)
{
    using remote::FieldKind;
    const auto skewed = [](int rows, int firstLength, int restLength) {
        remote::DataPacket p;
        p.columns = {column("ID", "INT", FieldKind::Integer), column("Memo", "TEXT", FieldKind::Text)};
        for (int r = 0; r < rows; ++r)
            p.rows.append({qlonglong(r), QString(r < 64 ? firstLength : restLength, QChar(u'a' + r % 26))});
        return p;
    };
    const remote::DataPacket shrinking = skewed(3000, 2000, 1);
    const remote::DataPacket growing = skewed(3000, 1, 300);
    const remote::DataPacket exact = skewed(64, 5, 5);
    std::vector<PiecemealPeer::Answer> answers;
    for (const remote::DataPacket *p : {&shrinking, &growing, &exact})
        answers.push_back({remote::packetToJsonText(*p), {}});
    PiecemealPeer peer(answers);
    ASSERT_GT(peer.port(), 0);
    remote::ConnectionSettings settings;
    settings.kind = remote::ConnectionKind::Network;
    settings.host = QStringLiteral("127.0.0.1");
    settings.tcpPort = peer.port();
    settings.trust.plain = true;
    remote::RemoteConnection connection(settings);
    QString error;
    ASSERT_TRUE(connection.open(&error)) << error.toStdString();
    ProviderClientLink link(connection);
    for (const remote::DataPacket *packet : {&shrinking, &growing, &exact}) {
        ClientDataSet read;
        read.SetRemoteServer(&link);
        read.SetProviderName(QStringLiteral("Skewed"));
        read.Open();
        ClientDataSet held;
        held.SetData(*packet);
        expectSameCells(read, held);
        read.Last();
        EXPECT_EQ(read.FieldByName(QStringLiteral("ID")).AsInteger(), packet->rows.size() - 1);
    }
    connection.close();
}
