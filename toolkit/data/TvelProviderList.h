// TvelProviderList: the named dataset providers of one server session. Each item
// is a provider name with its SQL text, its default parameter values and its
// open rows on the session's connection. The list finds items by name without
// regard to case, substitutes positional parameters (":P1", ":P2" ...) into the
// SQL, requeries by name, and passes the provider events of all its items to
// one set of handlers on the list, looked up when the event happens.
#pragma once

#include "platform/sql/SqlTypes.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TvelAdoConnection;
class TvelProviderList;

// The sixteen provider events, in the order the list publishes them.
enum class ProviderEvent {
    BeforeUpdateRecord,
    AfterUpdateRecord,
    OnUpdateData,
    OnUpdateError,
    OnGetData,
    AfterApplyUpdates,
    AfterExecute,
    AfterGetParams,
    AfterGetRecords,
    AfterRowRequest,
    BeforeApplyUpdates,
    BeforeExecute,
    BeforeGetParams,
    BeforeGetRecords,
    BeforeRowRequest,
    OnDataRequest
};
constexpr int ProviderEventCount = 16;

class TvelProviderItem
{
public:
    explicit TvelProviderItem(TvelProviderList *list);

    QString Name() const { return m_name; }
    void SetName(const QString &name) { m_name = name; }
    // Display name: the provider's name, or "TvelProviderItem" while it is blank.
    QString DisplayName() const;

    // Read: the SQL the rows come from now; write: sets it and the original text.
    QString CommandText() const { return m_commandText; }
    void SetCommandText(const QString &text);
    QString OriginalCommandText() const { return m_originalCommandText; }
    QString DefaultValues() const { return m_defaultValues; }
    void SetDefaultValues(const QString &values) { m_defaultValues = values; }

    TvelAdoConnection *Connection() const { return m_connection; }
    void SetConnection(TvelAdoConnection *connection) { m_connection = connection; }
    TvelProviderList *ProviderList() const { return m_list; }

    // Opens the rows. An original text holding ":P" first takes DefaultValues
    // (each open starts from them again); placeholders left over are written to
    // the trace log and the open goes on. False and *error when the database
    // refuses the text or there is no connection.
    bool Open(QString *error = nullptr);
    void Close();
    bool Active() const { return m_rows.has_value(); }
    // Runs the current text again; false and *error on failure.
    bool Requery(QString *error = nullptr);
    // The open rows (empty while closed).
    const sql::SqlResult &Rows() const;

    // Substitutes `params` into the original text and reopens; an error goes to
    // the trace log and leaves the item closed.
    void SetParams(const QString &params);

    // Raises a provider event: the list's handler of that event at this moment
    // runs with this item as sender; its answer is returned (empty when none).
    QVariant Raise(ProviderEvent event, const QVariantMap &args = {});

    // The text of `original` upper-cased with the values of `params` (separated
    // by ";", an empty piece counting as an empty value) put in place of the
    // first ":P1", ":P2" ... in turn. Placeholders without a value stay.
    static QString SubstituteParams(const QString &original, const QString &params);

private:
    bool openText(const QString &text, QString *error);

    TvelProviderList *m_list;
    TvelAdoConnection *m_connection = nullptr;
    QString m_name;
    QString m_commandText;
    QString m_originalCommandText;
    QString m_defaultValues;
    std::optional<sql::SqlResult> m_rows;
    bool m_busy = false;
};

class TvelProviderList
{
public:
    using EventHandler = std::function<QVariant(TvelProviderItem &sender, const QVariantMap &args)>;
    // Makes an item's provider reachable by its name for the session's clients.
    using Registrar = std::function<void(TvelProviderItem &item)>;

    TvelProviderList() = default;
    TvelProviderList(const TvelProviderList &) = delete;
    TvelProviderList &operator=(const TvelProviderList &) = delete;

    TvelProviderItem &Add();
    int Count() const { return int(m_items.size()); }
    TvelProviderItem &GetProviderItem(int index) { return *m_items.at(size_t(index)); }
    // Index of the first item of that name, compared without regard to case; -1 when none.
    int IndexOfProvider(const QString &name) const;

    // Stores the connection, hands it to every item and registers each item.
    void SetConnection(TvelAdoConnection *connection);
    TvelAdoConnection *Connection() const { return m_connection; }
    void SetRegistrar(Registrar registrar) { m_registrar = std::move(registrar); }
    // Registers one item (for items added after the connection was set).
    void Register(TvelProviderItem &item);

    // Requeries every open item of that name; closed items and unknown names
    // pass. False and *error at the first failing requery.
    bool Refresh(const QString &providerName, QString *error = nullptr);
    // SetParams of the first item of that name; an unknown name is written to the trace log.
    void SetParams(const QString &providerName, const QString &params);

    void SetEvent(ProviderEvent event, EventHandler handler);
    EventHandler Event(ProviderEvent event) const;

private:
    std::vector<std::unique_ptr<TvelProviderItem>> m_items;
    TvelAdoConnection *m_connection = nullptr;
    Registrar m_registrar;
    std::array<EventHandler, ProviderEventCount> m_events;
};
