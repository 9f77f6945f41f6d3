// The server's start-up without windows: ports, the connection settings and
// text, the ports listened on before the database opens and served only once
// it is open, the storage path, the
// daily backup check and the version setting, the certificate made at the
// first start and served over TLS.
#include "support/TestSupport.h"
#include "common/ProgramLog.h"
#include "platform/base/ProgramHome.h"
#include "platform/remote/RemoteConnection.h"
#include "platform/remote/TlsIdentity.h"
#include "platform/sql/SqlConnection.h"
#include "server/database/CreateNewDatabase.h"
#include "server/security/RowWriteGuard.h"
#include "server/startup/HeadlessServer.h"
#include "server/startup/ServerCertificate.h"
#include "server/startup/ServerStartup.h"
#include "toolkit/core/IniFile.h"
#include "toolkit/core/VelDates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QThread>
#include <arpa/inet.h>
#include <future>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class Startup : public ::testing::Test
{
protected:
    void SetUp() override { ProgramHome::set(home.path(), QStringLiteral("HalvoranSvr")); }

    void ini(const QString &section, const QString &key, const QString &value)
    {
        ASSERT_TRUE(IniFile(ProgramHome::iniFile()).writeText(section, key, value));
    }

    // Data/<name>.db with the security tables and a settings table holding `rows`.
    void makeDatabase(const QString &name, const QString &rows = {})
    {
        QDir().mkpath(home.file("Data"));
        QString error;
        auto db = sql::SqlConnection::open(home.file("Data/" + name + ".db"), &error, true);
        ASSERT_TRUE(db) << error.toStdString();
        ASSERT_TRUE(db->executeBatch("Create Table secUsers (User_id Integer Not Null Primary Key, Parent_id Integer, "
                                     "User_name VarChar(50), User_pass VarChar(128), Features Integer);"
                                     "Create Table secUsersList (User_id Integer, Sec_ID Integer, Sec_name "
                                     "VarChar(50), Features Integer);"
                                     "Create Table Settings (Setting_id Integer Not Null, Setting_name VarChar(50), "
                                     "Setting_value VarChar(128), Dept_ID Integer Default 0, User_ID Integer "
                                     "Default 0, Primary Key (Setting_id, Dept_ID, User_ID));"
                                     + rows)
                        .ok);
    }

    QString logText() const
    {
        QFile f(ProgramHome::logFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    testsupport::TempHome home;
    int wizardRuns = 0;
    int upgrades = 0;
    int backups = 0;
    QStringList errors;
    QString upgradedText;

    ServerStartup::Hooks hooks(bool wizardOk = false)
    {
        ServerStartup::Hooks h;
        h.runWizard = [this, wizardOk](TvelAdoConnection &) {
            ++wizardRuns;
            return wizardOk;
        };
        h.upgradeSchema = [this](const QString &text, TvelAdoConnection &, QString *) {
            ++upgrades;
            upgradedText = text;
            return true;
        };
        h.backup = [this](TvelAdoConnection &, const QString &, TAppSetupDataRec &data, QString *) {
            ++backups;
            data.BackupLastDate = 20991231;
            return true;
        };
        h.showError = [this](const QString &m) { errors << m; };
        return h;
    }
};

} // namespace

TEST(ConnectionText, LoginOrIntegratedSecurity)
{
    struct Case
    {
        ServerConnection settings;
        const char *expected;
    };
    const Case cases[] = {
        {{"SRV", "DB1", "sa", "pw", ""},
         "Provider=SQLOLEDB.1;Initial Catalog=DB1;Data Source=SRV;Persist Security Info=True;User ID=sa;Password=pw;"},
        {{"SRV", "DB1", "", "", ""},
         "Provider=SQLOLEDB.1;Initial Catalog=DB1;Data Source=SRV;Integrated Security=SSPI;Persist Security Info=False;"},
        {{"(local)", "", "", "x", ""},
         "Provider=SQLOLEDB.1;Initial Catalog=;Data Source=(local);Persist Security Info=True;User ID=;Password=x;"},
    };
    for (const Case &k : cases)
        EXPECT_EQ(ServerStartup::ConnectionText(k.settings), QString::fromLatin1(k.expected));
}

TEST_F(Startup, PortsFromTheSettingsFileOrTheDialog)
{
    int asked = 0;
    ServerStartup::Hooks h;
    ServerPorts answer{0, 0};
    bool accept = false;
    h.askPorts = [&](ServerPorts *p) {
        ++asked;
        *p = answer;
        return accept;
    };

    { // No port stored and the dialog cancelled: nothing written.
        ServerStartup s(h);
        EXPECT_FALSE(s.ReadPortSettings());
        EXPECT_EQ(asked, 1);
        EXPECT_FALSE(QFile::exists(ProgramHome::iniFile()));
    }
    { // OK stores both ports.
        answer = {2013, 8080};
        accept = true;
        ServerStartup s(h);
        ASSERT_TRUE(s.ReadPortSettings());
        EXPECT_EQ(s.Ports().tcp, 2013);
        EXPECT_EQ(IniFile(ProgramHome::iniFile()).readText("Port", "HTTP").value_or(""), QStringLiteral("8080"));
    }
    { // A stored TCP port without HTTP starts without the dialog.
        ini("Port", "TCP", "2100");
        IniFile(ProgramHome::iniFile()).writeText("Port", "HTTP", "");
        ServerStartup s(h);
        ASSERT_TRUE(s.ReadPortSettings());
        EXPECT_EQ(asked, 2);
        EXPECT_EQ(s.Ports().tcp, 2100);
        EXPECT_EQ(s.Ports().http, 0);
    }
}

TEST_F(Startup, NoConnectionSectionRunsTheWizardWithoutUpgrading)
{
    ServerStartup s(hooks());
    EXPECT_FALSE(s.ConnectDatabase());
    EXPECT_EQ(wizardRuns, 1);
    EXPECT_EQ(upgrades, 0);
    QString error;
    EXPECT_FALSE(s.StartServer(&error)) << "nothing listens without a database";
    EXPECT_EQ(s.Server(), nullptr);

    ServerStartup bare(ServerStartup::Hooks{});
    bare.Conn();
    EXPECT_FALSE(bare.ConnectDatabase());
}

TEST_F(Startup, AMissingDatabaseShowsWhyThenTheWizard)
{
    ini("Connection", "Host", "(local)");
    ini("Connection", "Data source", "Gone");
    ServerStartup s(hooks());
    EXPECT_FALSE(s.ConnectDatabase());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("Gone"));
    EXPECT_EQ(wizardRuns, 1);
}

