// Named dataset providers: items, parameter substitution and event forwarding.
#include "toolkit/data/TvelProviderList.h"

#include "toolkit/core/TraceLog.h"
#include "toolkit/data/TvelAdoConnection.h"

namespace {

// Upper case on purpose: SubstituteParams and Open search text that has been upper-cased, so ":p1"
// in the SQL is found too.
const QString kPlaceholder = QStringLiteral(":P");

void trace(const QString &text)
{
    Vel::TraceWrite(text);
}

} // namespace

TvelProviderItem::TvelProviderItem(TvelProviderList *list) : m_list(list) {}

QString TvelProviderItem::DisplayName() const
{
    return m_name.trimmed().isEmpty() ? QStringLiteral("TvelProviderItem") : m_name;
}

void TvelProviderItem::SetCommandText(const QString &text)
{
    m_commandText = text;
    m_originalCommandText = text;
}

// Upper-cases the SQL before any value goes in, so the values keep their own case. With "select *
// from t where a=:p1 and b=:p2" and "5;x" the result is "SELECT * FROM T WHERE A=5 AND B=x".
// Values are pasted as plain text without quoting, so quotes a string needs must stand in the SQL
// or in the value.
QString TvelProviderItem::SubstituteParams(const QString &original, const QString &params)
{
    QString text = original.toUpper();
    QString rest = params;
    // The number advances for each piece, even an empty one or one whose placeholder is absent:
    // "5;;x" gives :P1 the 5, :P2 nothing and :P3 the x.
    for (int n = 1; !rest.isEmpty(); ++n) {
        QString value;
        const qsizetype sep = rest.indexOf(QLatin1Char(';'));
        if (sep < 0) {
            value = rest;
            rest.clear();
        } else {
            value = rest.left(sep);
            rest = rest.mid(sep + 1);
        }
        const QString placeholder = kPlaceholder + QString::number(n);
        const qsizetype at = text.indexOf(placeholder);
        if (at >= 0)
            text.replace(at, placeholder.size(), value);
    }
    return text;
}

bool TvelProviderItem::openText(const QString &text, QString *error)
{
    // The old rows go first, so a failure on either path below leaves the item closed rather than
    // showing stale rows.
    m_rows.reset();
    if (!m_connection || !m_connection->Connected()) {
        if (error)
            *error = QStringLiteral("The provider has no open connection.");
        return false;
    }
    std::optional<sql::SqlResult> r = m_connection->OpenRecordSet(text, true);
    if (!r) {
        if (error)
            *error = m_connection->ErrorMessage();
        return false;
    }
    m_rows = std::move(r);
    return true;
}

bool TvelProviderItem::Open(QString *error)
{
    // The item's own opens inside SetParams skip this step.
    if (!m_busy) {
        // The test and the substitution use the original text, so an Open after SetParams goes
        // back to the default values, while Requery keeps the values set last. A text without ":P"
        // is left in its own case.
        if (m_originalCommandText.toUpper().contains(kPlaceholder))
            m_commandText = SubstituteParams(m_originalCommandText, m_defaultValues);
        if (m_commandText.toUpper().contains(kPlaceholder))
            trace(QStringLiteral("DataSetBeforeOpen: Incorrect parameters values.\r\n"
                                 "Please check [DefaultValues] property."));
    }
    return openText(m_commandText, error);
}

void TvelProviderItem::Close()
{
    m_rows.reset();
}

bool TvelProviderItem::Requery(QString *error)
{
    return openText(m_commandText, error);
}

// Returns a reference in both cases, hence the shared static empty result. A reference to open
// rows is good only until the next close, requery or reopen.
const sql::SqlResult &TvelProviderItem::Rows() const
{
    static const sql::SqlResult empty;
    return m_rows ? *m_rows : empty;
}

void TvelProviderItem::SetParams(const QString &params)
{
    m_busy = true;
    Close();
    // Starting from the original text brings the placeholders back, so repeated calls replace the
    // earlier values.
    m_commandText = SubstituteParams(m_originalCommandText, params);
    QString error;
    if (!openText(m_commandText, &error))
        trace(QStringLiteral("\r\nSetParams ('") + m_name + QStringLiteral("', '") + params + QStringLiteral("')\r\n")
              + error);
    m_busy = false;
}

QVariant TvelProviderItem::Raise(ProviderEvent event, const QVariantMap &args)
{
    if (!m_list)
        return {};
    // The handler is held as a copy, so it may replace itself through SetEvent while it runs.
    const TvelProviderList::EventHandler handler = m_list->Event(event);
    return handler ? handler(*this, args) : QVariant();
}

// Items live behind unique_ptr, so the returned reference stays valid as the list grows. The new
// item has no connection, even if the list has one, and cannot open until it is given one.
TvelProviderItem &TvelProviderList::Add()
{
    m_items.push_back(std::make_unique<TvelProviderItem>(this));
    return *m_items.back();
}

int TvelProviderList::IndexOfProvider(const QString &name) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->Name().compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void TvelProviderList::SetConnection(TvelAdoConnection *connection)
{
    m_connection = connection;
    for (auto &item : m_items) {
        // The connection is set before the item is registered, so the registrar sees an item that
        // already has it.
        item->SetConnection(connection);
        Register(*item);
    }
}

void TvelProviderList::Register(TvelProviderItem &item)
{
    // Without a registrar this does nothing, so SetRegistrar has to come before SetConnection for
    // the items to be registered there.
    if (m_registrar)
        m_registrar(item);
}

bool TvelProviderList::Refresh(const QString &providerName, QString *error)
{
    for (auto &item : m_items) {
        if (item->Name().compare(providerName, Qt::CaseInsensitive) != 0 || !item->Active())
            continue;
        // Other items of the same name after a failing one are not requeried; the failing one is
        // left closed by openText.
        if (!item->Requery(error))
            return false;
    }
    return true;
}

void TvelProviderList::SetParams(const QString &providerName, const QString &params)
{
    const int index = IndexOfProvider(providerName);
    if (index < 0) {
        trace(QStringLiteral("\r\nSetParams: Provider name (") + providerName + QStringLiteral(") not found."));
        return;
    }
    GetProviderItem(index).SetParams(params);
}

void TvelProviderList::SetEvent(ProviderEvent event, EventHandler handler)
{
    // The enum value is the array index, so ProviderEvent must stay numbered from 0 and match
    // ProviderEventCount.
    m_events[size_t(event)] = std::move(handler);
}

TvelProviderList::EventHandler TvelProviderList::Event(ProviderEvent event) const
{
    return m_events[size_t(event)];
}
