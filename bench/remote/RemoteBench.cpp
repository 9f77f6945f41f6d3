// Figures of the remote layer on loopback, with the server's limits at their
// defaults (connection caps, time-outs, bounded queues): small calls per
// second over TCP and HTTP with 1, 8 and 32 concurrent clients (target:
// 60,000 a second with 8, on a quiet machine), and
// opening a 10,000-row provider against running the same query directly on
// the engine (target: at most 1.5 times as long), and opening a 50,000-row
// provider whose second column is a DATETIME against the same rows with an
// integer column in its place (target: at most 2 times as long). Results and
// provider rows are compared, so both sides are known to do the same work.
// The provider and the 8-client figures are taken over TLS too, from a
// second server over the same database in the same run (targets: calls at
// least 0.7 of plain, the provider's ratio at most 1.2 times its plain one).
// BENCH_DETAIL=1 adds where the provider's time goes; BENCH_PROVIDER_ONLY=1
// leaves out the calls, BENCH_CALLS_ONLY=1 everything but the calls (to
// profile them). Exits with 1 when the provider's or the calls'
// target is missed or a comparison fails. The provider's target judges the
// open into a client dataset, as every screen opens a provider (its rows read
// straight into the dataset's columns); the open into a packet of values is
// printed beside it with its own ratio to the query.
#include "platform/base/Currency.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/ProviderClientLink.h"
#include "platform/remote/PacketReader.h"
#include "platform/remote/ProviderClient.h"
#include "platform/remote/ProviderRegistry.h"
#include "platform/remote/RemoteConnection.h"
#include "platform/remote/RemoteServer.h"
#include "platform/remote/ServerClass.h"
#include "platform/remote/Session.h"
#include "platform/sql/SqlConnection.h"
#include "tests/support/TestTls.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

using namespace remote;

namespace {

constexpr int StampRows = 50000;

class TBench : public ServerClass
{
public:
    // Each client logs in as a user of its own, as at a clinic: the server
    // keeps few HTTP sessions of one user.
    void login(Call &c)
    {
        const int user = c.argInt(0);
        c.session().bindUser({user, QStringLiteral("bench%1").arg(user), {}});
        c.setResult(true);
    }
    void ping(Call &c) { c.setResult(c.argInt(0) + 1); }
    void setSql(Call &c) { c.session().providers().setSql(c.argText(0), c.argText(1)); }
};

std::shared_ptr<ServerClassRegistry> benchClasses()
{
    ServerClassInfo info = ServerClassInfo::of<TBench>(QStringLiteral("TBench"));
    info.method("Login", {in(ValueType::Integer)}, ValueType::Boolean, &TBench::login, Access::BeforeLogin)
        .method("Ping", {in(ValueType::Integer)}, ValueType::Integer, &TBench::ping, Access::AfterLogin, Work::Quick)
        .method("SetSql", {in(ValueType::Text), in(ValueType::Text)}, ValueType::None, &TBench::setSql);
    auto r = std::make_shared<ServerClassRegistry>();
    r->add(std::move(info));
    return r;
}

ConnectionSettings settingsFor(const RemoteServer &server, Transport t)
{
    ConnectionSettings s;
    s.kind = ConnectionKind::Network;
    s.host = QStringLiteral("127.0.0.1");
    s.tcpPort = t == Transport::Tcp ? server.tcpPort() : 0;
    s.httpPort = server.httpPort();
    s.trust.plain = !server.options()->tls; // a TLS server's certificate is trusted through the environment
    return s;
}

double callsPerSecond(const RemoteServer &server, Transport t, int clients, int millis)
{
    std::atomic<long> calls{0};
    std::atomic<bool> failed{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&, user = i + 1] {
            RemoteConnection c(settingsFor(server, t));
            QString error;
            if (!c.open(&error) || !c.call("TBench.Login", {user}).ok) {
                failed = true;
                return;
            }
            QElapsedTimer timer;
            timer.start();
            long n = 0;
            while (timer.elapsed() < millis) {
                if (!c.call("TBench.Ping", {int(n)}).ok) {
                    failed = true;
                    return;
                }
                ++n;
            }
            calls += n;
        });
    }
    for (auto &th : threads)
        th.join();
    if (failed)
        std::printf("  (some client failed)\n");
    return double(calls) * 1000.0 / millis;
}

