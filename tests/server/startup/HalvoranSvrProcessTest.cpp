// The real HalvoranSvr program on a database made by the creation batch,
// driven over TCP and HTTP through the client library and with curl: the
// version, the refusal before login, the data-access and provider methods
// after it, the log lines of failures (none for successes) and a clean stop
// on SIGTERM.
#include "support/TestSupport.h"
#include "platform/base/Currency.h"
#include "platform/base/ProgramHome.h"
#include "platform/remote/FrameReader.h"
#include "platform/remote/ProviderClient.h"
#include "platform/remote/RemoteConnection.h"
#include "platform/remote/TlsIdentity.h"
#include "platform/sql/SqlConnection.h"
#include "server/database/BackUp_RestoreSQLServer.h"
#include "server/startup/ServerStartup.h"
#include "platform/sql/SqlConnection.h"
#include "platform/sql/BackupCommands.h"
#include "platform/sql/BackupSet.h"
#include "platform/sql/WriteGate.h"
#include "server/database/CreateNewDatabase.h"
#include "toolkit/core/CoreNotice.h"
#include "toolkit/core/IniFile.h"
#include "toolkit/core/UrlLetters.h"
#include "toolkit/core/VelLetters.h"
#include "toolkit/data/TvelAdoConnection.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTcpServer>
#include <sys/stat.h>
#include <QTcpSocket>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>
#include <QThread>
#include <algorithm>
#include <functional>
#include <atomic>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

using namespace remote;

namespace {

QString letters(const QString &text)
{
    return Vel::EncodeLetters(text).text;
}
QString urlLetters(const QString &text)
{
    return Vel::EncodeUrlLetters(text);
}

// Two ports free on the loopback address at this moment.
std::pair<int, int> freePorts()
{
    QTcpServer a, b;
    a.listen(QHostAddress::LocalHost, 0);
    b.listen(QHostAddress::LocalHost, 0);
    return {a.serverPort(), b.serverPort()};
}

class ServerProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProgramHome::set(home.path(), QStringLiteral("HalvoranSvr"));
        NewDatabaseFields fields;
        fields.databaseName = QStringLiteral("Clinic");
        fields.userName = QStringLiteral("Admin");
        fields.password = fields.confirmation = QStringLiteral("سر 50%");
        TvelAdoConnection conn;
        QString error;
        ASSERT_TRUE(CreateNewDatabase(conn, fields, home.path(), &error)) << error.toStdString();
        conn.Close();
        IniFile ini(home.file("HalvoranSvr.ini"));
        // Statements stop when the server does, not by their time limit.
        ASSERT_TRUE(ini.writeText("Connection", "CommandTimeout", "600"));
        // A file left in Temp by an earlier run, which the start empties.
        ASSERT_TRUE(QDir().mkpath(home.file("Temp")));
        QFile left(home.file("Temp/left-over.tmp"));
        ASSERT_TRUE(left.open(QIODevice::WriteOnly) && left.write("x") == 1);
        left.close();
        startServer();
    }

    // Starts the program on two free ports and waits until it says it serves
    // them. A port found free may be taken by another program before the
    // server binds it (test programs run side by side): then the server is
    // started again on others.
    void startServer()
    {
        ASSERT_TRUE(QFile::exists(program)) << "build the HalvoranSvr target first";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("HALVORAN_HOME");
        adjustEnvironment(env);
        server.setProcessEnvironment(env);
        server.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        for (int attempt = 1; attempt <= 5; ++attempt) {
            launch();
            if (HasFatalFailure())
                return;
            if (servesItsPorts())
                return;
            server.kill();
            server.waitForFinished(5000);
        }
        FAIL() << "the server does not listen";
    }

    // Starts the program on two ports free at this moment, without waiting
    // for it to serve them.
    void launch()
    {
        std::tie(tcpPort, httpPort) = freePorts();
        IniFile ini(home.file("HalvoranSvr.ini"));
        ASSERT_TRUE(ini.writeText("Port", "TCP", QString::number(tcpPort)));
        ASSERT_TRUE(ini.writeText("Port", "HTTP", QString::number(httpPort)));
        server.start(program, {"--home", home.path(), "--listen", "127.0.0.1"});
        ASSERT_TRUE(server.waitForStarted(10000));
    }

    // Whether the started program says it serves tcpPort and httpPort; what
    // it says is passed on to the test's own error output.
    // A desktop's test puts its display here.
    virtual void adjustEnvironment(QProcessEnvironment &) {}

    bool servesItsPorts()
    {
        const QByteArray serving =
            "serving TCP port " + QByteArray::number(tcpPort) + " and HTTP port " + QByteArray::number(httpPort) + ' ';
        QByteArray &said = programSaid;
        said.clear();
        (void)testsupport::waitFor(
            [&] {
                server.waitForReadyRead(50);
                said += server.readAllStandardError();
                return said.contains(serving) || server.state() == QProcess::NotRunning;
            },
            60000);
        std::fputs(said.constData(), stderr);
        return said.contains(serving);
    }

    // Stops the program with SIGTERM; true when it ended cleanly. The wait
    // is that of a loaded machine: ten of these programs built with the
    // sanitizers, which check the whole heap for leaks as they end.
    bool stopServer()
    {
        ::kill(pid_t(server.processId()), SIGTERM);
        return server.waitForFinished(60000) && server.exitStatus() == QProcess::NormalExit && server.exitCode() == 0;
    }

    void TearDown() override
    {
        if (server.state() != QProcess::NotRunning) {
            server.kill();
            server.waitForFinished(5000);
        }
    }

    std::unique_ptr<RemoteConnection> connect(Transport transport)
    {
        ConnectionSettings s;
        s.kind = ConnectionKind::Network;
        s.host = QStringLiteral("127.0.0.1");
        s.tcpPort = transport == Transport::Tcp ? tcpPort : 0;
        s.httpPort = httpPort;
        // A loaded machine's: a login's password hash (600,000 rounds, each
        // allocating under the sanitizers' allocator) took over 20 s with ten
        // of these tests at once beside other builds.
        s.timeoutMs = 120000;
        s.trust.fingerprint = servedFingerprint();
        auto c = std::make_unique<RemoteConnection>(s);
        QString error;
        EXPECT_TRUE(c->open(&error)) << error.toStdString();
        EXPECT_EQ(c->transport(), transport);
        return c;
    }

    QVariant call(RemoteConnection &c, const char *method, const QVariantList &params = {})
    {
        const CallResult r = c.call(QString::fromLatin1(method), params);
        EXPECT_TRUE(r.ok) << method << ": " << r.error.toStdString();
        return r.result;
    }

    // The fingerprint of the certificate the program made in its home.
    QString servedFingerprint() const
    {
        QFile f(home.file("server.crt"));
        return f.open(QIODevice::ReadOnly) ? remote::certificateFingerprint(f.readAll()) : QString();
    }

    QString logText() const
    {
        QFile f(home.file("HalvoranSvr.LOG"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // The files the running program has mapped (its libraries among them), by full path.
    QStringList mappedFiles() const
    {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(server.processId()));
        QStringList files;
        if (!maps.open(QIODevice::ReadOnly))
            return files;
        for (const QByteArray &line : maps.readAll().split('\n')) {
            const int slash = line.indexOf('/');
            const QString file = slash < 0 ? QString() : QString::fromLocal8Bit(line.mid(slash));
            if (!file.isEmpty() && !files.contains(file))
                files << file;
        }
        return files;
    }

    // Whether a mapped file's name starts with `name`.
    bool mapped(const QString &name) const
    {
        const QStringList files = mappedFiles();
        return std::any_of(files.begin(), files.end(),
                           [&name](const QString &file) { return QFileInfo(file).fileName().startsWith(name); });
    }

    testsupport::TempHome home;
    QString program = QStringLiteral(HALVORAN_SVR_EXE);
    QProcess server;
    QByteArray programSaid; // on its standard error, until it served its ports
    int tcpPort = 0;
    int httpPort = 0;
};

} // namespace

