// The server's start-up sequence without windows.
#include "server/startup/ServerStartup.h"

#include "server/startup/AdoSettingsStore.h"
#include "server/startup/AppServer.h"
#include "common/ProgramLog.h"
#include "platform/base/ProgramHome.h"
#include "platform/sql/BackupCommands.h"
#include "platform/sql/SqlConnection.h"
#include "platform/sql/WriteQueue.h"
#include "server/database/BackupRules.h"
#include "server/security/RowWriteGuard.h"
#include "server/startup/ServerCertificate.h"
#include "platform/remote/TlsStream.h"
#include "toolkit/core/IniFile.h"
#include "toolkit/core/LogFile.h"
#include "toolkit/core/VelDates.h"
#include "toolkit/core/VelLanguage.h"
#include "toolkit/core/VelLetters.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

namespace {

// When the database's log passes its limit, rows a session keeps for a later
// part that a fetch asked for within this time are spared: a client reading
// its parts one after the other goes on.
constexpr int HeldRowsSparedMs = 500;

IniFile settingsFile()
{
    return IniFile(ProgramHome::iniFile());
}

// The settings file read once, for the readers of many of its values.
IniSnapshot settings()
{
    return IniSnapshot(ProgramHome::iniFile());
}

// 0 means "not set" to the callers. It is given for a missing key, for text that is no number and
// for a port outside 1 to 65535: " 8080 " gives 8080, "70000" and "80a" give 0.
int portValue(const std::optional<QString> &text)
{
    if (!text)
        return 0;
    bool ok = false;
    const int port = text->trimmed().toInt(&ok);
    return ok && port > 0 && port <= 65535 ? port : 0;
}

QString appPath()
{
    QString home = ProgramHome::path();
    if (!home.endsWith(QLatin1Char('/')))
        home += QLatin1Char('/');
    return home;
}

// The file begins with SQLite's 16 bytes and a page size that is a power of
// two from 512 to 65536 (1 stands for 65536).
bool hasDatabaseHeader(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = f.read(100);
    // The length 16 is given explicitly because the zero byte at the end belongs to the signature.
    if (header.size() < 100 || !header.startsWith(QByteArray("SQLite format 3\0", 16)))
        return false;
    // The size is big-endian in bytes 16 and 17: 0x10 0x00 gives 16 * 256 = 4096. A power of two
    // shares no bit with the number below it: 4096 & 4095 is 0, while 5000 & 4999 is not.
    const int size = quint8(header[16]) << 8 | quint8(header[17]);
    const int pageSize = size == 1 ? 65536 : size;
    return pageSize >= 512 && (pageSize & (pageSize - 1)) == 0;
}

} // namespace

ServerStartup::ServerStartup(Hooks hooks) : m_hooks(std::move(hooks)) {}

// A start that ended half-way is undone here too: Stop accepts a server, keeper or file that was
// never set.
ServerStartup::~ServerStartup()
{
    Stop();
}

// The TCP port alone decides: with one in the settings nobody is asked, and an HTTP port of 0
// means no HTTP listener. Otherwise the askPorts hook supplies both, and false comes back when
// there is no hook, the hook declines, or its TCP port is out of range.
bool ServerStartup::ReadPortSettings()
{
    const IniSnapshot ini = settings();
    m_ports.tcp = portValue(ini.readText(QStringLiteral("Port"), QStringLiteral("TCP")));
    m_ports.http = portValue(ini.readText(QStringLiteral("Port"), QStringLiteral("HTTP")));
    if (m_ports.tcp != 0)
        return true;
    ServerPorts asked;
    if (!m_hooks.askPorts || !m_hooks.askPorts(&asked) || asked.tcp <= 0 || asked.tcp > 65535)
        return false;
    QString error;
    IniFile writable = settingsFile();
    // A failed write is shown but does not end the start: the chosen ports serve this run all the
    // same. The HTTP port is not written once the TCP write has failed.
    if (!writable.writeText(QStringLiteral("Port"), QStringLiteral("TCP"), QString::number(asked.tcp), &error)
        || !writable.writeText(QStringLiteral("Port"), QStringLiteral("HTTP"), QString::number(asked.http), &error)) {
        if (m_hooks.showError)
            m_hooks.showError(error);
    }
    m_ports = asked;
    return true;
}

ServerConnection ServerStartup::ReadConnectionSettings()
{
    const IniSnapshot ini = settings();
    const QString section = QStringLiteral("Connection");
    const QString password = ini.readText(section, QStringLiteral("Password")).value_or(QStringLiteral("jx"));
    const QString user = ini.readText(section, QStringLiteral("User name")).value_or(password);
    ServerConnection s;
    // The fallback "***" marks a server with no database configured: ConnectDatabase then goes to
    // the wizard, and the daily backup is skipped.
    s.host = ini.readText(section, QStringLiteral("Host")).value_or(QStringLiteral("***"));
    s.dataSource = ini.readText(section, QStringLiteral("Data source")).value_or(QString());
    s.databasePath = ini.readText(section, QStringLiteral("Database path")).value_or(QString()).trimmed();
    // A stored login that is not letter pairs is taken as it is.
    const TextResult u = Vel::DecodeLetters(user);
    const TextResult p = Vel::DecodeLetters(password);
    s.user = u.ok() ? u.text : user;
    s.password = p.ok() ? p.text : password;
    return s;
}

