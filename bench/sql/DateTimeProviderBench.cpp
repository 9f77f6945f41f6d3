// What a DATETIME column costs a provider: opening a 50,000-row provider
// whose second column is a DATETIME, against the same rows with an integer
// column in its place, over loopback in the same run (target: at most 2
// times as long). Both packets are checked against their queries.
#include "platform/remote/PacketReader.h"
#include "platform/remote/ProviderClient.h"
#include "platform/remote/ProviderRegistry.h"
#include "platform/remote/RemoteConnection.h"
#include "platform/remote/RemoteServer.h"
#include "platform/remote/ServerClass.h"
#include "platform/remote/Session.h"
#include "platform/sql/SqlConnection.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <tuple>
#include <cstdio>
#include <vector>

using namespace remote;

namespace {

// Runs server and client in one process: a temporary database is filled, a server is started over
// it, and a client logs in and registers one query per table as a provider. The two providers are
// then opened alternately and timed. After the server stops, the last packets are compared with
// the same queries run straight on the database, so timings count only when the rows agree. The
// ratio of the best times decides the exit code.
constexpr int Rows = 50000;
// Odd, so the sorted times have a true middle: index 9 / 2 = 4, the fifth of nine.
constexpr int Rounds = 9;

class TDates : public ServerClass
{
public:
    void login(Call &c)
    {
        c.session().bindUser({1, QStringLiteral("bench"), {}});
        c.setResult(true);
    }
    // The query text is kept in the session's own providers, under the name given first, so it has
    // to be sent on the connection that later opens that provider.
    void setSql(Call &c) { c.session().providers().setSql(c.argText(0), c.argText(1)); }
};

std::shared_ptr<ServerClassRegistry> benchClasses()
{
    ServerClassInfo info = ServerClassInfo::of<TDates>(QStringLiteral("TDates"));
    // Login is marked as callable before login; SetSql is not, so the client calls Login first.
    info.method("Login", {}, ValueType::Boolean, &TDates::login, Access::BeforeLogin)
        .method("SetSql", {in(ValueType::Text), in(ValueType::Text)}, ValueType::None, &TDates::setSql);
    auto r = std::make_shared<ServerClassRegistry>();
    r->add(std::move(info));
    return r;
}

// Two tables of the same rows: Stamps keeps a date-time, Counts an integer.
bool fillDatabase(const QString &file)
{
    QString error;
    auto db = sql::SqlConnection::open(file, &error, true);
    if (!db || !db->executeBatch(QStringLiteral("Create Table Stamps (ID Int Not Null Primary Key, Stamp Datetime);"
                                                "Create Table Counts (ID Int Not Null Primary Key, Stamp Int)")).ok)
        return false;
    // One transaction holds all 100,000 inserts; without it each would commit on its own. A failed
    // insert returns before the commit.
    db->beginTransaction();
    const QDateTime start(QDate(2024, 1, 1), QTime(8, 0));
    for (int i = 1; i <= Rows; ++i) {
        // Stamps are 97 seconds apart, from 08:01:37 on the first day to about 56 days later. Both
        // tables get the same instant, as text in one and as epoch seconds in the other.
        const QDateTime at = start.addSecs(i * 97);
        if (!db->execute(QStringLiteral("Insert Into Stamps Values (?, ?)"), {i, at.toString("yyyy/MM/dd HH:mm:ss")}).ok
            || !db->execute(QStringLiteral("Insert Into Counts Values (?, ?)"), {i, at.toSecsSinceEpoch()}).ok)
            return false;
    }
    return db->commit();
}

// Elapsed time rather than processor time, because an open includes waiting for the server's side
// of the work.
double wallMs(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Dates.db"));
    if (!fillDatabase(file)) {
        std::printf("cannot build the database\n");
        return 1;
    }
    RemoteServer server(benchClasses(), [file](QString *error) -> std::shared_ptr<sql::SqlConnection> {
        return sql::SqlConnection::open(file, error);
    });
    QString error;
    if (!server.start({}, &error)) {
        std::printf("cannot start the server: %s\n", qPrintable(error));
        return 1;
    }
    ConnectionSettings s;
    s.kind = ConnectionKind::Network;
    s.host = QStringLiteral("127.0.0.1");
    // The ports are asked of the server, so this has to come after a successful start.
    s.tcpPort = server.tcpPort();
    s.httpPort = server.httpPort();
    RemoteConnection client(s);
    const QString dates = QStringLiteral("Select ID, Stamp From Stamps");
    const QString integers = QStringLiteral("Select ID, Stamp From Counts");
    if (!client.open(&error) || !client.call("TDates.Login").ok
        || !client.call("TDates.SetSql", {QStringLiteral("Dates"), dates}).ok
        || !client.call("TDates.SetSql", {QStringLiteral("Integers"), integers}).ok) {
        std::printf("cannot open the providers: %s\n", qPrintable(error));
        return 1;
    }
    ProviderClient providers(client);
    DataPacket datePacket, integerPacket;
    bool opened = true;
    // The open stands left of the && so that it runs even after an earlier failure, while one
    // failure keeps the flag false for good.
    auto openDates = [&] { opened = providers.open(QStringLiteral("Dates"), &datePacket, &error) && opened; };
    auto openIntegers = [&] { opened = providers.open(QStringLiteral("Integers"), &integerPacket, &error) && opened; };
    // One untimed open of each, so first-use costs stay out of the measured rounds.
    openDates();
    openIntegers();
    // In turns, so that a burst of load on this shared machine falls on both alike.
    std::vector<double> dateMs, integerMs;
    for (int r = 0; r < Rounds; ++r) {
        dateMs.push_back(wallMs(openDates));
        integerMs.push_back(wallMs(openIntegers));
    }
    server.stop();

    auto direct = sql::SqlConnection::open(file, &error);
    const sql::SqlResult dateRows = direct->execute(dates), integerRows = direct->execute(integers);
    // The size test comes before rows[0] is read, so an empty packet cannot be indexed. The type
    // test makes sure the second column arrived as a real date-time and not as text.
    if (!opened || datePacket.rows != dateRows.rows || integerPacket.rows != integerRows.rows
        || datePacket.rows.size() != Rows || datePacket.rows[0][1].metaType().id() != QMetaType::QDateTime) {
        std::printf("the providers' rows differ from their queries: %s\n", qPrintable(error));
        return 1;
    }
    const double bestDates = *std::min_element(dateMs.begin(), dateMs.end());
    const double bestIntegers = *std::min_element(integerMs.begin(), integerMs.end());
    std::sort(dateMs.begin(), dateMs.end());
    std::sort(integerMs.begin(), integerMs.end());
    // Best against best: 30 ms over 20 ms gives 1.5, which meets the target, as does exactly 2.
    const double ratio = bestDates / bestIntegers;
    std::printf("50,000-row provider, best and median of %d alternating opens:\n", Rounds);
    std::printf("  DATETIME column: %8.2f ms, median %8.2f ms\n", bestDates, dateMs[Rounds / 2]);
    std::printf("  integer column : %8.2f ms, median %8.2f ms\n", bestIntegers, integerMs[Rounds / 2]);
    std::printf("  ratio          : %8.2f, median %.2f (target <= 2: %s)\n", ratio,
                dateMs[Rounds / 2] / integerMs[Rounds / 2], ratio <= 2 ? "met" : "NOT met");
    if (qEnvironmentVariableIsSet("BENCH_DETAIL")) { // where the time goes, best of the rounds
        for (const auto &[name, query, packet] : {std::tuple{"DATETIME", dates, &datePacket},
                                                   std::tuple{"integer ", integers, &integerPacket}}) {
            // Starting values larger than any real time, so the first round replaces them.
            double engine = 1e18, encode = 1e18, read = 1e18;
            for (int r = 0; r < Rounds; ++r) {
                engine = std::min(engine, wallMs([&] { direct->execute(query); }));
                // Declared outside the timed lambda because the read step below parses the text
                // that the encode step made.
                QByteArray text;
                encode = std::min(encode, wallMs([&] { text = packetToJsonText(*packet); }));
                DataPacket back;
                read = std::min(read, wallMs([&] { packetFromJsonText(text, &back, &error); }));
            }
            std::printf("  %s: engine %.2f ms, encode %.2f ms, read %.2f ms\n", name, engine, encode, read);
        }
    }
    // A missed target exits with 2, distinct from the 1 of a failed setup or check.
    return ratio <= 2 ? 0 : 2;
}
