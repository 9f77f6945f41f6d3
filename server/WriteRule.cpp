// The write rule on a client's SQL, over the table-to-writer map.
#include "server/WriteRule.h"

#include "server/TableWriters.h"

using sql::AccessVerdict;
using sql::TableAction;
using TableWriters::Writer;

namespace WriteRule {

namespace {

// Judges whether a client's SQL may write to a table, using the map that names each table's
// writer. Judge settles temp tables first, then sends row writes on mapped tables to judgeRowWrite
// and refuses most other changes to them. judgeRowWrite applies the rules on columns and
// deletions, then the writer's kind, and for screen tables asks the user's rights through the
// callback. Each refusal puts its reason in *why.
AccessVerdict deny(QString *why, const QString &text)
{
    *why = text;
    return AccessVerdict::Deny;
}

QString noPermission()
{
    return QStringLiteral("You do not have permission to do this task");
}

bool isTemp(const sql::TableAccess &access)
{
    return access.database.compare(QLatin1String("temp"), Qt::CaseInsensitive) == 0;
}

// SQLite's own tables (sqlite_sequence, sqlite_stat1 ...) follow the
// statements that change them.
bool isEngineTable(const QString &table)
{
    return table.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
}

const char *rightOf(TableAction action)
{
    switch (action) {
    case TableAction::Insert:
        return "Add";
    case TableAction::Update:
        return "Edit";
    // Only row writes get here, so the default stands for Delete.
    default:
        return "Delete";
    }
}

AccessVerdict judgeRowWrite(const sql::TableAccess &access, const TableWriters::Row &row, const RightCheck &allows,
                            QString *why)
{
    // This test and the two after it come before the writer's kind, so no screen right and no open
    // table lifts them.
    if (access.action == TableAction::Update && TableWriters::IsMoneyColumn(access.table, access.column))
        return deny(why, QStringLiteral("The column %1 of %2 is kept by the server's money methods only")
                             .arg(access.column, row.table));
    if (access.action == TableAction::Delete && TableWriters::IsDeletedByServerOnly(access.table))
        return deny(why, DeletedByServerText(row.table));
    if (access.action == TableAction::Update && TableWriters::IsNumberKeptByServer(access.table, access.column))
        return deny(why, RenumberedByServerText(row.table));
    switch (row.writer) {
    case Writer::SecurityRule:
    case Writer::EveryUser:
    case Writer::SettingsMap:
        return AccessVerdict::Allow; // judged by their own rules

    case Writer::ServerMethods:
        return deny(why, ServerOnlyText(row.table));
    case Writer::NoScreen:
        return deny(why, QStringLiteral("The table %1 is a fixed list that no screen changes").arg(row.table));
    case Writer::Screens:
        break;
    }
    // One key that grants the action is enough; a row without keys grants nothing.
    const auto heldOnAKey = [&](const QString &action) {
        for (const QString &key : row.keys) {
            if (allows(key, action))
                return true;
        }
        return false;
    };
    if (!heldOnAKey(QString::fromLatin1(rightOf(access.action))))
        return deny(why, noPermission());
    // SQLite's REPLACE removes the rows that conflict, so the statement needs the Delete right
    // too: "Insert Or Replace" asks for Add and Delete, "Update Or Replace" for Edit and Delete.
    // The two may be held on different keys.
    if (access.action != TableAction::Delete && ReplacesRows(access.statement) && !heldOnAKey(QStringLiteral("Delete")))
        return deny(why, noPermission());
    return AccessVerdict::Allow;
}

} // namespace

QString DeletedByServerText(const QString &table)
{
    return QStringLiteral(
               "Rows of %1 are deleted only by the server's own method, which checks the records naming them")
        .arg(table);
}

QString RenumberedByServerText(const QString &table)
{
    return QStringLiteral("Rows of %1 are renumbered only by the server's own method, which checks the records naming "
                          "them")
        .arg(table);
}

QString ServerOnlyText(const QString &table)
{
    return QStringLiteral("The table %1 is written only by the server's own methods").arg(table);
}

// Walks the text word by word and reports REPLACE when it follows OR or opens a statement. In "Set
// a = Replace(b, 'x', 'y')" the sign before it is "=", so the text function does not count.
bool ReplacesRows(const QString &sqliteText)
{
    const QString &s = sqliteText;
    const qsizetype n = s.size();
    QString previous = QStringLiteral(";"); // the word or sign before, upper case; ";" at a statement's start
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s[i];
        // Quoted text and names are skipped whole, so a REPLACE inside them is not seen. A doubled
        // quote, as in 'it''s', reads as two quoted pieces in a row and ends at the right place;
        // an unclosed quote runs to the end.
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? u']' : c;
            qsizetype end = s.indexOf(close, i + 1);
            i = end < 0 ? n : end + 1;
            previous = QStringLiteral("?");
            continue;
        }
        if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            const qsizetype end = s.indexOf(u'\n', i);
            i = end < 0 ? n : end + 1;
            continue;
        }
        if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            const qsizetype end = s.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            continue;
        }
        if (c.isLetterOrNumber() || c == u'_') {
            const qsizetype start = i;
            // The whole word is taken before comparing, so a name such as replace_date does not
            // match.
            while (i < n && (s[i].isLetterOrNumber() || s[i] == u'_' || s[i] == u'$'))
                ++i;
            const QString word = s.mid(start, i - start).toUpper();
            if (word == QLatin1String("REPLACE") && (previous == QLatin1String("OR") || previous == QLatin1String(";")))
                return true;
            previous = word;
            continue;
        }
        // Spaces and line breaks do not change previous, so OR and REPLACE may stand any distance
        // apart.
        if (!c.isSpace())
            previous = c == u';' ? QStringLiteral(";") : QString(c);
        ++i;
    }
    return false;
}

// Reads and triggers are left to SecurityTableGuard::Rule, which has verdicts for both.
bool Judges(const sql::TableAccess &access)
{
    return access.action != TableAction::Read && access.action != TableAction::CreateDatabase
           && access.action != TableAction::CreateTrigger;
}

AccessVerdict Judge(const sql::TableAccess &access, const RightCheck &allows, bool mayEditUsers, QString *why)
{
    if (!Judges(access))
        return AccessVerdict::Allow;
    const TableWriters::Row *row = TableWriters::Find(access.table);
    if (isTemp(access)) {
        // Temp tables are free to use, but a new one may not take the name of a mapped table,
        // which it would hide in SQLite.
        if (row && access.action == TableAction::Create)
            return deny(why, QStringLiteral("The name %1 belongs to a table of the database").arg(row->table));
        return AccessVerdict::Allow;
    }
    switch (access.action) {
    case TableAction::Insert:
    case TableAction::Update:
    case TableAction::Delete:
        if (row)
            return judgeRowWrite(access, *row, allows, why);
        break;
    // Everything but row writes, such as creating a table, ends here: a mapped table is refused
    // even to a user who may edit users, apart from the security tables.
    default:
        if (row && row->writer == Writer::SecurityRule)
            return AccessVerdict::Allow; // the security tables' own rule has judged it
        if (row)
            return deny(why, QStringLiteral("The table %1 is changed only by the server's upgrade").arg(row->table));
        break;
    }
    // Reached only for tables the map does not list: SQLite's own are open, others need the right
    // to edit users.
    if (isEngineTable(access.table) || mayEditUsers)
        return AccessVerdict::Allow;
    return deny(why, noPermission());
}

} // namespace WriteRule
