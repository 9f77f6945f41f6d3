// Rewrites a T-SQL query or data statement, token by token, into SQLite SQL:
// schema prefixes dropped, TOP n into LIMIT, T-SQL functions mapped, string "+"
// into "||" where the operands are text, exact money sums and comparisons,
// UPDATE ... FROM ... JOIN with the target named again, and written values
// normalised by the type of their target column.
//
// Each pass reads the tokens once: what it puts around or between them is
// gathered while it reads them as they stand and put in place in one go at
// its end, so a statement's translation takes time in proportion to its
// length, however many places it changes (a client's criteria of thousands
// of terms is translated as quickly as it is read).
#pragma once

#include "SqlCatalog.h"
#include "SqlTokenizer.h"
#include "SqlTranslator.h"
#include "TsqlTypes.h"

#include <QHash>
#include <QSet>

namespace sql {

class TsqlRewriter
{
public:
    TsqlRewriter(const Tokens &tokens, const SqlCatalog &catalog);
    SqlTranslation run();

private:
    int closing(int open) const; // index of the ")" matching "(" at `open`
    int topLevelComma(int from, int end) const; // first "," in [from, end) outside parentheses, else `end`
    bool isKeyword(int i) const;
    void collectTables();
    void nameExpressionColumns();
    void dropSchemaPrefixes();
    void mapFunctions();
    void mapFunctionsIn(int from, int to, const QVector<int> &closes, Tokens *out) const;
    bool rewriteTop(QString *error);
    void rewriteConcatenation();
    void rewriteMoneySums();
    struct UpdateClauses
    {
        int set = -1;
        int from = -1;
        int where = -1;
    };
    UpdateClauses updateClauses() const;
    bool assigns(int op, const UpdateClauses &clauses) const;
    void rewriteMoneyComparisons();
    bool rewriteDateComparisons(QString *error);
    bool rewriteUpdateFrom(QString *error);
    struct TableReference
    {
        int start = -1;
        int end = -1;
        QString table;
        QString alias;
    };
    void unqualifySetTargets(UpdateClauses *clauses);
    bool findTargetReference(int from, int fromEnd, TableReference *ref) const;
    int conditionEnd(int on, int fromEnd) const;
    bool cutTargetReference(int from, int fromEnd, const TableReference &ref, Tokens *conditions, QString *error);
    int dropEmptyFrom(int from);
    void addToWhere(const Tokens &conditions, int where);
    void normaliseWrites();
    // Types of the tokens as they stand now; read again after tokens move.
    TsqlTypes types() const;
    bool hasArithmetic(int from, int to) const;
    int operandStart(int op) const;
    int operandEnd(int op) const;
    QString targetTable() const;
    static QString normaliser(const ColumnType &c, QString *extraArgs);
    static bool alreadyNormal(const Token &t, const ColumnType &c);
    // Puts `function(` before `from` and `, extraArg)` before `to` when the
    // pass ends (applyInsertions).
    void wrap(int from, int to, const QString &function, const QString &extraArg = {});
    // Puts `tokens` before the token at `at` (or at the end) when the pass ends.
    void insertBefore(int at, const Tokens &tokens);
    // Puts in the insertions and leaves out the removed tokens.
    void applyInsertions();

    // Tokens to go before a position. At one position the ends of wraps come
    // first, inner before outer, then their starts, outer before inner.
    struct Insertion
    {
        int at = 0;
        int group = 0; // 0: ends and plain insertions, 1: starts
        int key = 0; // inner ends and outer starts have the lower key
        Tokens tokens;
    };

    Tokens m_t;
    const SqlCatalog &m_catalog;
    QStringList m_tables; // tables the statement names
    QSet<QString> m_tableKeys; // the same, in lower case
    QHash<QString, QString> m_aliases; // lower-case alias -> table
    QVector<Insertion> m_insertions;
    QVector<QPair<int, int>> m_removals; // token ranges [from, to) to leave out
};

} // namespace sql
