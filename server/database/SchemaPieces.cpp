/*
 * Cuts a schema script into single statements once, at construction, and answers each lookup by
 * running a pattern over that list. Comments are stripped before the split, so a quote or
 * semicolon inside one cannot upset it. The patterns are anchored at the start of a statement and
 * rely on the trimming done by the split.
 */
#include "server/database/SchemaPieces.h"

#include "server/database/SchemaScripts.h"
#include "server/database/StripSqlComments.h"

#include <QRegularExpression>

namespace {

QStringList splitStatements(const QString &script)
{
    QStringList out;
    QString current;
    bool quoted = false;
    for (const QChar ch : script) {
        // A doubled quote inside a literal flips the flag twice, so 'it''s; here' stays in one
        // piece.
        if (ch == u'\'')
            quoted = !quoted;
        if (ch == u';' && !quoted) {
            if (!current.trimmed().isEmpty())
                out << current.trimmed();
            current.clear();
            continue;
        }
        current += ch;
    }
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

QStringList matching(const QStringList &statements, const QString &pattern)
{
    const QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (const QString &s : statements)
        if (re.match(s).hasMatch())
            out << s;
    return out;
}

} // namespace

SchemaPieces::SchemaPieces() : SchemaPieces(SchemaScripts::tableScript()) {}

SchemaPieces::SchemaPieces(const QString &script) : m_statements(splitStatements(StripSqlComments(script))) {}

QString SchemaPieces::createTable(const QString &table) const
{
    // The name must be followed by its bracket, so asking for Bills does not find Bills_b.
    // value(0) gives "" when nothing matched.
    return matching(m_statements,
                    QStringLiteral("^Create\\s+Table\\s+\\[?%1\\]?\\s*\\(").arg(QRegularExpression::escape(table)))
        .value(0);
}

QStringList SchemaPieces::createIndexes(const QString &table) const
{
    return matching(m_statements, QStringLiteral("^Create\\s+(Unique\\s+)?Index\\s+\\S+\\s+On\\s+\\[?%1\\]?\\s*\\(")
                                      .arg(QRegularExpression::escape(table)));
}

QStringList SchemaPieces::inserts(const QString &table) const
{
    return matching(m_statements,
                    QStringLiteral("^Insert\\s+Into\\s+\\[?%1\\]?[\\s(]").arg(QRegularExpression::escape(table)));
}

// The split dropped the semicolons, so they are put back here. Each table's indexes follow its own
// Create Table, which they need.
QString SchemaPieces::tablesBatch(const QStringList &tables) const
{
    QString batch;
    for (const QString &table : tables) {
        const QString create = createTable(table);
        if (create.isEmpty())
            return {};
        batch += create + QStringLiteral(";\n");
        for (const QString &index : createIndexes(table))
            batch += index + QStringLiteral(";\n");
    }
    return batch;
}
