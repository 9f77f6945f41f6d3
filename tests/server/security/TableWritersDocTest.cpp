// The index of the documents (docs/README.md, "A table") says which server
// files write each table. Checked here against the server's sources and the
// table map (server/security/TableWriters): every server file whose SQL inserts,
// updates or deletes rows of a table is listed on a row naming that table;
// every server file a row lists names one of the row's tables; every table
// the map leaves to the server's methods alone is on a row with its writers.
// The files that build and upgrade the database (named above the index's
// table as a whole) are not listed per table.
#include "server/security/TableWriters.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// The database's creation and upgrade steps, which write seed rows and mend
// old data in many tables.
const QSet<QString> buildingFiles{QStringLiteral("server/database/CreateNewDatabase.cpp"),
                                  QStringLiteral("server/database/DB_Upgrade.cpp")};

QString readSource(const QString &path)
{
    QFile file(testsupport::sourcePath(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

// The table of the map by any case of its name; empty for none.
QString tableNamed(const QString &name)
{
    const TableWriters::Row *row = TableWriters::Find(name);
    return row ? row->table : QString();
}

// One row of the index's table: the tables it names (a `Table.Column`
// names its table) and the server files it lists.
struct IndexRow
{
    QString line;
    QSet<QString> tables;
    QSet<QString> files;
};

QList<IndexRow> indexRows()
{
    const QString text = readSource(QStringLiteral("docs/README.md"));
    const qsizetype from = text.indexOf(QLatin1String("\n## A table"));
    const qsizetype to = text.indexOf(QLatin1String("\n## "), from + 1);
    EXPECT_GE(from, 0) << "docs/README.md has its section \"A table\"";
    static const QRegularExpression quoted(QStringLiteral("`([^`]+)`"));
    QList<IndexRow> rows;
    for (const QString &line : text.mid(from, to - from).split(u'\n')) {
        if (!line.startsWith(QLatin1String("| `")) && !line.startsWith(QLatin1String("| the ")))
            continue;
        const QStringList cells = line.split(QLatin1String(" | "));
        if (cells.size() < 3)
            continue;
        IndexRow row{line, {}, {}};
        for (auto m = quoted.globalMatch(cells[0]); m.hasNext();) {
            const QString table = tableNamed(m.next().captured(1).section(u'.', 0, 0));
            if (!table.isEmpty())
                row.tables.insert(table);
        }
        for (auto m = quoted.globalMatch(cells[1]); m.hasNext();) {
            const QString path = m.next().captured(1);
            if (path.startsWith(QLatin1String("server/")) && path.endsWith(QLatin1String(".cpp")))
                row.files.insert(path);
        }
        rows << row;
    }
    return rows;
}

// Every server source file (each part's folder and the windows'), by path.
QStringList serverFiles()
{
    const QString root = QDir(testsupport::sourcePath(QStringLiteral("server"))).absolutePath();
    QStringList files;
    QDirIterator it(root, {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QStringLiteral("server") + it.next().mid(root.size());
    files.sort();
    return files;
}

// The string literals of a source file.
QStringList literalsOf(const QString &source)
{
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\\n]|\\.)*)")re"));
    QStringList texts;
    for (auto m = literal.globalMatch(source); m.hasNext();)
        texts << m.next().captured(1);
    return texts;
}

// The tables of the map a file's SQL inserts into, updates or deletes from.
QSet<QString> tablesWrittenBy(const QString &source)
{
    static const QRegularExpression write(
        QStringLiteral(R"(\b(?:insert\s+(?:or\s+\w+\s+)?into|replace\s+into|update|delete\s+(?:from\s+)?)\s+\[?(\w+))"),
        QRegularExpression::CaseInsensitiveOption);
    QSet<QString> tables;
    for (const QString &text : literalsOf(source))
        for (auto m = write.globalMatch(text); m.hasNext();) {
            const QString table = tableNamed(m.next().captured(1));
            if (!table.isEmpty())
                tables.insert(table);
        }
    return tables;
}

// Whether a file names one of the tables, in its SQL or, where it takes the
// table's name from a domain rule, in its comments.
bool namesAnyOf(const QString &source, const QSet<QString> &tables)
{
    for (const QString &table : tables)
        if (QRegularExpression(QStringLiteral("\\b%1\\b").arg(table), QRegularExpression::CaseInsensitiveOption)
                .match(source)
                .hasMatch())
            return true;
    return false;
}

TEST(TableWritersIndex, TheIndexListsEveryServerFileThatWritesATableAndNoOther)
{
    const QList<IndexRow> rows = indexRows();
    ASSERT_GT(rows.size(), 10);
    QHash<QString, QSet<QString>> listed; // table: the files the rows naming it list
    for (const IndexRow &row : rows)
        for (const QString &table : row.tables)
            listed[table] += row.files;

    int writers = 0;
    for (const QString &file : serverFiles()) {
        if (buildingFiles.contains(file))
            continue;
        const QString source = readSource(file);
        for (const QString &table : tablesWrittenBy(source)) {
            ++writers;
            EXPECT_TRUE(listed.value(table).contains(file)) << file.toStdString() << " writes " << table.toStdString()
                                                            << ": name it on the row of that table in docs/README.md";
        }
    }
    EXPECT_GT(writers, 40) << "the scan finds the server's writes";

    for (const IndexRow &row : rows)
        for (const QString &file : row.files)
            EXPECT_TRUE(namesAnyOf(readSource(file), row.tables))
                << file.toStdString() << " is listed but names none of the tables of: " << row.line.toStdString();

    for (const TableWriters::Row &row : TableWriters::All()) {
        if (row.writer == TableWriters::Writer::ServerMethods) {
            EXPECT_FALSE(listed.value(row.table).isEmpty())
                << row.table.toStdString()
                << " is written by the server's methods alone: give its row in docs/README.md";
        }
    }
}

} // namespace
