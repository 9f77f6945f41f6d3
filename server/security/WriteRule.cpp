// The write rule on a client's SQL, over the table-to-writer map.
#include "server/security/WriteRule.h"

#include "server/security/TableWriters.h"

using sql::AccessVerdict;
using sql::TableAction;
using TableWriters::Writer;

namespace WriteRule {

namespace {

// One token of SQLite text, split as SQLite's own tokenizer splits it: a bare
// word (a keyword or a name, upper case), an opaque token (a string literal,
// a quoted name, a number, a parameter), a parenthesis, a comma, a semicolon
// or another sign. Comments and white space make no token.
struct SqlToken
{
    enum Kind { Word, Opaque, Open, Close, Comma, Semicolon, Sign } kind = Sign;
    QString word; // Word: upper case
};

// SQLite's identifier characters: ASCII letters, digits, "_" and "$", and
// every character past ASCII.
bool isIdChar(QChar c)
{
    const char16_t u = c.unicode();
    return u >= 0x80 || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_'
           || u == '$';
}

bool isSqlSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\n' || u == '\v' || u == '\f' || u == '\r';
}

QList<SqlToken> sqliteTokens(const QString &s)
{
    QList<SqlToken> tokens;
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s[i];
        const char16_t u = c.unicode();
        if (isSqlSpace(c)) {
            ++i;
        } else if (u == '-' && i + 1 < n && s[i + 1] == u'-') {
            const qsizetype end = s.indexOf(u'\n', i);
            i = end < 0 ? n : end + 1;
        } else if (u == '/' && i + 1 < n && s[i + 1] == u'*') {
            const qsizetype end = s.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (u == '\'' || u == '"' || u == '`') {
            // A doubled quote stands for itself inside.
            qsizetype j = i + 1;
            while (j < n) {
                if (s[j] == c) {
                    if (j + 1 < n && s[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            tokens.append(SqlToken{SqlToken::Opaque, {}});
            i = j + 1;
        } else if (u == '[') {
            const qsizetype end = s.indexOf(u']', i + 1);
            tokens.append(SqlToken{SqlToken::Opaque, {}});
            i = end < 0 ? n : end + 1;
        } else if (u == '(' || u == ')' || u == ',' || u == ';') {
            tokens.append(SqlToken{u == '('   ? SqlToken::Open
                                   : u == ')' ? SqlToken::Close
                                   : u == ',' ? SqlToken::Comma
                                              : SqlToken::Semicolon,
                                   {}});
            ++i;
        } else if ((u >= '0' && u <= '9') || u == '$' || u == '?' || u == ':' || u == '@' || u == '#') {
            // A number or a parameter: its sign, then its identifier characters.
            qsizetype j = i + 1;
            while (j < n && (isIdChar(s[j]) || s[j] == u'.'))
                ++j;
            tokens.append(SqlToken{SqlToken::Opaque, {}});
            i = j;
        } else if (isIdChar(c)) {
            qsizetype j = i + 1;
            while (j < n && isIdChar(s[j]))
                ++j;
            tokens.append(SqlToken{SqlToken::Word, s.mid(i, j - i).toUpper()});
            i = j;
        } else {
            tokens.append(SqlToken{SqlToken::Sign, {}});
            ++i;
        }
    }
    return tokens;
}

bool isWord(const QList<SqlToken> &t, qsizetype i, const char *upper)
{
    return i < t.size() && t[i].kind == SqlToken::Word && t[i].word == QLatin1String(upper);
}

// The index past the ")" closing the "(" at `open`, before `end`; -1 when it
// is not closed there.
qsizetype pastGroup(const QList<SqlToken> &t, qsizetype open, qsizetype end)
{
    int depth = 0;
    for (qsizetype i = open; i < end; ++i) {
        if (t[i].kind == SqlToken::Open)
            ++depth;
        else if (t[i].kind == SqlToken::Close && --depth == 0)
            return i + 1;
    }
    return -1;
}

// The index of the verb of the statement in [i, end): past EXPLAIN [QUERY
// PLAN] and a WITH clause (WITH [RECURSIVE] name [(columns)] AS [NOT]
// [MATERIALIZED] (select), ...); -1 when the WITH clause is not of that form.
qsizetype verbAt(const QList<SqlToken> &t, qsizetype i, qsizetype end)
{
    if (isWord(t, i, "EXPLAIN")) {
        ++i;
        if (isWord(t, i, "QUERY") && isWord(t, i + 1, "PLAN"))
            i += 2;
    }
    if (!isWord(t, i, "WITH"))
        return i;
    ++i;
    if (isWord(t, i, "RECURSIVE"))
        ++i;
    for (;;) {
        if (i >= end || (t[i].kind != SqlToken::Word && t[i].kind != SqlToken::Opaque))
            return -1;
        ++i;
        if (i < end && t[i].kind == SqlToken::Open && (i = pastGroup(t, i, end)) < 0)
            return -1;
        if (i >= end || !isWord(t, i, "AS"))
            return -1;
        ++i;
        if (isWord(t, i, "NOT"))
            ++i;
        if (isWord(t, i, "MATERIALIZED"))
            ++i;
        if (i >= end || t[i].kind != SqlToken::Open || (i = pastGroup(t, i, end)) < 0)
            return -1;
        if (i < end && t[i].kind == SqlToken::Comma) {
            ++i;
            continue;
        }
        return i;
    }
}

// Whether the verb at `verb` replaces rows: REPLACE, INSERT OR REPLACE,
// UPDATE OR REPLACE.
bool replacingVerb(const QList<SqlToken> &t, qsizetype verb)
{
    if (isWord(t, verb, "REPLACE"))
        return true;
    return (isWord(t, verb, "INSERT") || isWord(t, verb, "UPDATE")) && isWord(t, verb + 1, "OR")
           && isWord(t, verb + 2, "REPLACE");
}

// Whether the statement in [start, end) deletes the rows its writes conflict
// with (replacingVerb). A head that cannot be read counts as replacing when
// REPLACE stands anywhere outside parentheses other than as a call.
bool statementReplaces(const QList<SqlToken> &t, qsizetype start, qsizetype end)
{
    const qsizetype verb = verbAt(t, start, end);
    if (verb >= end)
        return false;
    if (verb >= 0)
        return replacingVerb(t, verb);
    int depth = 0;
    for (qsizetype i = start; i < end; ++i) {
        if (t[i].kind == SqlToken::Open)
            ++depth;
        else if (t[i].kind == SqlToken::Close)
            --depth;
        else if (depth <= 0 && isWord(t, i, "REPLACE") && !(i + 1 < end && t[i + 1].kind == SqlToken::Open))
            return true;
    }
    return false;
}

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
    default:
        return "Delete";
    }
}

AccessVerdict judgeRowWrite(const sql::TableAccess &access, const TableWriters::Row &row, const RightCheck &allows,
                            QString *why)
{
    if (access.action == TableAction::Update && TableWriters::IsMoneyColumn(access.table, access.column))
        return deny(why, QStringLiteral("The column %1 of %2 is kept by the server's money methods only")
                             .arg(access.column, row.table));
    // A write that replaces the rows it conflicts with deletes them.
    if (access.action == TableAction::Delete && TableWriters::IsDeletedByServerOnly(access.table))
        return deny(why, DeletedByServerText(row.table));
    if (access.action == TableAction::Update && TableWriters::IsNumberKeptByServer(access.table, access.column))
        return deny(why, RenumberedByServerText(row.table));
    const bool replaces = access.action != TableAction::Delete && ReplacesRows(access.statement);
    if (replaces && TableWriters::IsDeletedByServerOnly(access.table))
        return deny(why, DeletedByServerText(row.table));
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
    const auto heldOnAKey = [&](const QString &action) {
        for (const QString &key : row.keys) {
            if (allows(key, action))
                return true;
        }
        return false;
    };
    if (!heldOnAKey(QString::fromLatin1(rightOf(access.action))))
        return deny(why, noPermission());
    if (replaces && !heldOnAKey(QStringLiteral("Delete")))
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

bool ReplacesRows(const QString &sqliteText)
{
    const QList<SqlToken> t = sqliteTokens(sqliteText);
    // Each statement of the text, up to its semicolon.
    qsizetype start = 0;
    for (qsizetype i = 0; i <= t.size(); ++i) {
        if (i < t.size() && t[i].kind != SqlToken::Semicolon)
            continue;
        if (start < i && statementReplaces(t, start, i))
            return true;
        start = i + 1;
    }
    return false;
}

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
    default:
        if (row && row->writer == Writer::SecurityRule)
            return AccessVerdict::Allow; // the security tables' own rule has judged it
        if (row)
            return deny(why, QStringLiteral("The table %1 is changed only by the server's upgrade").arg(row->table));
        break;
    }
    if (isEngineTable(access.table) || mayEditUsers)
        return AccessVerdict::Allow;
    return deny(why, noPermission());
}

} // namespace WriteRule