// This text goes to the upgradeSchema hook; the file itself is opened by its name. A login with
// either part filled gives the user form, and only an empty user and password together give
// integrated security.
QString ServerStartup::ConnectionText(const ServerConnection &s)
{
    QString text = QStringLiteral("Provider=SQLOLEDB.1;Initial Catalog=") + s.dataSource + QLatin1Char(';')
                   + QStringLiteral("Data Source=") + s.host + QLatin1Char(';');
    if (!s.user.isEmpty() || !s.password.isEmpty())
        text += QStringLiteral("Persist Security Info=True;User ID=") + s.user + QStringLiteral(";Password=")
                + s.password + QLatin1Char(';');
    else
        text += QStringLiteral("Integrated Security=SSPI;Persist Security Info=False;");
    return text;
}

// With home "/srv/h" and data source "Shop" the file is /srv/h/Data/Shop.db, or /data/Shop.db when
// the database path is "/data". An empty data source would give just ".db", so openDatabase
// refuses it before using the file.
QString ServerStartup::DatabaseFileFor(const QString &home, const ServerConnection &settings)
{
    const QString folder =
        settings.databasePath.isEmpty() ? QDir(home).filePath(QStringLiteral("Data")) : settings.databasePath;
    return QDir(folder).filePath(settings.dataSource + QStringLiteral(".db"));
}

// True only with a database open. When the runWizard hook leaves m_conn connected, the file name
// and storage path are taken from it; otherwise the settings are read again, as the wizard may
// have changed them, and opened in the ordinary way.
bool ServerStartup::wizard()
{
    if (!m_hooks.runWizard) {
        if (m_hooks.showError)
            m_hooks.showError(QStringLiteral("No database is configured (section Connection of %1). Create one with "
                                             "\"HalvoranSvr --create-database\" or the setup wizard.")
                                  .arg(ProgramHome::iniFile()));
        return false;
    }
    if (!m_hooks.runWizard(m_conn))
        return false;
    if (m_conn.Connected()) {
        m_databaseFile = m_conn.Connection()->fileName();
        m_storagePath = TvelAdoConnection::VariantText(m_conn.ReadSetting(2, QString()));
        return true;
    }
    QString error;
    if (openDatabase(ReadConnectionSettings(), &error))
        return true;
    if (m_hooks.showError)
        m_hooks.showError(error);
    return false;
}

// Runs before SQLite opens the file, so that a missing right, an empty file or a foreign header is
// told in plain words. CheckDatabaseTables goes on from there once a connection is open.
bool ServerStartup::CheckDatabaseFile(const QString &file, QString *error)
{
    // Readable by the server's owner only, its log and shared-memory files too.
    for (const QString &f : {file, file + QStringLiteral("-wal"), file + QStringLiteral("-shm")}) {
        // Nobody else's bits; the owner's write bit stays as it is: a file
        // made read-only is told as such below, not made writable.
        if (QFileInfo::exists(f))
            QFile::setPermissions(f, QFile::permissions(f) & (QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
    QFile readable(file);
    char first = 0;
    // Opening can succeed where reading fails, so one byte is read as well. An empty file reads 0
    // bytes and passes here, to be told apart below; only a negative result is a failure.
    if (!readable.open(QIODevice::ReadOnly) || readable.read(&first, 1) < 0) {
        *error = QStringLiteral("The database file %1 cannot be read (%2). The server does not serve it: check that "
                                "the account the server runs under may read and write it, and the disk it is on.")
                     .arg(file, readable.errorString());
        return false;
    }
    readable.close();
    // SQLite would take a file of no bytes for a new, empty database.
    if (QFileInfo(file).size() == 0) {
        *error = QStringLiteral("The database file %1 is empty: it is not a Halvoran database. The server does not "
                                "serve it: restore the database from a backup.")
                     .arg(file);
        return false;
    }
    if (!hasDatabaseHeader(file)) {
        *error = QStringLiteral("The database file %1 is damaged (its header is not a database's). The server does "
                                "not serve it: restore the database from a backup.")
                     .arg(file);
        return false;
    }
    return CheckWritable(file, error);
}

namespace {

// Only errors that mean writing is not allowed count. A full disk (ENOSPC) does not: the start
// goes on, and DiskFullMessage explains it if the opening then fails.
bool refusesWriting(int error)
{
    return error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY;
}

// The effective user is the one file rights are checked against. An account need not have a passwd
// entry, so its number stands in for the name.
QString accountName()
{
    const passwd *account = ::getpwuid(::geteuid());
    return account ? QString::fromLocal8Bit(account->pw_name) : QString::number(::geteuid());
}

} // namespace

// Tries real opens, because permission bits do not show a read-only mount. Call it only while this
// process has no connection to the file, as openDatabase does after m_conn.Close(): closing any
// descriptor of a file drops the process's POSIX locks on it, SQLite's among them.
bool ServerStartup::CheckWritable(const QString &file, QString *error)
{
    // The file itself: every save writes it (at the latest when its log is
    // copied in).
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CLOEXEC);
    const int fileError = fd < 0 ? errno : 0;
    if (fd >= 0)
        ::close(fd);
    if (refusesWriting(fileError)) {
        *error = QStringLiteral("The database file %1 is read-only for the server (%2): it could keep no save. The "
                                "server does not serve it: let the account the server runs under (%3) write the "
                                "file (its permissions, its owner, a disk mounted read-only), then start the server "
                                "again.")
                     .arg(file, QString::fromLocal8Bit(std::strerror(fileError)), accountName());
        return false;
    }
    // Beside it: the log and shared-memory files, and the open marker.
    const QString folder = QFileInfo(file).absolutePath();
    // Making and removing a file shows whether SQLite could create its own files here. O_TRUNC
    // lets a probe left by a killed start be used again.
    const QByteArray probe = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".write-check")));
    const int made = ::open(probe.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int folderError = made < 0 ? errno : 0;
    if (made >= 0) {
        ::close(made);
        ::unlink(probe.constData());
    }
    if (refusesWriting(folderError)) {
        *error = QStringLiteral("The folder of the database %1 is read-only for the server (%2): the server keeps "
                                "the database's log and shared-memory files beside the file %3 and could keep no "
                                "save. The server does not serve it: let the account the server runs under (%4) "
                                "write in that folder, then start the server again.")
                     .arg(folder, QString::fromLocal8Bit(std::strerror(folderError)), file, accountName());
        return false;
    }
    return true;
}