TEST_F(ServerProgram, ServesBothTransportsAndStopsOnSigterm)
{
    // The program made its certificate at its first start, and what is
    // secret of it, like the database, is readable by its owner only.
    ASSERT_FALSE(servedFingerprint().isEmpty());
    EXPECT_TRUE(logText().contains(servedFingerprint())) << "the log shows the fingerprint";
    for (const char *file : {"server.key", "Data/Clinic.db"}) {
        struct stat info
        {};
        ASSERT_EQ(::stat(QFile::encodeName(home.file(file)).constData(), &info), 0) << file;
        EXPECT_EQ(info.st_mode & 0777, 0600u) << file;
    }
    int nextItem = 11;
    int apples = 0;
    for (Transport transport : {Transport::Tcp, Transport::Http}) {
        SCOPED_TRACE(transport == Transport::Tcp ? "TCP" : "HTTP");
        auto c = connect(transport);
        EXPECT_EQ(call(*c, "TMethodAdmin.GetVersion").toString(), QStringLiteral("5.0.23"));
        const CallResult refused = c->call("TMethodAdmin.DCount", {letters("FileTypes"), QString()});
        EXPECT_FALSE(refused.ok);
        EXPECT_TRUE(refused.error.startsWith("Login required"))
            << "port " << tcpPort << "/" << httpPort << ": " << refused.error.toStdString();
        EXPECT_FALSE(call(*c, "TUserSecurity.Login_User", {urlLetters("Admin"), urlLetters("سر 50")}).toBool());
        ASSERT_TRUE(call(*c, "TUserSecurity.Login_User", {urlLetters("Admin"), urlLetters("سر 50%")}).toBool());

        const QString logBefore = logText();
        const int a = nextItem++, b = nextItem++;
        ++apples;
        const QString batch = QStringLiteral("Insert Into FileTypes (Item_id, Name_a, Name_e) Values (%1, 'ملف', "
                                             "'Apple');Insert Into FileTypes (Item_id, Name_a, Name_e) Values (%2, "
                                             "'عام', 'General')")
                                  .arg(a)
                                  .arg(b);
        EXPECT_TRUE(call(*c, "TMethodAdmin.Exec", {urlLetters(batch)}).toBool());
        EXPECT_EQ(call(*c, "TMethodAdmin.DLookup",
                       {letters("FileTypes"), letters("Name_a"), urlLetters(QStringLiteral("Item_id = %1").arg(b))}),
                  QVariant(QStringLiteral("عام")));
        EXPECT_EQ(call(*c, "TMethodAdmin.DCount", {letters("FileTypes"), urlLetters("Name_e like 'A%'")}),
                  QVariant(apples));
        EXPECT_EQ(call(*c, "TMethodAdmin.Get_Next_ID", {letters("FileTypes"), letters("Item_id"), QString()}),
                  QVariant(b + 1));
        // Money sums exactly: the discounts of a class (a list the
        // administrator's screens save; the ledgers take no generic write).
        EXPECT_TRUE(
            call(*c, "TMethodAdmin.Exec",
                 {urlLetters(QStringLiteral("Insert Into Classes_cost (Class_id, Proc_id, Group_id, VAT) Values "
                                            "(%1, 1, 1, 0.1);Insert Into Classes_cost (Class_id, Proc_id, "
                                            "Group_id, VAT) Values (%2, 1, 1, 1234567890123.2)")
                                 .arg(a)
                                 .arg(b))})
                .toBool());
        EXPECT_EQ(call(*c, "TMethodAdmin.DSum",
                       {letters("Classes_cost"), letters("VAT"),
                        urlLetters(QStringLiteral("Class_id in (%1, %2)").arg(a).arg(b))}),
                  QVariant::fromValue(*Currency::parse(u"1234567890123.3")));

        // Providers: put in service, opened, saved, refreshed; an unknown name refused.
        ProviderClient providers(*c);
        DataPacket packet;
        QString error;
        EXPECT_FALSE(providers.open("Types_List", &packet, &error));
        EXPECT_EQ(error, QStringLiteral("Provider not exported: Types_List"));
        EXPECT_TRUE(call(*c, "TMethodAdmin.SetProviderSQLEncr",
                         {letters("Types_List"), urlLetters("Select * From FileTypes"), urlLetters("Name_e like 'A*'")})
                        .toBool());
        ASSERT_TRUE(providers.open("Types_List", &packet, &error)) << error.toStdString();
        ASSERT_EQ(packet.rows.size(), apples);
        EXPECT_EQ(packet.rows[0][packet.indexOf("Name_e")], QVariant(QStringLiteral("Apple")));
        Change insert;
        insert.kind = ChangeKind::Insert;
        insert.changed = {
            {"Item_id", 100 + a}, {"Name_a", QStringLiteral("أسنان")}, {"Name_e", QStringLiteral("Dental")}};
        ApplyResult applied;
        ASSERT_TRUE(providers.applyUpdates("Types_List", {insert}, 0, &applied, &error)) << error.toStdString();
        EXPECT_EQ(applied.errorCount, 0);
        EXPECT_TRUE(call(*c, "TMethodAdmin.RefreshProvider", {letters("Types_List")}).toBool());
        EXPECT_EQ(call(*c, "TMethodAdmin.DCount", {letters("FileTypes"), urlLetters("Name_e = 'Dental'")}),
                  QVariant(1));
        // Successes write nothing but the users' activity, which the server
        // writes within a second: of these calls the provider's row.
        ASSERT_TRUE(testsupport::waitFor(
            [&] { return logText().contains(QStringLiteral("[Admin] Activity: FileTypes row added")); }, 10000))
            << logText().toStdString();
        for (const QString &line : logText().mid(logBefore.size()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            EXPECT_TRUE(line.contains(QStringLiteral("] Activity: "))) << line.toStdString();

        EXPECT_EQ(call(*c, "TMethodAdmin.DCount", {letters("NoSuchTable"), QString()}), QVariant(0));
        const QString reason = call(*c, "TMethodAdmin.ErrorMessage").toString();
        EXPECT_TRUE(reason.contains("no such table")) << reason.toStdString();
        EXPECT_TRUE(logText().contains(QStringLiteral("DCount:") + reason.section(" :", -1)))
            << logText().toStdString();
        EXPECT_TRUE(
            call(*c, "TMethodAdmin.Exec", {urlLetters("Delete From FileTypes Where Name_e = 'Dental'")}).toBool());
    }

    const QString curl = QStandardPaths::findExecutable("curl");
    if (!curl.isEmpty()) {
        QProcess p;
        p.start(curl,
                {"-s", "--cacert", home.file("server.crt"),
                 QStringLiteral("https://127.0.0.1:%1/halvoran").arg(httpPort), "-H", "Content-Type: application/json",
                 "-d", R"({"id":1,"call":"TMethodAdmin.GetVersion","params":[]})"});
        ASSERT_TRUE(p.waitForFinished(20000));
        const QJsonObject answer = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
        EXPECT_TRUE(answer.value("ok").toBool());
        EXPECT_EQ(answer.value("result").toObject().value("text").toString(), QStringLiteral("5.0.23"));
    }

    EXPECT_TRUE(stopServer());
}

TEST_F(ServerProgram, WithoutADisplayItServesWithNoWidgetLibraryLoaded)
{
    EXPECT_TRUE(QFileInfo(home.file("Temp")).isDir());
    EXPECT_FALSE(QFile::exists(home.file("Temp/left-over.tmp"))) << "the start empties Temp, with or without a tray";
    auto c = connect(Transport::Tcp);
    EXPECT_EQ(call(*c, "TMethodAdmin.GetVersion").toString(), QStringLiteral("5.0.23"));
    ASSERT_TRUE(mapped("libQt6Core.so")) << mappedFiles().join(u' ').toStdString();
    for (const char *library : {"libQt6Gui.so", "libQt6Widgets.so", "HalvoranSvrWindow.so"})
        EXPECT_FALSE(mapped(QString::fromLatin1(library))) << library;
    EXPECT_TRUE(stopServer());
}

TEST_F(ServerProgram, StopsCleanlyOnSigtermRightAfterItsFirstAnswer)
{
    for (int start = 1; start <= 15; ++start) {
        SCOPED_TRACE(start);
        if (start > 1)
            startServer();
        auto c = connect(Transport::Tcp);
        EXPECT_EQ(call(*c, "TMethodAdmin.GetVersion").toString(), QStringLiteral("5.0.23"));
        ASSERT_TRUE(stopServer()) << "exit status " << server.exitStatus() << ", code " << server.exitCode();
    }
}

// "--fingerprint" prints what a workstation's first connection is shown, also
// for a home whose server has never run (the certificate is made then, once).
TEST_F(ServerProgram, TheFingerprintCommandPrintsWhatAClientIsShown)
{
    const auto fingerprintOf = [this](const QString &serverHome) {
        QProcess command;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        command.setProcessEnvironment(env);
        command.start(program, {"--home", serverHome, "--fingerprint"});
        EXPECT_TRUE(command.waitForFinished(20000));
        EXPECT_EQ(command.exitCode(), 0) << command.readAllStandardError().toStdString();
        return QString::fromUtf8(command.readAllStandardOutput()).trimmed();
    };
    auto c = connect(Transport::Tcp);
    const QString shown = c->serverFingerprint();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(fingerprintOf(home.path()), shown);

    testsupport::TempHome fresh;
    const QString first = fingerprintOf(fresh.path());
    EXPECT_FALSE(remote::fingerprintBytes(first).isEmpty()) << first.toStdString();
    EXPECT_TRUE(QFile::exists(fresh.file("server.crt")));
    EXPECT_EQ(fingerprintOf(fresh.path()), first) << "made once, then read";
    EXPECT_NE(first, shown);
    EXPECT_TRUE(stopServer());
}

TEST_F(ServerProgram, ANameTypedInAnotherCaseGetsTheStoredAccount)
{
    auto c = connect(Transport::Tcp);
    ASSERT_TRUE(call(*c, "TUserSecurity.Login_User", {urlLetters("aDMIN"), urlLetters("سر 50%")}).toBool());
    const CallResult info = c->call("TUserSecurity.GetAccountInfo", {QStringLiteral("aDMIN"), QVariant(), QVariant()});
    ASSERT_TRUE(info.ok) << info.error.toStdString();
    ASSERT_EQ(info.out.size(), 2);
    const QStringList user = info.out[0].toString().split(u'|');
    ASSERT_GE(user.size(), 5);
    EXPECT_EQ(user[0], QStringLiteral("2"));
    EXPECT_EQ(user[4], QStringLiteral("Admin"));
    EXPECT_TRUE(stopServer());
}

TEST_F(ServerProgram, EachBackupSetOfAFileWithTwoFullSetsRestoresItsOwnDayForTheServer)
{
    ASSERT_TRUE(stopServer());
    const QString database = home.file("Data/Clinic.db");
    const QString folder = home.file("BackUp") + QLatin1Char('/');
    QDir().mkpath(folder);
    {
        TvelAdoConnection conn;
        ASSERT_TRUE(conn.Open(database));
        BackUpRestoreSQLServer engine;
        QDate today;
        engine.setServerClock([&today] { return QDateTime(today, QTime(9, 0)); });
        const auto answer =
            CoreNotice::setQuestionHandler([](const QString &, bool, CoreNotice::Style) { return true; });
        int last = 0;
        const auto dayRow = [&conn](int id, const char *name) {
            return conn.ExecStatement("Insert Into FileTypes (Item_id, Name_a, Name_e) Values (?, ?, ?)",
                                      {id, QString::fromLatin1(name), QString::fromLatin1(name)});
        };
        // Day 1 full; the clock runs ahead into January and back to the 20th
        // (a second full set in December's file); day 21 a differential.
        ASSERT_TRUE(dayRow(901, "Day1"));
        today = QDate(2026, 12, 1);
        ASSERT_TRUE(engine.BackUpSQLDataBase("Clinic", folder, conn, last));
        today = QDate(2027, 1, 5);
        ASSERT_TRUE(engine.BackUpSQLDataBase("Clinic", folder, conn, last));
        ASSERT_TRUE(dayRow(920, "Day20"));
        today = QDate(2026, 12, 20);
        ASSERT_TRUE(engine.BackUpSQLDataBase("Clinic", folder, conn, last));
        ASSERT_TRUE(dayRow(921, "Day21"));
        today = QDate(2026, 12, 21);
        ASSERT_TRUE(engine.BackUpSQLDataBase("Clinic", folder, conn, last));
        CoreNotice::setQuestionHandler(answer);
    }
    const struct
    {
        int type, position;
        const char *rows;
    } sets[] = {{1, 2, "Day1 Day20"}, {5, 3, "Day1 Day20 Day21"}, {1, 1, "Day1"}};
    for (const auto &set : sets) {
        SCOPED_TRACE(set.position);
        {
            TvelAdoConnection conn;
            ASSERT_TRUE(conn.Open(database));
            BackUpRestoreSQLServer engine;
            ASSERT_TRUE(engine.RestoreSQLDataBase("Clinic", folder + "202612.bak", conn, set.type, set.position))
                << engine.lastError().toStdString();
        }
        startServer();
        auto c = connect(Transport::Tcp);
        ASSERT_TRUE(call(*c, "TUserSecurity.Login_User", {urlLetters("Admin"), urlLetters("سر 50%")}).toBool());
        QStringList names;
        for (const char *day : {"Day1", "Day20", "Day21"})
            if (call(*c, "TMethodAdmin.DCount",
                     {letters("FileTypes"), urlLetters(QStringLiteral("Name_e = '%1'").arg(day))})
                    .toInt()
                == 1)
                names << QString::fromLatin1(day);
        EXPECT_EQ(names.join(u' '), QString::fromLatin1(set.rows));
        ASSERT_TRUE(stopServer());
    }
}

namespace {

// Runs statements on the program's database while it is stopped.
void storeInto(const QString &database, const QStringList &statements)
{
    QString error;
    const std::unique_ptr<sql::SqlConnection> db = sql::SqlConnection::open(database, &error);
    ASSERT_TRUE(db) << error.toStdString();
    for (const QString &s : statements) {
        const sql::SqlResult r = db->executeNative(s);
        ASSERT_TRUE(r.ok) << s.toStdString() << ": " << r.error.toStdString();
    }
}

// The daily backup settings: on, into `folder`, the last backup on `last`.
QStringList backupSettings(const QString &folder, int last)
{
    return {QStringLiteral("Delete From Settings Where Setting_id In (3, 4, 5) And Dept_ID = 0 And User_ID = 0"),
            QStringLiteral("Insert Into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) Values "
                           "(3, 'DoBackup', 'True', 0, 0), (4, 'BackupPath', '%1', 0, 0), "
                           "(5, 'BackupLastDate', '%2', 0, 0)")
                .arg(QString(folder).replace("'", "''"))
                .arg(last)};
}

int intDate(const QDate &d)
{
    return d.year() * 10000 + d.month() * 100 + d.day();
}

} // namespace

// Killed while it writes the month's first (full) backup, and again while it
// writes a later day's (differential) one, the program makes each whole at its
// next start: restored into a copy, each passes SQLite's check and holds the
// rows of the database.
TEST_F(ServerProgram, ABackupKilledWhileItWritesIsMadeWholeAtTheNextStart)
{
    ASSERT_TRUE(stopServer());
    const QString database = home.file("Data/Clinic.db");
    const QString folder = home.file("BackUp") + QLatin1Char('/');
    const QString month = folder + QDate::currentDate().toString("yyyyMM") + ".bak";
    const QString copy = home.file("Copy.db");
    // About 64 MiB of patients' remarks, so that writing a set takes a while.
    storeInto(database, backupSettings(folder, 0)
                            + QStringList{"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                                          "8000) INSERT INTO Customers (Cust_id, File_type, File_id, Cust_name, "
                                          "Remarks) SELECT i, 1, i, 'Patient ' || i, printf('%.8000c', 'r') FROM n"});
    // Started, and killed once the file holds `complete` sets and part of the next.
    QVector<sql::BackupSetHeader> sets;
    const auto killWhileItWrites = [&](int complete) {
        const qint64 before = qMax<qint64>(16, QFileInfo(month).size());
        launch();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(testsupport::waitFor([&] { return QFileInfo(month).size() > before + 32; }, 60000))
            << "no backup began";
        ::kill(pid_t(server.processId()), SIGSTOP);
        ASSERT_TRUE(sql::BackupSetFile::readHeaders(month, &sets).ok);
        ASSERT_EQ(sets.size(), complete) << "the set was already complete";
        ::kill(pid_t(server.processId()), SIGKILL);
        ASSERT_TRUE(server.waitForFinished(10000));
    };
    const auto rows = [](const QString &file) {
        QString why;
        const auto db = sql::SqlConnection::open(file, &why);
        return db ? db->executeNative("Select Count(*), Sum(Length(Remarks)), Sum(Cust_id), Max(Remarks) From "
                                      "Customers")
                        .rows
                  : QVector<QVector<QVariant>>();
    };
    // Set `position` restored into a copy, on top of the full set when it is a differential one.
    const auto restoredCopyHoldsTheDatabase = [&](int position) {
        QFile::remove(copy);
        sql::BackupSetHeader full;
        sql::BackupOutcome written = sql::BackupSetFile::writeImage(month, 1, copy, QString(), &full);
        if (written.ok && position > 1)
            written = sql::BackupSetFile::writeImage(month, position, copy, full.setGuid);
        ASSERT_TRUE(written.ok) << written.error.toStdString();
        QString error;
        EXPECT_EQ(ServerStartup::FullCheck(copy, nullptr, &error), ServerStartup::FullCheckResult::Sound)
            << error.toStdString();
        EXPECT_EQ(rows(copy), rows(database));
    };

    killWhileItWrites(0);
    ASSERT_FALSE(HasFatalFailure());
    startServer();
    ASSERT_TRUE(sql::BackupSetFile::readHeaders(month, &sets).ok);
    ASSERT_EQ(sets.size(), 1);
    EXPECT_EQ(sets[0].backupType, sql::BackupSetHeader::Full);
    EXPECT_TRUE(logText().contains("DailyBackupAtStart:The backup file " + month
                                   + " held no complete backup (a backup was cut short): a full backup was made in "
                                     "its place"))
        << logText().toStdString();
    ASSERT_TRUE(stopServer());
    restoredCopyHoldsTheDatabase(1);
    EXPECT_EQ(rows(copy).value(0).value(0).toInt(), 8000);

    // A later day, every remark changed since: the differential set is large.
    storeInto(database, {"Update Customers Set Remarks = printf('%.8000c', 's')",
                         QStringLiteral("Update Settings Set Setting_value = '%1' Where Setting_id = 5 And Dept_ID = 0 "
                                        "And User_ID = 0")
                             .arg(intDate(QDate::currentDate().addDays(-1)))});
    killWhileItWrites(1);
    ASSERT_FALSE(HasFatalFailure());
    startServer();
    ASSERT_TRUE(sql::BackupSetFile::readHeaders(month, &sets).ok);
    ASSERT_EQ(sets.size(), 2);
    EXPECT_EQ(sets[1].backupType, sql::BackupSetHeader::Differential);
    // Nothing of the set cut short is left after it: only its header.
    EXPECT_LT(QFileInfo(month).size() - (sets[1].dataOffset + sets[1].dataBytes), 4096);
    ASSERT_TRUE(stopServer());
    restoredCopyHoldsTheDatabase(2);
    EXPECT_EQ(rows(copy).value(0).value(3).toString().left(1), "s");
}

// Started with the clock 40 days behind the last backup, where no one can
// be asked whether the later backups may go, the program makes the day's
// backup beside them and says what it did and why, in its log and on its
// console.
TEST_F(ServerProgram, StartedWithTheClockBehindTheLastBackupItMakesTheDaysBackupAndSaysSo)
{
    ASSERT_TRUE(stopServer());
    const QString folder = home.file("BackUp") + QLatin1Char('/');
    QDir().mkpath(folder);
    const QDate today = QDate::currentDate();
    const QDate last = today.addDays(40);
    const QString later = folder + last.toString("yyyyMM") + ".bak";
    {
        QFile f(later);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the backups of later dates");
    }
    storeInto(home.file("Data/Clinic.db"), backupSettings(folder, intDate(last)));

    startServer();
    const QString said =
        QStringLiteral("Today's date (%1) is before the last backup's (%2): there was no one to ask "
                       "whether to delete the backups of later dates, so none was deleted, and a full "
                       "backup was made into %3")
            .arg(today.toString(Qt::ISODate), last.toString(Qt::ISODate), folder + today.toString("yyyyMM") + ".bak");
    EXPECT_TRUE(logText().contains("DailyBackupAtStart:" + said)) << logText().toStdString();
    EXPECT_TRUE(QString::fromUtf8(programSaid).contains("HalvoranSvr: " + said)) << programSaid.toStdString();
    QVector<sql::BackupSetHeader> sets;
    const sql::BackupOutcome read = sql::BackupSetFile::readHeaders(folder + today.toString("yyyyMM") + ".bak", &sets);
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    EXPECT_EQ(sets.size(), 1);
    QFile f(later);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("the backups of later dates"));
    auto c = connect(Transport::Tcp);
    ASSERT_TRUE(call(*c, "TUserSecurity.Login_User", {urlLetters("Admin"), urlLetters("سر 50%")}).toBool());
    EXPECT_EQ(call(*c, "TMethodAdmin.DLookup",
                   {letters("Settings"), letters("Setting_value"),
                    urlLetters("Setting_id = 5 And Dept_ID = 0 And User_ID = 0")}),
              QVariant(QString::number(intDate(today))));
}

// Started where it can write no more (a file size limit of 16 KiB, less than
// the database's shared-memory file takes; a full disk answers the same
// way), the program says so, naming the disk, and ends; it does not tell the
// administrator to create a database.
TEST_F(ServerProgram, StartedOnADiskThatTakesNothingMoreItNamesTheFullDisk)
{
    ASSERT_TRUE(stopServer());
    QProcess limited;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("HALVORAN_HOME");
    limited.setProcessEnvironment(env);
    limited.setChildProcessModifier([] {
        const rlimit limit{16 * 1024, 16 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails rather than ends the process
    });
    limited.start(program, {"--home", home.path(), "--listen", "127.0.0.1"});
    ASSERT_TRUE(limited.waitForFinished(60000));
    EXPECT_EQ(limited.exitCode(), 1);
    const QString said = QString::fromUtf8(limited.readAllStandardError());
    EXPECT_TRUE(said.contains("HalvoranSvr: The disk of the database is full: " + home.file("Data")
                              + " takes nothing more (the server may write no larger file: its file size limit, "))
        << said.toStdString();
    EXPECT_TRUE(said.contains("so the server cannot open the database file " + home.file("Data/Clinic.db")))
        << said.toStdString();
    EXPECT_FALSE(said.contains("Create one")) << said.toStdString();
    EXPECT_FALSE(QFile::exists(home.file("Data/.space-check")));

    // With room again it serves.
    startServer();
    auto c = connect(Transport::Tcp);
    EXPECT_EQ(call(*c, "TMethodAdmin.GetVersion").toString(), QStringLiteral("5.0.23"));
}

// Started on a disk with no space left (a small file system in memory that
// only the program sees, holding a copy of its home, filled up), it names
// the full disk. Skipped where no such file system can be made.
TEST_F(ServerProgram, StartedOnAFullDiskItNamesTheFullDisk)
{
    ASSERT_TRUE(stopServer());
    if (QProcess::execute("unshare", {"-rm", "true"}) != 0)
        GTEST_SKIP() << "no mount namespace of its own can be made here";
    const QString disk = home.file("disk");
    ASSERT_TRUE(QDir().mkpath(disk));
    const QString script = QStringLiteral(
        "mount -t tmpfs -o size=32m tmpfs \"$1\" || exit 77\n"
        "cp -a \"$2/HalvoranSvr.ini\" \"$2/server.crt\" \"$2/server.key\" \"$2/Data\" \"$1/\" || exit 78\n"
        "dd if=/dev/zero of=\"$1/filler\" bs=64k 2>/dev/null\n"
        "exec \"$3\" --home \"$1\" --listen 127.0.0.1\n");
    QProcess full;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("HALVORAN_HOME");
    full.setProcessEnvironment(env);
    full.start("unshare", {"-rm", "sh", "-c", script, "sh", disk, home.path(), program});
    ASSERT_TRUE(full.waitForFinished(60000));
    const QString said = QString::fromUtf8(full.readAllStandardError());
    if (full.exitCode() == 77)
        GTEST_SKIP() << "no file system in memory can be mounted here: " << said.toStdString();
    EXPECT_EQ(full.exitCode(), 1) << said.toStdString();
    EXPECT_TRUE(said.contains("HalvoranSvr: The disk of the database is full: " + disk
                              + "/Data takes nothing more (no space is left on it, "))
        << said.toStdString();
    EXPECT_FALSE(said.contains("Create one")) << said.toStdString();
}

TEST_F(ServerProgram, SigtermStopsRunningStatementsAndTheServerPromptly)
{
    // The file made by the test is readable by others; the server takes that away.
    const QFileDevice::Permissions others =
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    EXPECT_EQ(QFile::permissions(home.file("Data/Clinic.db")) & others, QFileDevice::Permissions());

    // Two clients count a cross join of the settings with themselves twenty times over.
    QString endless = QStringLiteral("(Select Count(*) From Settings s0");
    for (int i = 1; i < 20; ++i)
        endless += QStringLiteral(", Settings s%1").arg(i);
    endless += QStringLiteral(") > 0");
    // A third sends a criteria of 32,000 terms, whose reading alone once took a minute.
    QStringList terms;
    for (int i = 0; i < 32000; ++i)
        terms << QStringLiteral("1=1");
    const QString manyTerms = terms.join(QStringLiteral(" And ")) + QStringLiteral(" And ") + endless;
    // Each client's connection is made and used on a thread of its own.
    std::atomic<int> loggedIn{0};
    std::vector<std::thread> counting;
    const QString *const criteriaOfEach[] = {&endless, &endless, &manyTerms};
    for (const QString *criteria : criteriaOfEach)
        counting.emplace_back([this, criteria, &loggedIn] {
            auto c = connect(Transport::Tcp);
            EXPECT_TRUE(call(*c, "TUserSecurity.Login_User", {urlLetters("Admin"), urlLetters("سر 50%")}).toBool());
            ++loggedIn;
            c->call(QStringLiteral("TMethodAdmin.DCount"), {letters("Settings"), urlLetters(*criteria)});
        });
    ASSERT_TRUE(testsupport::waitFor([&] { return loggedIn == 3; }, 20000));
    // Give their counts a moment to start; then stop the server under them.
    QThread::msleep(500);
    EXPECT_TRUE(stopServer()) << "the server waited for its statements";
    for (auto &t : counting)
        t.join();
}

// Writes acknowledged to clients writing side by side, each waiting its turn
// behind the others, are all in the file after the server's process is
// killed (SIGKILL) among them.
TEST_F(ServerProgram, AcknowledgedWritesSurviveTheServerKilledAmongThem)
{
    constexpr int Writers = 4;
    std::atomic<bool> killed = false;
    std::atomic<int> total = 0, loggedIn = 0;
    std::vector<std::vector<int>> acknowledged(Writers);
    std::vector<std::thread> writers;
    for (int w = 0; w < Writers; ++w)
        writers.emplace_back([&, w] {
            // One login at a time (the server takes logins from one address slowly).
            while (loggedIn < w)
                QThread::msleep(5);
            auto c = connect(Transport::Tcp);
            const bool in = call(*c, "TUserSecurity.Login_User", {urlLetters("Admin"), urlLetters("سر 50%")}).toBool();
            ++loggedIn;
            if (!in)
                return;
            while (loggedIn < Writers)
                QThread::msleep(5);
            for (int i = 0; !killed; ++i) {
                const int id = 1000 + w * 100000 + i;
                const CallResult r = c->call(
                    QStringLiteral("TMethodAdmin.Exec"),
                    {urlLetters(QStringLiteral("Insert Into FileTypes (Item_id, Name_a, Name_e) Values (%1, 'a', 'e')")
                                    .arg(id))});
                if (!r.ok || !r.result.toBool())
                    return;
                acknowledged[w].push_back(id);
                ++total;
            }
        });
    ASSERT_TRUE(testsupport::waitFor([&] { return total >= 400; }, 60000)) << total.load();
    ::kill(pid_t(server.processId()), SIGKILL);
    killed = true;
    server.waitForFinished(20000);
    for (auto &t : writers)
        t.join();

    QString error;
    auto db = sql::SqlConnection::open(home.file("Data/Clinic.db"), &error);
    ASSERT_TRUE(db) << error.toStdString();
    const sql::SqlResult stored = db->execute(QStringLiteral("Select Item_id From FileTypes"));
    ASSERT_TRUE(stored.ok) << stored.error.toStdString();
    QSet<int> ids;
    for (const auto &row : stored.rows)
        ids.insert(row[0].toInt());
    int missing = 0;
    for (const std::vector<int> &mine : acknowledged)
        for (int id : mine)
            missing += ids.contains(id) ? 0 : 1;
    EXPECT_EQ(missing, 0) << "of " << total.load() << " acknowledged";
}

TEST_F(ServerProgram, AFloodOfConnectionsBeyondItsDescriptorsIsRefusedAndTheServerServesOn)
{
    // The server may open few files, and takes connections from one address
    // without a cap of their own: its connection cap comes down to what the
    // descriptors allow, and a flood of connections that never log in is
    // refused with a message instead of running it out of descriptors.
    ASSERT_TRUE(stopServer());
    IniFile ini(home.file("HalvoranSvr.ini"));
    ASSERT_TRUE(ini.writeText("Port", "MaxConnectionsPerAddress", "0"));
    // The flood speaks plain, so that the refusals it reads are plain too.
    ASSERT_TRUE(ini.writeText("TLS", "AllowPlain", "1"));
    constexpr rlim_t ServerFiles = 384;
    server.setChildProcessModifier([] {
        const rlimit few{ServerFiles, ServerFiles};
        ::setrlimit(RLIMIT_NOFILE, &few);
    });
    startServer();
    const auto openFiles = [this] {
        return QDir(QStringLiteral("/proc/%1/fd").arg(server.processId()))
            .entryList(QDir::NoDotAndDotDot | QDir::System)
            .size();
    };
    auto good = connect(Transport::Tcp);
    ASSERT_TRUE(call(*good, "TUserSecurity.Login_User", {urlLetters("Admin"), urlLetters("سر 50%")}).toBool());
    const int settings = call(*good, "TMethodAdmin.DCount", {letters("Settings"), QString()}).toInt();
    ASSERT_GT(settings, 0);
    const int filesBefore = openFiles();

    // This side needs a descriptor for each connection it makes.
    constexpr int Flood = 500;
    rlimit mine{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &mine), 0);
    if (mine.rlim_cur != RLIM_INFINITY && mine.rlim_cur < 2 * Flood) {
        mine.rlim_cur = mine.rlim_max == RLIM_INFINITY ? 2 * Flood : std::min<rlim_t>(2 * Flood, mine.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &mine);
    }
    std::vector<std::unique_ptr<QTcpSocket>> flood;
    for (int i = 0; i < Flood; ++i) {
        flood.push_back(std::make_unique<QTcpSocket>());
        flood.back()->connectToHost(QHostAddress::LocalHost, quint16(tcpPort));
        ASSERT_TRUE(flood.back()->waitForConnected(5000)) << i;
    }
    // Taken in the order they came: the last are refused, the first are
    // kept waiting for a login. Once one is found waiting, those before it
    // are only looked at.
    int refused = 0;
    bool keptFound = false;
    for (auto s = flood.rbegin(); s != flood.rend(); ++s) {
        FrameReader reader;
        QByteArray message;
        reader.append((*s)->readAll());
        while (reader.next(&message) == FrameReader::Status::NeedMore && (*s)->waitForReadyRead(keptFound ? 0 : 2000))
            reader.append((*s)->readAll());
        keptFound = keptFound || message.isEmpty();
        if (!message.isEmpty()) {
            const QJsonObject answer = QJsonDocument::fromJson(message).object();
            EXPECT_FALSE(answer.value("ok").toBool(true));
            EXPECT_TRUE(answer.value("error").toString().startsWith("The server is busy")) << message.toStdString();
            ++refused;
        }
    }
    EXPECT_GE(refused, Flood - int(ServerFiles) / 2) << "most are refused, with the reason";
    EXPECT_LT(refused, Flood) << "some are taken";
    EXPECT_EQ(server.state(), QProcess::Running);
    EXPECT_LT(openFiles(), int(ServerFiles));

    // The logged-in client is served throughout, and a new one gets in once
    // the flood has gone; the descriptors it took are given back.
    EXPECT_EQ(call(*good, "TMethodAdmin.DCount", {letters("Settings"), QString()}).toInt(), settings);
    flood.clear();
    EXPECT_TRUE(testsupport::waitFor([&] { return openFiles() <= filesBefore; }, 10000))
        << openFiles() << " files open, " << filesBefore << " before the flood";
    auto late = connect(Transport::Tcp);
    EXPECT_TRUE(call(*late, "TUserSecurity.Login_User", {urlLetters("Admin"), urlLetters("سر 50%")}).toBool());
    EXPECT_TRUE(stopServer());
}

namespace {

// The program on a desktop: an X server of the test's own (Xvfb, on a
// display it picks, listening on no network), without a notification area.
class ServerProgramOnADesktop : public ServerProgram
{
protected:
    void SetUp() override
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs it)";
        x.start(xvfb, {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "800x600x24"});
        ASSERT_TRUE(x.waitForStarted(10000));
        ASSERT_TRUE(testsupport::waitFor(
            [this] {
                x.waitForReadyRead(50);
                number += x.readAllStandardOutput();
                return number.endsWith('\n') || x.state() == QProcess::NotRunning;
            },
            20000))
            << "Xvfb names no display";
        display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        ServerProgram::SetUp();
    }

    void TearDown() override
    {
        ServerProgram::TearDown();
        if (x.state() != QProcess::NotRunning) {
            x.terminate();
            x.waitForFinished(5000);
        }
    }

    void adjustEnvironment(QProcessEnvironment &env) override
    {
        env.remove("QT_QPA_PLATFORM");
        env.remove("WAYLAND_DISPLAY");
        env.insert("DISPLAY", display);
    }

    // The program copied, alone, into `folder` of the home.
    QString programCopy(const QString &folder)
    {
        QDir().mkpath(home.file(folder));
        const QString copy = home.file(folder + "/HalvoranSvr");
        EXPECT_TRUE(QFile::copy(program, copy));
        QFile::setPermissions(copy, QFile::permissions(program));
        return copy;
    }

    QProcess x;
    QByteArray number;
    QString display;
};

} // namespace

