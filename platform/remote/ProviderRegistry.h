// The named dataset providers of one session. The application puts a provider
// in service by giving it a name and a SQL text (setSql); clients then open it
// by name and get a data packet, and send their change log back to it. A name
// that was never put in service is refused with "Provider not exported: " and
// the name. Providers run on the session's own database connection and belong
// to the session's thread.
#pragma once

#include "DataPacket.h"

#include <QString>
#include <functional>
#include <map>

namespace sql {
class SqlRowSink;
}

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
    // Runs the SQL again when the provider is open; closed and unknown names
    // pass. False and *error when the database refuses the text.
    bool refresh(const QString &name, QString *error);
    // Closes the provider (it stays in service); false when the name is unknown.
    bool close(const QString &name);

    // Resolves `log` on the provider's base table in one transaction (see
    // UpdateResolver). With maxErrors >= 0, more errors than that roll
    // everything back; -1 keeps every change that succeeded. An update or
    // delete that finds no row (changed or deleted by another user) rolls
    // everything back whatever the limit. False and *error
    // only when nothing could be tried (unknown name, no database, bad SQL).
    bool applyUpdates(const QString &name, const ChangeLog &log, int maxErrors,
                      ApplyResult *result, QString *error);

    void setUpdateErrorHandler(UpdateErrorHandler handler) { m_onUpdateError = std::move(handler); }
    void setBeforeUpdateHandler(BeforeUpdateHandler handler) { m_beforeUpdate = std::move(handler); }

private:
    struct Provider {
        QString name;
        QString sqlText;
        bool open = false;
        bool described = false;
        QVector<PacketColumn> columns;
        QString baseTable;
    };

    Provider *find(const QString &name, QString *error);
    bool query(Provider &p, DataPacket *packet, QString *error, sql::SqlRowSink *rows = nullptr);

    Session &m_session;
    std::map<QString, Provider> m_providers; // keyed by lower-case name
    UpdateErrorHandler m_onUpdateError;
    BeforeUpdateHandler m_beforeUpdate;
};

} // namespace remote
