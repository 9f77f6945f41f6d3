// The named dataset providers of one session. The application puts a provider
// in service by giving it a name and a SQL text (setSql); clients then open it
// by name and get a data packet, and send their change log back to it. A name
// that was never put in service is refused with "Provider not exported: " and
// the name. Providers run on the session's own database connection and belong
// to the session's thread.
//
// An open whose rows pass the part size answers them in parts: the first with
// the open, the rest waiting, the statement standing on them (one snapshot of
// the database), for fetch to hand over one part at a time. A provider keeps
// at most one such set of rows; they are given up when the session asks the
// provider anything else, when its user changes, when a write on the session's
// connection needs the database, when no fetch comes for the idle limit (the
// server's own timer sees to it, whether the session asks anything or not;
// a shorter limit holds while their statements keep temporary files),
// and when the server asks (the database's log grew past its limit while they
// waited). A fetch after rows were given up by the limit or the server says so.
#pragma once

#include "DataPacket.h"

#include <QString>
#include <functional>
#include <map>
#include <memory>

namespace sql {
class SqlCursor;
class SqlRowSink;
} // namespace sql

namespace remote {

class Session;

class ProviderRegistry
{
public:
    // Called for every change the database refuses while changes are applied.
    using UpdateErrorHandler = std::function<void(const QString &provider, const UpdateError &)>;
    // Called for every change before it is written, with the provider's base
    // table; it may rewrite the change's values, or refuse it (false and *why,
    // which then counts as that change's error).
    using BeforeUpdateHandler = std::function<bool(const QString &baseTable, Change &change, QString *why)>;

    explicit ProviderRegistry(Session &session);
    ~ProviderRegistry();

    // The text an answer's rows may reach before the rest wait for fetch (the
    // row that passes it still goes; 0: every open answers all its rows), and
    // how long waiting rows are kept with no fetch; while the session's
    // statements hold temporary files, only `tempIdleMs` (0: as long).
    void setParts(qint64 partBytes, int idleMs, int tempIdleMs = 0);
    qint64 partBytes() const { return m_partBytes; }

    // Puts the provider `name` in service (created when new; names compare
    // without regard to case) with this SQL text, replacing the earlier one.
    void setSql(const QString &name, const QString &sqlText);
    bool contains(const QString &name) const;
    QString sql(const QString &name) const;

    // Runs the provider's SQL and answers its packet. False and *error when the
    // name is not in service or the database refuses the text.
    bool open(const QString &name, DataPacket *packet, QString *error);
    // The same with the rows handed to `rows` as the query steps to them;
    // those it cannot hand over (see SqlRowSink) come in packet->rows.
    bool open(const QString &name, sql::SqlRowSink &rows, DataPacket *packet, QString *error);
    // The same in parts: `rows` (a sink that tells when it is full) gets the
    // first, and *more tells whether others wait for fetch.
    bool open(const QString &name, sql::SqlRowSink &rows, DataPacket *packet, bool *more, QString *error);
    // The next part of the rows an open left waiting, as open hands them
    // over (the columns again first); *more as for open. False and *error
    // when none wait (never opened in parts, all fetched, given up).
    bool fetch(const QString &name, sql::SqlRowSink &rows, DataPacket *packet, bool *more, QString *error);
    // Gives up the rows waiting for fetch: of one provider, of all of them,
    // of those no fetch asked for within the idle limit (a later look is
    // booked for rows not yet idle that long). A `why` is what a later fetch
    // of the provider is told.
    void dropWaiting(const QString &name);
    void dropAllWaiting(const QString &why = QString());
    void dropIdleWaiting();
    // Gives up the rows of every provider that no fetch asked for within the
    // last `sparedMs` (0: all of them); the number of providers that gave
    // theirs up.
    int dropWaitingUnaskedFor(int sparedMs, const QString &why);
    // Providers with rows waiting.
    int waitingCount() const;
    // Runs the SQL again when the provider is open; closed and unknown names
    // pass. False and *error when the database refuses the text.
    bool refresh(const QString &name, QString *error);
    // Closes the provider (it stays in service); false when the name is unknown.
    bool close(const QString &name);

    // The size of the provider's last answer text, as noted by its writer
    // (0 when none was): room its next answer may take at once.
    qint64 lastTextBytes(const QString &name) const;
    void noteTextBytes(const QString &name, qint64 bytes);

    // Resolves `log` on the provider's base table in one transaction (see
    // UpdateResolver). With maxErrors >= 0, more errors than that roll
    // everything back; -1 keeps every change that succeeded. An update or
    // delete that finds no row (changed or deleted by another user) rolls
    // everything back whatever the limit. False and *error
    // only when nothing could be tried (unknown name, no database, bad SQL).
    bool applyUpdates(const QString &name, const ChangeLog &log, int maxErrors, ApplyResult *result, QString *error);

    // Called whenever an open or a fetch leaves rows waiting (the server keeps
    // a list of the sessions that may hold some).
    void setRowsKeptNotice(std::function<void()> notice) { m_onRowsKept = std::move(notice); }

    void setUpdateErrorHandler(UpdateErrorHandler handler) { m_onUpdateError = std::move(handler); }
    void setBeforeUpdateHandler(BeforeUpdateHandler handler) { m_beforeUpdate = std::move(handler); }

private:
    // Rows an open left for fetch: the statement standing on them, or the
    // rest of those the query held (a column typed only by its values).
    struct Waiting
    {
        std::unique_ptr<sql::SqlCursor> statement;
        QVector<QVector<QVariant>> held;
        qsizetype nextHeld = 0;
        qint64 lastAskedMs = 0;
    };
    struct Provider
    {
        Provider();
        ~Provider();
        Provider(Provider &&) noexcept;
        Provider &operator=(Provider &&) noexcept;
        std::unique_ptr<Waiting> waiting;
        QString givenUp; // why its rows were given up, for the fetch that follows
        QString name;
        QString sqlText;
        bool open = false;
        bool described = false;
        QVector<PacketColumn> columns;
        QString baseTable;
        qint64 lastTextBytes = 0;
    };

    Provider *find(const QString &name, QString *error);
    bool query(Provider &p, DataPacket *packet, QString *error, sql::SqlRowSink *rows = nullptr,
               std::unique_ptr<sql::SqlCursor> *rest = nullptr);
    // Moves held rows past the part size from *packet into p's waiting rows.
    void holdRest(Provider &p, DataPacket *packet, qsizetype from);
    bool keepWaiting(Provider &p, std::unique_ptr<Waiting> waiting);
    void bookIdleLook(int ms);
    // Whether statements of the session's connection hold temporary files
    // (after its call: those of the rows waiting).
    bool holdsTemporaryFiles() const;
    // How long waiting rows are kept with no fetch, as things stand.
    int idleLimitMs() const;

    Session &m_session;
    std::map<QString, Provider> m_providers; // keyed by lower-case name
    UpdateErrorHandler m_onUpdateError;
    BeforeUpdateHandler m_beforeUpdate;
    std::function<void()> m_onRowsKept;
    qint64 m_partBytes = 0;
    int m_idleMs = 0;
    int m_tempIdleMs = 0;
};

} // namespace remote
