// Classifying a T-SQL text: commands the connection carries out, statements
// the rewriter or the DDL translator turn into SQLite SQL, texts refused.
#include "TsqlTranslator.h"

#include "SqlTokenizer.h"
#include "TsqlDdl.h"
#include "TsqlRewriter.h"

namespace sql {

namespace {

// As deep as SQLite itself nests an expression.
constexpr int MaxNesting = 1000;

// Only the error is filled in. translate returns the result at once, so the first check that fails
// decides the message.
SqlTranslation refused(const QString &message)
{
    SqlTranslation t;
    t.error = message;
    return t;
}

SqlTranslation command(SqlTranslation::Kind kind, const QStringList &args = {})
{
    SqlTranslation t;
    t.kind = kind;
    t.args = args;
    return t;
}

// Name at `i` ("[N]", "N" or "N" in double quotes); empty when none.
QString nameAt(const Tokens &t, int i)
{
    // The bounds test lets callers ask for a name past the last token: "USE" alone yields an empty
    // string and from that a syntax error.
    return i < t.size() && t[i].isName() ? t[i].text : QString();
}

bool isRoutineDdl(const Tokens &t)
{
    // "If EXists( select * from sys.objects ... ) drop procedure X" and the
    // routines' own CREATE statements: the routines are built into the engine.
    if (t.size() >= 2 && t[0].isWord("IF") && t[1].isWord("EXISTS")) {
        // The condition is not parsed: a DROP followed by PROCEDURE, PROC or FUNCTION anywhere
        // after IF EXISTS is enough. An IF EXISTS that drops a table does not match and goes on to
        // the later checks.
        for (int i = 2; i + 1 < t.size(); ++i)
            if (t[i].isWord("DROP")
                && (t[i + 1].isWord("PROCEDURE") || t[i + 1].isWord("PROC") || t[i + 1].isWord("FUNCTION")))
                return true;
    }
    if (t.size() >= 2 && (t[0].isWord("CREATE") || t[0].isWord("ALTER") || t[0].isWord("DROP"))
        && (t[1].isWord("PROCEDURE") || t[1].isWord("PROC") || t[1].isWord("FUNCTION")))
        return true;
    return false;
}

// Backup, restore and the server's file and option procedures go to the backup hook.
bool isServerAdministration(const Tokens &t)
{
    // Reads the first token unchecked, so the list must not be empty; translate answers an empty
    // one with NoOp before it gets here.
    const Token &first = t[0];
    if (first.isWord("BACKUP") || first.isWord("RESTORE") || first.isWord("RECONFIGURE"))
        return true;
    if (first.isWord("ALTER") && t.size() >= 2 && t[1].isWord("DATABASE"))
        return true;
    // Walks only the dotted name after EXEC: master.dbo.xp_fileexist is found by its last part,
    // while a string argument ends the walk.
    if (first.isWord("EXEC") || first.isWord("EXECUTE"))
        for (int i = 1; i < t.size() && (t[i].isName() || t[i].type == TokenType::Dot); ++i)
            if (t[i].isWord("xp_fileexist") || t[i].isWord("sp_configure"))
                return true;
    return false;
}

} // namespace

SqlTranslation TsqlTranslator::translate(const QString &text, const SqlCatalog &catalog) const
{
    Tokens t;
    QString error;
    if (!tokenize(text, &t, &error))
        return refused(error);
    // Trailing semicolons go first, so one found by the loop below has something after it: "SELECT
    // 1;;" passes, "SELECT 1; SELECT 2" is refused.
    while (!t.isEmpty() && t.last().type == TokenType::Semicolon)
        t.removeLast();
    if (t.isEmpty())
        return command(SqlTranslation::Kind::NoOp);
    // Depth is checked before the tokens reach the rewriter, because typing an expression there
    // calls itself again for nested function calls and subqueries.
    int depth = 0;
    for (const Token &tok : t) {
        if (tok.type == TokenType::Semicolon)
            return refused(QStringLiteral("Only one statement can be run at a time"));
        depth += tok.type == TokenType::LParen ? 1 : tok.type == TokenType::RParen ? -1 : 0;
        if (depth > MaxNesting)
            return refused(QStringLiteral("The statement nests parentheses more than %1 deep").arg(MaxNesting));
    }

    const Token &first = t[0];
    // SET TRANSACTION is left out of this shortcut; no later branch takes it, so it reaches the
    // rewriter.
    if (first.isWord("SET") && t.size() >= 2 && t[1].type == TokenType::Word && !t[1].isWord("TRANSACTION"))
        return command(SqlTranslation::Kind::NoOp); // SET ANSI_NULLS ON, SET QUOTED_IDENTIFIER ON, SET NOCOUNT ON
    // Must come before the DDL branch further down, which takes every CREATE, ALTER and DROP still
    // left.
    if (isRoutineDdl(t))
        return command(SqlTranslation::Kind::NoOp);
    if (first.isWord("USE"))
        return nameAt(t, 1).isEmpty() ? refused(QStringLiteral("Incorrect syntax near 'Use'"))
                                      : command(SqlTranslation::Kind::UseDatabase, {nameAt(t, 1)});
    if (first.isWord("CREATE") && t.size() >= 3 && t[1].isWord("DATABASE"))
        return nameAt(t, 2).isEmpty() ? refused(QStringLiteral("Incorrect syntax near 'Database'"))
                                      : command(SqlTranslation::Kind::CreateDatabase, {nameAt(t, 2)});
    if (first.isWord("DROP") && t.size() >= 3 && t[1].isWord("DATABASE"))
        return refused(QStringLiteral("DROP DATABASE is not available"));
    if ((first.isWord("EXEC") || first.isWord("EXECUTE")) && t.size() >= 2 && t[1].isWord("sp_databases"))
        return command(SqlTranslation::Kind::ListDatabases);
    if (first.isWord("sp_databases") && t.size() == 1)
        return command(SqlTranslation::Kind::ListDatabases);
    // The arguments are the texts of all tokens, the leading keyword included, without their
    // types. Only BACKUP gives the Backup kind; whatever else the check accepts, such as ALTER
    // DATABASE or sp_configure, comes out as Restore.
    if (isServerAdministration(t)) {
        QStringList words;
        for (const Token &tok : t)
            words << tok.text;
        return command(first.isWord("BACKUP") ? SqlTranslation::Kind::Backup : SqlTranslation::Kind::Restore, words);
    }
    // BEGIN counts as a transaction start only when alone or followed by TRAN or TRANSACTION; any
    // other BEGIN falls through to the rewriter.
    if ((first.isWord("BEGIN") && t.size() >= 2 && (t[1].isWord("TRAN") || t[1].isWord("TRANSACTION")))
        || (first.isWord("BEGIN") && t.size() == 1))
        return command(SqlTranslation::Kind::Begin);
    if (first.isWord("COMMIT"))
        return command(SqlTranslation::Kind::Commit);
    if (first.isWord("ROLLBACK"))
        return command(SqlTranslation::Kind::Rollback);
    if (first.isWord("ATTACH") || first.isWord("DETACH"))
        return refused(QStringLiteral("%1 DATABASE is not allowed on this connection").arg(first.text.toUpper()));
    if (first.isWord("VACUUM"))
        return refused(QStringLiteral("VACUUM is not allowed on this connection"));
    if (first.isWord("PRAGMA"))
        return refused(QStringLiteral("PRAGMA is not allowed on this connection"));
    // Accepted markers are "?" and a colon with at least one character after it, so ":id" passes
    // and a lone ":" does not. Commands have returned by now, so this covers DDL and rewritten
    // statements.
    for (const Token &tok : t)
        if (tok.type == TokenType::Param
            && !(tok.text == QLatin1String("?") || (tok.text.startsWith(u':') && tok.text.size() > 1)))
            return refused(QStringLiteral("Parameter marker %1 is not supported").arg(tok.text));

    if (first.isWord("CREATE") || first.isWord("ALTER") || first.isWord("DROP"))
        return translateDdl(t, catalog);
    TsqlRewriter rewriter(t, catalog);
    return rewriter.run();
}

std::shared_ptr<const SqlTranslator> defaultTranslator()
{
    // Built on the first call, which C++ makes thread-safe for a local static. One instance can
    // serve several connections because translate is const and the class holds no data.
    static const std::shared_ptr<const SqlTranslator> instance = std::make_shared<TsqlTranslator>();
    return instance;
}

} // namespace sql
