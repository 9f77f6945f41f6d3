// The tables of the program's schema script that hold a column whose name
// matches a pattern, read from server/database/schema/Tables.sql as written: the
// check that a list of tables naming a patient, a doctor or a contract keeps
// up with the schema.
#pragma once

#include "support/TestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QString>

namespace testsupport {

// Every column whose whole name matches `column` (case ignored), as
// "Table.Column" written as the script writes them; empty when the script
// cannot be read.
inline QSet<QString> SchemaColumnsNamed(const QString &column)
{
    QFile schema(sourcePath(QStringLiteral("server/database/schema/Tables.sql")));
    if (!schema.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    static const QRegularExpression create(QStringLiteral("^Create Table (\\w+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression named(QStringLiteral("^\\s+(") + column + QStringLiteral(")\\s"),
                                   QRegularExpression::CaseInsensitiveOption);
    QString table;
    QSet<QString> columns;
    for (const QString &line : QString::fromUtf8(schema.readAll()).split(u'\n')) {
        if (const QRegularExpressionMatch m = create.match(line); m.hasMatch())
            table = m.captured(1);
        else if (const QRegularExpressionMatch c = named.match(line); c.hasMatch() && !table.isEmpty())
            columns.insert(table + u'.' + c.captured(1));
    }
    return columns;
}

// Every table with a column whose whole name matches `column`.
inline QSet<QString> SchemaTablesWithColumn(const QString &column)
{
    QSet<QString> tables;
    for (const QString &c : SchemaColumnsNamed(column))
        tables.insert(c.section(u'.', 0, 0));
    return tables;
}

} // namespace testsupport
