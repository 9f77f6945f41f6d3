// The schema upgrade and the daily backup as the start-up calls them.
#include "server/startup/ServerEngines.h"

#include "server/database/BackUp_RestoreSQLServer.h"
#include "server/database/DB_Upgrade.h"
#include "toolkit/core/VelLanguage.h"

// Wires the schema upgrade and the backup to the start-up as hooks that hold no state, each making
// its engine for the one call on the caller's connection.
ServerStartup::Hooks ServerEngineHooks()
{
    ServerStartup::Hooks hooks;
    hooks.upgradeSchema = [](const QString &, TvelAdoConnection &conn, QString *error) {
        return TDBUpgradeChain(conn).UpgradeDatabase(error);
    };
    hooks.backup = [](TvelAdoConnection &conn, const QString &database, TAppSetupDataRec &data, QString *report) {
        BackUpRestoreSQLServer engine;
        const bool made = engine.BackUpSQLDataBase(database, data.BackupPath, conn, data.BackupLastDate);
        *report = engine.report();
        // A failed backup that left no report still gets one: the start-up logs and announces this
        // text, and says nothing when it is empty.
        if (!made && report->isEmpty())
            *report = Vel::LangText(QStringLiteral("لم تعمل نسخة اليوم الاحتياطية: "),
                                    QStringLiteral("The day's backup was not made: "))
                      + engine.lastError();
        return made;
    };
    return hooks;
}