TEST_F(ServerProgramOnADesktop, LoadsItsWindowPartFromBesideItsOwnFileAndServes)
{
    const QString part = QFileInfo(program).absolutePath() + QStringLiteral("/HalvoranSvrWindow.so");
    // Started as the build folder has it, and through a link from another folder.
    const QString link = home.file("link/HalvoranSvr");
    QDir().mkpath(home.file("link"));
    ASSERT_TRUE(QFile::link(program, link));
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        if (start == 2) {
            ASSERT_TRUE(stopServer());
            program = link;
            startServer();
        }
        auto c = connect(Transport::Tcp);
        EXPECT_EQ(call(*c, "TMethodAdmin.GetVersion").toString(), QStringLiteral("5.0.23"));
        EXPECT_TRUE(mappedFiles().contains(part)) << mappedFiles().join(u' ').toStdString();
        EXPECT_TRUE(mapped("libQt6Widgets.so"));
    }
    EXPECT_TRUE(stopServer());
}

TEST_F(ServerProgramOnADesktop, WithoutItsWindowPartItSaysSoAndServesWithoutWindows)
{
    ASSERT_TRUE(stopServer());
    program = programCopy("bin");
    startServer();
    auto c = connect(Transport::Tcp);
    ASSERT_TRUE(call(*c, "TUserSecurity.Login_User", {urlLetters("Admin"), urlLetters("سر 50%")}).toBool());
    EXPECT_FALSE(mapped("HalvoranSvrWindow.so"));
    EXPECT_FALSE(mapped("libQt6Widgets.so"));
    EXPECT_TRUE(logText().contains(QStringLiteral("The windows cannot be loaded from ")
                                   + home.file("bin/HalvoranSvrWindow.so")))
        << logText().toStdString();
    EXPECT_TRUE(stopServer());
}

