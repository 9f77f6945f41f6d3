// The schema upgrade and the daily backup as the start-up calls them.
#include "ServerEngines.h"

#include "BackUp_RestoreSQLServer.h"
#include "DB_Upgrade.h"
#include "common/ProgramLog.h"

ServerStartup::Hooks ServerEngineHooks()
{
    ServerStartup::Hooks hooks;
    // The chain works on a connection of its own, closed before the shared one opens.
    hooks.upgradeSchema = [](const QString &, const QString &databaseFile, QString *error) {
        TvelAdoConnection conn;
        if (!conn.Open(databaseFile)) {
            *error = conn.ErrorMessage();
            return false;
        }
        return TDBUpgradeChain(conn).UpgradeDatabase(error);
    };
    hooks.backup = [](TvelAdoConnection &conn, const QString &database, TAppSetupDataRec &data) {
        BackUpRestoreSQLServer engine;
        if (engine.BackUpSQLDataBase(database, data.BackupPath, conn, data.BackupLastDate))
            return true;
        if (!engine.lastError().isEmpty())
            AppendLog(QStringLiteral("DailyBackupAtStart:") + engine.lastError());
        return false;
    };
    return hooks;
}