// Without windows (no wizard) each reason a configured database cannot be
// served has its own message, on the console and in the log; only when none
// is configured is the administrator told to create one.
TEST_F(Startup, WithoutTheWizardEachReasonHasItsOwnMessageAndCreatingIsToldOnlyWhenNoneIsConfigured)
{
    struct Case
    {
        const char *what;
        std::function<void()> arrange;
        QString said;
    };
    const QString file = home.file("Data/Clinic.db");
    const Case cases[] = {
        {"none configured", [] {},
         "No database is configured (section Connection of " + ProgramHome::iniFile()
             + "). Create one with \"HalvoranSvr --create-database\" or the setup wizard."},
        {"no name", [&] { ini("Connection", "Host", "(local)"); },
         "No database is named: key \"Data source\" of section Connection in " + ProgramHome::iniFile() + " is empty."},
        {"missing",
         [&] {
             ini("Connection", "Host", "(local)");
             ini("Connection", "Data source", "Clinic");
         },
         "The database \"Clinic\" does not exist: its file " + file
             + " is missing. Restore it from a backup, or "
               "correct \"Data source\" and \"Database path\" of section Connection in "
             + ProgramHome::iniFile() + "."},
        {"unreadable", [&] { QDir().mkpath(file); }, "The database file " + file + " cannot be read ("},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        QFile::remove(ProgramHome::logFile());
        errors.clear();
        ServerStartup::Hooks h = hooks();
        h.runWizard = nullptr;
        ServerStartup s(h);
        EXPECT_FALSE(s.ConnectDatabase());
        ASSERT_EQ(errors.size(), 1) << errors.join(" | ").toStdString();
        EXPECT_TRUE(errors[0].startsWith(c.said)) << errors[0].toStdString();
        EXPECT_EQ(errors[0].contains("Create one"), QLatin1String(c.what) == QLatin1String("none configured"));
        EXPECT_EQ(upgrades, 0);
    }
    // The program's own hooks without windows say it on the console and in the log.
    ServerStartup s(HeadlessServerHooks());
    EXPECT_FALSE(s.ConnectDatabase());
    EXPECT_TRUE(logText().contains("HalvoranSvr:The database file " + file + " cannot be read ("))
        << logText().toStdString();
    EXPECT_FALSE(logText().contains("Create one")) << logText().toStdString();
    // A disk that takes bytes is not called full.
    EXPECT_EQ(ServerStartup::DiskRefusal(home.path()), QString());
    EXPECT_EQ(ServerStartup::DiskFullMessage(file, "disk I/O error"), QString());
}

TEST_F(Startup, AnEmptyOrDamagedDatabaseFileIsNotServed)
{
    ini("Connection", "Host", "(local)");
    ini("Connection", "Data source", "Clinic");
    const QString file = home.file("Data/Clinic.db");
    QDir().mkpath(home.file("Data"));
    { // A file of no bytes, which SQLite would take for an empty database.
        QFile empty(file);
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    ServerStartup s(hooks());
    EXPECT_FALSE(s.ConnectDatabase());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("is empty")) << errors[0].toStdString();
    EXPECT_EQ(upgrades, 0) << "nothing is done to it";
    EXPECT_EQ(QFileInfo(file).size(), 0);

    // A database without the system's tables.
    QFile::remove(file);
    {
        QString error;
        auto other = sql::SqlConnection::open(file, &error, true);
        ASSERT_TRUE(other && other->execute("Create Table Notes (Note Text)").ok);
    }
    errors.clear();
    ServerStartup foreign(hooks());
    EXPECT_FALSE(foreign.ConnectDatabase());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("lacks the table secUsers")) << errors[0].toStdString();

    // A database whose users' page is damaged.
    QFile::remove(file);
    makeDatabase("Clinic");
    int page = 0, pageSize = 0;
    {
        QString error;
        auto db = sql::SqlConnection::open(file, &error);
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->execute("Insert Into secUsers (User_id, Parent_id, User_name) Values (1, 0, 'Staff')").ok);
        page = db->executeNative("Select rootpage From sqlite_master Where name = 'secUsers'")
                   .rows.value(0)
                   .value(0)
                   .toInt();
    }
    ASSERT_GT(page, 0);
    {
        QFile damaged(file);
        ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
        const QByteArray header = damaged.read(100); // the page size is bytes 16 and 17
        pageSize =
            (quint8(header[16]) << 8 | quint8(header[17])) == 1 ? 65536 : quint8(header[16]) << 8 | quint8(header[17]);
        ASSERT_GE(pageSize, 512);
        ASSERT_TRUE(damaged.seek(qint64(page - 1) * pageSize));
        damaged.write(QByteArray(pageSize, '\x5a'));
    }
    errors.clear();
    ServerStartup again(hooks());
    EXPECT_FALSE(again.ConnectDatabase());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("is damaged")) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains("restore")) << errors[0].toStdString();
    EXPECT_EQ(upgrades, 0);
    QString error;
    EXPECT_FALSE(again.StartServer(&error)) << "nothing listens";
}

