// Table Settings through the server's database connection.
#include "server/startup/AdoSettingsStore.h"

#include "toolkit/data/TvelAdoConnection.h"

// Loads all of table Settings at once and adds single rows to it, over a connection it borrows and
// does not open. Both methods report failure as false with the connection's message, or a fixed
// text when it is not connected. A failed read leaves the caller's rows as they were, because they
// are cleared only after the query succeeded.
bool AdoSettingsStore::ReadAll(QVector<SettingRow> *rows, QString *error)
{
    const std::optional<sql::SqlResult> r = m_conn.OpenRecordSet(QStringLiteral("Select * from Settings"));
    if (!r) {
        *error = m_conn.Connected() ? m_conn.ErrorMessage() : QStringLiteral("The database is not connected");
        return false;
    }
    const int id = r->columnIndex(QStringLiteral("Setting_id"));
    const int user = r->columnIndex(QStringLiteral("User_ID"));
    const int dept = r->columnIndex(QStringLiteral("Dept_ID"));
    const int value = r->columnIndex(QStringLiteral("Setting_value"));
    rows->clear();
    // Columns go by name, so their order in the table does not matter; a NULL user or department
    // becomes 0.
    for (const QVector<QVariant> &row : r->rows)
        rows->push_back({row.value(id).toInt(), row.value(user).toInt(), row.value(dept).toInt(), row.value(value)});
    return true;
}

bool AdoSettingsStore::Insert(int id, int user, const QString &name, const QString &value, QString *error)
{
    if (m_conn.ExecStatement(QStringLiteral("Insert Into Settings (Setting_id, User_ID, Dept_ID, Setting_name, "
                                            "Setting_value) Values (?, ?, 0, ?, ?)"),
                             {id, user, name, value}))
        return true;
    *error = m_conn.Connected() ? m_conn.ErrorMessage() : QStringLiteral("The database is not connected");
    return false;
}