TEST_F(ServerProgramOnADesktop, TheWindowedStartWithoutANotificationAreaSaysWhatIsMissingAndEnds)
{
    ASSERT_TRUE(stopServer());
    IniFile ini(home.file("HalvoranSvr.ini"));
    ASSERT_TRUE(ini.writeText("Port", "TCP", ""));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("HALVORAN_HOME");
    adjustEnvironment(env);
    p.setProcessEnvironment(env);
    p.start(program, {"--home", home.path()});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1);
    const QString said = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_TRUE(said.contains("No TCP port is set: key TCP of section Port in " + home.file("HalvoranSvr.ini")))
        << said.toStdString();
    EXPECT_FALSE(said.contains("cannot be loaded")) << "the windowed start ran";
    EXPECT_TRUE(logText().contains("No TCP port is set"));
}

namespace {

// What the link `path` names, as the system says it (a file gone from its
// folder ends in " (deleted)").
QString linkTarget(const QString &path)
{
    char target[4096];
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
    return n > 0 ? QFile::decodeName(QByteArray(target, int(n))) : QString();
}

// The open descriptor of the running program whose file was `path` and is
// gone from it ("<path> (deleted)"); "" when there is none.
QString heldOpenAs(qint64 pid, const QString &path)
{
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = linkTarget(fds.filePath(fd));
        if (target == path + QStringLiteral(" (deleted)"))
            return fds.filePath(fd);
    }
    return {};
}

