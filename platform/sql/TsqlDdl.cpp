// CREATE TABLE, CREATE/DROP INDEX and ALTER TABLE of the T-SQL dialect.
#include "TsqlDdl.h"

#include "SqlFunctions.h"

namespace sql {

namespace {

// Turns the tokens of a schema statement into SQLite statements. translateDdl first strips the
// clauses SQLite does not know, then picks a handler by the leading words; each handler checks the
// shape of its statement and returns either SQL text with changesSchema set or a refusal carrying
// only an error. CREATE TABLE and both column forms of ALTER TABLE share columnDefinition, which
// rewrites one column and can hand back a table key found inside it. Index names are stored with
// their table's name in front, so creating and dropping must both go through storedIndexName.
// Statements with no handler are rendered back from the stripped tokens.
SqlTranslation refused(const QString &message)
{
    SqlTranslation t;
    t.error = message;
    return t;
}

// `open` must be the index of a "(". Nested pairs are counted, so in "( a ( 5 ) )" index 0 gives
// 5, not 4. When the parenthesis is never closed the last token's index comes back, so callers
// always get an index inside the list.
int closingOf(const Tokens &t, int open)
{
    int depth = 0;
    for (int i = open; i < t.size(); ++i) {
        if (t[i].type == TokenType::LParen)
            ++depth;
        else if (t[i].type == TokenType::RParen && --depth == 0)
            return i;
    }
    return t.size() - 1;
}

// Splits [from, to) at commas outside parentheses: "a DECIMAL(10,2), b INT" gives two items, since
// the comma in (10,2) is at depth 1. An empty item between two commas is kept, while a comma at
// the very end adds none.
QVector<Tokens> splitItems(const Tokens &t, int from, int to)
{
    QVector<Tokens> items;
    int depth = 0, start = from;
    for (int i = from; i < to; ++i) {
        if (t[i].type == TokenType::LParen)
            ++depth;
        else if (t[i].type == TokenType::RParen)
            --depth;
        else if (depth == 0 && t[i].type == TokenType::Comma) {
            items.append(t.mid(start, i - start));
            start = i + 1;
        }
    }
    if (to > start)
        items.append(t.mid(start, to - start));
    return items;
}

// Drops "dbo." and file-group, clustering and index option clauses.
Tokens cleaned(const Tokens &in)
{
    Tokens t;
    for (int i = 0; i < in.size(); ++i) {
        const Token &k = in[i];
        if (k.isName() && k.text.compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0 && i + 1 < in.size()
            && in[i + 1].type == TokenType::Dot) {
            // Skips the dot here and the name through the loop's own step, so "dbo.Orders" becomes
            // "Orders" and later code can expect a bare table name at a fixed place.
            ++i;
            continue;
        }
        if (k.isWord("CLUSTERED") || k.isWord("NONCLUSTERED"))
            continue;
        // The parenthesis tells an option list from the WITH of a common table expression or a
        // view option, which is kept.
        if (k.isWord("WITH") && i + 1 < in.size() && in[i + 1].type == TokenType::LParen) {
            i = closingOf(in, i + 1);
            continue;
        }
        // "ON [PRIMARY]" names a file group unless a column list follows: in "CREATE INDEX ix ON
        // [PRIMARY] (a)" it is the indexed table and must stay.
        if ((k.isWord("ON") || k.isWord("TEXTIMAGE_ON")) && i + 1 < in.size() && in[i + 1].isName()
            && in[i + 1].text.compare(QLatin1String("PRIMARY"), Qt::CaseInsensitive) == 0
            && (i + 2 >= in.size() || in[i + 2].type != TokenType::LParen)) {
            ++i;
            continue;
        }
        t.append(k);
    }
    return t;
}

Token quotedName(const QString &name)
{
    return makeToken(TokenType::Quoted, name);
}

// Looks at the first word alone, which is enough to tell a table constraint from a column, as a
// column item starts with its name.
bool isTableConstraint(const Tokens &item)
{
    return !item.isEmpty()
           && (item[0].isWord("CONSTRAINT") || item[0].isWord("PRIMARY") || item[0].isWord("UNIQUE")
               || item[0].isWord("FOREIGN") || item[0].isWord("CHECK"));
}

// Sets *error and returns an empty text when the name or the opening parenthesis is missing.
// Otherwise the text is built from the items between the parentheses; what follows the closing one
// is not used.
QString createTable(const Tokens &t, QString *error)
{
    // CREATE TABLE name ( items )
    int i = 2;
    if (i >= t.size() || !t[i].isName()) {
        *error = QStringLiteral("Incorrect syntax near 'Table'");
        return {};
    }
    const QString table = t[i].text;
    ++i;
    if (i >= t.size() || t[i].type != TokenType::LParen) {
        *error = QStringLiteral("Incorrect syntax near '%1'").arg(table);
        return {};
    }
    const int close = closingOf(t, i);
    QStringList parts;
    // Kept apart from the columns because SQLite accepts table constraints only after the last
    // column, while the source may mix them.
    QStringList constraints;
    for (const Tokens &item : splitItems(t, i + 1, close)) {
        if (isTableConstraint(item)) {
            constraints << render(item);
            continue;
        }
        // Receives a key with its own column list that was written after a column without a comma;
        // it joins the table's constraints. "a INT PRIMARY KEY (a, b)" thus becomes a plain column
        // and a separate key.
        Tokens extra;
        parts << columnDefinition(table, item, &extra);
        if (!extra.isEmpty())
            constraints << render(extra);
    }
    // Both texts go into one arg() call, which fills the places in a single pass, so a "%1" inside
    // a default or a check is left as it is.
    return QStringLiteral("CREATE TABLE %1 (%2)")
        .arg(renderToken(quotedName(table)), (parts + constraints).join(QStringLiteral(", ")));
}

SqlTranslation createIndex(const Tokens &t)
{
    // CREATE [UNIQUE] INDEX name ON table ( columns )
    int i = 1;
    const bool unique = t[i].isWord("UNIQUE");
    if (unique)
        ++i;
    if (!t[i].isWord("INDEX"))
        return refused(QStringLiteral("Incorrect syntax near 'Create'"));
    ++i;
    // A name, ON, a table and "(" must stand at i to i + 3. The count is tested first because the
    // later tests read those places.
    if (i + 3 >= t.size() || !t[i].isName() || !t[i + 1].isWord("ON") || !t[i + 2].isName()
        || t[i + 3].type != TokenType::LParen)
        return refused(QStringLiteral("Incorrect syntax near 'Index'"));
    const QString index = t[i].text;
    const QString table = t[i + 2].text;
    const int close = closingOf(t, i + 3);
    SqlTranslation out;
    out.changesSchema = true;
    // The column list is rendered with its parentheses, from i + 3 up to and including the closing
    // one. SQLite wants the stored index name here, not the name as given.
    out.statements << QStringLiteral("CREATE %1INDEX %2 ON %3 %4")
                          .arg(unique ? QStringLiteral("UNIQUE ") : QString(),
                               renderToken(quotedName(storedIndexName(table, index))), renderToken(quotedName(table)),
                               render(t, i + 3, close + 1));
    return out;
}

SqlTranslation dropIndex(const Tokens &t)
{
    // DROP INDEX table.name | DROP INDEX name ON table
    SqlTranslation out;
    out.changesSchema = true;
    // One statement may drop several indexes, separated by commas; each gets its own DROP INDEX.
    // One item in neither form refuses the whole statement, and the drops gathered before it are
    // discarded.
    for (const Tokens &item : splitItems(t, 2, t.size())) {
        QString table, index;
        if (item.size() == 3 && item[1].type == TokenType::Dot) {
            table = item[0].text;
            index = item[2].text;
        } else if (item.size() == 3 && item[1].isWord("ON")) {
            index = item[0].text;
            table = item[2].text;
        } else {
            // The stored name is made from table and index, so an index name on its own cannot be
            // found.
            return refused(QStringLiteral("DROP INDEX needs the table: DROP INDEX table.index"));
        }
        out.statements << QStringLiteral("DROP INDEX %1").arg(renderToken(quotedName(storedIndexName(table, index))));
    }
    return out;
}

SqlTranslation alterTable(const Tokens &t)
{
    // ALTER TABLE name ADD ... | ALTER COLUMN ... | DROP COLUMN ...
    if (t.size() < 5 || !t[2].isName())
        return refused(QStringLiteral("Incorrect syntax near 'Alter Table'"));
    const QString table = t[2].text;
    const QString quoted = renderToken(quotedName(table));
    SqlTranslation out;
    out.changesSchema = true;
    if (t[3].isWord("ADD")) {
        int from = 4;
        // The word COLUMN is optional after ADD.
        if (t[from].isWord("COLUMN"))
            ++from;
        // SQLite adds one column per ALTER TABLE, so "ADD a INT, b INT" becomes two statements,
        // run in the order written.
        for (const Tokens &item : splitItems(t, from, t.size())) {
            // SQLite's ALTER TABLE cannot add a table constraint, so the statement is refused
            // instead of losing the constraint silently. The same goes for a key found inside a
            // column below.
            if (isTableConstraint(item))
                return refused(QStringLiteral("Adding a constraint to an existing table is not supported"));
            Tokens extra;
            const QString def = columnDefinition(table, item, &extra);
            if (!extra.isEmpty())
                return refused(QStringLiteral("Adding a key to an existing table is not supported"));
            out.statements << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoted, def);
        }
        return out;
    }
    // SQLite cannot change a column's type in place. No statement is written; the kind asks for a
    // rebuild, and args carry the table, the column and its new definition, in that order. Seven
    // tokens is the least that holds a type: ALTER TABLE t ALTER COLUMN c INT.
    if (t[3].isWord("ALTER") && t[4].isWord("COLUMN") && t.size() >= 7) {
        out.kind = SqlTranslation::Kind::RebuildColumn;
        out.args << table << t[5].text << columnDefinition(table, t.mid(5));
        return out;
    }
    if (t[3].isWord("DROP") && t[4].isWord("COLUMN")) {
        for (const Tokens &item : splitItems(t, 5, t.size())) {
            if (item.size() != 1 || !item[0].isName())
                return refused(QStringLiteral("Incorrect syntax near 'Drop Column'"));
            out.statements
                << QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(quoted, renderToken(quotedName(item[0].text)));
        }
        return out;
    }
    return refused(QStringLiteral("This form of ALTER TABLE is not supported"));
}

} // namespace