// These tables stand for the whole schema. They are looked for before the upgrade runs, so that it
// does not start changing a database that is not the server's.
bool ServerStartup::CheckDatabaseTables(sql::SqlConnection &db, const QString &file, QString *error)
{
    for (const char *table : {"secUsers", "secUsersList", "Settings"}) {
        if (!db.tableExists(QString::fromLatin1(table))) {
            *error = QStringLiteral("The database file %1 lacks the table %2: it is empty or not a Halvoran "
                                    "database. The server does not serve it.")
                         .arg(file, QString::fromLatin1(table));
            return false;
        }
    }
    // The number is not used: counting makes SQLite read the table or one of its indexes, and
    // damage met there comes back as an error. A count of 0 passes.
    const sql::SqlResult users = db.executeNative(QStringLiteral("Select Count(*) From secUsers"));
    if (!users.ok) {
        *error = QStringLiteral("The database file %1 is damaged (%2). The server does not serve it: restore the "
                                "database from a backup.")
                     .arg(file, users.error);
        return false;
    }
    return true;
}

// Works on a connection of its own, apart from the serving one. A file that cannot be opened
// counts as Damaged; Stopped leaves *error untouched. The stop flag may be null.
ServerStartup::FullCheckResult ServerStartup::FullCheck(const QString &file,
                                                        std::shared_ptr<const std::atomic<bool>> stop, QString *error)
{
    QString why;
    const std::unique_ptr<sql::SqlConnection> db = sql::SqlConnection::open(file, &why);
    if (!db) {
        *error = why;
        return FullCheckResult::Damaged;
    }
    db->setStopFlag(stop);
    // quick_check leaves out the comparison of indexes with their tables, so it ends sooner than
    // integrity_check on a large file.
    const sql::SqlResult check = db->executeNative(QStringLiteral("PRAGMA quick_check"));
    // Looked at before the verdict: a check broken off by the flag may end with an error, which
    // would otherwise be taken for damage.
    if (stop && stop->load())
        return FullCheckResult::Stopped;
    const QString verdict = check.ok && !check.rows.isEmpty() ? check.rows.first().value(0).toString() : check.error;
    if (verdict == QLatin1String("ok"))
        return FullCheckResult::Sound;
    *error = QStringLiteral("The database file %1 is damaged (%2). The server refuses every change to it: restore "
                            "the database from a backup.")
                 .arg(file, LogFile::cutText(verdict).left(300));
    return FullCheckResult::Damaged;
}

// Every connection of the process to `file` passes its gate; a marker left by
// an unclean stop holds the gate while the full check runs.
void ServerStartup::guardFile(const QString &file)
{
    // Lets go of a file guarded earlier, for example when the upgrade failed after guardFile and
    // the wizard then led to another opening.
    releaseFile();
    sql::WriteGate::useArabic(Vel::AppRightToLeft());
    sql::SqlConnection::setDiskFullText(Vel::LangText(
        QStringLiteral("قرص قاعدة البيانات ممتلئ: %1 لا يتسع لشيء آخر، فلم يُحفظ. على مسؤول النظام أن يُفرغ مساحة "
                       "على هذا القرص."),
        QStringLiteral("The disk of the database is full: %1 takes nothing more, so the save was not kept. The "
                       "administrator must free space on that disk.")));
    sql::WriteQueue::setSlowDiskText(Vel::LangText(
        QStringLiteral("قرص قاعدة البيانات أبطأ من اللازم: ما زالت الحفظات السابقة تُنسخ إلى قاعدة البيانات فلم "
                       "يُحفظ هذا. أعد الحفظ بعد قليل، وإن تكرر ذلك فقاعدة البيانات تحتاج إلى قرص أسرع."),
        QStringLiteral("The disk of the database is too slow: the saves already made are still being copied into the "
                       "database, so this one was not made. Save it again in a moment; if this goes on, the "
                       "database needs a faster disk.")));
    m_gate = sql::WriteGate::forFile(file);
    // Noticed after a commit (before its save is answered) or by the log's
    // keeper between saves: from then on every write is refused.
    m_gate->onLost([this] { tellFileLost(nullptr); });
    // The marker has to be looked for before it is written below; once written, it would make
    // every start look like one after an unclean stop. The check is only prepared here and begun
    // by StartServer.
    const QString marker = OpenMarker(file);
    if (QFileInfo::exists(marker))
        m_check = std::make_unique<BackgroundFileCheck>(file, m_gate);
    QFile mark(marker);
    // Opening for writing is enough to create the marker. A failure is only logged: the file is
    // served, but an unclean stop would then go unnoticed at the next start.
    if (!mark.open(QIODevice::WriteOnly))
        AppendLog(QStringLiteral("CheckDatabaseFile:Cannot write ") + marker + QStringLiteral(": ")
                  + mark.errorString());
    m_markedFile = file;
}