// What the running `server` says on its standard error from now until it
// said `text` (or a minute passed).
QString waitUntilSaid(QProcess &server, const QString &text)
{
    QByteArray said;
    (void)testsupport::waitFor(
        [&] {
            server.waitForReadyRead(50);
            said += server.readAllStandardError();
            return said.contains(text.toUtf8()) || server.state() == QProcess::NotRunning;
        },
        60000);
    return QString::fromUtf8(said);
}

// A login over `c` fails with `texts`, both, as the client shows it: not a
// refused password, not SQLite's words.
void expectLoginRefusedWith(RemoteConnection &c, const sql::WriteGate::Texts &texts)
{
    const CallResult login =
        c.call(QStringLiteral("TUserSecurity.Login_User"), {urlLetters("Admin"), urlLetters(QStringLiteral("سر 50%"))});
    EXPECT_FALSE(login.ok && login.result.toBool());
    EXPECT_TRUE(login.error.contains(texts.english)) << login.error.toStdString();
    EXPECT_TRUE(login.error.contains(texts.arabic)) << login.error.toStdString();
}

// Clients saving rows of FileTypes (ids from `base` on), each on a
// connection of its own, until the fault is made and each was then refused
// four times; every refusal must be `refusal`. Keeps what each was told.
class SavingClients
{
public:
    using Connect = std::function<std::unique_ptr<RemoteConnection>()>;

    SavingClients(int count, int base, const QString &refusal, const Connect &connect)
        : m_acknowledged(count), m_refused(count)
    {
        for (int w = 0; w < count; ++w)
            m_threads.emplace_back([=, this] { save(w, base + w * 100000, refusal, connect); });
    }
    ~SavingClients() { join(); }

