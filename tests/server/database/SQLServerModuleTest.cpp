/*
 * Checks how database servers on the network are found: a one-byte question goes out by UDP and
 * each answer is turned into a "server\instance" entry. The first test feeds built answers
 * straight to the parser. The second runs the manager against a socket on this machine, so
 * question, answer and parsing are tried together without a real server. Both build their answers
 * with the same helper.
 */
#include "server/database/SQLServerModule.h"
#include "support/TestSupport.h"

#include <QUdpSocket>
#include <gtest/gtest.h>

namespace {

// Builds the datagram as byte 5, the text length in two bytes with the low one first, then the
// text. A text of 29 bytes gets the header 05 1D 00.
QByteArray answer(const QByteArray &text)
{
    QByteArray d;
    d.append(char(0x05));
    d.append(char(text.size() & 0xFF));
    d.append(char(text.size() >> 8));
    return d + text;
}

struct AnswerCase
{
    const char *text;
    const char *entry;
};

TEST(SqlServerDiscovery, ParsesAnswersOfTheResolutionProtocol)
{
    const AnswerCase cases[] = {
        {"ServerName;DBHOST;InstanceName;SQLEXPRESS;IsClustered;No;Version;15.0.2000.5;tcp;1433;;",
         "DBHOST\\SQLEXPRESS"},
        {"servername;h;instancename;MSSQLSERVER;;", "h\\MSSQLSERVER"},
        // Several instances in one answer: the last one wins.
        {"ServerName;A;InstanceName;I1;tcp;1;;ServerName;A;InstanceName;I2;tcp;2;;", "A\\I2"},
        {"ServerName;ONLY;;", "ONLY\\"},
        {"Version;1;;", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TSQLServerConnectionsManager::ParseServerAnswer(answer(c.text)), QString::fromLatin1(c.entry))
            << c.text;
    // Two bytes are less than the three-byte header, so there is no text to read and the entry is
    // empty.
    EXPECT_EQ(TSQLServerConnectionsManager::ParseServerAnswer(QByteArray("\x05\x00", 2)), QString());
    // Text stops at a zero byte of the buffer.
    QByteArray padded = answer("ServerName;S;InstanceName;I;;");
    padded.append(QByteArray(16, '\0'));
    padded.append("ServerName;X;");
    EXPECT_EQ(TSQLServerConnectionsManager::ParseServerAnswer(padded), "S\\I");
}

TEST(SqlServerDiscovery, CollectsAnswersFromALoopbackResponder)
{
    QUdpSocket responder;
    // Port 0 lets the system choose a free port, which is then passed to setTarget.
    ASSERT_TRUE(responder.bind(QHostAddress::LocalHost, 0));
    QByteArray request;
    QObject::connect(&responder, &QUdpSocket::readyRead, [&] {
        while (responder.hasPendingDatagrams()) {
            QByteArray d(int(responder.pendingDatagramSize()), '\0');
            QHostAddress from;
            quint16 port = 0;
            responder.readDatagram(d.data(), d.size(), &from, &port);
            request = d;
            responder.writeDatagram(answer("ServerName;CLINICDB;InstanceName;HALVORAN;tcp;1433;;"), from, port);
        }
    });

    TSQLServerConnectionsManager manager;
    manager.setTarget(QStringLiteral("127.0.0.1"), responder.localPort());
    manager.setWaitTime(400);
    ASSERT_TRUE(manager.FillLocalConnections());
    EXPECT_EQ(manager.LocalConnections(), QStringList{"(local)"});
    ASSERT_TRUE(manager.AskForRemoteConnections());
    // The answer is handled in the event loop, which first turns inside waitFor.
    EXPECT_FALSE(manager.IsRemoteLoaded());
    ASSERT_TRUE(testsupport::waitFor([&] { return manager.IsRemoteLoaded(); }, 5000));
    EXPECT_EQ(request, QByteArray(1, '\x02'));
    EXPECT_EQ(manager.RemoteConnections(), QStringList{"CLINICDB\\HALVORAN"});
}

} // namespace
