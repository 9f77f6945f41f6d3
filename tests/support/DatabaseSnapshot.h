// The whole of a server's database as text, to show that an attempt wrote
// nothing: every row of every table of the schema (server/security/TableWriters)
// but the users' activity (secLog, which the server itself writes for the
// calls it serves, server/core/ActivityLog.h), the schema itself (tables,
// indexes, triggers, views) and the files of the data folder but the
// program's log, which the server's flusher writes when it will.
#pragma once

#include "platform/base/ProgramHome.h"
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
    const QDir folder(QFileInfo(db.fileName()).absolutePath());
    QStringList files = folder.entryList(QDir::Files | QDir::Hidden);
    files.removeIf(
        [&](const QString &name) { return QFileInfo(folder.filePath(name)) == QFileInfo(ProgramHome::logFile()); });
    text += QStringLiteral("files\n") + files.join(u'\n');
    return text;
}

} // namespace testsupport