TEST_F(Startup, TheDatabaseFileIsMadeReadableByItsOwnerOnly)
{
    makeDatabase("Clinic");
    const QString file = home.file("Data/Clinic.db");
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                | QFileDevice::ReadOther));
    ini("Connection", "Host", "(local)");
    ini("Connection", "Data source", "Clinic");
    ServerStartup s(hooks());
    ASSERT_TRUE(s.ConnectDatabase()) << errors.join(";").toStdString();
    ASSERT_TRUE(s.Conn().Exec("Insert Into Settings Values (9, 'x', 'y', 0, 0)"));
    const auto othersMay = [](const QString &f) {
        return QFile::permissions(f)
               & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther);
    };
    EXPECT_EQ(othersMay(file), QFileDevice::Permissions());
    ASSERT_TRUE(QFile::exists(file + "-wal"));
    EXPECT_EQ(othersMay(file + "-wal"), QFileDevice::Permissions()) << "the log takes the database's permissions";
}

TEST_F(Startup, DatabaseFirstThenListening)
{
    makeDatabase("Clinic", "Insert Into Settings Values (2, 'Storage', '/srv/docs', 0, 0);");
    ini("Connection", "Host", "(local)");
    ini("Connection", "Data source", "Clinic");
    ini("Connection", "User name", "");
    ini("Connection", "Password", "");
    ServerStartup s(hooks());
    s.SetListenAddress(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(s.ConnectDatabase()) << errors.join(";").toStdString();
    EXPECT_EQ(upgrades, 1);
    EXPECT_TRUE(upgradedText.endsWith("Integrated Security=SSPI;Persist Security Info=False;"));
    EXPECT_EQ(s.StoragePath(), QStringLiteral("/srv/docs"));
    EXPECT_EQ(wizardRuns, 0);

    QString error;
    ASSERT_TRUE(s.StartServer(&error)) << error.toStdString();
    remote::ConnectionSettings c;
    c.kind = remote::ConnectionKind::Local;
    c.tcpPort = s.Server()->tcpPort();
    c.trust.fingerprint = s.Fingerprint();
    remote::RemoteConnection client(c);
    ASSERT_TRUE(client.open(&error)) << error.toStdString();
    EXPECT_EQ(client.call("TMethodAdmin.GetVersion").result.toString(), QStringLiteral("5.0.23"));
    EXPECT_EQ(ServerStartup::ReadVersionSetting(s.Conn()), QStringLiteral("Version"));
    s.Stop();
    EXPECT_FALSE(client.call("TMethodAdmin.GetVersion").ok);
}

TEST_F(Startup, ADatabaseMadeWithThePathOptionIsFoundAtTheNextStart)
{
    NewDatabaseFields fields;
    fields.databaseName = QStringLiteral("Elsewhere");
    fields.password = fields.confirmation = QStringLiteral("pw");
    fields.useDatabasePath = true;
    fields.databasePath = home.file("Disk2/Clinic") + QLatin1Char('/');
    QDir().mkpath(fields.databasePath);
    {
        TvelAdoConnection made;
        QString error;
        ASSERT_TRUE(CreateNewDatabase(made, fields, home.path(), &error)) << error.toStdString();
    }
    EXPECT_FALSE(QFile::exists(home.file("Data/Elsewhere.db")));
    EXPECT_EQ(IniFile(ProgramHome::iniFile()).readText("Connection", "Database path").value_or(""),
              home.file("Disk2/Clinic"));

    ServerStartup s(hooks());
    ASSERT_TRUE(s.ConnectDatabase()) << errors.join(";").toStdString();
    EXPECT_EQ(wizardRuns, 0);
    EXPECT_EQ(s.DatabaseFile(), home.file("Disk2/Clinic/Elsewhere.db"));

    // Choosing a database of Data/ later clears the path again.
    fields.useDatabasePath = false;
    QString error;
    ASSERT_TRUE(WriteConnectionSection(fields, ProgramHome::iniFile(), &error)) << error.toStdString();
    EXPECT_EQ(ServerStartup::ReadConnectionSettings().databasePath, QString());
}

TEST_F(Startup, DailyBackupOnlyWhenDueAndSwitchedOn)
{
    const int today = Vel::QDateToIntDate(QDate::currentDate());
    const QString folder = home.file("Backups");
    struct Case
    {
        QString doBackup;
        int lastDate;
        int expectedBackups;
    };
    const Case cases[] = {{"False", 0, 0}, {"True", today, 0}, {"True", 20000101, 1}};
    int total = 0;
    for (const Case &k : cases) {
        QDir(folder).removeRecursively();
        QFile::remove(home.file("Data/Clinic.db"));
        makeDatabase("Clinic", QStringLiteral("Insert Into Settings Values (3, 'DoBackup', '%1', 0, 0);"
                                              "Insert Into Settings Values (4, 'BackupPath', '%2/', 0, 0);"
                                              "Insert Into Settings Values (5, 'BackupLastDate', '%3', 0, 0);")
                                   .arg(k.doBackup, folder)
                                   .arg(k.lastDate));
        ini("Connection", "Host", "(local)");
        ini("Connection", "Data source", "Clinic");
        ServerStartup s(hooks());
        ASSERT_TRUE(s.ConnectDatabase());
        s.DailyBackupAtStart();
        total += k.expectedBackups;
        EXPECT_EQ(backups, total) << k.doBackup.toStdString() << " " << k.lastDate;
        EXPECT_EQ(QDir(folder).exists(), k.doBackup == "True");
        if (k.expectedBackups) {
            EXPECT_EQ(s.Conn().ReadSetting(5, 0).toString(), QStringLiteral("20991231"));
        }
    }
}

TEST_F(Startup, BackupSettingsAreWrittenBackAsText)
{
    makeDatabase("Clinic", "Insert Into Settings Values (4, '', 'old', 0, 0);");
    ini("Connection", "Host", "(local)");
    ini("Connection", "Data source", "Clinic");
    ServerStartup s(hooks());
    ASSERT_TRUE(s.ConnectDatabase());
    s.Setup().DoBackup = true;
    s.Setup().BackupPath = QStringLiteral("/srv/backups/");
    s.Setup().BackupLastDate = 20240303;
    s.Setup().BackupCount = 4;
    s.SaveBackupSettings();
    const std::optional<sql::SqlResult> rows = s.Conn().OpenRecordSet(
        "Select Setting_id, Setting_name, Setting_value From Settings Where Setting_id Between 3 And 6 "
        "Order By Setting_id");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->rows.size(), 4);
    const char *expected[][2] = {
        {"DoBackup", "True"}, {"BackupPath", "/srv/backups/"}, {"BackupLastDate", "20240303"}, {"BackupCount", "4"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rows->rows[i][1].toString(), QString::fromLatin1(expected[i][0]));
        EXPECT_EQ(rows->rows[i][2].toString(), QString::fromLatin1(expected[i][1]));
    }
    EXPECT_EQ(logText(), QString());
}

