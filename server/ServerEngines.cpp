// The schema upgrade and the daily backup as the start-up calls them.
#include "ServerEngines.h"

#include "BackUp_RestoreSQLServer.h"
#include "DB_Upgrade.h"
#include "common/ProgramLog.h"

// Gives the start-up two hooks, one running the schema upgrade chain and one backing up the
// database with the path and last date from the setup data.
ServerStartup::Hooks ServerEngineHooks()
{
    ServerStartup::Hooks hooks;
    hooks.upgradeSchema = [](const QString &, TvelAdoConnection &conn, QString *error) {
        return TDBUpgradeChain(conn).UpgradeDatabase(error);
    };
    hooks.backup = [](TvelAdoConnection &conn, const QString &database, TAppSetupDataRec &data) {
        BackUpRestoreSQLServer engine;
        if (engine.BackUpSQLDataBase(database, data.BackupPath, conn, data.BackupLastDate))
            return true;
        // A false answer without an error text is passed on unlogged.
        if (!engine.lastError().isEmpty())
            AppendLog(QStringLiteral("DailyBackupAtStart:") + engine.lastError());
        return false;
    };
    return hooks;
}
