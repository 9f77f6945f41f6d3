// The schema upgrade chain run at every start before the shared connection
// opens: it reads the schema version of setting 1 and, when it is not the
// current one, walks the steps that bring an older database up to it (tables,
// columns, indexes and rows of later releases), each change guarded so that a
// repeated run skips what is already there, then stores the new version. The
// chain works on a connection of its own; its scripted part is logged in the
// day's file of Data/Upgrade beside the program.
#pragma once

#include "HalvoranVersion.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TvelAdoConnection;

// The small window shown while the chain runs; the server's windows install a
// factory that makes one (nothing is shown without it).
class UpgradeWindow
{
public:
    virtual ~UpgradeWindow() = default;
    virtual void showWindow() = 0;
    // The completion message in a plain message box.
    virtual void showCompleted(const QString &text) = 0;
};
using UpgradeWindowFactory = std::function<std::unique_ptr<UpgradeWindow>()>;

class TDBUpgradeChain
{
public:
    static constexpr const char *CurrentVersion = HalvoranVersion;

    explicit TDBUpgradeChain(TvelAdoConnection &connection);

    static void setWindowFactory(UpgradeWindowFactory factory);

    // The chain; false with *error when a statement outside the error-tolerant
    // groups fails (the version is then not stored).
    bool UpgradeDatabase(QString *error);
    // Runs a script in one transaction, logging it; false on an error (rolled back).
    bool ExecUpgradeScript(TvelAdoConnection &connection, const QString &script, const QString &title);
    // Appends the text and a line break to the day's upgrade log.
    static bool WriteUpgradeLog(const QString &text, QString *error = nullptr);

    // The guards compare names exactly, with case.
    bool UpgradeFieldExists(const QString &table, const QString &field);
    bool UpgradeIndexExists(const QString &table, const QString &index);
    bool UpgradeTableExists(const QString &table);

    // The version the chain reached (or the stored one when nothing ran).
    QString version() const { return m_version; }
    // The completion message number 1 in the interface language.
    static QString completionMessage();

private:
    struct Failed
    {};
    void exec(const QString &statement);
    void tolerant(const QStringList &statements);
    void addColumn(const QString &table, const QString &column, const QString &definition);
    void addZeroColumn(const QString &table, const QString &column, const QString &type);
    void createTable(const QString &table, const QString &statement, const QStringList &indexes = {});
    void createFromScript(const QString &table);
    void refillRows(const QString &table, const QString &deleteStatement);
    bool at(std::initializer_list<const char *> versions) const;

    void steps1to8();
    void rebuildReservations();
    void step9();
    void step9Claims();
    void step9Lists();
    void step9Forms();
    void step9Dental();
    void step10();
    bool addLaterIndexes(QString *error);

    TvelAdoConnection &m_conn;
    QString m_version;
    QString m_error;
    bool m_logFailed = false;
};

// Runs the chain on a connection of its own to `databaseFile`; false with
// *error when the database cannot be opened or the chain stops.
bool RunDatabaseUpgrade(const QString &databaseFile, QString *error);