// A clean stop: the marker goes unless the file's check found it damaged or
// did not end, so that the next start checks it again.
void ServerStartup::releaseFile()
{
    if (m_check)
        m_check->stop();
    // A file lost while open keeps its marker too: what is put back in its
    // place is checked whole at the next start.
    if (m_gate)
        m_gate->lostNow();
    // A file without a check counts as sound: no marker was found when it was opened, so there was
    // nothing to prove.
    const bool sound = (!m_check || m_check->passed()) && !(m_gate && m_gate->lost());
    if (!m_markedFile.isEmpty() && sound)
        QFile::remove(OpenMarker(m_markedFile));
    m_check.reset();
    // The callback captures this object, so it is taken off before the gate is let go: a gate
    // still held elsewhere must not call into a stopped start-up.
    if (m_gate)
        m_gate->onLost(nullptr);
    m_gate.reset();
    m_markedFile.clear();
}

// The steps go from reading to changing: name and existence, leftovers of a restore, the file, the
// tables, the guard, and last the upgrade. Each failure sets *error, and one after the opening
// also closes the connection. m_databaseFile and m_storagePath are set only on success.
bool ServerStartup::openDatabase(const ServerConnection &settings, QString *error)
{
    const QString file = DatabaseFileFor(ProgramHome::path(), settings);
    if (settings.dataSource.trimmed().isEmpty()) {
        *error = QStringLiteral("No database is named: key \"Data source\" of section Connection in %1 is empty.")
                     .arg(ProgramHome::iniFile());
        return false;
    }
    // SQLite by default creates a file that is missing, so a mistyped name is caught here before
    // it can become a new, empty database.
    if (!QFileInfo::exists(file)) {
        *error = QStringLiteral("The database \"%1\" does not exist: its file %2 is missing. Restore it from a "
                                "backup, or correct \"Data source\" and \"Database path\" of section Connection "
                                "in %3.")
                     .arg(settings.dataSource, file, ProgramHome::iniFile());
        return false;
    }
    // One connection checks, upgrades and then serves the file: each
    // connection opened reads the whole schema again.
    m_conn.Close();
    RemoveRestoreLeftovers(file);
    if (!CheckDatabaseFile(file, error))
        return false;
    // Opening writes beside the file (its log and shared-memory files), the
    // upgrade and the settings into it: on a full disk any of them fails,
    // with SQLite's word for it often only "disk I/O error".
    const auto failed = [&](const QString &why) {
        m_conn.Close();
        // why can be *error itself, as some calls below pass it, so *error is written only after
        // the message has been made from why.
        const QString full = DiskFullMessage(file, why);
        *error = full.isEmpty() ? why : full;
        return false;
    };
    if (!m_conn.Open(file))
        return failed(m_conn.ErrorMessage());
    if (!CheckDatabaseTables(*m_conn.Connection(), file, error))
        return failed(*error);
    // Guarded before the upgrade, so that a crash in the middle of it leaves the marker and the
    // next start checks the whole file.
    guardFile(file);
    if (m_hooks.upgradeSchema && !m_hooks.upgradeSchema(ConnectionText(settings), m_conn, error))
        return failed(*error);
    m_databaseFile = file;
    m_storagePath = TvelAdoConnection::VariantText(m_conn.ReadSetting(2, QString()));
    return true;
}

// Leftovers do not stop the start: what was removed is logged, and so is what has to be removed by
// hand.
void ServerStartup::RemoveRestoreLeftovers(const QString &file)
{
    const sql::RestoreLeftovers found = sql::removeRestoreLeftovers(file);
    if (!found.removed.isEmpty())
        AppendLog(QStringLiteral("Database:A restore of %1 did not end (the server stopped during it): its work files "
                                 "were removed: %2")
                      .arg(file, found.removed.join(QStringLiteral(", "))));
    if (!found.left.isEmpty())
        AppendLog(QStringLiteral("Database:A restore of %1 did not end, and left what is not a plain file under the "
                                 "names of its work files: %2. Remove them before the next restore.")
                      .arg(file, found.left.join(QStringLiteral(", "))));
}

// Empty when the folder still takes a write, and the caller then shows the first failure's own
// text. The disk is asked directly, so nothing has to be read out of SQLite's wording.
QString ServerStartup::DiskFullMessage(const QString &file, const QString &failure)
{
    const QString folder = QFileInfo(file).absolutePath();
    const QString why = DiskRefusal(folder);
    if (why.isEmpty())
        return QString();
    return QStringLiteral("The disk of the database is full: %1 takes nothing more (%2, %3 bytes free), so the "
                          "server cannot open the database file %4 (%5). Free space on that disk, then start the "
                          "server again.")
        .arg(folder, why)
        .arg(QStorageInfo(folder).bytesAvailable())
        .arg(file, failure);
}