// In T-SQL two tables may each have an index of the same name, but SQLite keeps index names unique
// in the whole database. Index ix of table Orders is therefore stored as "Orders$ix".
QString storedIndexName(const QString &table, const QString &index)
{
    return table + QLatin1Char('$') + index;
}

// The reverse of storedIndexName. The prefix is compared without regard to case, so "orders$ix" on
// table Orders still gives "ix"; a name without the prefix is returned unchanged.
QString givenIndexName(const QString &table, const QString &stored)
{
    const QString prefix = table + QLatin1Char('$');
    return stored.startsWith(prefix, Qt::CaseInsensitive) ? stored.mid(prefix.size()) : stored;
}

// Rebuilds a column in three steps: the type is read and kept as written, the clauses after it are
// filtered into `rest`, then the collation and length check of a text column are added. An empty
// item gives an empty text. When `tableConstraint` is null, a key with its own column list stays
// in the column's text.
QString columnDefinition(const QString &table, const Tokens &in, Tokens *tableConstraint)
{
    Tokens def = in;
    if (def.isEmpty())
        return {};
    const QString column = def[0].text;
    def[0] = quotedName(column);
    // The type: words up to "(" or a constraint word.
    int i = 1;
    QString typeText;
    // A type may be several words, so words are gathered until one that starts a constraint or an
    // option. The parenthesis after them, as in DECIMAL(10,2), belongs to the type and is added
    // below.
    while (i < def.size() && def[i].type == TokenType::Word && !def[i].isWord("NOT") && !def[i].isWord("NULL")
           && !def[i].isWord("DEFAULT") && !def[i].isWord("CONSTRAINT") && !def[i].isWord("PRIMARY")
           && !def[i].isWord("UNIQUE") && !def[i].isWord("COLLATE") && !def[i].isWord("IDENTITY")
           && !def[i].isWord("CHECK") && !def[i].isWord("REFERENCES")) {
        typeText += (typeText.isEmpty() ? QString() : QStringLiteral(" ")) + def[i].text;
        ++i;
    }
    if (i < def.size() && def[i].type == TokenType::LParen) {
        const int close = closingOf(def, i);
        typeText += render(def, i, close + 1);
        i = close + 1;
    }
    // The parsed type decides the collation and the length check; the column itself is still
    // declared with typeText.
    const ColumnType type = parseDeclaredType(typeText);
    Tokens rest;
    bool collated = false;
    for (int k = i; k < def.size(); ++k) {
        const Token &tok = def[k];
        // Left out together with its seed and step, since SQLite has no such clause. k stops on
        // the closing parenthesis and the loop steps past it.
        if (tok.isWord("IDENTITY")) {
            if (k + 1 < def.size() && def[k + 1].type == TokenType::LParen)
                k = closingOf(def, k + 1);
            continue;
        }
        // Whatever collation was named, a text column gets ARABIC_CI_AI, and any other column gets
        // none. The extra step skips the name that was written.
        if (tok.isWord("COLLATE") && k + 1 < def.size()) {
            if (type.kind == ValueKind::Text) {
                rest << tok << makeWord(QStringLiteral("ARABIC_CI_AI"));
                collated = true;
            }
            ++k;
            continue;
        }
        // A primary key clause with its own column list after a column (a
        // missing comma): it is the table's key.
        const bool named = tok.isWord("CONSTRAINT") && k + 2 < def.size() && def[k + 2].isWord("PRIMARY");
        if ((tok.isWord("PRIMARY") || named) && tableConstraint) {
            int p = named ? k + 2 : k;
            int q = p + 1;
            if (q < def.size() && def[q].isWord("KEY"))
                ++q;
            while (q < def.size() && (def[q].isWord("CLUSTERED") || def[q].isWord("NONCLUSTERED")))
                ++q;
            // The list decides: with "(" the clause moves to the table; without it, as in "a INT
            // NOT NULL PRIMARY KEY", nothing has been taken and the words fall through to `rest`.
            if (q < def.size() && def[q].type == TokenType::LParen) {
                const int close = closingOf(def, q);
                *tableConstraint = def.mid(k, close + 1 - k);
                k = close;
                continue;
            }
        }
        if (tok.isWord("DEFAULT") && k + 1 < def.size() && def[k + 1].type == TokenType::Word && k + 2 < def.size()
            && def[k + 2].type == TokenType::LParen) {
            // DEFAULT getdate() needs parentheses in SQLite.
            const int close = closingOf(def, k + 2);
            rest << tok << makeToken(TokenType::LParen, QStringLiteral("("));
            // The call is copied from the function's name to its closing parenthesis: with DEFAULT
            // at k and getdate ( ) after it, close is k + 3 and three tokens are taken.
            rest += def.mid(k + 1, close - k);
            rest << makeToken(TokenType::RParen, QStringLiteral(")"), false);
            k = close;
            continue;
        }
        rest << tok;
    }
    QString out = renderToken(def[0]) + QLatin1Char(' ') + typeText;
    if (!rest.isEmpty())
        out += QLatin1Char(' ') + render(rest);
    // A text column that named no collation gets the same one, so comparisons and indexes treat
    // text columns alike.
    if (type.kind == ValueKind::Text && !collated)
        out += QStringLiteral(" COLLATE ARABIC_CI_AI");
    // SQLite does not enforce a declared length, so a check does. A text column `name` of size 50
    // gets CHECK (length(name) <= 50), with the size also passed to lengthCheckName. A size of 0
    // or less adds no check.
    if (type.kind == ValueKind::Text && type.size > 0)
        out += QStringLiteral(" CONSTRAINT %1 CHECK (length(%2) <= %3)")
                   .arg(renderToken(quotedName(lengthCheckName(table, column, type.size))), renderToken(def[0]))
                   .arg(type.size);
    return out;
}

SqlTranslation translateDdl(const Tokens &raw, const SqlCatalog &)
{
    // Stripping comes first because the handlers find names at fixed positions; a leading "dbo."
    // would shift them.
    const Tokens t = cleaned(raw);
    if (t.size() >= 2 && t[0].isWord("CREATE") && t[1].isWord("TABLE")) {
        SqlTranslation out;
        QString error;
        const QString sql = createTable(t, &error);
        if (!error.isEmpty())
            return refused(error);
        out.statements << sql;
        out.changesSchema = true;
        return out;
    }
    if (t.size() >= 2 && t[0].isWord("CREATE") && (t[1].isWord("INDEX") || t[1].isWord("UNIQUE")))
        return createIndex(t);
    if (t.size() >= 2 && t[0].isWord("DROP") && t[1].isWord("INDEX"))
        return dropIndex(t);
    if (t.size() >= 2 && t[0].isWord("ALTER") && t[1].isWord("TABLE"))
        return alterTable(t);
    // CREATE VIEW and the rest pass as they are.
    SqlTranslation out;
    out.statements << render(t);
    // Set for these as well, since a view or another passed statement may change what the catalog
    // should hold.
    out.changesSchema = true;
    return out;
}

} // namespace sql
