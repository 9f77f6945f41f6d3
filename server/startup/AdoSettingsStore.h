// The settings loader's rows on the server: table Settings read and written
// through the server's own database connection.
#pragma once

#include "common/SetupData.h"

class TvelAdoConnection;

class AdoSettingsStore : public SettingsStore
{
public:
    explicit AdoSettingsStore(TvelAdoConnection &conn) : m_conn(conn) {}
    bool ReadAll(QVector<SettingRow> *rows, QString *error) override;
    bool Insert(int id, int user, const QString &name, const QString &value, QString *error) override;

private:
    TvelAdoConnection &m_conn;
};
