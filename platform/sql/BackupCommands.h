// The server-administration statements of the backup engine, carried out on a
// connection that has them switched on:
//   BACKUP DATABASE [D] TO DISK = N'F' [WITH DIFFERENTIAL]
//   RESTORE HeaderOnly FROM DISK = N'F'
//   RESTORE DATABASE [D] FROM DISK = N'F' WITH FILE = n [, NORECOVERY] ...
//   ALTER DATABASE [D] SET SINGLE_USER | MULTI_USER ...   (accepted, no effect)
//   EXEC master.dbo.xp_fileexist 'F'
//   EXEC sp_configure ['option' [, 'value']] and RECONFIGURE
// A database D is the file D.db of the connection's data folder. A restore
// WITH NORECOVERY keeps its image pending on the connection until a restore
// without it puts the database in place.
//
// They are off on every connection by default, so that no session can write
// or replace files through them; the backup engine switches them on around
// its own statements (BackupCommandScope).
#pragma once

#include "SqlConnection.h"

#include <QString>
#include <QStringList>

namespace sql {

void enableBackupCommands(SqlConnection &c);
void disableBackupCommands(SqlConnection &c);

// Switches the commands on for the scope's lifetime.
class BackupCommandScope
{
public:
    explicit BackupCommandScope(SqlConnection &c) : m_c(c) { enableBackupCommands(c); }
    ~BackupCommandScope() { disableBackupCommands(m_c); }
    BackupCommandScope(const BackupCommandScope &) = delete;
    BackupCommandScope &operator=(const BackupCommandScope &) = delete;

private:
    SqlConnection &m_c;
};

// The work file a restore of `databaseFile` builds the database's image in;
// with the image's log and shared-memory files (its -wal, -shm and -journal)
// they are the restore's own while it runs, and gone when it ends.
QString restoreImageOf(const QString &databaseFile);

// The work files of a restore of `databaseFile` that did not end (the
// process killed, the machine stopped): the plain files are removed; a
// folder or a link of such a name is left and named. For where no restore
// of that file runs: a start, before the file is opened.
struct RestoreLeftovers
{
    QStringList removed;
    QStringList left;
};
RestoreLeftovers removeRestoreLeftovers(const QString &databaseFile);

// Server options of sp_configure (process-wide), for tests and the engine.
int serverOption(const QString &name);
void resetServerOptions();

} // namespace sql
