/*
 * Carries out the backup, restore and server-option statements that a connection hands over as a
 * list of words. enableBackupCommands installs a hook that owns a CommandState; run picks a
 * handler by the words, and the backup and restore handlers leave the file work to BackupSetFile
 * and turn its outcome into an SqlResult. A restore can span several statements: the state keeps
 * the image's path and base GUID between them. The server options are shared by the whole process
 * and guarded by a mutex.
 */
#include "BackupCommands.h"

#include "BackupSet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <memory>
#include <sqlite3.h>

namespace sql {

namespace {

// A restore WITH NORECOVERY waiting for the set that completes it.
struct PendingRestore
{
    QString databaseFile;
    QString image;
    // GUID of the full set the image was built from; a differential set is applied only if it
    // names the same one.
    QString baseGuid;
};

// Lives as long as the hook that shares it. A restore still pending when the last holder goes can
// no longer be completed, so its image is deleted then.
struct CommandState
{
    PendingRestore pending;
    ~CommandState()
    {
        if (!pending.image.isEmpty())
            QFile::remove(pending.image);
    }
};

SqlResult refused(const QString &text)
{
    SqlResult r;
    r.ok = false;
    r.error = text;
    r.errorCode = SQLITE_ERROR;
    return r;
}

// Keeps the cause visible in the error code: a full disk gives SQLITE_FULL, another input or
// output failure SQLITE_IOERR, and a refusal stays at SQLITE_ERROR.
SqlResult outcome(const BackupOutcome &o)
{
    if (o.ok)
        return SqlResult();
    SqlResult r = refused(o.error);
    if (o.kind == BackupError::Io)
        r.errorCode = o.diskFull ? SQLITE_FULL : SQLITE_IOERR;
    return r;
}

SqlColumn column(const QString &name, const QString &type, bool nullable = true)
{
    SqlColumn c;
    c.name = name;
    c.declaredType = type;
    c.nullable = nullable;
    return c;
}

bool is(const QString &word, const char *upper)
{
    return word.compare(QLatin1String(upper), Qt::CaseInsensitive) == 0;
}

int indexOf(const QStringList &w, const char *upper, int from = 0)
{
    for (int i = from; i < w.size(); ++i)
        if (is(w[i], upper))
            return i;
    return -1;
}

// The text after "DISK =" (empty when missing).
QString diskFile(const QStringList &w)
{
    const int i = indexOf(w, "DISK");
    return i >= 0 && i + 2 < w.size() && w[i + 1] == QLatin1String("=") ? w[i + 2] : QString();
}

// Upper-case options after WITH; "FILE = n" is kept as "FILE" with its number in *file.
QStringList withOptions(const QStringList &w, int *file)
{
    QStringList opts;
    const int i = indexOf(w, "WITH", 1);
    if (i < 0)
        return opts;
    for (int k = i + 1; k < w.size(); ++k) {
        const QString u = w[k].toUpper();
        if (u == QLatin1String(",") || u == QLatin1String("="))
            continue;
        if (u == QLatin1String("FILE") && k + 2 < w.size() && w[k + 1] == QLatin1String("=")) {
            bool ok = false;
            *file = w[k + 2].toInt(&ok);
            // A number that does not parse becomes -1, which writeImage refuses as a position,
            // rather than falling back to the first set.
            if (!ok)
                *file = -1;
            k += 2;
        }
        opts << u;
    }
    return opts;
}

QString databaseFile(SqlConnection &c, const QString &name, QString *error)
{
    static const QRegularExpression valid(QStringLiteral("^[\\w][\\w .-]{0,127}$"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    // The name becomes part of a path: the pattern admits no slash and the second test no "..", so
    // the joined path names an entry of the data folder itself.
    if (!valid.match(name).hasMatch() || name.contains(QLatin1String(".."))) {
        *error = QStringLiteral("Invalid database name '%1'").arg(name);
        return {};
    }
    // The connection's own database goes by the file it has open, whatever that file is called.
    if (name.compare(c.databaseName(), Qt::CaseInsensitive) == 0)
        return c.fileName();
    return QDir(c.dataFolder()).filePath(name + QStringLiteral(".db"));
}

SqlResult backupDatabase(SqlConnection &c, const QStringList &w)
{
    if (w.size() < 3 || !is(w[1], "DATABASE"))
        return refused(QStringLiteral("Incorrect syntax near 'BACKUP'."));
    const QString file = diskFile(w);
    if (file.isEmpty())
        return refused(QStringLiteral("BACKUP DATABASE needs TO DISK = 'file'."));
    QString error;
    const QString dbFile = databaseFile(c, w[2], &error);
    if (dbFile.isEmpty())
        return refused(error);
    int unused = 0;
    const bool differential = withOptions(w, &unused).contains(QStringLiteral("DIFFERENTIAL"));
    return outcome(BackupSetFile::backup(dbFile, w[2], file, differential));
}

SqlResult headerOnly(const QStringList &w)
{
    const QString file = diskFile(w);
    if (file.isEmpty())
        return refused(QStringLiteral("RESTORE HEADERONLY needs FROM DISK = 'file'."));
    QVector<BackupSetHeader> sets;
    const BackupOutcome o = BackupSetFile::readHeaders(file, &sets);
    if (!o.ok)
        return outcome(o);
    SqlResult r;
    // The columns here and the values appended for each set below are matched by place, seventeen
    // of each; a change to one list needs the same change in the other.
    r.columns = {column(QStringLiteral("BackupName"), QStringLiteral("NVARCHAR")),
                 column(QStringLiteral("BackupDescription"), QStringLiteral("NVARCHAR")),
                 column(QStringLiteral("BackupType"), QStringLiteral("SMALLINT"), false),
                 column(QStringLiteral("ExpirationDate"), QStringLiteral("DATETIME")),
                 column(QStringLiteral("Compressed"), QStringLiteral("BIT")),
                 column(QStringLiteral("Position"), QStringLiteral("SMALLINT"), false),
                 column(QStringLiteral("DeviceType"), QStringLiteral("TINYINT")),
                 column(QStringLiteral("UserName"), QStringLiteral("NVARCHAR")),
                 column(QStringLiteral("ServerName"), QStringLiteral("NVARCHAR")),
                 column(QStringLiteral("DatabaseName"), QStringLiteral("NVARCHAR")),
                 column(QStringLiteral("BackupSize"), QStringLiteral("BIGINT")),
                 column(QStringLiteral("BackupStartDate"), QStringLiteral("DATETIME")),
                 column(QStringLiteral("BackupFinishDate"), QStringLiteral("DATETIME")),
                 column(QStringLiteral("MachineName"), QStringLiteral("NVARCHAR")),
                 column(QStringLiteral("DifferentialBaseGUID"), QStringLiteral("NVARCHAR")),
                 column(QStringLiteral("BackupTypeDescription"), QStringLiteral("NVARCHAR")),
                 column(QStringLiteral("BackupSetGUID"), QStringLiteral("NVARCHAR"))};
    for (const BackupSetHeader &h : sets) {
        const bool full = h.backupType == BackupSetHeader::Full;
        r.rows.append({h.backupName, QVariant(), qlonglong(h.backupType), QVariant(), false, qlonglong(h.position),
                       qlonglong(2), QVariant(), h.machineName, h.databaseName, qlonglong(h.backupSize()), h.startDate,
                       h.finishDate, h.machineName, full ? QVariant() : QVariant(h.baseGuid),
                       full ? QStringLiteral("Database") : QStringLiteral("Database Differential"), h.setGuid});
    }
    return r;
}

// Builds the image beside the database file and touches the database only once a set with recovery
// has been applied. A full set restored WITH NORECOVERY leaves its image pending; a differential
// set in a second statement writes its changed pages over that image and finishes the restore.
SqlResult restoreDatabase(SqlConnection &c, const QStringList &w, CommandState &state)
{
    if (w.size() < 3)
        return refused(QStringLiteral("Incorrect syntax near 'RESTORE'."));
    const QString file = diskFile(w);
    if (file.isEmpty())
        return refused(QStringLiteral("RESTORE DATABASE needs FROM DISK = 'file'."));
    QString error;
    const QString dbFile = databaseFile(c, w[2], &error);
    if (dbFile.isEmpty())
        return refused(error);
    int position = 1;
    const QStringList opts = withOptions(w, &position);
    const bool recovery = !opts.contains(QStringLiteral("NORECOVERY"));
    const QString image = restoreImageOf(dbFile);
    // The pending image is carried on only for the same database file; otherwise a leftover of
    // that name is removed, so that the set starts on a new image.
    const bool continuing = state.pending.databaseFile == dbFile;
    if (!continuing)
        QFile::remove(image);
    BackupSetHeader applied;
    BackupOutcome o =
        BackupSetFile::writeImage(file, position, image, continuing ? state.pending.baseGuid : QString(), &applied);
    if (!o.ok) {
        // A failed set may have written part of its pages, so the image cannot serve a further set
        // and the restore has to start again from the full one.
        QFile::remove(image);
        state.pending = {};
        return outcome(o);
    }
    if (!recovery) {
        // After a differential set the base GUID stays that of the full one, so another
        // differential set made on the same full set can still follow.
        state.pending = {dbFile, image,
                         applied.backupType == BackupSetHeader::Full ? applied.setGuid : applied.baseGuid};
        return SqlResult();
    }
    // Cleared first because putInPlace takes the image away whether it succeeds or fails; a state
    // still naming it would make the next restore continue on a missing file.
    state.pending = {};
    return outcome(BackupSetFile::putInPlace(image, dbFile));
}

SqlResult fileExist(const QStringList &w)
{
    const int i = indexOf(w, "xp_fileexist");
    const QString file = i >= 0 && i + 1 < w.size() ? w[i + 1] : QString();
    const QFileInfo info(file);
    SqlResult r;
    r.columns = {column(QStringLiteral("File Exists"), QStringLiteral("INT")),
                 column(QStringLiteral("File is a Directory"), QStringLiteral("INT")),
                 column(QStringLiteral("Parent Directory Exists"), QStringLiteral("INT"))};
    const bool exists = !file.isEmpty() && info.exists();
    r.rows.append({qlonglong(exists && !info.isDir()), qlonglong(exists && info.isDir()),
                   qlonglong(!file.isEmpty() && info.absoluteDir().exists())});
    return r;
}

struct ServerOptionEntry
{
    const char *name;
    bool advanced;
    int value;
};

// Guards the values in options. findOption takes no lock itself, so its callers hold this one for
// as long as they use the pointer.
QMutex optionsMutex;
// The order counts: configure reads the first entry to decide whether advanced options can be
// seen.
ServerOptionEntry options[] = {{"show advanced options", false, 0}, {"Ole Automation Procedures", true, 0}};

ServerOptionEntry *findOption(const QString &name)
{
    for (ServerOptionEntry &e : options)
        if (name.trimmed().compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

SqlResult configure(const QStringList &w)
{
    QStringList args;
    for (int i = indexOf(w, "sp_configure") + 1; i < w.size(); ++i)
        if (w[i] != QLatin1String(","))
            args << w[i];
    QMutexLocker lock(&optionsMutex);
    const bool advancedShown = options[0].value != 0;
    if (args.isEmpty())
        return refused(QStringLiteral("sp_configure needs the name of an option."));
    ServerOptionEntry *e = findOption(args[0]);
    // An advanced option answers as if it were unknown until "show advanced options" is 1, both
    // for reading and for setting.
    if (!e || (e->advanced && !advancedShown))
        return refused(QStringLiteral("The configuration option '%1' does not exist, or it may be an advanced option.")
                           .arg(args[0]));
    if (args.size() >= 2) {
        bool ok = false;
        const int v = args[1].toInt(&ok);
        if (!ok || v < 0 || v > 1)
            return refused(QStringLiteral("The value %1 is not valid for the option '%2'.").arg(args[1], args[0]));
        e->value = v;
        return SqlResult();
    }
    SqlResult r;
    r.columns = {column(QStringLiteral("name"), QStringLiteral("NVARCHAR")),
                 column(QStringLiteral("minimum"), QStringLiteral("INT")),
                 column(QStringLiteral("maximum"), QStringLiteral("INT")),
                 column(QStringLiteral("config_value"), QStringLiteral("INT")),
                 column(QStringLiteral("run_value"), QStringLiteral("INT"))};
    // Both values are the same since a setting takes effect at once; RECONFIGURE has nothing left
    // to apply.
    r.rows.append({QString::fromLatin1(e->name), qlonglong(0), qlonglong(1), qlonglong(e->value), qlonglong(e->value)});
    return r;
}

// The first word is tested before the procedure names are searched, because those may stand
// anywhere among the words.
SqlResult run(SqlConnection &c, const QStringList &w, CommandState &state)
{
    if (w.isEmpty())
        return refused(QStringLiteral("Empty command."));
    if (is(w[0], "BACKUP"))
        return backupDatabase(c, w);
    if (is(w[0], "RESTORE") && w.size() > 1 && is(w[1], "HEADERONLY"))
        return headerOnly(w);
    if (is(w[0], "RESTORE") && w.size() > 1 && is(w[1], "DATABASE"))
        return restoreDatabase(c, w, state);
    if (is(w[0], "ALTER") || is(w[0], "RECONFIGURE"))
        return SqlResult();
    if (indexOf(w, "xp_fileexist") >= 0)
        return fileExist(w);
    if (indexOf(w, "sp_configure") >= 0)
        return configure(w);
    return refused(QStringLiteral("The statement '%1' is not supported.").arg(w.join(u' ')));
}

} // namespace

QString restoreImageOf(const QString &databaseFile)
{
    return databaseFile + QStringLiteral(".restoring");
}

RestoreLeftovers removeRestoreLeftovers(const QString &databaseFile)
{
    RestoreLeftovers found;
    const QString image = restoreImageOf(databaseFile);
    for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
        const QString path = image + QLatin1String(suffix);
        const QFileInfo info(path);
        // exists() follows links and is false for one whose target is gone, so isSymLink() is
        // asked as well.
        if (!info.exists() && !info.isSymLink())
            continue;
        // isFile() is true for a link to a file, hence the second test; a file that cannot be
        // deleted is reported as left too.
        if (info.isFile() && !info.isSymLink() && QFile::remove(path))
            found.removed << path;
        else
            found.left << path;
    }
    return found;
}

void enableBackupCommands(SqlConnection &c)
{
    auto state = std::make_shared<CommandState>();
    c.setBackupHook([state](SqlConnection &conn, const SqlTranslation &t) { return run(conn, t.args, *state); });
}

void disableBackupCommands(SqlConnection &c)
{
    c.setBackupHook(nullptr);
}

// The stored value, 0 or 1, or -1 for an unknown name; unlike configure it also answers for an
// advanced option that is hidden.
int serverOption(const QString &name)
{
    QMutexLocker lock(&optionsMutex);
    const ServerOptionEntry *e = findOption(name);
    return e ? e->value : -1;
}

void resetServerOptions()
{
    QMutexLocker lock(&optionsMutex);
    for (ServerOptionEntry &e : options)
        e.value = 0;
}

} // namespace sql