QString ServerStartup::DiskRefusal(const QString &folder)
{
    // A small file written there tells, by the system's own answer.
    const QByteArray probe = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".space-check")));
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    int refused = fd < 0 ? errno : 0;
    // Creating a file can still succeed on a full disk; writing 64 KiB into it asks for free
    // blocks.
    const QByteArray block(64 * 1024, '\0');
    // A write may take only part: after 40000 of 65536 bytes the next call offers the remaining
    // 25536. An interrupted call is repeated, and a result of 0 counts as a full disk, since errno
    // tells nothing then.
    for (qsizetype done = 0; fd >= 0 && done < block.size();) {
        const ssize_t n = ::write(fd, block.constData() + done, size_t(block.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            refused = n < 0 ? errno : ENOSPC;
            break;
        }
        done += n;
    }
    if (fd >= 0) {
        ::close(fd);
        ::unlink(probe.constData());
    }
    // Another error, such as a missing right, gives an empty text: it is no sign of a full disk.
    switch (refused) {
    case ENOSPC:
        return QStringLiteral("no space is left on it");
    case EDQUOT:
        return QStringLiteral("the disk quota of the server's account is used up");
    case EFBIG:
        return QStringLiteral("the server may write no larger file: its file size limit");
    default:
        return QString();
    }
}

// Without a configured host the wizard is the only way. A configured database that fails is told
// first, and true can still come back when the wizard then opens one. The hook is tested before
// that second call, so that wizard() does not add its message that no database is configured.
bool ServerStartup::ConnectDatabase()
{
    const ServerConnection settings = ReadConnectionSettings();
    if (settings.host == QLatin1String("***"))
        return wizard();
    QString error;
    if (openDatabase(settings, &error))
        return true;
    if (m_hooks.showError)
        m_hooks.showError(error);
    // A database is configured: what is wrong with it is said, and only
    // where the wizard can be shown is it offered.
    return m_hooks.runWizard && wizard();
}

// With onlyInPlace set, a missing file returns ready as false and nothing is made; without it,
// Ensure may make the pair. ready means that the attempt was made, not that it succeeded: success
// is a context that is set.
ServerStartup::Tls ServerStartup::makeTls(bool onlyInPlace)
{
    Tls tls;
    tls.settings = ServerCertificate::Read();
    if (onlyInPlace && (!QFileInfo::exists(tls.settings.certificateFile) || !QFileInfo::exists(tls.settings.keyFile)))
        return tls;
    tls.ready = true;
    // The pair is decoded once, by the context made of it; what is wrong
    // with one it refuses is told as a whole read of the pair tells it.
    remote::TlsIdentity identity;
    if (ServerCertificate::Ensure(tls.settings, &identity, &tls.made, &tls.error,
                                  ServerCertificate::Check::FilesOnly)) {
        tls.context = remote::TlsServerContext::make(identity, &tls.error);
        QString why;
        bool made = false;
        // This Ensure uses the default Check::Whole. Should it find nothing wrong, the context's
        // own text stays in tls.error.
        if (!tls.context && !ServerCertificate::Ensure(tls.settings, &identity, &made, &why))
            tls.error = why;
    }
    return tls;
}

// Both ports or none: when the HTTP port fails, the TCP one is given back. The sockets are held
// until StartServer hands them over, so no other program can take a port while the database is
// opened and upgraded.
bool ServerStartup::ReservePorts(QString *error)
{
    closeReservedPorts();
    m_tcpSocket = remote::RemoteServer::openListener(m_address, quint16(m_ports.tcp), error);
    if (m_tcpSocket < 0) {
        *error = QStringLiteral("Could not listen on TCP port %1: %2").arg(m_ports.tcp).arg(*error);
        return false;
    }
    if (m_ports.http != 0) {
        m_httpSocket = remote::RemoteServer::openListener(m_address, quint16(m_ports.http), error);
        if (m_httpSocket < 0) {
            *error = QStringLiteral("Could not listen on HTTP port %1: %2").arg(m_ports.http).arg(*error);
            closeReservedPorts();
            return false;
        }
    }
    return true;
}

// Each member becomes -1 as its socket is closed, so a second call cannot close a descriptor whose
// number has since been given to something else.
void ServerStartup::closeReservedPorts()
{
    for (int *socket : {&m_tcpSocket, &m_httpSocket})
        if (*socket >= 0)
            ::close(std::exchange(*socket, -1));
}

// Only a pair already in place is read here. Making one waits for StartServer, which needs the
// database connected, so a start that fails on the database leaves no new certificate behind. The
// lambda captures nothing, so the thread does not touch this object's members.
void ServerStartup::PrepareTls()
{
    m_tls = std::async(std::launch::async, [] { return makeTls(true); });
}