TEST_F(Startup, TheCertificateIsMadeAtTheFirstStartKeptAfterAndServedOverTls)
{
    makeDatabase("Clinic");
    ini("Connection", "Host", "(local)");
    ini("Connection", "Data source", "Clinic");
    const QString certFile = home.file("server.crt");
    const QString keyFile = home.file("server.key");
    // Whether a client of `fingerprint` (plain when empty) logs nothing but reaches the server.
    const auto reaches = [](ServerStartup &s, const QString &fingerprint) {
        remote::ConnectionSettings c;
        c.kind = remote::ConnectionKind::Local;
        c.tcpPort = s.Server()->tcpPort();
        c.trust.plain = fingerprint.isEmpty();
        c.trust.fingerprint = fingerprint;
        c.timeoutMs = 5000;
        remote::RemoteConnection client(c);
        QString error;
        return client.open(&error) && client.call("TMethodAdmin.GetVersion").ok;
    };

    QString first;
    for (const bool allowPlain : {false, true}) {
        SCOPED_TRACE(allowPlain ? "plain allowed" : "TLS only");
        ini("TLS", "AllowPlain", allowPlain ? "1" : "0");
        ServerStartup s(hooks());
        s.SetListenAddress(QStringLiteral("127.0.0.1"));
        ASSERT_TRUE(s.ConnectDatabase());
        QString error;
        ASSERT_TRUE(s.StartServer(&error)) << error.toStdString();
        QFile cert(certFile);
        ASSERT_TRUE(cert.open(QIODevice::ReadOnly));
        const QString fingerprint = remote::certificateFingerprint(cert.readAll());
        EXPECT_EQ(s.Fingerprint(), fingerprint);
        if (first.isEmpty())
            first = fingerprint;
        EXPECT_EQ(fingerprint, first) << "a certificate is made once and kept";
        struct stat info
        {};
        ASSERT_EQ(::stat(QFile::encodeName(keyFile).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_TRUE(logText().contains(fingerprint)) << "the log shows the fingerprint to compare";
        EXPECT_TRUE(reaches(s, fingerprint));
        EXPECT_EQ(reaches(s, QString()), allowPlain);
        s.Stop();
    }

    // A key made readable to others by hand is made the owner's again.
    ASSERT_TRUE(
        QFile::setPermissions(keyFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    {
        ServerStartup s(hooks());
        s.SetListenAddress(QStringLiteral("127.0.0.1"));
        ASSERT_TRUE(s.ConnectDatabase());
        QString error;
        ASSERT_TRUE(s.StartServer(&error)) << error.toStdString();
        EXPECT_EQ(QFile::permissions(keyFile) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                  QFileDevice::Permissions());
    }

    // One file of the pair missing: the other is never overwritten, and nothing listens.
    ASSERT_TRUE(QFile::remove(keyFile));
    ServerStartup s(hooks());
    s.SetListenAddress(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(s.ConnectDatabase());
    QString error;
    EXPECT_FALSE(s.StartServer(&error));
    EXPECT_TRUE(error.contains(keyFile)) << error.toStdString();
    EXPECT_EQ(s.Server(), nullptr);
    QFile cert(certFile);
    ASSERT_TRUE(cert.open(QIODevice::ReadOnly));
    EXPECT_EQ(remote::certificateFingerprint(cert.readAll()), first);
}

TEST_F(Startup, ACertificateInPlaceIsReadBesideTheDatabaseAndAMissingOneMadeOnlyOnceTheDatabaseIsOpen)
{
    const QString certFile = home.file("server.crt");
    const QString keyFile = home.file("server.key");
    const auto served = [](ServerStartup &s) {
        QFile f(ProgramHome::file("server.crt"));
        if (!f.open(QIODevice::ReadOnly))
            return false;
        remote::ConnectionSettings c;
        c.kind = remote::ConnectionKind::Local;
        c.tcpPort = s.Server()->tcpPort();
        c.trust.fingerprint = remote::certificateFingerprint(f.readAll());
        c.timeoutMs = 5000;
        remote::RemoteConnection client(c);
        QString error;
        return s.Fingerprint() == c.trust.fingerprint && client.open(&error)
               && client.call("TMethodAdmin.GetVersion").ok;
    };
    ini("Connection", "Host", "(local)");
    ini("Connection", "Data source", "Clinic");
    {
        ServerStartup s(hooks());
        s.PrepareTls();
        EXPECT_FALSE(s.ConnectDatabase());
    }
    EXPECT_FALSE(QFile::exists(certFile)) << "a start without its database makes no certificate";
    EXPECT_FALSE(QFile::exists(keyFile));

    makeDatabase("Clinic");
    QString first;
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        ServerStartup s(hooks());
        s.SetListenAddress(QStringLiteral("127.0.0.1"));
        s.PrepareTls();
        ASSERT_TRUE(s.ConnectDatabase());
        QString error;
        ASSERT_TRUE(s.StartServer(&error)) << error.toStdString();
        EXPECT_TRUE(served(s));
        if (first.isEmpty())
            first = s.Fingerprint();
        EXPECT_EQ(s.Fingerprint(), first) << "the pair made at the first start is read at the next";
    }

    // A key in place that cannot be read: the start says why and nothing listens.
    {
        QFile key(keyFile);
        ASSERT_TRUE(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
        key.write("-----BEGIN PRIVATE KEY-----\nnot a key\n-----END PRIVATE KEY-----\n");
    }
    ServerStartup s(hooks());
    s.SetListenAddress(QStringLiteral("127.0.0.1"));
    s.PrepareTls();
    ASSERT_TRUE(s.ConnectDatabase());
    QString error;
    EXPECT_FALSE(s.StartServer(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(s.Server(), nullptr);
}

TEST_F(Startup, ACertificatePairThatCannotServeIsNamedWithItsFaultAndNothingListens)
{
    ini("Connection", "Host", "(local)");
    ini("Connection", "Data source", "Clinic");
    makeDatabase("Clinic");
    remote::TlsIdentity mine;
    remote::TlsIdentity another;
    QString error;
    ASSERT_TRUE(remote::makeSelfSignedIdentity({}, {}, &mine, &error)) << error.toStdString();
    ASSERT_TRUE(remote::makeSelfSignedIdentity({}, {}, &another, &error)) << error.toStdString();
    struct Case
    {
        const char *name;
        QByteArray certificate;
        QByteArray key;
        QString said; // in the error
    };
    const Case cases[] = {
        {"a key that is no key", mine.certificatePem,
         "-----BEGIN PRIVATE KEY-----\nnot a key\n-----END PRIVATE KEY-----\n",
         home.file("server.key") + " holds no private key"},
        {"a certificate that is none", "not a certificate\n", mine.keyPem,
         home.file("server.crt") + " holds no certificate"},
        {"the key of another pair", mine.certificatePem, another.keyPem,
         "The key of " + home.file("server.key") + " is not the key of the certificate " + home.file("server.crt")},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        for (const auto &[file, bytes] :
             {std::pair{home.file("server.crt"), k.certificate}, {home.file("server.key"), k.key}}) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
        ServerStartup s(hooks());
        s.SetListenAddress(QStringLiteral("127.0.0.1"));
        s.PrepareTls();
        ASSERT_TRUE(s.ConnectDatabase());
        EXPECT_FALSE(s.StartServer(&error));
        EXPECT_TRUE(error.contains(k.said)) << error.toStdString();
        EXPECT_EQ(s.Server(), nullptr);
    }
}

TEST_F(Startup, ThePortListensBeforeTheDatabaseOpensAndAPortInUseEndsTheStartBeforeIt)
{
    ini("Connection", "Host", "(local)");
    ini("Connection", "Data source", "Clinic");
    ini("Port", "HTTP", "0");
    makeDatabase("Clinic");
    const QStringList arguments = {QStringLiteral("HalvoranSvr"), QStringLiteral("--listen"),
                                   QStringLiteral("127.0.0.1")};
    QStringList told;
    const auto tell = [&told](const QString &m) { told << m; };

    // Another program listens on the port: the start ends before it opens the database.
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost, 0));
    const quint16 port = other.serverPort();
    ini("Port", "TCP", QString::number(port));
    {
        ServerStartup s(hooks());
        EXPECT_EQ(StartListening(s, arguments, false, tell, tell), std::optional<int>(1));
        EXPECT_TRUE(told.contains(PortInUseMessage())) << told.join(";").toStdString();
        EXPECT_EQ(upgrades, 0) << "the database was opened by a start that could not listen";
    }
    other.close();

    // A free port listens from before the database opens: a workstation that
    // connects meanwhile waits and is served once the server serves.
    ServerCertificate::Settings tls = ServerCertificate::Read();
    remote::TlsIdentity identity;
    bool made = false;
    QString error;
    ASSERT_TRUE(ServerCertificate::Ensure(tls, &identity, &made, &error)) << error.toStdString();
    remote::ConnectionSettings c;
    c.kind = remote::ConnectionKind::Local;
    c.tcpPort = port;
    c.trust.fingerprint = remote::certificateFingerprint(identity.certificatePem);
    c.timeoutMs = 20000;
    ServerStartup s(hooks());
    s.SetListenAddress(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(s.ReadPortSettings());
    ASSERT_TRUE(s.ReservePorts(&error)) << error.toStdString();
    std::future<bool> early = std::async(std::launch::async, [c] {
        remote::RemoteConnection client(c);
        QString why;
        return client.open(&why) && client.call(QStringLiteral("TMethodAdmin.GetVersion")).ok;
    });
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(probe, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(probe, reinterpret_cast<const sockaddr *>(&to), sizeof to), 0) << "nothing listens yet";
    ::close(probe);
    QThread::msleep(100); // the workstation's connection is made meanwhile
    EXPECT_EQ(upgrades, 0);
    s.PrepareTls();
    ASSERT_TRUE(s.ConnectDatabase()) << errors.join(";").toStdString();
    ASSERT_TRUE(s.StartServer(&error)) << error.toStdString();
    EXPECT_EQ(s.Server()->tcpPort(), port);
    EXPECT_TRUE(early.get()) << "the workstation that connected during the start was not served";
}

TEST_F(Startup, AfterAnUncleanStopTheFileIsCheckedBehindAnAnsweringServer)
{
    struct Case
    {
        const char *name;
        bool uncleanStop; // the marker of a server that had the file open is there
        bool damaged; // a page the start's own checks do not read is overwritten
        bool writesFirst; // the schema upgrade writes, before the server listens
    };
    const Case cases[] = {{"CleanStop", false, false, false},
                          {"UncleanSound", true, false, false},
                          {"UncleanDamaged", true, true, false},
                          {"UncleanSoundWrittenBeforeListening", true, false, true},
                          {"UncleanDamagedWrittenBeforeListening", true, true, true}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        const QString name = QString::fromLatin1(k.name);
        // The storage path is set: reading it writes nothing before the server listens.
        makeDatabase(name, "Create Table Notes (Note_id Integer Primary Key, Body VarChar(400));"
                           "Insert Into Settings Values (2, 'StoragePath', 'Documents', 0, 0);");
        const QString file = home.file("Data/" + name + ".db");
        int page = 0;
        {
            QString error;
            auto db = sql::SqlConnection::open(file, &error);
            ASSERT_TRUE(db) << error.toStdString();
            for (int i = 0; i < 300; ++i)
                ASSERT_TRUE(db->execute("Insert Into Notes Values (?, ?)", {i, QString(400, QChar(u'a' + i % 26))}).ok);
            page = db->executeNative("Select rootpage From sqlite_master Where name = 'Notes'")
                       .rows.value(0)
                       .value(0)
                       .toInt();
        }
        ASSERT_GT(page, 0);
        if (k.damaged) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            const QByteArray header = f.read(100);
            const int pageSize = quint8(header[16]) << 8 | quint8(header[17]);
            ASSERT_TRUE(f.seek(qint64(page - 1) * pageSize));
            f.write(QByteArray(pageSize, '\x5a'));
        }
        const QString marker = ServerStartup::OpenMarker(file);
        if (k.uncleanStop) {
            QFile m(marker);
            ASSERT_TRUE(m.open(QIODevice::WriteOnly));
        }
        ini("Connection", "Host", "(local)");
        ini("Connection", "Data source", name);
        errors.clear();

        ServerStartup::Hooks h = hooks();
        if (k.writesFirst) {
            h.upgradeSchema = [](const QString &, TvelAdoConnection &conn, QString *error) {
                if (conn.Exec("Insert Into Settings Values (8, 'x', 'y', 0, 0)"))
                    return true;
                *error = conn.ErrorMessage();
                return false;
            };
        }
        if (k.writesFirst && k.damaged) {
            // The upgrade's write waits for the check, which begins for it
            // rather than once the server listens, and is refused: nothing listens.
            {
                ServerStartup s(h);
                EXPECT_FALSE(s.ConnectDatabase());
                ASSERT_NE(s.FileCheck(), nullptr);
                EXPECT_TRUE(s.FileCheck()->begun());
            }
            EXPECT_TRUE(errors.join(";").contains("is damaged")) << errors.join(";").toStdString();
            EXPECT_TRUE(QFile::exists(marker)) << "a damaged file is checked again at the next start";
            continue;
        }
        ServerStartup s(h);
        s.SetListenAddress(QStringLiteral("127.0.0.1"));
        ASSERT_TRUE(s.ConnectDatabase()) << errors.join(";").toStdString();
        EXPECT_EQ(s.FileCheck() != nullptr, k.uncleanStop);
        EXPECT_TRUE(QFile::exists(marker)) << "the marker lives while the server has the file open";
        if (s.FileCheck()) {
            EXPECT_EQ(s.FileCheck()->begun(), k.writesFirst)
                << "the check takes nothing from the start before listening, unless a write waits for it";
        }
        QString error;
        ASSERT_TRUE(s.StartServer(&error)) << error.toStdString();
        if (s.FileCheck()) {
            EXPECT_TRUE(s.FileCheck()->begun()) << "the check runs once the server listens";
        }
        remote::ConnectionSettings c;
        c.kind = remote::ConnectionKind::Local;
        c.tcpPort = s.Server()->tcpPort();
        c.trust.fingerprint = s.Fingerprint();
        remote::RemoteConnection client(c);
        ASSERT_TRUE(client.open(&error)) << error.toStdString();
        EXPECT_TRUE(client.call("TMethodAdmin.GetVersion").ok) << "the server answers";

        // The server's own connection and one opened as a session opens its own.
        auto session = sql::SqlConnection::open(file, &error);
        ASSERT_TRUE(session) << error.toStdString();
        EXPECT_TRUE(session->execute("Select Count(*) From secUsers").ok) << "reads go on";
        const bool wrote = s.Conn().Exec("Insert Into Settings Values (9, 'x', 'y', 0, 0)");
        EXPECT_EQ(wrote, !k.damaged) << s.Conn().ErrorMessage().toStdString();
        const sql::SqlResult sessionWrite =
            session->execute("Update Settings Set Setting_value = 'z' Where Setting_id = 9");
        EXPECT_EQ(sessionWrite.ok, !k.damaged) << sessionWrite.error.toStdString();
        if (k.damaged) {
            EXPECT_TRUE(s.Conn().ErrorMessage().contains("is damaged")) << s.Conn().ErrorMessage().toStdString();
            EXPECT_TRUE(sessionWrite.error.contains("restore")) << sessionWrite.error.toStdString();
            EXPECT_TRUE(logText().contains("is damaged"));
        }
        EXPECT_EQ(s.FileCheck() && s.FileCheck()->passed(), k.uncleanStop && !k.damaged);
        session.reset();
        s.Stop();
        EXPECT_EQ(QFile::exists(marker), k.damaged) << "a damaged file is checked again at the next start";
    }
}

// The limits that keep idle and hostile connections from holding the server
// come from the settings file; a value that is not a whole number of 0 or
// more, or whose seconds overflow, keeps its default.
TEST_F(Startup, TheConnectionLimitsComeFromTheSettingsAndABadValueKeepsItsDefault)
{
    const remote::ServerOptions defaults;
    const remote::ServerOptions untouched = ServerStartup::ReadServerLimits();
    EXPECT_EQ(untouched.maxConnectionsPerAddress, defaults.maxConnectionsPerAddress);
    EXPECT_EQ(untouched.loginDeadlineMs, 10 * 1000);

    const struct
    {
        const char *section, *key, *value;
        int remote::ServerOptions::*field;
        int expected; // -1: the default
    } cases[] = {
        {"Port", "MaxConnections", "250", &remote::ServerOptions::maxConnections, 250},
        {"Port", "MaxConnectionsPerAddress", " 7 ", &remote::ServerOptions::maxConnectionsPerAddress, 7},
        {"Port", "MaxConnectionsPerAddress", "0", &remote::ServerOptions::maxConnectionsPerAddress, 0},
        {"Port", "MaxConnectionsPerAddress", "-3", &remote::ServerOptions::maxConnectionsPerAddress, -1},
        {"Port", "MaxConnectionsPerAddress", "many", &remote::ServerOptions::maxConnectionsPerAddress, -1},
        {"Port", "MaxConnectionsPerAddress", "99999999999", &remote::ServerOptions::maxConnectionsPerAddress, -1},
        {"Port", "LoginDeadlineSeconds", "3", &remote::ServerOptions::loginDeadlineMs, 3000},
        {"Port", "LoginDeadlineSeconds", "2.5", &remote::ServerOptions::loginDeadlineMs, -1},
        {"Port", "LoginDeadlineSeconds", "3000000", &remote::ServerOptions::loginDeadlineMs, -1}, // past an int of ms
        {"Port", "LoginIdleSeconds", "90", &remote::ServerOptions::loginIdleMs, 90000},
        {"Port", "StallSeconds", "", &remote::ServerOptions::stallMs, -1},
        {"Port", "MaxSessions", "12", &remote::ServerOptions::maxHttpSessions, 12},
        {"Port", "PartsIdleSeconds", "5", &remote::ServerOptions::providerIdleMs, 5000},
        {"Connection", "CommandTimeout", "600", &remote::ServerOptions::statementLimitMs, 600000},
        {"Port", "MaxConnectionsPerUser", "20", &remote::ServerOptions::maxConnectionsPerUser, 20},
        {"Port", "MaxConnectionsPerSession", "x", &remote::ServerOptions::maxConnectionsPerSession, -1},
        {"Port", "MaxConnectionsPerSession", "2", &remote::ServerOptions::maxConnectionsPerSession, 2},
        {"Port", "ReservedConnections", "50", &remote::ServerOptions::reservedConnections, 50},
        {"Port", "ReservedPerAddress", "3", &remote::ServerOptions::reservedPerAddress, 3},
        {"Port", "StatementWaitSeconds", "2", &remote::ServerOptions::clientCallWaitMs, 2000},
        {"Port", "StatementWaitSeconds", "0", &remote::ServerOptions::clientCallWaitMs, 0},
        {"Port", "StatementWaitSeconds", "-1", &remote::ServerOptions::clientCallWaitMs, -1},
        {"Port", "StatementsKeptForAdmin", "1", &remote::ServerOptions::clientCallsKeptForAdmin, 1},
        {"Port", "StatementsKeptForIdle", "3", &remote::ServerOptions::clientCallsKeptForIdle, 3},
        {"Port", "MaxStatementsPerUser", "6", &remote::ServerOptions::maxClientCallsPerUser, 6},
        {"Port", "MaxStatementsPerUser", "four", &remote::ServerOptions::maxClientCallsPerUser, -1},
        {"Port", "MaxStatements", "0", &remote::ServerOptions::maxClientCalls, 0},
        {"Port", "MaxStatements", "24", &remote::ServerOptions::maxClientCalls, 24},
        {"Port", "PartsTempIdleSeconds", "4", &remote::ServerOptions::providerTempIdleMs, 4000},
        {"Port", "PartsTempIdleSeconds", "-10", &remote::ServerOptions::providerTempIdleMs, -1},
        {"Connection", "WriteCommandTimeout", "3", &remote::ServerOptions::writeLimitMs, 3000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        ini(QString::fromLatin1(c.section), QString::fromLatin1(c.key), QString::fromLatin1(c.value));
        const remote::ServerOptions read = ServerStartup::ReadServerLimits();
        EXPECT_EQ(read.*c.field, c.expected < 0 ? defaults.*c.field : c.expected);
    }
    // Sizes and paces, read in their units.
    constexpr qint64 MB = 1024 * 1024;
    const struct
    {
        const char *section, *key, *value;
        qint64 remote::ServerOptions::*field;
        qint64 expected; // -1: the default
    } sizes[] = {
        {"Port", "LargeMessagesMB", "64", &remote::ServerOptions::maxLargeMessagesBytes, 64 * MB},
        {"Port", "LargeMessageMinKBps", "4", &remote::ServerOptions::largeMessageMinBytesPerSecond, 4 * 1024},
        {"Port", "LargeMessageMinKBps", "0", &remote::ServerOptions::largeMessageMinBytesPerSecond, 0},
        {"Port", "LargeMessageMinKBps", "slow", &remote::ServerOptions::largeMessageMinBytesPerSecond, -1},
        {"Port", "LargeMessageMinKBps", "9999999", &remote::ServerOptions::largeMessageMinBytesPerSecond, -1},
        {"Port", "LargeMessagesUserMB", "32", &remote::ServerOptions::maxUserLargeMessagesBytes, 32 * MB},
        {"Port", "LargeMessageWholeKBps", "128", &remote::ServerOptions::largeMessageWholeBytesPerSecond, 128 * 1024},
        {"Port", "LargeMessageWholeKBps", "0", &remote::ServerOptions::largeMessageWholeBytesPerSecond, 0},
        {"Port", "MaxUnsentMB", "100", &remote::ServerOptions::maxUnsentBytes, 100 * MB},
        {"Port", "CallMemoryMB", "512", &remote::ServerOptions::callMemoryBytes, 512 * MB},
        {"Port", "CallMemoryUserMB", "128", &remote::ServerOptions::callMemoryUserBytes, 128 * MB},
        {"Port", "CallMemoryUserMB", "-1", &remote::ServerOptions::callMemoryUserBytes, -1},
        {"Connection", "TempStatementMB", "50", &remote::ServerOptions::tempStatementBytes, 50 * MB},
        {"Connection", "TempTotalMB", "800", &remote::ServerOptions::tempTotalBytes, 800 * MB},
        {"Connection", "TempUserMB", "100", &remote::ServerOptions::tempUserBytes, 100 * MB},
        {"Connection", "TempUserMB", "lots", &remote::ServerOptions::tempUserBytes, -1},
    };
    for (const auto &c : sizes) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        ini(QString::fromLatin1(c.section), QString::fromLatin1(c.key), QString::fromLatin1(c.value));
        const remote::ServerOptions read = ServerStartup::ReadServerLimits();
        EXPECT_EQ(read.*c.field, c.expected < 0 ? defaults.*c.field : c.expected);
    }
    // The rows a user keeps of his own.
    EXPECT_EQ(ServerStartup::ReadOwnRowsLimit(), RowWriteGuard::OwnRowsDefault);
    const struct
    {
        const char *value;
        int expected;
    } ownRows[] = {
        {"250", 250}, {"0", 0}, {"-5", RowWriteGuard::OwnRowsDefault}, {"some", RowWriteGuard::OwnRowsDefault}};
    for (const auto &c : ownRows) {
        SCOPED_TRACE(std::string("OwnRowsPerUser=") + c.value);
        ini(QStringLiteral("Connection"), QStringLiteral("OwnRowsPerUser"), QString::fromLatin1(c.value));
        EXPECT_EQ(ServerStartup::ReadOwnRowsLimit(), c.expected);
    }
}
