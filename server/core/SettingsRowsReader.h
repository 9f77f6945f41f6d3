// The settings loader's store over the server's own statements: it reads the
// rows of the given setting numbers (for every user) and writes nothing, so
// the loader keeps its defaults for the rows it misses. The money saves read
// through their transaction, the working calendar through a connection.
#pragma once

#include "common/SetupData.h"
#include "platform/sql/SqlConnection.h"

#include <QString>
#include <functional>
#include <utility>

class SettingsRowsReader : public SettingsStore
{
public:
    using Run = std::function<sql::SqlResult(const QString &sql)>;

    // `ids` is the list of setting numbers as SQL writes it ("146, 147").
    SettingsRowsReader(Run run, QString ids) : m_run(std::move(run)), m_ids(std::move(ids)) {}

    bool ReadAll(QVector<SettingRow> *rows, QString *) override
    {
        const sql::SqlResult r =
            m_run(QStringLiteral("Select Setting_id, User_ID, Dept_ID, Setting_value From Settings "
                                 "Where (User_ID = 0) And (Setting_id In (")
                  + m_ids + QStringLiteral("))"));
        rows->clear();
        for (const auto &row : r.rows)
            rows->push_back({row.value(0).toInt(), row.value(1).toInt(), row.value(2).toInt(), row.value(3)});
        return true;
    }
    bool Insert(int, int, const QString &, const QString &, QString *) override { return true; }

private:
    Run m_run;
    QString m_ids;
};