bool ServerStartup::StartServer(QString *error)
{
    if (!m_conn.Connected()) {
        *error = QStringLiteral("The database is not connected");
        return false;
    }
    // get() waits for the thread of PrepareTls and empties the future. Where PrepareTls was not
    // called or found no complete pair, ready is false and the certificate is read or made here.
    Tls tls = m_tls.valid() ? m_tls.get() : Tls();
    if (!tls.ready)
        tls = makeTls(false);
    if (!tls.context) {
        *error = tls.error;
        return false;
    }
    // Taken now, because the context is moved into the options below.
    m_fingerprint = tls.context->fingerprint();
    AppendLog(QStringLiteral("%1 server certificate %2, SHA-256 fingerprint %3%4")
                  .arg(tls.made ? QStringLiteral("Made the") : QStringLiteral("Serving the"),
                       tls.settings.certificateFile, m_fingerprint,
                       tls.settings.allowPlain ? QStringLiteral("; plain connections allowed too") : QString()));
    auto server = MakeAppServer(m_databaseFile);
    RowWriteGuard::SetOwnRowsLimit(ReadOwnRowsLimit());
    remote::ServerOptions options = ReadServerLimits();
    options.tls = std::move(tls.context);
    options.allowPlain = tls.settings.allowPlain;
    options.address = m_address;
    options.tcpPort = quint16(m_ports.tcp);
    options.http = m_ports.http != 0;
    options.httpPort = quint16(m_ports.http);
    // The server takes the reserved sockets over, whether it starts or not.
    options.tcpSocket = std::exchange(m_tcpSocket, -1);
    options.httpSocket = options.http ? std::exchange(m_httpSocket, -1) : -1;
    closeReservedPorts();
    // On failure m_server stays empty and the new server is destroyed on return; the database file
    // stays guarded until Stop.
    if (!server->start(options, error))
        return false;
    m_server = std::move(server);
    // The full check after an unclean stop runs behind the answering server.
    if (m_check)
        m_check->begin();
    // A plain pointer is enough for the keeper's callback, because Stop destroys the keeper before
    // the server.
    remote::RemoteServer *serving = m_server.get();
    m_walKeeper = std::make_unique<sql::WalKeeper>(
        m_databaseFile, ReadLogLimits(),
        [serving](qint64 logBytes) {
            const QString why = QStringLiteral("its rows were given up: the database's log grew past its limit while "
                                               "they waited");
            const int asked = serving->giveUpWaitingRows(HeldRowsSparedMs, why);
            if (asked > 0)
                AppendLog(
                    QStringLiteral("WalKeeper:The database's log has %1 MiB, held by rows waiting for a later part: "
                                   "%2 sessions were asked to give them up")
                        .arg(logBytes / (1024 * 1024))
                        .arg(asked));
        },
        [this](const sql::WalKeeper::Kept &kept) { tellFileLost(&kept); });
    return true;
}

remote::ServerOptions ServerStartup::ReadServerLimits()
{
    const IniSnapshot ini = settings();
    remote::ServerOptions o;
    // A missing, unreadable or negative value keeps the default.
    const auto number = [&ini](const char *section, const char *key, int fallback, int scale = 1) {
        bool ok = false;
        const int value = ini.readText(QString::fromLatin1(section), QString::fromLatin1(key))
                              .value_or(QString())
                              .trimmed()
                              .toInt(&ok);
        // Seconds become milliseconds: "30" with scale 1000 gives 30000. The division keeps the
        // product within an int: with 1000 the largest value taken is 2147483, and a larger one
        // keeps the default. 0 is taken as it is.
        return ok && value >= 0 && value <= std::numeric_limits<int>::max() / scale ? value * scale : fallback;
    };
    o.maxConnections = number("Port", "MaxConnections", o.maxConnections);
    o.maxConnectionsPerAddress = number("Port", "MaxConnectionsPerAddress", o.maxConnectionsPerAddress);
    o.maxConnectionsPerUser = number("Port", "MaxConnectionsPerUser", o.maxConnectionsPerUser);
    o.maxConnectionsPerSession = number("Port", "MaxConnectionsPerSession", o.maxConnectionsPerSession);
    o.reservedConnections = number("Port", "ReservedConnections", o.reservedConnections);
    o.reservedPerAddress = number("Port", "ReservedPerAddress", o.reservedPerAddress);
    o.maxHttpSessions = number("Port", "MaxSessions", o.maxHttpSessions);
    o.loginIdleMs = number("Port", "LoginIdleSeconds", o.loginIdleMs, 1000);
    o.loginDeadlineMs = number("Port", "LoginDeadlineSeconds", o.loginDeadlineMs, 1000);
    o.stallMs = number("Port", "StallSeconds", o.stallMs, 1000);
    o.providerIdleMs = number("Port", "PartsIdleSeconds", o.providerIdleMs, 1000);
    o.providerTempIdleMs = number("Port", "PartsTempIdleSeconds", o.providerTempIdleMs, 1000);
    o.statementLimitMs = number("Connection", "CommandTimeout", o.statementLimitMs, 1000);
    o.writeLimitMs = number("Connection", "WriteCommandTimeout", o.writeLimitMs, 1000);
    o.maxClientCallsPerUser = number("Port", "MaxStatementsPerUser", o.maxClientCallsPerUser);
    o.maxClientCalls = number("Port", "MaxStatements", o.maxClientCalls);
    o.clientCallsKeptForAdmin = number("Port", "StatementsKeptForAdmin", o.clientCallsKeptForAdmin);
    o.clientCallsKeptForIdle = number("Port", "StatementsKeptForIdle", o.clientCallsKeptForIdle);
    o.clientCallWaitMs = number("Port", "StatementWaitSeconds", o.clientCallWaitMs, 1000);
    constexpr qint64 MB = 1024 * 1024;
    // number() works in int, so the default goes in as whole MB and the result is multiplied
    // afterwards in 64 bits: "4096" gives 4294967296 bytes, which an int could not hold.
    o.maxUnsentBytes = number("Port", "MaxUnsentMB", int(o.maxUnsentBytes / MB)) * MB;
    o.maxLargeMessagesBytes = number("Port", "LargeMessagesMB", int(o.maxLargeMessagesBytes / MB)) * MB;
    o.largeMessageMinBytesPerSecond = number("Port", "LargeMessageMinKBps", int(o.largeMessageMinBytesPerSecond), 1024);
    o.tempStatementBytes = number("Connection", "TempStatementMB", int(o.tempStatementBytes / MB)) * MB;
    o.tempTotalBytes = number("Connection", "TempTotalMB", int(o.tempTotalBytes / MB)) * MB;
    o.tempUserBytes = number("Connection", "TempUserMB", int(o.tempUserBytes / MB)) * MB;
    o.maxUserLargeMessagesBytes = number("Port", "LargeMessagesUserMB", int(o.maxUserLargeMessagesBytes / MB)) * MB;
    o.largeMessageWholeBytesPerSecond =
        number("Port", "LargeMessageWholeKBps", int(o.largeMessageWholeBytesPerSecond), 1024);
    o.callMemoryBytes = number("Port", "CallMemoryMB", int(o.callMemoryBytes / MB)) * MB;
    o.callMemoryUserBytes = number("Port", "CallMemoryUserMB", int(o.callMemoryUserBytes / MB)) * MB;
    return o;
}