    // Every client logged in (a login writes too) and `saves` acknowledged.
    bool saving(int saves) const
    {
        return testsupport::waitFor([&] { return m_loggedIn == int(m_threads.size()) && m_total >= saves; }, 120000);
    }
    // The fault is made: a save sent from now on must not be acknowledged.
    void faultMade() { m_fault = true; }
    void join()
    {
        for (auto &t : m_threads)
            if (t.joinable())
                t.join();
    }

    int total() const { return m_total; }
    int acknowledgedAfterTheFault() const { return m_ackedAfter; }
    int refusedOtherwise() const { return m_refusedOtherwise; }
    int refusedBy(int client) const { return int(m_refused[client].size()); }
    int clients() const { return int(m_threads.size()); }

    // The acknowledged saves `database` lacks, and how many refused ones it has.
    void countIn(const QString &database, int *missing, int *keptThoughRefused) const
    {
        QString error;
        auto db = sql::SqlConnection::open(database, &error);
        ASSERT_TRUE(db) << error.toStdString();
        const sql::SqlResult stored = db->execute(QStringLiteral("Select Item_id, Count(*) From FileTypes Group By "
                                                                 "Item_id"));
        ASSERT_TRUE(stored.ok) << stored.error.toStdString();
        QSet<int> ids;
        for (const auto &row : stored.rows) {
            EXPECT_EQ(row[1].toInt(), 1) << "saved more than once: " << row[0].toInt();
            ids.insert(row[0].toInt());
        }
        *missing = *keptThoughRefused = 0;
        for (const std::vector<int> &mine : m_acknowledged)
            for (int id : mine)
                *missing += ids.contains(id) ? 0 : 1;
        for (const std::vector<int> &mine : m_refused)
            for (int id : mine)
                *keptThoughRefused += ids.contains(id) ? 1 : 0;
    }

private:
    void save(int w, int first, const QString &refusal, const Connect &connect)
    {
        // One login at a time (the server takes logins from one address slowly).
        while (m_loggedIn < w)
            QThread::msleep(5);
        auto c = connect();
        const CallResult in = c->call(QStringLiteral("TUserSecurity.Login_User"),
                                      {urlLetters("Admin"), urlLetters(QStringLiteral("سر 50%"))});
        ++m_loggedIn;
        if (!in.ok || !in.result.toBool())
            return ADD_FAILURE() << "client " << w << " cannot log in: " << in.error.toStdString();
        // After the first refusal, three more saves: each refused too.
        for (int i = 0, after = 0; after < 4 && i < 100000; ++i) {
            const bool sentAfterFault = m_fault;
            const int id = first + i;
            const CallResult r = c->call(
                QStringLiteral("TMethodAdmin.Exec"),
                {urlLetters(
                    QStringLiteral("Insert Into FileTypes (Item_id, Name_a, Name_e) Values (%1, 'a', 'e')").arg(id))});
            ASSERT_TRUE(r.ok) << r.error.toStdString();
            if (r.result.toBool()) {
                m_acknowledged[w].push_back(id);
                ++m_total;
                m_ackedAfter += sentAfterFault ? 1 : 0;
                continue;
            }
            m_refused[w].push_back(id);
            ++after;
            const CallResult why = c->call(QStringLiteral("TMethodAdmin.ErrorMessage"), {});
            if (!why.result.toString().contains(refusal))
                ++m_refusedOtherwise, ADD_FAILURE() << why.result.toString().toStdString();
        }
    }

    std::atomic<bool> m_fault = false;
    std::atomic<int> m_total = 0, m_loggedIn = 0, m_ackedAfter = 0, m_refusedOtherwise = 0;
    std::vector<std::vector<int>> m_acknowledged, m_refused;
    std::vector<std::thread> m_threads;
};

// The guide's recovery of a database file cut short, by the program at
// `program` in the server home `home`: the cut file moved aside, the
// database made again under its name by the creation command, and the last
// backup restored into it by the engine the tray's Restore Database runs.
void recoverFromTheLastBackup(const QString &program, const QString &home, const QString &database,
                              const QString &backup)
{
    ASSERT_TRUE(QFile::rename(database, database + ".cut"));
    QProcess create;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    create.setProcessEnvironment(env);
    create.start(program, {"--home", home, "--create-database", "Clinic", "--admin-group", "Administrators",
                           "--admin-user", "Admin"});
    ASSERT_TRUE(create.waitForStarted(10000));
    create.write("Secret1\n");
    create.closeWriteChannel();
    ASSERT_TRUE(create.waitForFinished(120000));
    ASSERT_EQ(create.exitCode(), 0) << create.readAllStandardError().toStdString();
    TvelAdoConnection conn;
    ASSERT_TRUE(conn.Open(database));
    BackUpRestoreSQLServer engine;
    ASSERT_TRUE(engine.RestoreSQLDataBase("Clinic", backup, conn, 1, 1)) << engine.lastError().toStdString();
    conn.Close();
}

} // namespace

// The database file removed (or, second case, replaced by another file: a
// restore copied over it) while four clients save. Every save the clients
// sent after that is refused with the file's loss, none is answered as kept;
// a new login is told the same in both languages; the log and the console
// say so, and where the server wrote the database it still held: back to
// the file's path when it was removed, beside it when another file took the
// path. Removed: a clean stop and a start, nothing done by hand, serve every
// acknowledged save, each once, and none of those refused after the loss
// was noticed. Replaced: the same once the kept copy is put in the file's
// place as the administrator's guide says. The file the server still holds
// open holds every save too (the copy from /proc/<pid>/fd the guide keeps
// for when no write back can be made).
TEST_F(ServerProgram, ADatabaseFileRemovedOrReplacedWhileClientsSaveIsNoticedBeforeAnyMoreSaveIsAcknowledged)
{
    const QString database = home.file("Data/Clinic.db");
    const sql::WriteGate::Texts lost = sql::WriteGate::faultTexts(sql::WriteGate::Fault::DatabaseGone);
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "replaced" : "removed");
        if (server.state() == QProcess::NotRunning)
            startServer();
        SavingClients clients(4, replaced ? 5000000 : 1000000, lost.english,
                              [this] { return connect(Transport::Tcp); });
        ASSERT_TRUE(clients.saving(300)) << clients.total();
        if (replaced) {
            // Another database file put in its place (as a copy moved over it).
            const QString other = home.file("Data/Other.db");
            QString error;
            {
                auto db = sql::SqlConnection::open(other, &error, true);
                ASSERT_TRUE(db) << error.toStdString();
                ASSERT_TRUE(db->executeNative("Create Table T (a)").ok);
            }
            ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(database).constData()), 0);
        } else {
            ASSERT_TRUE(QFile::remove(database));
        }
        clients.faultMade();
        clients.join();
        EXPECT_EQ(clients.acknowledgedAfterTheFault(), 0) << "saves sent after the loss were acknowledged";
        EXPECT_EQ(clients.refusedOtherwise(), 0);
        for (int w = 0; w < clients.clients(); ++w)
            EXPECT_EQ(clients.refusedBy(w), 4) << w;

        // The log and the console say where the database went.
        const QString where = replaced ? "Another file now has the name " + database
                                             + ": the server wrote the database it still held beside it, to "
                                       : "The server wrote the database it still held back to " + database
                                             + ", with every save answered before";
        const QString said = waitUntilSaid(server, where);
        ASSERT_TRUE(said.contains(where)) << said.toStdString();
        EXPECT_TRUE(logText().contains("Database:The database file " + database + " was removed or replaced"))
            << logText().toStdString();
        EXPECT_TRUE(logText().contains(where));
        expectLoginRefusedWith(*connect(Transport::Tcp), lost);

        // The held file has them all too.
        const QString held = heldOpenAs(server.processId(), database);
        ASSERT_FALSE(held.isEmpty());
        const QString fromProc = home.file("FromProc.db");
        QFile::remove(fromProc);
        ASSERT_EQ(QProcess::execute("cp", {held, fromProc}), 0);
        int missing = -1, keptThoughRefused = -1;
        clients.countIn(fromProc, &missing, &keptThoughRefused);
        EXPECT_EQ(missing, 0) << "of " << clients.total() << " acknowledged, in the held file";

        ASSERT_TRUE(stopServer());
        EXPECT_TRUE(QFile::exists(ServerStartup::OpenMarker(database))) << "the next start checks the file whole";
        if (replaced) {
            const QRegularExpressionMatch kept =
                QRegularExpression(QStringLiteral("beside it, to (\\S+), with every save")).match(said);
            ASSERT_TRUE(kept.hasMatch()) << said.toStdString();
            EXPECT_TRUE(kept.captured(1).startsWith(database + ".kept-"));
            ASSERT_TRUE(QFile::rename(database, database + ".replacement"));
            ASSERT_TRUE(QFile::rename(kept.captured(1), database));
        }
        startServer();
        clients.countIn(database, &missing, &keptThoughRefused);
        EXPECT_EQ(missing, 0) << "of " << clients.total() << " acknowledged";
        // A save whose commit the loss overtook (at most one a writer) may
        // be in the file though refused; the later ones never are.
        EXPECT_LE(keptThoughRefused, clients.clients());
        // It serves and saves again.
        auto c = connect(Transport::Tcp);
        ASSERT_TRUE(call(*c, "TUserSecurity.Login_User", {urlLetters("Admin"), urlLetters("سر 50%")}).toBool());
        EXPECT_TRUE(call(*c, "TMethodAdmin.Exec",
                         {urlLetters(QStringLiteral("Insert Into FileTypes (Item_id, Name_a, Name_e) Values (%1, "
                                                    "'a', 'e')")
                                         .arg(replaced ? 5999999 : 1999999))})
                        .toBool());
        ASSERT_TRUE(stopServer());
    }
}

