// The whole of a server's database as text, to show that an attempt wrote
// nothing: every row of every table of the schema (server/security/TableWriters)
// but the users' activity (secLog, which the server itself writes for the
// calls it serves, server/core/ActivityLog.h), the schema itself (tables,
// indexes, triggers, views) and the files of the data folder.
#pragma once

#include "platform/sql/SqlConnection.h"
#include "server/security/TableWriters.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace testsupport {

inline QString DatabaseSnapshot(sql::SqlConnection &db)
{
    QString text;
    const auto add = [&](const QString &title, const sql::SqlResult &r) {
        EXPECT_TRUE(r.ok) << title.toStdString() << ": " << r.error.toStdString();
        text += title + u'\n';
        for (const QVariantList &values : r.rows) {
            for (const QVariant &v : values)
                text += v.toString() + u'|';
            text += u'\n';
        }
    };
    for (const TableWriters::Row &row : TableWriters::All())
        if (row.table.compare(QLatin1String("secLog"), Qt::CaseInsensitive) != 0)
            add(row.table, db.execute(QStringLiteral("Select * From %1").arg(row.table)));
    add(QStringLiteral("schema"),
        db.executeNative(QStringLiteral("Select type, name, tbl_name, sql From sqlite_master Order By type, name")));
    text += QStringLiteral("files\n")
            + QDir(QFileInfo(db.fileName()).absolutePath()).entryList(QDir::Files | QDir::Hidden).join(u'\n');
    return text;
}

} // namespace testsupport