// 0 is a value of its own and is passed on; missing, negative, unreadable or too large text gives
// the default.
int ServerStartup::ReadOwnRowsLimit()
{
    bool ok = false;
    const int rows = settingsFile()
                         .readText(QStringLiteral("Connection"), QStringLiteral("OwnRowsPerUser"))
                         .value_or(QString())
                         .trimmed()
                         .toInt(&ok);
    return ok && rows >= 0 ? rows : RowWriteGuard::OwnRowsDefault;
}

sql::WalKeeper::Limits ServerStartup::ReadLogLimits()
{
    const IniSnapshot ini = settings();
    sql::WalKeeper::Limits limits;
    const auto megabytes = [&ini](const char *key, qint64 fallback) {
        bool ok = false;
        const qint64 value = ini.readText(QStringLiteral("Connection"), QString::fromLatin1(key))
                                 .value_or(QString())
                                 .trimmed()
                                 .toLongLong(&ok);
        // Unlike the server limits, 0 is not taken here and keeps the default. "64" gives 67108864
        // bytes; the largest value, 1048576 MB, is 1 TiB and fits easily.
        return ok && value > 0 && value <= 1024 * 1024 ? value * 1024 * 1024 : fallback;
    };
    limits.truncateBytes = megabytes("LogTruncateMB", limits.truncateBytes);
    limits.limitBytes = megabytes("LogLimitMB", limits.limitBytes);
    return limits;
}

// Needs the database open. The settings are loaded into m_setup and SetupData before anything is
// decided, so the call matters even where backups are off. A backup is skipped when BackupLastDate
// is already today.
void ServerStartup::DailyBackupAtStart()
{
    AdoSettingsStore store(m_conn);
    LoadSettings(store, 0, m_setup, CurrNames, {appPath(), 0});
    SetupData = m_setup;
    if (!m_setup.DoBackup)
        return;
    // mkdir makes only the last folder of the path and answers false for one that exists, so its
    // result is not looked at.
    QDir().mkdir(m_setup.BackupPath);
    const int today = Vel::QDateToIntDate(QDate::currentDate());
    if (today == m_setup.BackupLastDate)
        return;
    if (ReadConnectionSettings().host == QLatin1String("***"))
        return;
    if (!m_hooks.backup) {
        AppendLog(QStringLiteral("DailyBackupAtStart:No backup routine is installed"));
        return;
    }
    // The hook gets m_setup by reference, and the BackupLastDate saved below is the one it left
    // there. Its report goes into m_backupStatus, which BackupStatus() gives out.
    const bool made = m_hooks.backup(m_conn, ReadConnectionSettings().dataSource, m_setup, &m_backupStatus);
    if (!m_backupStatus.isEmpty())
        AppendLog(QStringLiteral("DailyBackupAtStart:") + m_backupStatus);
    // Old copies are deleted only after a new one was made, so that failing backups do not use up
    // the good ones.
    if (!made)
        return;
    QString error;
    // A date that cannot be saved is only logged; the next start reads the old one and may back up
    // again the same day.
    if (!m_conn.SaveSetting(5, QStringLiteral("BackupLastDate"), m_setup.BackupLastDate, &error))
        AppendLog(QStringLiteral("CopyStreamToFile1:") + error);
    SetupData = m_setup;
    QString folder = m_setup.BackupPath;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const QString dayFile = BackupRules::monthFileName(folder, Vel::QDateToIntDate(QDate::currentDate()));
    BackupRules::deleteExtraFiles(m_setup.BackupCount, folder, QStringLiteral("*.bak"), nullptr, dayFile);
    BackupRules::deleteExtraFiles(m_setup.BackupCount, folder, QStringLiteral("*.zip"));
}