// The database's log removed under sixteen saving clients, and the database
// file cut to nothing under four. Every save sent after the fault is refused
// with its own text, none is answered as kept, and a new login is told the
// same in both languages. Then the program is killed (SIGKILL), as a crash
// or a stop of the machine would end it, once the console says what was
// kept:
// - the log removed: the log the server held was copied into the database
//   file, so the start after the kill serves every acknowledged save, each
//   once, nothing done by hand;
// - the file cut: what was cut is gone with the cut; nothing was copied into
//   the cut file, the log of the latest saves is kept beside, and the start
//   refuses the cut file, naming it, rather than serve it. The guide's
//   recovery, the cut file moved aside, the database made again by the
//   creation command and the last backup (taken between the two cases)
//   restored into it, serves every save acknowledged before that backup;
//   those acknowledged after it are lost with the cut, as the guide says.
TEST_F(ServerProgram, TheLogRemovedOrTheFileCutShortUnderSavingClientsIsNoticedBeforeAnyMoreSaveIsAcknowledged)
{
    const QString database = home.file("Data/Clinic.db");
    // Sixteen clients of one user: its cap of statements at once would refuse
    // their saves (a site's sixteen clients are as many users).
    ASSERT_TRUE(stopServer());
    ASSERT_TRUE(IniFile(home.file("HalvoranSvr.ini")).writeText("Port", "MaxStatementsPerUser", "0"));
    const QString backup = home.file("BackUp/202612.bak");
    // The saves of the log's case, all in the backup the cut's recovery restores.
    std::unique_ptr<SavingClients> backedUp;
    using Fault = sql::WriteGate::Fault;
    for (const Fault fault : {Fault::LogGone, Fault::DatabaseCut}) {
        const bool cut = fault == Fault::DatabaseCut;
        SCOPED_TRACE(cut ? "cut short" : "log removed");
        // The log's truncations are put off here, so that what the log holds
        // is what is kept. The shared writer still copies its log into the
        // file every thousand frames: a copy running at the moment of the
        // cut writes its pages into the cut file (what the cut took is lost
        // all the same; see the guide); one asked for after it copies
        // nothing.
        if (cut) {
            ASSERT_EQ(server.state(), QProcess::NotRunning);
            ASSERT_TRUE(QDir().mkpath(home.file("BackUp")));
            const sql::BackupOutcome made = sql::BackupSetFile::backup(database, "Clinic", backup, false);
            ASSERT_TRUE(made.ok) << made.error.toStdString();
            IniFile ini(home.file("HalvoranSvr.ini"));
            ASSERT_TRUE(ini.writeText("Connection", "LogTruncateMB", "1024"));
            ASSERT_TRUE(ini.writeText("Connection", "LogLimitMB", "1024"));
        }
        if (server.state() == QProcess::NotRunning)
            startServer();
        const sql::WriteGate::Texts texts = sql::WriteGate::faultTexts(fault);
        auto saving = std::make_unique<SavingClients>(cut ? 4 : 16, cut ? 7000000 : 2000000, texts.english,
                                                      [this] { return connect(Transport::Tcp); });
        SavingClients &clients = *saving;
        ASSERT_TRUE(clients.saving(cut ? 300 : 600)) << clients.total();
        if (cut)
            ASSERT_EQ(::truncate(QFile::encodeName(database).constData(), 0), 0);
        else
            ASSERT_TRUE(QFile::remove(database + "-wal"));
        clients.faultMade();
        clients.join();
        EXPECT_EQ(clients.acknowledgedAfterTheFault(), 0) << "saves sent after the fault were acknowledged";
        EXPECT_EQ(clients.refusedOtherwise(), 0);

        const QString kept = cut ? QStringLiteral("What was cut off the file cannot be kept: restore the last backup")
                                 : "The log the server still held was copied into the database file " + database
                                       + ", which now holds every save answered before";
        const QString said = waitUntilSaid(server, kept);
        ASSERT_TRUE(said.contains(kept)) << said.toStdString();
        EXPECT_TRUE(logText().contains(cut ? "Database:The database file " + database + " was cut short"
                                           : "Database:The database's log file " + database + "-wal was removed"))
            << logText().toStdString();
        expectLoginRefusedWith(*connect(Transport::Tcp), texts);
        if (cut) {
            const QRegularExpressionMatch log =
                QRegularExpression(QStringLiteral("The log of the latest saves was renamed to (\\S+)\\.")).match(said);
            ASSERT_TRUE(log.hasMatch()) << said.toStdString();
            EXPECT_GT(QFileInfo(log.captured(1)).size(), 0);
            EXPECT_FALSE(QFile::exists(database + "-wal"));
        }
        ::kill(pid_t(server.processId()), SIGKILL);
        ASSERT_TRUE(server.waitForFinished(20000));
        // Pages in the cut file only from a copy that ran across the cut.
        const bool copiedAcrossTheCut = cut && QFileInfo(database).size() != 0;
        if (!cut) {
            EXPECT_GT(QFileInfo(database).size(), 0);
        }

        if (cut) {
            launch();
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_TRUE(server.waitForFinished(60000));
            EXPECT_EQ(server.exitCode(), 1);
            const QString refused = QString::fromLocal8Bit(server.readAllStandardError());
            // The start refuses the cut file, naming it: empty, or not a
            // database whole.
            EXPECT_TRUE(
                refused.contains("The database file " + database + " is empty")
                || (copiedAcrossTheCut && refused.contains('"' + database + "\": database disk image is malformed")))
                << refused.toStdString();
            ASSERT_TRUE(backedUp);
            ASSERT_NO_FATAL_FAILURE(recoverFromTheLastBackup(program, home.path(), database, backup));
            startServer();
            int missing = -1, keptThoughRefused = -1;
            backedUp->countIn(database, &missing, &keptThoughRefused);
            EXPECT_EQ(missing, 0) << "of " << backedUp->total() << " acknowledged before the backup";
            clients.countIn(database, &missing, &keptThoughRefused);
            EXPECT_EQ(missing, clients.total()) << "the saves after the backup are the cut's";
            auto c = connect(Transport::Tcp);
            ASSERT_TRUE(call(*c, "TUserSecurity.Login_User", {urlLetters("Admin"), urlLetters("سر 50%")}).toBool());
            EXPECT_TRUE(call(*c, "TMethodAdmin.Exec",
                             {urlLetters(QStringLiteral("Insert Into FileTypes (Item_id, Name_a, Name_e) Values "
                                                        "(7999999, 'a', 'e')"))})
                            .toBool());
            ASSERT_TRUE(stopServer());
            continue;
        }
        startServer();
        int missing = -1, keptThoughRefused = -1;
        clients.countIn(database, &missing, &keptThoughRefused);
        EXPECT_EQ(missing, 0) << "of " << clients.total() << " acknowledged";
        EXPECT_LE(keptThoughRefused, clients.clients());
        ASSERT_TRUE(stopServer());
        backedUp = std::move(saving);
    }
}

// A restore cut off: the process running it killed while it builds the
// database's image, and again while it copies the image into the database.
// The start after each removes the restore's work files (the image and its
// log and shared-memory files), says so in its log, and serves the old
// database whole: it passes SQLite's check and holds a row saved after the
// backup that was being restored. The restore runs in a child of this test
// (the program runs it from its window, which a test cannot reach).
TEST_F(ServerProgram, ARestoreKilledMidwayLeavesNoWorkFileAndTheOldDatabaseWhole)
{
    ASSERT_TRUE(stopServer());
    const QString database = home.file("Data/Clinic.db");
    const QString backup = home.file("BackUp/202612.bak");
    const QString image = sql::restoreImageOf(database);
    ASSERT_TRUE(QDir().mkpath(home.file("BackUp")));
    // About 64 MiB of patients' remarks, so that a restore takes a while.
    storeInto(database, {"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 8000) INSERT INTO "
                         "Customers (Cust_id, File_type, File_id, Cust_name, Remarks) SELECT i, 1, i, 'Patient ' || "
                         "i, printf('%.8000c', 'r') FROM n"});
    const sql::BackupOutcome made = sql::BackupSetFile::backup(database, "Clinic", backup, false);
    ASSERT_TRUE(made.ok) << made.error.toStdString();
    storeInto(database, {"Insert Into FileTypes (Item_id, Name_a, Name_e) Values (777777, 'بعد', 'After')"});
    const auto oldDatabaseWhole = [&] {
        QString error;
        EXPECT_EQ(ServerStartup::FullCheck(database, nullptr, &error), ServerStartup::FullCheckResult::Sound)
            << error.toStdString();
        const auto db = sql::SqlConnection::open(database, &error);
        ASSERT_TRUE(db) << error.toStdString();
        EXPECT_EQ(db->executeNative("Select Count(*) From FileTypes Where Item_id = 777777").rows.value(0).value(0),
                  QVariant(1));
        EXPECT_EQ(db->executeNative("Select Count(*) From Customers").rows.value(0).value(0), QVariant(8000));
    };
    const struct
    {
        const char *name;
        QString grows; // the file whose growth tells the step has begun
    } steps[] = {{"building the image", image}, {"copying the image into the database", database + "-wal"}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            TvelAdoConnection conn;
            BackUpRestoreSQLServer engine;
            const bool restored = conn.Open(database) && engine.RestoreSQLDataBase("Clinic", backup, conn, 1, 1);
            ::_exit(restored ? 0 : 1);
        }
        // Stopped once the step wrote 16 MiB (of about 64), and killed.
        const bool midway = testsupport::waitFor(
            [&] {
                if (QFileInfo(step.grows).size() <= 16 * 1024 * 1024)
                    return false;
                ::kill(child, SIGSTOP);
                return true;
            },
            120000);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(midway) << "the restore ended before the step was seen";
        ASSERT_TRUE(QFile::exists(image)) << "killed mid-way, it leaves its image";

        startServer();
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            EXPECT_FALSE(QFile::exists(image + suffix)) << suffix;
        EXPECT_TRUE(logText().contains("Database:A restore of " + database
                                       + " did not end (the server stopped during "
                                         "it): its work files were removed: "
                                       + image))
            << logText().toStdString();
        ASSERT_TRUE(stopServer());
        oldDatabaseWhole();
    }
}