template <class F>
double medianMs(int runs, F f)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

struct Timings
{
    std::vector<double> ms;
    double best() const { return *std::min_element(ms.begin(), ms.end()); }
    double median() const
    {
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

template <class F>
void timeOnce(Timings &into, F f)
{
    QElapsedTimer t;
    t.start();
    f();
    into.ms.push_back(t.nsecsElapsed() / 1e6);
}

bool fillDatabase(const QString &file)
{
    QString error;
    auto db = sql::SqlConnection::open(file, &error, true);
    if (!db)
        return false;
    if (!db->execute(QStringLiteral("CREATE TABLE Big (ID INT NOT NULL PRIMARY KEY, Name VARCHAR(60) NULL,"
                                    " Amount MONEY NULL, Active BIT NULL, Visits INT NULL, Note VARCHAR(100) NULL)"))
             .ok)
        return false;
    db->beginTransaction();
    for (int i = 1; i <= 10000; ++i) {
        const sql::SqlResult r =
            db->execute(QStringLiteral("INSERT INTO Big VALUES (?, ?, ?, ?, ?, ?)"),
                        {i, QStringLiteral("مريض رقم %1").arg(i), QVariant::fromValue(Currency::fromRaw(i * 12345LL)),
                         i % 2 == 0, i % 17, i % 3 == 0 ? QVariant() : QVariant(QStringLiteral("note %1").arg(i))});
        if (!r.ok) {
            std::printf("insert failed: %s\n", qPrintable(r.error));
            return false;
        }
    }
    if (!db->commit())
        return false;
    // The same 50,000 moments twice: as date-times and as integers.
    if (!db->executeBatch(QStringLiteral("CREATE TABLE Stamps (ID INT NOT NULL PRIMARY KEY, Stamp DATETIME NULL);"
                                         "CREATE TABLE Counts (ID INT NOT NULL PRIMARY KEY, Stamp INT NULL)"))
             .ok)
        return false;
    db->beginTransaction();
    const QDateTime start(QDate(2024, 1, 1), QTime(8, 0), Qt::UTC);
    for (int i = 1; i <= StampRows; ++i) {
        const QDateTime at = start.addSecs(i * 97LL);
        if (!db->execute(QStringLiteral("INSERT INTO Stamps VALUES (?, ?)"), {i, at.toString("yyyy/MM/dd HH:mm:ss")}).ok
            || !db->execute(QStringLiteral("INSERT INTO Counts VALUES (?, ?)"), {i, at.toSecsSinceEpoch()}).ok)
            return false;
    }
    return db->commit();
}

// Opens of the DATETIME and the integer provider, in turns; false when
// either fails or gives other rows than its query.
bool dateTimeFigures(RemoteConnection &client, sql::SqlConnection &direct, QString *error)
{
    const QString dates = QStringLiteral("Select ID, Stamp From Stamps");
    const QString integers = QStringLiteral("Select ID, Stamp From Counts");
    if (!client.call("TBench.SetSql", {QStringLiteral("Dates"), dates}).ok
        || !client.call("TBench.SetSql", {QStringLiteral("Integers"), integers}).ok)
        return false;
    ProviderClient providers(client);
    DataPacket datePacket, integerPacket;
    bool opened = true;
    constexpr int Rounds = 9;
    Timings dateTimes, integerTimes;
    for (int i = 0; i < Rounds; ++i) {
        timeOnce(dateTimes, [&] { opened = providers.open(QStringLiteral("Dates"), &datePacket, error) && opened; });
        timeOnce(integerTimes,
                 [&] { opened = providers.open(QStringLiteral("Integers"), &integerPacket, error) && opened; });
    }
    if (!opened || datePacket.rows != direct.execute(dates).rows || integerPacket.rows != direct.execute(integers).rows
        || datePacket.rows.size() != StampRows || datePacket.rows[0][1].metaType().id() != QMetaType::QDateTime)
        return false;
    const double ratio = dateTimes.best() / integerTimes.best();
    std::printf("50,000-row provider with a DATETIME column, best and median of %d alternating runs:\n", Rounds);
    std::printf("  DATETIME column: %8.2f ms, median %8.2f ms\n", dateTimes.best(), dateTimes.median());
    std::printf("  integer column : %8.2f ms, median %8.2f ms\n", integerTimes.best(), integerTimes.median());
    std::printf("  ratio          : %8.2f, median %.2f (target <= 2: %s)\n", ratio,
                dateTimes.median() / integerTimes.median(), ratio <= 2 ? "met" : "NOT met");
    return true;
}

// The small calls' figures; false when a target is missed.
bool callFigures(const RemoteServer &server, const RemoteServer &secure)
{
    std::printf("Small calls over loopback (2 s each):\n");
    const double tcp1 = callsPerSecond(server, Transport::Tcp, 1, 2000);
    const double tcp8 = callsPerSecond(server, Transport::Tcp, 8, 2000);
    const double tcp32 = callsPerSecond(server, Transport::Tcp, 32, 2000);
    const double http8 = callsPerSecond(server, Transport::Http, 8, 2000);
    const double http32 = callsPerSecond(server, Transport::Http, 32, 2000);
    std::printf("  TCP,   1 client : %9.0f calls/s\n", tcp1);
    constexpr double CallsTarget = 60000;
    std::printf("  TCP,   8 clients: %9.0f calls/s (target >= %.0f: %s)\n", tcp8, CallsTarget,
                tcp8 >= CallsTarget ? "met" : "NOT met");
    std::printf("  TCP,  32 clients: %9.0f calls/s\n", tcp32);
    std::printf("  HTTP,  8 clients: %9.0f calls/s\n", http8);
    std::printf("  HTTP, 32 clients: %9.0f calls/s\n", http32);
    const double secureTcp8 = callsPerSecond(secure, Transport::Tcp, 8, 2000);
    const double secureHttp8 = callsPerSecond(secure, Transport::Http, 8, 2000);
    const bool secureMet = secureTcp8 >= 0.7 * tcp8;
    std::printf("  TLS TCP,  8 clients: %9.0f calls/s, %.2f of plain (target >= 0.7: %s)\n", secureTcp8,
                secureTcp8 / tcp8, secureMet ? "met" : "NOT met");
    std::printf("  TLS HTTP, 8 clients: %9.0f calls/s, %.2f of plain\n", secureHttp8, secureHttp8 / http8);
    return tcp8 >= CallsTarget && secureMet;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Bench.db"));
    const bool callsOnly = qEnvironmentVariableIsSet("BENCH_CALLS_ONLY");
    if (!callsOnly && !fillDatabase(file)) {
        std::printf("cannot build the database\n");
        return 1;
    }
    RemoteServer server(benchClasses(), [file](QString *error) -> std::shared_ptr<sql::SqlConnection> {
        return sql::SqlConnection::open(file, error);
    });
    RemoteServer secure(benchClasses(), [file](QString *error) -> std::shared_ptr<sql::SqlConnection> {
        return sql::SqlConnection::open(file, error);
    });
    QString error;
    if (!server.start({}, &error) || !secure.start(testsupport::TlsOptions(), &error)) {
        std::printf("cannot start the server: %s\n", qPrintable(error));
        return 1;
    }
    if (callsOnly)
        return callFigures(server, secure) ? 0 : 1;
    const QString query = QStringLiteral("Select ID, Name, Amount, Active, Visits, Note From Big");
    auto direct = sql::SqlConnection::open(file, &error);
    RemoteConnection client(settingsFor(server, Transport::Tcp));
    RemoteConnection secureClient(settingsFor(secure, Transport::Tcp));
    for (RemoteConnection *c : {&client, &secureClient}) {
        if (!direct || !c->open(&error) || !c->call("TBench.Login", {1}).ok
            || !c->call("TBench.SetSql", {QStringLiteral("Big"), query}).ok) {
            std::printf("cannot prepare the provider figures: %s\n", qPrintable(error));
            return 1;
        }
    }
    ProviderClient providers(client);
    ProviderClient secureProviders(secureClient);
    // The sides take turns, so that a burst of load on this shared machine
    // falls on all alike.
    constexpr int Rounds = 15;
    Timings engineTimes, providerTimes, secureTimes, dataSetTimes;
    sql::SqlResult result;
    DataPacket packet, securePacket;
    ProviderClientLink link(client);
    ClientDataSet dataSet;
    dataSet.SetRemoteServer(&link);
    dataSet.SetProviderName(QStringLiteral("Big"));
    bool opened = true;
    for (int i = 0; i < Rounds; ++i) {
        timeOnce(engineTimes, [&] { result = direct->execute(query); });
        timeOnce(providerTimes, [&] { opened = providers.open(QStringLiteral("Big"), &packet, &error) && opened; });
        timeOnce(dataSetTimes, [&] {
            dataSet.Close();
            dataSet.Open();
        });
        timeOnce(secureTimes,
                 [&] { opened = secureProviders.open(QStringLiteral("Big"), &securePacket, &error) && opened; });
    }
    if (!opened || !result.ok || packet.rows != result.rows || securePacket.rows != result.rows
        || dataSet.RecordCount() != result.rows.size()) {
        std::printf("the provider's rows differ from the query's: %s\n", qPrintable(error));
        return 1;
    }
    const double ratio = providerTimes.best() / engineTimes.best();
    const double medianRatio = providerTimes.median() / engineTimes.median();
    std::printf("10,000-row provider, best and median of %d alternating runs:\n", Rounds);
    std::printf("  direct query   : %8.2f ms, median %8.2f ms (%lld rows)\n", engineTimes.best(), engineTimes.median(),
                qlonglong(result.rows.size()));
    std::printf("  provider open  : %8.2f ms, median %8.2f ms (%lld rows)\n", providerTimes.best(),
                providerTimes.median(), qlonglong(packet.rows.size()));
    // The target judges the open into a client dataset: the screens open
    // providers only that way (ClientDataSet::Open through the link's
    // openInto), so it is the time a user waits. The open into a packet of
    // values is printed beside it with its own mark.
    constexpr double ProviderTarget = 1.5;
    const double dataSetRatio = dataSetTimes.best() / engineTimes.best();
    const bool providerMet = dataSetRatio <= ProviderTarget;
    std::printf("  into a dataset : %8.2f ms, median %8.2f ms (ratio %.2f, median %.2f; target <= %.1f: %s)\n",
                dataSetTimes.best(), dataSetTimes.median(), dataSetRatio, dataSetTimes.median() / engineTimes.median(),
                ProviderTarget, providerMet ? "met" : "NOT met");
    std::printf("  ratio          : %8.2f, median %.2f (into a packet; <= %.1f: %s)\n", ratio, medianRatio,
                ProviderTarget, ratio <= ProviderTarget ? "met" : "NOT met");
    const double secureRatio = secureTimes.best() / engineTimes.best();
    std::printf("  over TLS       : %8.2f ms, median %8.2f ms\n", secureTimes.best(), secureTimes.median());
    std::printf("  TLS ratio      : %8.2f, median %.2f; %.2f times the plain one (target <= 1.2: %s)\n", secureRatio,
                secureTimes.median() / engineTimes.median(), secureRatio / ratio,
                secureRatio <= 1.2 * ratio ? "met" : "NOT met");
    if (qEnvironmentVariableIsSet("BENCH_DETAIL")) { // where the provider's time goes
        QByteArray text;
        const double encode = medianMs(7, [&] { text = packetToJsonText(packet); });
        DataPacket back;
        const double read = medianMs(7, [&] { packetFromJsonText(text, &back, &error); });
        std::printf("  encode %.2f ms, read %.2f ms, %lld bytes\n", encode, read, qlonglong(text.size()));
    }

    if (!dateTimeFigures(client, *direct, &error)) {
        std::printf("the DATETIME provider's rows differ from the query's: %s\n", qPrintable(error));
        return 1;
    }

    if (qEnvironmentVariableIsSet("BENCH_PROVIDER_ONLY")) {
        server.stop();
        return providerMet ? 0 : 1;
    }
    const bool callsMet = callFigures(server, secure);
    secure.stop();
    server.stop();
    return providerMet && callsMet ? 0 : 1;
}