namespace {

// What the log and the status say when the gate's `fault` is noticed.
QString faultNoticed(sql::WriteGate::Fault fault, const QString &file)
{
    using Fault = sql::WriteGate::Fault;
    const QString refused = QStringLiteral(" while the server had it open: every save is refused from now on.");
    switch (fault) {
    case Fault::LogGone:
        return QStringLiteral("The database's log file %1-wal was removed or replaced").arg(file) + refused;
    case Fault::DatabaseCut:
        return QStringLiteral("The database file %1 was cut short (part of it removed or replaced)").arg(file)
               + refused;
    default:
        return QStringLiteral("The database file %1 was removed or replaced").arg(file) + refused;
    }
}

// What the administrator is told once the keeper kept what it could.
QString whatWasKept(const sql::WalKeeper::Kept &kept, const QString &file)
{
    using Fault = sql::WriteGate::Fault;
    const QString guide = QStringLiteral(" (see \"A database file removed while the server runs\" in the server's "
                                         "documentation)");
    // These two faults have one answer each. For the others it depends on where the copy went:
    // back in place, beside a new file of the same name, or nowhere, and then its error is told.
    switch (kept.fault) {
    case Fault::DatabaseCut:
        return QStringLiteral("What was cut off the file cannot be kept: restore the last backup%1.%2")
            .arg(guide, kept.logKept.isEmpty()
                            ? QString()
                            : QStringLiteral(" The log of the latest saves was renamed to %1.").arg(kept.logKept));
    case Fault::LogGone:
        return QStringLiteral("The log the server still held was copied into the database file %1, which now holds "
                              "every save answered before: stop the server and start it again%2.")
            .arg(file, guide);
    default:
        break;
    }
    if (kept.copy.inPlace)
        return QStringLiteral("The server wrote the database it still held back to %1, with every save answered "
                              "before: stop the server and start it again to serve it%2.")
            .arg(file, guide);
    if (!kept.copy.path.isEmpty())
        return QStringLiteral("Another file now has the name %1: the server wrote the database it still held beside "
                              "it, to %2, with every save answered before. To serve it, stop the server, put %2 in "
                              "the place of %1 and start the server again%3.")
            .arg(file, kept.copy.path, guide);
    const QString held = kept.heldWhole ? QStringLiteral("The file the server still holds open now holds every save "
                                                         "answered before")
                                        : QStringLiteral("What was saved before is in the file the server still "
                                                         "holds open");
    // Linux shows a process's open files under /proc/PID/fd, where a removed file can still be
    // copied. That way is gone once the process ends, so the message gives the process number and
    // says to copy first.
    return QStringLiteral("The server could not write the database it still holds back (%1). %2: copy it from "
                          "/proc/%3/fd before the server stops%4, or restore a backup.")
        .arg(kept.copy.error, held)
        .arg(::getpid())
        .arg(guide);
}

} // namespace

// One loss can be told twice: by the gate with a null kept when it is noticed, then by the keeper
// with what it saved. The later status replaces the earlier one and repeats its first sentence, so
// each can be read alone.
void ServerStartup::tellFileLost(const sql::WalKeeper::Kept *kept)
{
    const sql::WriteGate::Fault fault = kept ? kept->fault : m_gate ? m_gate->fault() : sql::WriteGate::Fault::None;
    QString status = faultNoticed(fault, m_markedFile);
    status += kept ? QLatin1Char(' ') + whatWasKept(*kept, m_markedFile)
                   : QStringLiteral(" The server is keeping what it still holds of it.");
    AppendLog(QStringLiteral("Database:") + status);
    {
        // The lock ends with this block, before announce is called: a hook that asks FileStatus()
        // would otherwise wait for itself.
        const std::lock_guard<std::mutex> lock(m_statusMutex);
        m_fileStatus = status;
    }
    if (m_hooks.announce)
        m_hooks.announce(status);
}

QString ServerStartup::FileStatus() const
{
    const std::lock_guard<std::mutex> lock(m_statusMutex);
    return m_fileStatus;
}

void ServerStartup::SaveBackupSettings()
{
    // names and values are paired by position, so a new setting needs an entry at the same place
    // in both and a higher loop bound.
    const std::pair<int, QString> names[] = {{3, QStringLiteral("DoBackup")},
                                             {4, QStringLiteral("BackupPath")},
                                             {5, QStringLiteral("BackupLastDate")},
                                             {6, QStringLiteral("BackupCount")}};
    const QString values[] = {m_setup.DoBackup ? QStringLiteral("True") : QStringLiteral("False"), m_setup.BackupPath,
                              QString::number(m_setup.BackupLastDate), QString::number(m_setup.BackupCount)};
    for (int i = 0; i < 4; ++i) {
        // One failed value does not hold back the rest; it is logged, and SetupData takes the new
        // values in either case.
        QString error;
        if (!m_conn.SaveSetting(names[i].first, names[i].second, values[i], &error))
            AppendLog(QStringLiteral("CopyStreamToFile1:") + error);
    }
    SetupData = m_setup;
}

// Can be called again, as the destructor does: each step leaves its member empty. The file is
// released last, after the keeper and the server are gone, so the marker is not removed while
// client sessions may still write.
void ServerStartup::Stop()
{
    m_walKeeper.reset(); // it asks the server
    if (m_server) {
        m_server->stop();
        m_server.reset();
    }
    closeReservedPorts();
    releaseFile();
}

QString ServerStartup::ReadVersionSetting(TvelAdoConnection &conn)
{
    const auto failed = [](const QString &message) {
        AppendLog(QStringLiteral("GetVersion:") + message + QStringLiteral(" :") + message);
        return QString();
    };
    if (!conn.Connected())
        return failed(QStringLiteral("The database is not connected"));
    TvelAdoConnection own;
    // An empty owner makes this pointer own nothing: own works on the connection of conn and does
    // not delete it when it goes. Having its own error text, own also leaves that of conn alone.
    own.Attach(std::shared_ptr<sql::SqlConnection>(std::shared_ptr<void>(), conn.Connection()));
    const QVariant version = own.ReadSetting(1, QStringLiteral("Version"));
    if (!own.ErrorMessage().isEmpty())
        return failed(own.ErrorMessage());
    return TvelAdoConnection::VariantText(version);
}