// Started on a database it cannot write (the file, or the folder that keeps
// its log beside it, mounted read-only in a mount namespace only the program
// sees), the program names the read-only file or folder and ends; it does
// not serve a database that would refuse every save. Skipped where no such
// namespace can be made.
TEST_F(ServerProgram, StartedOnAReadOnlyDatabaseFileOrFolderItNamesItAndEnds)
{
    ASSERT_TRUE(stopServer());
    if (QProcess::execute("unshare", {"-rm", "true"}) != 0)
        GTEST_SKIP() << "no mount namespace of its own can be made here";
    const QString database = home.file("Data/Clinic.db");
    const struct
    {
        const char *name;
        const char *mounts;
        QString said;
    } cases[] = {
        {"file", "mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" || exit 77\n",
         "HalvoranSvr: The database file " + database
             + " is read-only for the server (Read-only file system): it "
               "could keep no save."},
        // The file stays writable: only the folder beside it is not.
        {"folder",
         "mount --bind \"$1\" \"$1\" && mount --rbind \"$2\" \"$2\" && mount -o remount,bind,ro \"$2\" || exit 77\n",
         "HalvoranSvr: The folder of the database " + home.file("Data")
             + " is read-only for the server (Read-only file system): the server keeps the database's log and "
               "shared-memory files beside the file "
             + database + " and could keep no save."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QProcess readOnly;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("HALVORAN_HOME");
        readOnly.setProcessEnvironment(env);
        const QString script =
            QString::fromLatin1(c.mounts) + QStringLiteral("exec \"$3\" --home \"$4\" --listen 127.0.0.1\n");
        readOnly.start("unshare", {"-rm", "sh", "-c", script, "sh", database, home.file("Data"), program, home.path()});
        ASSERT_TRUE(readOnly.waitForFinished(60000));
        const QString said = QString::fromUtf8(readOnly.readAllStandardError());
        if (readOnly.exitCode() == 77)
            GTEST_SKIP() << "no read-only mount can be made here: " << said.toStdString();
        EXPECT_EQ(readOnly.exitCode(), 1) << said.toStdString();
        EXPECT_TRUE(said.contains(c.said)) << said.toStdString();
        EXPECT_TRUE(said.contains("let the account the server runs under (")) << said.toStdString();
        EXPECT_FALSE(said.contains("Create one")) << said.toStdString();
        EXPECT_FALSE(said.contains("serving TCP port")) << said.toStdString();
    }
    // Writable again, it serves.
    startServer();
    auto c = connect(Transport::Tcp);
    EXPECT_EQ(call(*c, "TMethodAdmin.GetVersion").toString(), QStringLiteral("5.0.23"));
}

// The day's backup keeps one month file (BackupCount 1): the clean-up after
// it deletes the older month files it made, and nothing else in the backup
// folder that matches its pattern: a folder named like a month file (with a
// file in it), a link named so (and the file it points to), a file of
// another name ending in .bak, a month file name with no such month.
TEST_F(ServerProgram, TheBackupCleanUpDeletesOnlyTheBackupFilesItMade)
{
    ASSERT_TRUE(stopServer());
    const QString folder = home.file("BackUp") + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(folder + "201901.bak"));
    const auto write = [](const QString &file, const QByteArray &text) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write(folder + "201901.bak/kept.txt", "a file in a folder named like a backup");
    write(home.file("elsewhere.txt"), "the file a link points to");
    ASSERT_TRUE(QFile::link(home.file("elsewhere.txt"), folder + "201902.bak"));
    write(folder + "notes.bak", "another file");
    write(folder + "201913.bak", "no such month");
    write(folder + "201903.bak", "an old backup");
    write(folder + "201904.BAK", "an old backup");
    storeInto(home.file("Data/Clinic.db"),
              backupSettings(folder, 0)
                  + QStringList{"Delete From Settings Where Setting_id = 6 And Dept_ID = 0 And User_ID = 0",
                                "Insert Into Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) "
                                "Values (6, 'BackupCount', '1', 0, 0)"});
    startServer();
    ASSERT_TRUE(stopServer());
    const QString month = QDate::currentDate().toString("yyyyMM") + ".bak";
    QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    left.sort(Qt::CaseInsensitive);
    EXPECT_EQ(left, (QStringList{"201901.bak", "201902.bak", "201913.bak", month, "notes.bak"}));
    EXPECT_TRUE(QFile::exists(folder + "201901.bak/kept.txt"));
    EXPECT_TRUE(QFile::exists(home.file("elsewhere.txt")));
}

// A full disk told in the system's words, on the day's backup and on a save:
// what is full, and that the administrator must free space. The program runs
// in a mount namespace of its own, with a small file system in memory as its
// backup folder (filled before it starts) and, second, as its database's
// folder (filled, through /proc/<pid>/root, while it serves). Skipped where
// no such namespace can be made.
TEST_F(ServerProgram, AFullDiskIsToldInTheSystemsWordsOnTheDaysBackupAndOnASave)
{
    ASSERT_TRUE(stopServer());
    if (QProcess::execute("unshare", {"-rm", "true"}) != 0)
        GTEST_SKIP() << "no mount namespace of its own can be made here";
    const QString folder = home.file("BackUp");
    ASSERT_TRUE(QDir().mkpath(folder));
    storeInto(home.file("Data/Clinic.db"), backupSettings(folder + "/", 0));
    // Starts the program after `mounts` ($1 the home); false when it does not serve.
    const auto launchAfter = [this](const QString &mounts) {
        std::tie(tcpPort, httpPort) = freePorts();
        IniFile ini(home.file("HalvoranSvr.ini"));
        EXPECT_TRUE(ini.writeText("Port", "TCP", QString::number(tcpPort)));
        EXPECT_TRUE(ini.writeText("Port", "HTTP", QString::number(httpPort)));
        server.start("unshare", {"-rm", "sh", "-c", mounts + "exec \"$2\" --home \"$1\" --listen 127.0.0.1\n", "sh",
                                 home.path(), program});
        return server.waitForStarted(10000) && servesItsPorts();
    };

    // The backup folder full.
    if (!launchAfter("mount -t tmpfs -o size=256k tmpfs \"$1/BackUp\" || exit 77\n"
                     "dd if=/dev/zero of=\"$1/BackUp/filler\" bs=4k 2>/dev/null\n")) {
        if (server.exitCode() == 77)
            GTEST_SKIP() << "no file system in memory can be mounted here";
        FAIL() << programSaid.toStdString();
    }
    const QString backupFull = "The day's backup was not made: The disk of the backup folder " + folder
                               + " is full (Cannot write the backup file: No space left on device.): the "
                                 "administrator must free space on that disk.";
    EXPECT_TRUE(QString::fromUtf8(programSaid).contains("HalvoranSvr: " + backupFull)) << programSaid.toStdString();
    EXPECT_TRUE(logText().contains("DailyBackupAtStart:" + backupFull)) << logText().toStdString();
    ASSERT_TRUE(stopServer());

    // The database's folder full while it serves.
    storeInto(home.file("Data/Clinic.db"), {"Update Settings Set Setting_value = 'False' Where Setting_id = 3"});
    const QString data = home.file("Data");
    ASSERT_TRUE(launchAfter("mkdir -p \"$1/full\" && cp -a \"$1/Data/.\" \"$1/full/\" || exit 78\n"
                            "mount -t tmpfs -o size=64m tmpfs \"$1/Data\" || exit 77\n"
                            "cp -a \"$1/full/.\" \"$1/Data/\" || exit 78\n"))
        << programSaid.toStdString();
    auto c = connect(Transport::Tcp);
    ASSERT_TRUE(call(*c, "TUserSecurity.Login_User", {urlLetters("Admin"), urlLetters("سر 50%")}).toBool());
    const QString filler = QStringLiteral("/proc/%1/root%2/filler").arg(server.processId()).arg(data);
    {
        QFile f(filler);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) << f.errorString().toStdString();
        const QByteArray block(64 * 1024, 'x');
        while (f.write(block) == block.size()) {
        }
    }
    QString refused;
    for (int i = 0; i < 2000 && refused.isEmpty(); ++i) {
        const bool kept =
            call(*c, "TMethodAdmin.Exec",
                 {urlLetters(QStringLiteral("Insert Into FileTypes (Item_id, Name_a, Name_e) Values (%1, '%2', 'e')")
                                 .arg(7000000 + i)
                                 .arg(QString(40, QLatin1Char('a'))))})
                .toBool();
        if (!kept)
            refused = call(*c, "TMethodAdmin.ErrorMessage").toString();
    }
    EXPECT_TRUE(refused.contains("The disk of the database is full: " + data
                                 + " takes nothing more, so the save was not kept. The administrator must free "
                                   "space on that disk."))
        << refused.toStdString();
    // Space freed, it saves again.
    ASSERT_TRUE(QFile::remove(filler));
    EXPECT_TRUE(call(*c, "TMethodAdmin.Exec",
                     {urlLetters("Insert Into FileTypes (Item_id, Name_a, Name_e) Values (7999999, 'a', 'e')")})
                    .toBool())
        << call(*c, "TMethodAdmin.ErrorMessage").toString().toStdString();
    ASSERT_TRUE(stopServer());
}
